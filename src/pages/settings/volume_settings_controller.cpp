/*
 * Edits the fade and replay-gain settings and passes them on to the player. The fade switch goes
 * straight to the local player, while the replay-gain setters end in saveAndApply(), which saves,
 * emits changed and starts applyReplayGain(). Dragging the preamplifier changes the value in
 * memory until finishPreAmplification() saves and applies it.
 */
#include "pages/settings/volume_settings_controller.h"

#include "core/async/detached.h"
#include "playback/player_manager.h"
#include "service/settings/app_settings.h"

#include <algorithm>
#include <cmath>

VolumeSettingsController::VolumeSettingsController(QObject *parent)
    : QObject(parent)
    , m_settings(AppSettings::instance())
{
}

bool VolumeSettingsController::fadeInOut() const
{
    return m_settings.player.volumeFadeInOut;
}

// A missing manager or local player just skips the direct call; the setting is stored either way.
void VolumeSettingsController::setFadeInOut(bool on)
{
    // The local player, whichever output is current.
    if (PlayerManager *manager = playerManager())
        if (AudioPlayer *local = manager->currentPlayer(PlayerType::local))
            local->setFadeEnabled(on);
    AppSettings &settings = m_settings;
    settings.player.volumeFadeInOut = on;
    settings.savePlayerSettings();
    Q_EMIT changed();
}

bool VolumeSettingsController::replayGain() const
{
    return m_settings.replayGain.enable;
}

void VolumeSettingsController::setReplayGain(bool on)
{
    m_settings.replayGain.enable = on;
    saveAndApply();
}

bool VolumeSettingsController::preferAlbumGain() const
{
    return m_settings.replayGain.preferAlbumGain;
}

void VolumeSettingsController::setPreferAlbumGain(bool on)
{
    m_settings.replayGain.preferAlbumGain = on;
    saveAndApply();
}

void VolumeSettingsController::setPreferTrackGain(bool on)
{
    // Track and album gain share one stored flag, so preferring track gain stores false.
    setPreferAlbumGain(!on);
}

double VolumeSettingsController::preAmplification() const
{
    return m_settings.replayGain.preAmplification;
}

QString VolumeSettingsController::preAmplificationText() const
{
    // One decimal is kept even for whole values: 3 gives "3.0 dB".
    return QString::number(preAmplification(), 'f', 1) + QStringLiteral(" dB");
}

void VolumeSettingsController::dragPreAmplification(double decibels)
{
    // NaN would pass through the clamp and end up in the settings.
    if (!std::isfinite(decibels))
        return;
    // The slider's steps of 0.1, inside its range.
    const double value = std::round(std::clamp(decibels, kPreampMin, kPreampMax) * 10.0) / 10.0;
    // 3.14 becomes 31.4, then 31, and is stored as 3.1; 20 is clamped to 15.
    m_settings.replayGain.preAmplification = value;
    Q_EMIT changed();
}

void VolumeSettingsController::finishPreAmplification()
{
    saveAndApply();
}

void VolumeSettingsController::resetPreAmplification()
{
    m_settings.replayGain.preAmplification = 0.0;
    saveAndApply();
}

void VolumeSettingsController::saveAndApply()
{
    m_settings.saveReplayGainSettings();
    Q_EMIT changed();
    // Started after saving and not waited for, so the setter returns while the player may still be
    // working.
    runDetached(this, applyReplayGain());
}

// Static, reading the shared settings itself, so it can run without a controller.
QCoro::Task<void> VolumeSettingsController::applyReplayGain()
{
    PlayerManager *manager = playerManager();
    AudioPlayer *player = manager ? manager->currentPlayer() : nullptr;
    // A player implies a manager, so currentType() is not reached through a null pointer.
    if (!player || manager->currentType() == PlayerType::dlna)
        co_return;
    const ReplayGainSettings &gain = AppSettings::instance().replayGain;
    co_await player->applyReplayGain(gain.enable, gain.preferAlbumGain, gain.preAmplification);
}
