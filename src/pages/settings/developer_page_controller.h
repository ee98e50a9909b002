#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class PlaybackInfoNotifier;

class AppSettings;

// The developer page: the log level of the next start, the local-only song data to clear, and
// the audio output of the local player.
class DeveloperPageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // false: INFO, true: DEBUG
    Q_PROPERTY(bool debugMode READ debugMode NOTIFY changed)
    // {value, label}: INFO (false) and DEBUG (true)
    Q_PROPERTY(QVariantList logLevels READ logLevels CONSTANT)
    // {name, label, selected}, in the engine's order; empty while none is known.
    Q_PROPERTY(QVariantList audioDevices READ audioDevices NOTIFY changed)

public:
    explicit DeveloperPageController(QObject *parent = nullptr);

    bool debugMode() const;
    static QVariantList logLevels();
    QVariantList audioDevices() const;

    // Stores the level (it applies from the next start) and says so.
    Q_INVOKABLE void chooseLogLevel(const QVariant &debug);
    // Asks first; then deletes every local song row and local playlist row.
    Q_INVOKABLE void clearDatabaseCache();
    // The deletes of a confirmed clear; true when both ran.
    QCoro::Task<bool> clearLocalTables();
    // Moves the local player's output; with another player (or none) in use nothing happens.
    Q_INVOKABLE void selectAudioDevice(const QString &name);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> confirmAndClear();

    AppSettings &m_settings;
    QPointer<PlaybackInfoNotifier> m_info;
};
