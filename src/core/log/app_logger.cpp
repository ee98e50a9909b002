/*
 * Formats log entries, queues them in memory and appends them to a daily file from the event loop.
 * The free functions add a tag and hand the text to the registered logger; `log` filters it, emits
 * the lines and schedules one `flush`, which writes them out. A Qt message hook feeds warnings and
 * errors into the same path. `init` must come first, since `log` drops entries until then.
 */
#include "core/log/app_logger.h"

#include "core/clock.h"
#include "core/util/own_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

namespace {

struct LevelStyle
{
    const char *label;
    const char *mark;
};

// Gives the label and mark of a level; a value outside the enum is shown as info.
LevelStyle styleOf(LogLevel level)
{
    switch (level) {
    case LogLevel::trace:
        return {"TRACE", ""};
    case LogLevel::debug:
        return {"DEBUG", "🐛"};
    case LogLevel::info:
        return {"INFO", "💡"};
    case LogLevel::warning:
        return {"WARNING", "⚠️"};
    case LogLevel::error:
        return {"ERROR", "⛔"};
    case LogLevel::fatal:
        return {"FATAL", "👾"};
    }
    return {"INFO", "💡"};
}

AppLogger *g_musicServiceLogger = nullptr;
QtMessageHandler g_previousHandler = nullptr;
// Set while this thread is inside the hook, so a Qt message raised by the logging itself is not
// logged again, which could recurse without end.
thread_local bool g_inHook = false;

} // namespace

AppLogger::AppLogger()
    : m_clock(&Clock::system())
{
}

AppLogger::~AppLogger()
{
    // A queued flush dies with the object, so waiting entries are written here.
    flush();
    if (g_musicServiceLogger == this)
        g_musicServiceLogger = nullptr;
}

AppLogger *&AppLogger::currentSlot()
{
    // Returned by reference, so callers can both read and replace the registered pointer.
    static AppLogger *current = nullptr;
    return current;
}

void AppLogger::setClock(const Clock *clock)
{
    // Null selects the system clock. The clock is not owned and must outlive its use here.
    m_clock = clock ? clock : &Clock::system();
}

void AppLogger::init(bool debugMode, const QString &cacheFolderName)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    m_logDirectory = QDir(base).filePath(cacheFolderName + QStringLiteral("/logs"));
    makeOwnFolder(m_logDirectory);
    m_threshold = debugMode ? LogLevel::debug : LogLevel::info;
    m_initialized = true;

    // The deletion runs in a later turn: start-up does not wait for it.
    const QString dir = m_logDirectory;
    const QDateTime now = m_clock->now();
    // The lambda holds copies of the folder and time, and `this` as context cancels it if the
    // logger is destroyed first.
    QTimer::singleShot(0, this, [dir, now] { deleteOldEntries(dir, now); });

    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &AppLogger::flush, Qt::UniqueConnection);
}

