/*
 * Backs the lyric options and drives the lyric strip in the macOS status bar. Plain options are
 * set, saved and signalled in one call. The strip's switch also shows or hides the items through
 * the host channel, if there is one. Its width takes two steps: moveStatusBarWidth updates setting
 * and strip while the slider moves, and finishStatusBarWidth has to follow to save the result.
 */
#include "pages/settings/lyric_settings_controller.h"

#include "core/async/detached.h"
#include "core/log/app_logger.h"
#include "playback/audio_player.h"
#include "playback/player_manager.h"
#include "service/settings/app_settings.h"
#include "shell/audio_handler.h"
#include "shell/mac_status_bar_channels.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {
const QString kLyricSettingsTag = QStringLiteral("LyricSettingsPage");

// Nobody waits for a push to the host; without a host there is nothing to drive.
void pushToStatusBar(QCoro::Task<void> task)
{
    // The task is moved because a QCoro task cannot be copied. A failure ends as a logged warning,
    // so callers do not learn of it.
    runDetached(std::shared_ptr<void>(), std::move(task),
        [](const QString &error) { logWarning(QStringLiteral("MacStatusBarChannels"), error); });
}
} // namespace

LyricSettingsController::LyricSettingsController(QObject *parent)
    : QObject(parent)
    , m_settings(AppSettings::instance())
{
}

bool LyricSettingsController::lyricsNotify() const
{
    return m_settings.player.enableLockLyric;
}

void LyricSettingsController::setLyricsNotify(bool on)
{
    m_settings.player.enableLockLyric = on;
    m_settings.savePlayerSettings();
    Q_EMIT changed();
}

bool LyricSettingsController::ignoreShortLyrics() const
{
    return m_settings.lyrics.ignoreShortLyrics;
}

void LyricSettingsController::setIgnoreShortLyrics(bool on)
{
    m_settings.lyrics.ignoreShortLyrics = on;
    m_settings.saveLyricsSettings();
    Q_EMIT changed();
}

double LyricSettingsController::notificationOffset() const
{
    return m_settings.lyrics.lyricsNotificationOffset;
}

QVariantList LyricSettingsController::offsetOptions()
{
    QVariantList options;
    for (double seconds : {0.0, 0.5, 1.0, 1.5, 2.0}) {
        // One fixed decimal keeps the labels alike: 1.0 reads "1.0 s", not "1 s".
        const QString label = QString::number(seconds, 'f', 1) + QStringLiteral(" s");
        options << QVariantMap{
            {QStringLiteral("value"), seconds}, {QStringLiteral("label"), label}};
    }
    return options;
}

void LyricSettingsController::chooseNotificationOffset(const QVariant &seconds)
{
    bool ok = false;
    const double value = seconds.toDouble(&ok);
    // QML can pass null or undefined, and text such as "nan" can convert without an error, hence
    // the separate tests. Any finite number is taken, not just the values in offsetOptions.
    if (!seconds.isValid() || seconds.isNull() || !ok || !std::isfinite(value))
        return;
    logInfo(kLyricSettingsTag, QStringLiteral("修改歌词通知偏移量：") + QString::number(value));
    m_settings.lyrics.lyricsNotificationOffset = value;
    m_settings.saveLyricsSettings();
    Q_EMIT changed();
}

bool LyricSettingsController::statusBarLyric() const
{
    return m_settings.player.enableStatusBarLyric;
}

QStringList LyricSettingsController::currentButtons()
{
    const PlayerManager *player = playerManager();
    // Without a player there is no current item, and without an engine the state counts as not
    // playing, so this can be called before anything was played.
    const std::optional<AudioInfo> current = player ? player->currentItem() : std::nullopt;
    const AudioPlayer *engine = player ? player->currentPlayer() : nullptr;
    return AudioHandler::statusBarButtons(current, engine && engine->isPlaying());
}

void LyricSettingsController::setStatusBarLyric(bool on)
{
    PlayerSettings &player = m_settings.player;
    player.enableStatusBarLyric = on;
    // Saved before the host is asked for, so the choice is kept even where no status bar channel
    // exists.
    m_settings.savePlayerSettings();
    Q_EMIT changed();
    MacStatusBarChannels *statusBar = macStatusBarChannels();
    if (!statusBar)
        return;
    // Showing passes the current buttons and the stored width together, so the strip starts in
    // step with the player.
    if (on)
        pushToStatusBar(
            statusBar->showStatusItems(currentButtons(), double(player.macStatusBarWidth)));
    else
        pushToStatusBar(statusBar->hideStatusItems());
}

int LyricSettingsController::statusBarWidth() const
{
    return int(m_settings.player.macStatusBarWidth);
}

void LyricSettingsController::moveStatusBarWidth(double width)
{
    PlayerSettings &player = m_settings.player;
    // The slider is off while the strip is; its ends bound the width.
    if (!player.enableStatusBarLyric || !std::isfinite(width))
        return;
    // Comes after the finite test, since std::clamp would let NaN through. It also needs
    // minimumWidth to be no greater than maximumWidth.
    width = std::clamp(width, double(minimumWidth), double(maximumWidth));
    // Fractions are cut off for the comparison: with 120 stored, 120.7 changes nothing, which
    // spares the host a push for moves of less than one unit.
    if (qint64(width) == player.macStatusBarWidth)
        return;
    // Changed in memory without a save, so a drag does not write the settings at each step.
    player.macStatusBarWidth = qint64(width);
    Q_EMIT changed();
    // The host gets the clamped width with its fraction, while the setting holds the whole part.
    // No button list is sent for a mere move.
    if (MacStatusBarChannels *statusBar = macStatusBarChannels())
        pushToStatusBar(statusBar->showStatusItems(std::nullopt, width));
}

void LyricSettingsController::finishStatusBarWidth()
{
    // Saves the whole player group, also when the last move changed nothing.
    m_settings.savePlayerSettings();
}
