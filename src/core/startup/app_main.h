#pragma once

#include <QString>

// Entry of the app library, called by the host once its QApplication exists. Runs the
// start-up steps in their fixed order and shows the root view; returns when the view runs.
void appMain();

// The debug flag of the stored "other" group, read directly before the settings store is
// loaded. Anything missing or unreadable counts as false.
bool readDebugFlag(const QString &otherGroupText);
