// Runs the real program with fresh folders and reads what its start-up wrote.
#include "support/private_session_bus.h"
#include "support/temp_dir.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QThread>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

// Runs the program as a child process whose folders all lie under one root, and judges it by its
// log file, its state and its exit code. Two objects with the same root share a profile. The
// constructor only prepares the environment; nothing runs until start().
class StartedApp
{
public:
    // `bus` gives the program that session bus; without it the program has none.
    explicit StartedApp(const TempDir &root, const PrivateSessionBus *bus = nullptr)
        : m_root(root.path())
    {
        QProcessEnvironment env
            = bus ? bus->environment() : QProcessEnvironment::systemEnvironment();
        // The system environment may carry the bus of the desktop session, so the variable has to
        // be taken out for the program to have none.
        if (!bus)
            env.remove("DBUS_SESSION_BUS_ADDRESS");
        // Settings, data, cache and home all move under the root, so a run neither reads nor
        // changes the user's own files.
        env.insert("XDG_CONFIG_HOME", m_root + "/config");
        env.insert("XDG_DATA_HOME", m_root + "/data");
        env.insert("XDG_CACHE_HOME", m_root + "/cache");
        env.insert("HOME", m_root + "/home");
        // Offscreen platform and software rendering let the window come up without a display or a
        // GPU.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_QUICK_BACKEND", "software");
        m_process.setProcessEnvironment(env);
        // The program's error output goes straight to the test's own, where it helps to explain a
        // failure.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    // Ends a program that is still running, so a failed ASSERT leaves no process behind; the wait
    // lets it finish before QProcess is destroyed.
    ~StartedApp()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    void start() { m_process.start(QStringLiteral(TONVALE_BINARY), {}); }
    // Asks the program to end as a session logout does; true when it ended normally with 0.
    bool terminate()
    {
        // On Unix this sends SIGTERM, which a program can handle, unlike the SIGKILL of the
        // destructor.
        m_process.terminate();
        return m_process.waitForFinished(30000) && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    // True when the program ended by itself with `code` within the time.
    bool endsWith(int code, int timeoutMs)
    {
        return m_process.waitForFinished(timeoutMs)
            && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == code;
    }

    // Reads today's log afresh on each call. It is empty while the file does not exist yet, so
    // callers can poll from the moment of the start.
    QString logText() const
    {
        QFile f(m_root + "/data/Tonvale/tn_caches/logs/tonvale-"
            + QDate::currentDate().toString("yyyy-MM-dd") + ".log");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Waits (polling the log file) until `text` shows up or the program ends.
    bool waitForLog(const QString &text, int timeoutMs = 60000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            if (logText().contains(text))
                return true;
            if (m_process.state() == QProcess::NotRunning
                && m_process.exitStatus() != QProcess::NormalExit)
                return false;
            // Serves as the pause between two reads and also lets QProcess notice an exit, as no
            // event loop runs here.
            m_process.waitForFinished(100);
        }
        return false;
    }
    QString root() const { return m_root; }

private:
    QString m_root;
    QProcess m_process;
};

// Reads the schema number SQLite keeps in the file header, or -1 when the file cannot be opened or
// queried. Opening read-only keeps the check from creating a missing database.
int userVersion(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return -1;
    sqlite3_stmt *stmt = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int(stmt, 0);
    // Finalizing a null statement does nothing, so a failed prepare needs no branch of its own.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return version;
}

TEST(Startup, EmptyFoldersStartInOrderAndCreateTheDatabase)
{
    TempDir root;
    StartedApp app(root);
    app.start();
    ASSERT_TRUE(app.waitForLog("应用初始化完毕")) << app.logText().toStdString();
    const QString log = app.logText();
    const QStringList order
        = {"[Global] 当前版本：", "[Database] 数据库位置：", "[Global] TV 模式：false",
            "[Global] 恢复窗口信息：width:1000.0,height:600.0", "[Global] 应用初始化完毕"};
    // Each line is searched from where the one before it was found, so a line that appears only
    // earlier in the log counts as missing. After a miss `at` stays put and the remaining lines
    // are still checked.
    qsizetype at = 0;
    for (const QString &line : order) {
        const qsizetype found = log.indexOf(line, at);
        EXPECT_GE(found, 0) << line.toStdString() << " missing or out of order\n"
                            << log.toStdString();
        if (found >= 0)
            at = found;
    }
    EXPECT_FALSE(log.contains("初始化应用中...")) << "debug lines are off by default";
    // The folder began empty, so this start created the file and brought it to version 33.
    EXPECT_EQ(userVersion(root.path() + "/data/Tonvale/tonvale.db"), 33);
    EXPECT_TRUE(app.running());
}

TEST(Startup, TheRunningAppExportsItsMediaControls)
{
    // Declared before the app, hence destroyed after it: the program is gone before its bus is.
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    TempDir root;
    StartedApp app(root, &bus);
    app.start();
    ASSERT_TRUE(app.waitForLog("[MPRIS] system media controls on org.mpris.MediaPlayer2.tonvale"))
        << app.logText().toStdString();
    EXPECT_EQ(bus.run("playerctl", {"-l"}).output, "tonvale");
    EXPECT_EQ(bus.run("playerctl", {"-p", "tonvale", "status"}).output, "Stopped");
    EXPECT_TRUE(app.terminate());
}

TEST(Startup, WithoutASessionBusTheAppRunsAndLogsOnce)
{
    TempDir root;
    StartedApp app(root);
    app.start();
    ASSERT_TRUE(app.waitForLog("[MPRIS] no D-Bus session bus")) << app.logText().toStdString();
    // Counts every line with the tag, so a retry or a second complaint would fail here.
    EXPECT_EQ(app.logText().count("[MPRIS]"), 1) << app.logText().toStdString();
    EXPECT_TRUE(app.running());
}

TEST(Startup, ATerminationSignalEndsTheAppCleanly)
{
    TempDir root;
    StartedApp app(root);
    app.start();
    // The signal is sent only after start-up has finished, so this covers a running app and not
    // one still starting.
    ASSERT_TRUE(app.waitForLog("应用初始化完毕")) << app.logText().toStdString();
    EXPECT_TRUE(app.terminate());
    EXPECT_FALSE(app.running());
}

TEST(Startup, DebugFlagAndUnreadableOtherGroup)
{
    struct Case
    {
        const char *other;
        bool debugLines;
    };
    // The broken text must act like a missing flag: start-up still completes, without debug lines.
    const Case cases[] = {{R"({"debugMode":true})", true}, {"{not json", false}};
    for (const Case &c : cases) {
        TempDir root;
        {
            // The inner scope destroys the QSettings object, which writes the file to disk, before
            // the program starts and reads it.
            QDir().mkpath(root.path() + "/config/Tonvale");
            QSettings prefs(root.path() + "/config/Tonvale/preferences.ini", QSettings::IniFormat);
            prefs.setValue("other", QString::fromUtf8(c.other));
        }
        StartedApp app(root);
        app.start();
        ASSERT_TRUE(app.waitForLog("应用初始化完毕")) << c.other << app.logText().toStdString();
        const QString log = app.logText();
        EXPECT_EQ(log.contains("[app] 初始化应用中..."), c.debugLines) << c.other;
        EXPECT_EQ(log.contains("[app] 全局设置..."), c.debugLines) << c.other;
        EXPECT_EQ(log.contains("[CustomCacheManager] 音乐文件保存路径: "), c.debugLines) << c.other;
    }
}

TEST(Startup, ADatabaseThatCannotOpenIsLoggedAndTheRestStarts)
{
    TempDir root;
    // A folder where the database file belongs: opening it fails.
    QDir().mkpath(root.path() + "/data/Tonvale/tonvale.db");
    StartedApp app(root);
    app.start();
    ASSERT_TRUE(app.waitForLog("应用初始化完毕")) << app.logText().toStdString();
    const QString log = app.logText();
    EXPECT_TRUE(log.contains("[Global] 打开数据库失败：")) << log.toStdString();
    EXPECT_FALSE(log.contains("[app] 初始化应用失败: ")) << log.toStdString();
    // The caches and the window come after the database.
    EXPECT_TRUE(log.contains("[Global] 恢复窗口信息：")) << log.toStdString();
    EXPECT_TRUE(app.running());
}

TEST(Startup, ASecondLaunchShowsTheRunningWindowAndEnds)
{
    TempDir root;
    StartedApp first(root);
    first.start();
    ASSERT_TRUE(first.waitForLog(QStringLiteral("应用初始化完毕")));
    // The same root means the same profile, so this launch hands over to the first and exits with
    // 0.
    StartedApp second(root);
    second.start();
    EXPECT_TRUE(second.endsWith(0, 60000));
    EXPECT_TRUE(first.waitForLog(QStringLiteral("a second launch asked for the window")));
    EXPECT_TRUE(first.running());
    // Another profile is another app.
    TempDir otherRoot;
    // A different root while the first app still runs: this one must complete its own start-up and
    // stay.
    StartedApp other(otherRoot);
    other.start();
    EXPECT_TRUE(other.waitForLog(QStringLiteral("应用初始化完毕")));
    EXPECT_TRUE(other.running());
    EXPECT_TRUE(other.terminate());
    EXPECT_TRUE(first.terminate());
}

} // namespace
