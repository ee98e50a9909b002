#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class AppSettings;

// The media engine page: the output driver, gapless playback and the sample format of the
// local player. Each choice is stored by name in "player_settings", saved at once and applied
// to the running engine (also while a renderer plays).
class MpvSettingsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The stored names; a driver of another platform stays stored and matches no item.
    Q_PROPERTY(QString outputDriver READ outputDriver NOTIFY changed)
    Q_PROPERTY(QString gaplessMode READ gaplessMode NOTIFY changed)
    Q_PROPERTY(QString audioFormat READ audioFormat NOTIFY changed)
    // The items of each section, in order.
    Q_PROPERTY(QStringList outputDrivers READ outputDrivers CONSTANT)
    Q_PROPERTY(QStringList gaplessModes READ gaplessModes CONSTANT)
    Q_PROPERTY(QStringList audioFormats READ audioFormats CONSTANT)

public:
    explicit MpvSettingsController(QObject *parent = nullptr);

    QString outputDriver() const;
    QString gaplessMode() const;
    QString audioFormat() const;
    static QStringList outputDrivers();
    static QStringList gaplessModes();
    static QStringList audioFormats();

    // A tap on an item (the checked one too): store, save, apply. A name that is no item of
    // the section changes nothing.
    Q_INVOKABLE void chooseOutputDriver(const QString &name);
    Q_INVOKABLE void chooseGaplessMode(const QString &name);
    Q_INVOKABLE void chooseAudioFormat(const QString &name);

    // The same steps, awaited by tests.
    QCoro::Task<void> selectOutputDriver(QString name);
    QCoro::Task<void> selectGaplessMode(QString name);
    QCoro::Task<void> selectAudioFormat(QString name);

Q_SIGNALS:
    void changed();

private:
    AppSettings &m_settings;
};
