#pragma once

#include "core/log/app_logger.h"

#include <QObject>
#include <QStringList>

// Collects every log entry's message lines (without the level prefix) while it lives, at the
// threshold the test asks for (trace by default, which the app's file logger never uses).
class LogCapture
{
public:
    explicit LogCapture(LogLevel threshold = LogLevel::trace)
        : m_previous(appLogger().threshold())
    {
        if (!appLogger().isInitialized())
            appLogger().init(false);
        appLogger().setThreshold(threshold);
        m_connection
            = QObject::connect(&appLogger(), &AppLogger::output, [this](const QStringList &lines) {
                  for (int i = 1; i < lines.size(); ++i)
                      m_lines << lines.at(i);
              });
    }
    ~LogCapture()
    {
        QObject::disconnect(m_connection);
        appLogger().setThreshold(m_previous);
    }
    // Message lines as written: level prefix, mark, blank, text.
    const QStringList &lines() const { return m_lines; }
    bool contains(const QString &text) const
    {
        for (const QString &l : m_lines)
            if (l.contains(text))
                return true;
        return false;
    }
    int count(const QString &text) const
    {
        int n = 0;
        for (const QString &l : m_lines)
            n += l.contains(text) ? 1 : 0;
        return n;
    }

private:
    LogLevel m_previous;
    QMetaObject::Connection m_connection;
    QStringList m_lines;
};

// A LogCapture that also collects the untagged service lines while it lives.
struct ServiceLogCapture : LogCapture
{
    ServiceLogCapture()
        : previous(musicServiceLogger())
    {
        setMusicServiceLogger(&appLogger());
    }
    ~ServiceLogCapture() { setMusicServiceLogger(previous); }
    AppLogger *previous;
};
