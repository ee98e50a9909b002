#pragma once

#include <QString>

namespace TestEnvironment {
// Points HOME, TMPDIR, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR at
// fresh folders inside one temporary root, so no test touches the user's files or another
// test's, and leaves the session bus out. Called before the Qt application object exists.
void isolate();
QString root();
} // namespace TestEnvironment