void AppLogger::deleteOldEntries(const QString &directory, const QDateTime &now)
{
    constexpr qint64 dayMs = 24LL * 3600 * 1000;
    QDirIterator it(directory,
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    QStringList expired;
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // Integer division drops part days: 7 days 23 hours gives 7 and is kept, 8 days gives 8
        // and is deleted. A time in the future gives zero or less and is kept.
        const qint64 ageDays = info.lastModified().msecsTo(now) / dayMs;
        if (ageDays > 7)
            expired << info.absoluteFilePath();
    }
    // Deleting waits until the walk is over, so the iterator never runs over a changing tree. A
    // path that went with its parent folder is no longer a directory, and its removal simply
    // fails. For a symlink, the link is removed and not its target.
    for (const QString &path : std::as_const(expired)) {
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

QString AppLogger::fileNameFor(const QDate &date)
{
    return QStringLiteral("tonvale-") + date.toString(QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral(".log");
}

QStringList AppLogger::formatEntry(LogLevel level, const QDateTime &time, const QString &message)
{
    const LevelStyle style = styleOf(level);
    // Padding to the width of "WARNING" aligns the columns: "INFO" gets three spaces before it and
    // one after.
    const QString prefix
        = QString::fromLatin1(style.label).rightJustified(7, QLatin1Char(' ')) + QLatin1Char(' ');
    const QString mark = QString::fromUtf8(style.mark);
    QStringList lines;
    lines << prefix + time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // Empty parts are kept, so "a\nb" gives three lines with the time line, and an empty message
    // still gives two.
    const QStringList messageLines = message.split(QLatin1Char('\n'));
    for (const QString &line : messageLines)
        lines << prefix + mark + QLatin1Char(' ') + line;
    return lines;
}

void AppLogger::log(LogLevel level, const QString &message)
{
    if (!m_initialized || level < m_threshold)
        return;
    const QStringList lines = formatEntry(level, m_clock->now(), message);
    // Emitted before the lock is taken, because the mutex is not recursive and a directly
    // connected slot that logs would otherwise deadlock.
    Q_EMIT output(lines);
    QMutexLocker lock(&m_pendingMutex);
    m_pending << lines;
    // One queued flush serves a whole batch: three entries logged before it runs cause a single
    // call. Queuing also moves the file work to the logger's own thread.
    if (!m_drainScheduled) {
        m_drainScheduled = true;
        QMetaObject::invokeMethod(this, &AppLogger::flush, Qt::QueuedConnection);
    }
}

void AppLogger::flush()
{
    QList<QStringList> pending;
    {
        QMutexLocker lock(&m_pendingMutex);
        // Cleared under the same lock that empties the list, so an entry arriving afterwards
        // schedules a new flush instead of being left waiting.
        m_drainScheduled = false;
        pending = std::exchange(m_pending, {});
    }
    // Written outside the lock, so threads that log do not wait for the disk.
    for (const QStringList &lines : pending)
        writeToFile(lines);
}

void AppLogger::writeToFile(const QStringList &lines)
{
    if (m_logDirectory.isEmpty())
        return;
    // The date is that of the write, not of the entry: one logged just before midnight and flushed
    // after it lands in the new day's file.
    const QString path = QDir(m_logDirectory).filePath(fileNameFor(m_clock->now().date()));
    createOwnerOnlyFile(path);
    QFile file(path);
    // A failed append loses this entry only; later entries are tried again.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

static QString tagged(const QString &tag, const QString &message)
{
    return QLatin1Char('[') + tag + QStringLiteral("] ") + message;
}

void logTrace(const QString &tag, const QString &message)
{
    if (AppLogger *logger = AppLogger::find())
        logger->trace(tagged(tag, message));
}
void logDebug(const QString &tag, const QString &message)
{
    if (AppLogger *logger = AppLogger::find())
        logger->debug(tagged(tag, message));
}
void logInfo(const QString &tag, const QString &message)
{
    if (AppLogger *logger = AppLogger::find())
        logger->info(tagged(tag, message));
}
void logWarning(const QString &tag, const QString &message)
{
    if (AppLogger *logger = AppLogger::find())
        logger->warning(tagged(tag, message));
}
void logError(const QString &tag, const QString &message)
{
    if (AppLogger *logger = AppLogger::find())
        logger->error(tagged(tag, message));
}

AppLogger *musicServiceLogger()
{
    return g_musicServiceLogger;
}
void setMusicServiceLogger(AppLogger *logger)
{
    g_musicServiceLogger = logger;
}

static void uncaughtErrorHook(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    // Passed on before the guard is checked, so nested messages still reach the earlier handler or
    // stderr.
    if (g_previousHandler)
        g_previousHandler(type, context, msg);
    else
        std::fprintf(stderr, "%s\n", qPrintable(msg));
    if (g_inHook)
        return;
    g_inHook = true;
    switch (type) {
    case QtCriticalMsg:
    case QtFatalMsg:
        logError(QStringLiteral("app"), msg);
        break;
    case QtWarningMsg:
        logWarning(QStringLiteral("app"), msg);
        break;
    // Debug and info messages are passed on above but not logged.
    default:
        break;
    }
    // Qt ends the program once a fatal message has been handled, so the queued flush would not get
    // its turn.
    if (AppLogger *logger = AppLogger::find(); logger && type == QtFatalMsg)
        logger->flush();
    g_inHook = false;
}

void installUncaughtErrorHook()
{
    QtMessageHandler previous = qInstallMessageHandler(uncaughtErrorHook);
    // On a repeated install the previous handler is the hook itself; storing it would make the
    // hook call itself endlessly.
    if (previous != uncaughtErrorHook)
        g_previousHandler = previous;
}

void uninstallUncaughtErrorHook()
{
    // Installing is how the handler in force is learned, so the swap comes first and is undone if
    // another handler was on top. `g_previousHandler` is then kept, since that handler may still
    // call the hook.
    const QtMessageHandler current = qInstallMessageHandler(g_previousHandler);
    if (current != uncaughtErrorHook) {
        qInstallMessageHandler(current);
        return;
    }
    g_previousHandler = nullptr;
}
