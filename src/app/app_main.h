#pragma once

#include <QCoroTask>
#include <QString>

class QQmlApplicationEngine;

// Entry of the app library, called by the host once its QApplication exists. Runs the
// start-up steps in their fixed order and shows the root view; a failing step is logged and
// the window opens all the same.
void appMain();
QCoro::Task<void> appMainAsync();

// The global initialisation: settings, music services, database, handlers, caches, window.
QCoro::Task<void> globalInit();

// "tonvale/<version> (Macintosh)": what servers and their logs see the app as.
QString buildUserAgent(const QString &name, const QString &version);

// The debug flag of the stored "other" group, read directly before the settings store is
// loaded. Anything missing or unreadable counts as false.
bool readDebugFlag(const QString &otherGroupText);

// The root view's engine once it exists (tests).
QQmlApplicationEngine *rootViewEngine();
