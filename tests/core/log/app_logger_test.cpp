#include "core/log/app_logger.h"

#include "support/file_mode.h"
#include "support/manual_clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

QString readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

class AppLoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        appLogger().setClock(&clock);
        appLogger().init(true);
        QDir(appLogger().logDirectory()).removeRecursively();
        QDir().mkpath(appLogger().logDirectory());
    }
    void TearDown() override { appLogger().setClock(nullptr); }

    QString todayFile() const
    {
        return QDir(appLogger().logDirectory())
            .filePath(AppLogger::fileNameFor(clock.now().date()));
    }

    ManualClock clock;
};

TEST(AppLoggerFormat, EntryLinesHaveLevelPrefixAndMark)
{
    const QDateTime t(QDate(2025, 3, 1), QTime(9, 5, 3, 7));
    struct Case
    {
        LogLevel level;
        const char *message;
        QStringList expected;
    };
    const Case cases[] = {
        {LogLevel::info, "[Global] 应用初始化完毕",
            {"   INFO 2025-03-01 09:05:03.007", "   INFO 💡 [Global] 应用初始化完毕"}},
        {LogLevel::debug, "a\nb",
            {"  DEBUG 2025-03-01 09:05:03.007", "  DEBUG 🐛 a", "  DEBUG 🐛 b"}},
        {LogLevel::warning, "w", {"WARNING 2025-03-01 09:05:03.007", "WARNING ⚠️ w"}},
        {LogLevel::error, "e", {"  ERROR 2025-03-01 09:05:03.007", "  ERROR ⛔ e"}},
        {LogLevel::trace, "t", {"  TRACE 2025-03-01 09:05:03.007", "  TRACE  t"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AppLogger::formatEntry(c.level, t, QString::fromUtf8(c.message)), c.expected)
            << c.message;
}

TEST(AppLoggerFormat, FileNameUsesPaddedDate)
{
    EXPECT_EQ(AppLogger::fileNameFor(QDate(2025, 1, 5)), "tonvale-2025-01-05.log");
}

TEST_F(AppLoggerTest, WritesTaggedLinesInALaterTurn)
{
    logInfo("Global", QStringLiteral("应用初始化完毕"));
    EXPECT_FALSE(QFile::exists(todayFile())) << "the write happens in a later turn of the loop";
    QCoreApplication::processEvents();
    EXPECT_EQ(readAll(todayFile()),
        QStringLiteral("   INFO 2025-03-01 09:05:03.007\n   INFO 💡 [Global] 应用初始化完毕\n"));
}

TEST_F(AppLoggerTest, ThresholdFollowsDebugFlag)
{
    appLogger().init(false);
    logDebug("app", "hidden");
    logTrace("app", "hidden");
    logInfo("app", "shown");
    appLogger().flush();
    EXPECT_FALSE(readAll(todayFile()).contains("hidden"));
    EXPECT_TRUE(readAll(todayFile()).contains("shown"));

    appLogger().init(true);
    logDebug("app", "visible debug");
    logTrace("app", "never trace");
    appLogger().flush();
    EXPECT_TRUE(readAll(todayFile()).contains("  DEBUG 🐛 [app] visible debug"));
    EXPECT_FALSE(readAll(todayFile()).contains("never trace"));
}

TEST_F(AppLoggerTest, EntryAfterMidnightGoesToTheNewDaysFile)
{
    clock.set(QDateTime(QDate(2025, 3, 1), QTime(23, 59, 59, 999)));
    logInfo("t", "late");
    clock.set(QDateTime(QDate(2025, 3, 2), QTime(0, 0, 0, 1)));
    appLogger().flush();
    const QString next = QDir(appLogger().logDirectory()).filePath("tonvale-2025-03-02.log");
    EXPECT_TRUE(readAll(next).contains("2025-03-01 23:59:59.999"))
        << "the time line keeps the time of the call, the file follows the time of writing";
}

TEST_F(AppLoggerTest, DeletesEntriesOlderThanSevenWholeDays)
{
    const QDir dir(appLogger().logDirectory());
    const QDateTime now = clock.now();
    struct Case
    {
        const char *name;
        qint64 ageSeconds;
        bool kept;
    };
    const Case cases[] = {
        {"fresh.log", 3600, true},
        {"seven-days-23h.log", (7 * 24 + 23) * 3600, true},
        {"eight-days.log", 8 * 24 * 3600, false},
    };
    for (const Case &c : cases) {
        QFile f(dir.filePath(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.flush();
        f.setFileTime(now.addSecs(-c.ageSeconds), QFileDevice::FileModificationTime);
    }
    AppLogger::deleteOldEntries(dir.path(), now);
    for (const Case &c : cases)
        EXPECT_EQ(QFile::exists(dir.filePath(c.name)), c.kept) << c.name;
}

} // namespace

TEST_F(AppLoggerTest, LogFilesAreTheOwnersOnly)
{
    logInfo("Global", QStringLiteral("line"));
    QCoreApplication::processEvents();
    EXPECT_EQ(fileMode(todayFile()), 0600);
}

// Two starts in one process (an app made again after the first went): the hook the first
// start put in goes with it, so the second one's chain of handlers never leads back into it.
namespace {
int g_outerCalls = 0;
void countingHandler(QtMsgType, const QMessageLogContext &, const QString &)
{
    ++g_outerCalls;
}
} // namespace

TEST(UncaughtErrorHook, GoesAgainAndHandsBackTheHandlerBeforeIt)
{
    const QtMessageHandler original = qInstallMessageHandler(countingHandler);
    g_outerCalls = 0;
    installUncaughtErrorHook();
    qWarning("through the hook");
    EXPECT_EQ(g_outerCalls, 1) << "the hook passes the message on";
    uninstallUncaughtErrorHook();
    EXPECT_EQ(qInstallMessageHandler(countingHandler), countingHandler)
        << "the handler before the hook is in force again";

    // A handler put over the hook since stays in force when the hook goes.
    installUncaughtErrorHook();
    qInstallMessageHandler(countingHandler);
    uninstallUncaughtErrorHook();
    EXPECT_EQ(qInstallMessageHandler(countingHandler), countingHandler);
    qInstallMessageHandler(original);
}
