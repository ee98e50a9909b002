/*
 * Gives the test process its own folders by creating them under one temporary root and pointing
 * environment variables there. The root is held in a global pointer from isolate() until the
 * process exits, when it is deleted with its contents; root() is an empty string before isolate().
 */
#include "support/test_env.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

namespace {
QTemporaryDir *g_root = nullptr;
}

void TestEnvironment::isolate()
{
    // Takes the temp path before TMPDIR changes below, so the root lies in the outer temp folder.
    g_root = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/tonvale-test-XXXXXX"));
    const QString root = g_root->path();
    const auto set = [&](const char *name, const QString &sub) {
        const QString path = root + QLatin1Char('/') + sub;
        QDir().mkpath(path);
        // Owner-only access, which the XDG rules demand of the runtime folder.
        QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The 1 overwrites an inherited value; the 0 in the calls further down keeps one.
        setenv(name, QFile::encodeName(path).constData(), 1);
    };
    set("HOME", QStringLiteral("home"));
    set("XDG_CONFIG_HOME", QStringLiteral("config"));
    set("XDG_DATA_HOME", QStringLiteral("data"));
    set("XDG_CACHE_HOME", QStringLiteral("cache"));
    set("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
    set("TMPDIR", QStringLiteral("tmp"));
    // No session bus unless a test starts its own: nothing reaches the user's desktop.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Headless unless a test run asks for a display on purpose.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_QUICK_BACKEND", "software", 0);
    setenv("QT_QUICK_CONTROLS_STYLE", "Basic", 0);
    setenv("LC_ALL", "C.UTF-8", 0);
    std::atexit([] { delete g_root; });
}

QString TestEnvironment::root()
{
    return g_root ? g_root->path() : QString();
}
