#pragma once

#include <QCoroTask>
#include <QString>

class Application;

// The start-up steps in their fixed order, on the parts that `app` owns, then the root view; a
// failing step is logged and the window opens all the same.
QCoro::Task<void> appMainAsync(Application &app);

// The global initialisation: settings, music services, database, handlers, caches, window.
QCoro::Task<void> globalInit(Application &app);

// "tonvale/<version> (Macintosh)": what servers and their logs see the app as.
QString buildUserAgent(const QString &name, const QString &version);

// The debug flag of the stored "other" group, read directly before the settings store is
// loaded. Anything missing or unreadable counts as false.
bool readDebugFlag(const QString &otherGroupText);
