#pragma once

#include "core/util/current_instance.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <QMutex>

class Clock;

enum class LogLevel { trace, debug, info, warning, error, fatal };

// The app's logger, owned by the app's owner (or a test's). Each entry that passes the threshold
// becomes a time line and one line per message line; the lines go out on `output` and are appended
// to the day's file "tonvale-yyyy-MM-dd.log" in the log directory in a later turn of the event
// loop, in call order.
class AppLogger : public QObject
{
    Q_OBJECT
public:
    AppLogger();
    ~AppLogger() override;

    // The logger that the owner registered; the log functions below drop their entry when
    // there is none.
    static AppLogger &instance() { return CurrentInstance<AppLogger>::get(); }
    static AppLogger *find() { return CurrentInstance<AppLogger>::find(); }
    static AppLogger *&currentSlot();

    // Opens (creates) the log directory under the application-support directory, starts the
    // deletion of entries older than 7 whole days and sets the threshold: debug when
    // debugMode is on, else info.
    void init(bool debugMode, const QString &cacheFolderName = QStringLiteral("tn_caches"));
    bool isInitialized() const { return m_initialized; }

    void trace(const QString &message) { log(LogLevel::trace, message); }
    void debug(const QString &message) { log(LogLevel::debug, message); }
    void info(const QString &message) { log(LogLevel::info, message); }
    void warning(const QString &message) { log(LogLevel::warning, message); }
    void error(const QString &message) { log(LogLevel::error, message); }
    void fatal(const QString &message) { log(LogLevel::fatal, message); }
    void log(LogLevel level, const QString &message);

    QString logDirectory() const { return m_logDirectory; }
    LogLevel threshold() const { return m_threshold; }
    // Tests only: a lower threshold (trace) for checking trace lines through `output`.
    void setThreshold(LogLevel level) { m_threshold = level; }
    void setClock(const Clock *clock);

    // The lines of one entry, as written to the file.
    static QStringList formatEntry(LogLevel level, const QDateTime &time, const QString &message);
    static QString fileNameFor(const QDate &date);

    // Appends the lines of one entry to the file of the current local date.
    void writeToFile(const QStringList &lines);
    // Writes every entry still waiting for its turn of the loop (used at exit and by tests).
    void flush();

    // Deletes entries of `directory` (recursively) whose age in whole days exceeds 7.
    static void deleteOldEntries(const QString &directory, const QDateTime &now);

Q_SIGNALS:
    void output(const QStringList &lines);

private:
    bool m_initialized = false;
    LogLevel m_threshold = LogLevel::info;
    QString m_logDirectory;
    const Clock *m_clock;
    QMutex m_pendingMutex; // entries may come from the database thread
    QList<QStringList> m_pending;
    bool m_drainScheduled = false;
};

inline AppLogger &appLogger()
{
    return AppLogger::instance();
}

// The only way app code logs: "[tag] message".
void logTrace(const QString &tag, const QString &message);
void logDebug(const QString &tag, const QString &message);
void logInfo(const QString &tag, const QString &message);
void logWarning(const QString &tag, const QString &message);
void logError(const QString &tag, const QString &message);

// The music-service layer logs untagged texts through this reference once the global
// initialisation has set it; before that its lines are dropped.
AppLogger *musicServiceLogger();
void setMusicServiceLogger(AppLogger *logger);

// Routes Qt's own messages (QML errors, warnings) into the app log under the tag "app".
void installUncaughtErrorHook();
// Gives the messages back to the handler before it, when the hook is still the one in force
// (a handler put over it since stays, the hook beneath it).
void uninstallUncaughtErrorHook();
