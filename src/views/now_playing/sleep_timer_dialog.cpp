/*
 * Lets the user start, replace or cancel the sleep timer. openSleepTimer() branches on whether a
 * timer is running: if so it asks about cancelling, otherwise it shows the panel, whose controller
 * offers fixed durations and the option to stop when a song finishes. The timer belongs to the
 * player and the option to the app settings, so the controller keeps no copy of either and looks
 * them up on each call.
 */
#include "views/now_playing/sleep_timer_dialog.h"

#include "core/async/detached.h"
#include "playback/player_manager.h"
#include "playback/stop_timer.h"
#include "service/settings/app_settings.h"
#include "shell/tv_mode.h"
#include "views/dialog_host.h"
#include "views/toast_host.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {
// In minutes. From 60 upwards the values must be whole hours, because choiceLabel() drops the
// remainder.
constexpr int kSleepChoices[] = {15, 30, 60, 120, 180, 240, 300, 360, 480};
constexpr double kSleepCellWidth = 130;
} // namespace

// With a running sleep timer: asks whether to cancel it; without: the timer panel.
QCoro::Task<void> openSleepTimer()
{
    DialogHost *host = DialogHost::currentSlot();
    StopTimer *timer = stopTimerOf(playerManager());
    if (!host)
        co_return;
    if (!timer || !timer->isRunning()) {
        // Not awaited: the panel acts through its controller, so nothing is left to do here once
        // it is shown.
        host->show(DialogContent{
            QStringLiteral("SleepTimerDialog"), {{QStringLiteral("showToast"), true}}});
        co_return;
    }
    ConfirmDialog dialog;
    dialog.type = DialogType::warning;
    dialog.title = QCoreApplication::translate("SongSelection", "Warning");
    dialog.message = QCoreApplication::translate("SongMenu", "Is counting, do you want to cancel?");
    dialog.confirmText = QCoreApplication::translate("SongMenu", "Yes");
    dialog.cancelText = QCoreApplication::translate("SongMenu", "No");
    const ConfirmOutcome outcome = co_await confirm(*host, dialog);
    if (!outcome.confirmed)
        co_return;
    // Looked up again because the player or its timer may have changed while the question was
    // open; the pointer from before the wait could be stale.
    if (StopTimer *running = stopTimerOf(playerManager()))
        running->cancel();
    showSuccessToast(QCoreApplication::translate("SongMenu", "Cancel Timer"));
}

SleepTimerDialogController::SleepTimerDialogController(QObject *parent)
    : QObject(parent)
{
    // optionShown() depends on the current item, so a change of item has to be announced as a
    // change here. Without a player at construction no connection is made.
    if (PlayerManager *player = ::playerManager())
        connect(
            player, &PlayerManager::currentItemChanged, this, &SleepTimerDialogController::changed);
}

void SleepTimerDialogController::setShowToast(bool on)
{
    if (on == m_showToast)
        return;
    m_showToast = on;
    Q_EMIT changed();
}

QString SleepTimerDialogController::choiceLabel(int minutes)
{
    if (minutes < 60)
        return QString::number(minutes) + QCoreApplication::translate("SleepTimerDialog", " min");
    // Integer division: 30 gives "30 min", 180 gives "3 hr", and 90 would give "1 hr".
    return QString::number(minutes / 60) + QCoreApplication::translate("SleepTimerDialog", " hr");
}

QVariantList SleepTimerDialogController::choices() const
{
    QVariantList list;
    for (int minutes : kSleepChoices)
        list << QVariantMap{
            {QStringLiteral("minutes"), minutes}, {QStringLiteral("label"), choiceLabel(minutes)}};
    return list;
}

bool SleepTimerDialogController::optionShown() const
{
    // The TV layout has no room for it.
    if (TvMode::isActive())
        return false;
    PlayerManager *player = ::playerManager();
    const std::optional<AudioInfo> item = player ? player->currentItem() : std::nullopt;
    // Hidden when nothing is loaded, and for an item that has a direct URL.
    return item && !item->directUrl;
}

bool SleepTimerDialogController::stopWhenSongFinished() const
{
    return AppSettings::instance().player.stopWhenSongFinished;
}

void SleepTimerDialogController::choose(int minutes)
{
    StopTimer *timer = stopTimerOf(playerManager());
    // Without a timer nothing happens at all: no toast appears and the dialog stays open.
    if (!timer)
        return;
    timer->start(std::chrono::minutes(minutes));
    if (m_showToast)
        showSuccessToast(QCoreApplication::translate("SleepTimerDialog", "Will stop playing after ")
            + choiceLabel(minutes));
    if (DialogHost *host = DialogHost::currentSlot())
        host->close();
}

void SleepTimerDialogController::toggleStopWhenSongFinished()
{
    AppSettings &settings = AppSettings::instance();
    settings.player.stopWhenSongFinished = !settings.player.stopWhenSongFinished;
    // Saved at once, so closing the dialog by any route keeps the choice.
    settings.savePlayerSettings();
    Q_EMIT changed();
}

int SleepTimerDialogController::columnsFor(double width)
{
    // Counts the whole cells that fit: 400 / 130 gives 3. A width below one cell would give 0, so
    // the result is raised to 1 to leave the grid a column.
    return std::max(1, int(std::floor(width / kSleepCellWidth)));
}

void SleepTimerDialogController::open()
{
    // Started without being awaited, so the call returns while the question may still be open.
    runDetached(this, openSleepTimer());
}
