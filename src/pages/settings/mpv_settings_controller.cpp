/*
 * Shows and changes three audio options that the player settings hold as enum values but the page
 * handles by name. A choose method starts the matching select coroutine detached; the coroutine
 * checks the name against its section's list, stores the enum, saves, emits changed and then
 * awaits the player manager. The settings are therefore already updated when the manager is asked
 * to apply them.
 */
#include "pages/settings/mpv_settings_controller.h"

#include "core/async/detached.h"
#include "playback/player_manager.h"
#include "service/model/enums.h"
#include "service/settings/app_settings.h"

MpvSettingsController::MpvSettingsController(QObject *parent)
    : QObject(parent)
    , m_settings(AppSettings::instance())
{
}

QString MpvSettingsController::outputDriver() const
{
    return enumName(m_settings.player.mpvAudioOutDriver);
}

QString MpvSettingsController::gaplessMode() const
{
    return enumName(m_settings.player.mpvGaplessMode);
}

QString MpvSettingsController::audioFormat() const
{
    return enumName(m_settings.player.mpvAudioFormat);
}

// Serves as the menu and as the filter in selectOutputDriver(), so every entry must also be a name
// that enumFromName knows for MpvAudioOutDriver.
QStringList MpvSettingsController::outputDrivers()
{
    return {QStringLiteral("auto"), QStringLiteral("pipewire"), QStringLiteral("pulse"),
        QStringLiteral("alsa")};
}

QStringList MpvSettingsController::gaplessModes()
{
    return {QStringLiteral("no"), QStringLiteral("yes"), QStringLiteral("weak")};
}

QStringList MpvSettingsController::audioFormats()
{
    return {QStringLiteral("u8"), QStringLiteral("s16"), QStringLiteral("s32"),
        QStringLiteral("float")};
}

void MpvSettingsController::chooseOutputDriver(const QString &name)
{
    runDetached(this, selectOutputDriver(name));
}

void MpvSettingsController::chooseGaplessMode(const QString &name)
{
    runDetached(this, selectGaplessMode(name));
}

void MpvSettingsController::chooseAudioFormat(const QString &name)
{
    runDetached(this, selectAudioFormat(name));
}

// The name is taken by value so that the coroutine frame owns it instead of referring to the
// caller's string.
QCoro::Task<void> MpvSettingsController::selectOutputDriver(QString name)
{
    if (!outputDrivers().contains(name))
        co_return;
    AppSettings &settings = m_settings;
    // The result is dereferenced without a test; the list check above is what makes sure that the
    // name has an enum value.
    settings.player.mpvAudioOutDriver = *enumFromName<MpvAudioOutDriver>(name);
    settings.savePlayerSettings();
    Q_EMIT changed();
    // Without a player manager the choice is just stored. Nothing after the await touches the
    // controller, so keep member access above it unless its lifetime is guarded.
    if (PlayerManager *manager = playerManager())
        co_await manager->applyOutputDriver();
}

QCoro::Task<void> MpvSettingsController::selectGaplessMode(QString name)
{
    if (!gaplessModes().contains(name))
        co_return;
    AppSettings &settings = m_settings;
    settings.player.mpvGaplessMode = *enumFromName<MpvGaplessMode>(name);
    settings.savePlayerSettings();
    Q_EMIT changed();
    if (PlayerManager *manager = playerManager())
        co_await manager->applyGaplessMode();
}

QCoro::Task<void> MpvSettingsController::selectAudioFormat(QString name)
{
    if (!audioFormats().contains(name))
        co_return;
    AppSettings &settings = m_settings;
    settings.player.mpvAudioFormat = *enumFromName<MpvAudioFormat>(name);
    settings.savePlayerSettings();
    Q_EMIT changed();
    // Comes after the save, as in the other two sections, so the manager is called with the new
    // format already in the settings.
    if (PlayerManager *manager = playerManager())
        co_await manager->applyAudioFormat();
}
