// Test entry shared by every test program: a private set of XDG folders per process, the
// Qt application object the code under test needs, then GoogleTest.
#include "support/test_env.h"

#include <QGuiApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char **argv)
{
    TestEnvironment::isolate();
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tonvale"));
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
