// Test entry shared by every test program: a private set of XDG folders per process, the
// Qt application object the code under test needs, the parts of the app every test uses, then
// GoogleTest.
#include "support/app_parts.h"
#include "core/util/utils.h"
#include "support/test_env.h"

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char **argv)
{
    pinLocalTimeZone(); // as the app does, before any thread starts
    TestEnvironment::isolate();
    ::testing::InitGoogleTest(&argc, argv);
    // The program's own application class: test tools built with widgets (QTest's pointer
    // events) take the application object for one.
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tonvale"));
    std::setlocale(LC_NUMERIC, "C");
    int status = 0;
    {
        ProcessParts parts; // gone before the application object, as in the app
        status = RUN_ALL_TESTS();
    }
    return status;
}

// Sanitizer defaults for test programs however they are started (ctest, by hand, a debugger).
// Leaks are not reported: Qt, fontconfig and libmpv keep process-lifetime allocations.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0:abort_on_error=1";
}
extern "C" const char *__ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
