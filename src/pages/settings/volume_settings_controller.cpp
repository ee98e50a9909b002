#include "pages/settings/volume_settings_controller.h"

#include "core/async/detached.h"
#include "playback/player_manager.h"
#include "service/settings/app_settings.h"

#include <algorithm>
#include <cmath>

VolumeSettingsController::VolumeSettingsController(QObject *parent)
    : QObject(parent)
{
}

bool VolumeSettingsController::fadeInOut() const
{
    return AppSettings::instance().player.volumeFadeInOut;
}

void VolumeSettingsController::setFadeInOut(bool on)
{
    // The local player, whichever output is current.
    if (PlayerManager *manager = playerManager())
        if (AudioPlayer *local = manager->currentPlayer(PlayerType::local))
            local->setFadeEnabled(on);
    AppSettings &settings = AppSettings::instance();
    settings.player.volumeFadeInOut = on;
    settings.savePlayerSettings();
    Q_EMIT changed();
}

bool VolumeSettingsController::replayGain() const
{
    return AppSettings::instance().replayGain.enable;
}

void VolumeSettingsController::setReplayGain(bool on)
{
    AppSettings::instance().replayGain.enable = on;
    saveAndApply();
}

bool VolumeSettingsController::preferAlbumGain() const
{
    return AppSettings::instance().replayGain.preferAlbumGain;
}

void VolumeSettingsController::setPreferAlbumGain(bool on)
{
    AppSettings::instance().replayGain.preferAlbumGain = on;
    saveAndApply();
}

void VolumeSettingsController::setPreferTrackGain(bool on)
{
    setPreferAlbumGain(!on);
}

double VolumeSettingsController::preAmplification() const
{
    return AppSettings::instance().replayGain.preAmplification;
}

QString VolumeSettingsController::preAmplificationText() const
{
    return QString::number(preAmplification(), 'f', 1) + QStringLiteral(" dB");
}

void VolumeSettingsController::dragPreAmplification(double decibels)
{
    if (!std::isfinite(decibels))
        return;
    // The slider's steps of 0.1, inside its range.
    const double value = std::round(std::clamp(decibels, kPreampMin, kPreampMax) * 10.0) / 10.0;
    AppSettings::instance().replayGain.preAmplification = value;
    Q_EMIT changed();
}

void VolumeSettingsController::finishPreAmplification()
{
    saveAndApply();
}

void VolumeSettingsController::resetPreAmplification()
{
    AppSettings::instance().replayGain.preAmplification = 0.0;
    saveAndApply();
}

void VolumeSettingsController::saveAndApply()
{
    AppSettings::instance().saveReplayGainSettings();
    Q_EMIT changed();
    runDetached(this, applyReplayGain());
}

QCoro::Task<void> VolumeSettingsController::applyReplayGain()
{
    PlayerManager *manager = playerManager();
    AudioPlayer *player = manager ? manager->currentPlayer() : nullptr;
    if (!player || manager->currentType() == PlayerType::dlna)
        co_return;
    const ReplayGainSettings &gain = AppSettings::instance().replayGain;
    co_await player->applyReplayGain(gain.enable, gain.preferAlbumGain, gain.preAmplification);
}
