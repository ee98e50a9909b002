/*
 * Holds the speed the dialog shows and carries a chosen speed to the settings and the player.
 * Dragging changes only the shown value; ending the drag or picking a quick choice starts
 * applySpeed as a detached coroutine and then emits applied(). applySpeed first decides which
 * stored speed the value belongs to, and only then touches the player.
 */
#include "views/now_playing/speed_dialog.h"

#include "core/async/detached.h"
#include "playback/long_audio.h"
#include "playback/player_manager.h"
#include "service/settings/app_settings.h"

#include <QCoreApplication>
#include <QPointer>

#include <cmath>

namespace {
constexpr double kSpeedChoices[] = {0.8, 1.0, 1.2, 1.5, 2.0};
constexpr double kLowestSpeed = 0.1;
} // namespace

QCoro::Task<void> applySpeed(double speed)
{
    PlayerManager *manager = playerManager();
    AudioPlayer *player = manager ? manager->currentPlayer() : nullptr;
    if (!player)
        co_return;
    AppSettings &settings = AppSettings::instance();
    bool general = true;
    if (settings.personalization.rememberLongAudioSpeed) {
        // An unknown duration counts as 0 minutes, so with a positive threshold such a track takes
        // the general speed.
        const std::chrono::milliseconds duration
            = player->duration().value_or(std::chrono::milliseconds{0});
        // The cast drops the seconds: with a threshold of 30, a track of 29:59 counts as 29 and is
        // not long, while 30:00 is.
        const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(duration).count();
        general = minutes < settings.player.longAudioMinDuration;
    }
    if (general) {
        if (PlaybackSpeedPlugin *plugin = manager->speedPlugin())
            plugin->setNormalSpeed(speed);
    } else {
        settings.player.longAudioSpeed = speed;
        settings.savePlayerSettings();
    }
    // Checked after the storing above, so a speed chosen while a renderer plays is still kept.
    if (manager->currentType() != PlayerType::local)
        co_return; // a renderer has no speed control
    co_await player->setSpeed(speed);
}

SpeedDialogController::SpeedDialogController(QObject *parent)
    : QObject(parent)
{
    PlayerManager *manager = playerManager();
    AudioPlayer *player = manager ? manager->currentPlayer() : nullptr;
    if (player && manager->currentType() == PlayerType::local)
        m_speed = player->speed();
}

QString SpeedDialogController::speedLabel(double speed)
{
    // One decimal, or two when the speed needs them (the slider's steps never do).
    const double rounded = std::round(speed * 10) / 10;
    // For 1.25 the rounded value is 1.3, which differs by 0.05, so the label is "1.25x"; 1.2 gives
    // "1.2x".
    const int decimals = std::abs(rounded - speed) < 1e-6 ? 1 : 2;
    return QString::number(speed, 'f', decimals) + QLatin1Char('x');
}

QString SpeedDialogController::currentText() const
{
    return QCoreApplication::translate("SpeedDialog", "Current: ") + speedLabel(m_speed);
}

QVariantList SpeedDialogController::choices() const
{
    QVariantList list;
    for (double value : kSpeedChoices)
        list << QVariantMap{
            {QStringLiteral("value"), value}, {QStringLiteral("label"), speedLabel(value)}};
    return list;
}

bool SpeedDialogController::isChosen(double value) const
{
    // Compared with a tolerance because the speed may come from the player or from rounding and
    // need not be bit-equal to the choice.
    return std::abs(value - m_speed) < 1e-6;
}

void SpeedDialogController::setSpeed(double speed)
{
    if (speed == m_speed)
        return;
    m_speed = speed;
    Q_EMIT speedChanged();
}

void SpeedDialogController::drag(double speed)
{
    setSpeed(std::round(speed * 10) / 10);
}

void SpeedDialogController::endDrag()
{
    // The handle may be dragged down to 0.0, which is shown as such until here; setSpeed then
    // moves the label to 0.1 before that value is applied.
    setSpeed(std::max(m_speed, kLowestSpeed));
    runDetached(this, applyAndTell(this, m_speed));
}

void SpeedDialogController::choose(double speed)
{
    setSpeed(speed);
    runDetached(this, applyAndTell(this, speed));
}

QCoro::Task<void> SpeedDialogController::applyAndTell(
    QPointer<SpeedDialogController> self, double speed)
{
    // The controller can be destroyed during this wait, hence the static function and the QPointer
    // tested afterwards.
    co_await applySpeed(speed);
    if (self)
        Q_EMIT self->applied();
}
