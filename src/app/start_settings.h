#pragma once

#include <QString>

// "tonvale/<version> (Macintosh)": what servers and their logs see the app as.
QString buildUserAgent(const QString &name, const QString &version);

// The debug flag of the stored "other" group, read directly before the settings store is
// loaded. Anything missing or unreadable counts as false.
bool readDebugFlag(const QString &otherGroupText);
