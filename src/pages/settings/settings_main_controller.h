#pragma once

#include "core/event_bus/app_event_bus.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppSettings;

// The settings main page: the switches and the cache limit it changes itself (each saved at
// once with its whole group), the sleep timer's remaining time, and the current server the
// library entries open.
class SettingsMainController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        bool saveWhenStreaming READ saveWhenStreaming WRITE setSaveWhenStreaming NOTIFY changed)
    Q_PROPERTY(int downloadLimit READ downloadLimit NOTIFY changed)
    // {value, label}: 2, 4, ... 128 GB
    Q_PROPERTY(QVariantList cacheLimitOptions READ cacheLimitOptions CONSTANT)
    Q_PROPERTY(bool loopMode READ loopMode WRITE setLoopMode NOTIFY changed)
    Q_PROPERTY(bool autoPlayOnStart READ autoPlayOnStart WRITE setAutoPlayOnStart NOTIFY changed)
    Q_PROPERTY(QString sleepTimerText READ sleepTimerText NOTIFY changed)
    Q_PROPERTY(bool sleepTimerRunning READ sleepTimerRunning NOTIFY changed)
    // "" without a current server.
    Q_PROPERTY(QString currentServerId READ currentServerId NOTIFY changed)

public:
    explicit SettingsMainController(QObject *parent = nullptr);

    bool saveWhenStreaming() const;
    void setSaveWhenStreaming(bool on);
    int downloadLimit() const;
    static QVariantList cacheLimitOptions();
    bool loopMode() const;
    void setLoopMode(bool on);
    bool autoPlayOnStart() const;
    void setAutoPlayOnStart(bool on);
    // "Remaining <n> minutes", "About to stop" under a minute, "" without a timer.
    QString sleepTimerText() const;
    bool sleepTimerRunning() const;
    QString currentServerId() const;

    // A choice of the cache limit menu; an empty value (no choice) stores nothing.
    Q_INVOKABLE void chooseDownloadLimit(const QVariant &gigabytes);
    // Cancels a running sleep timer and says so.
    Q_INVOKABLE void cancelSleepTimer();

Q_SIGNALS:
    void changed();

private:
    AppSettings &m_settings;
    EventSubscription m_timerChanged;
};
