/*
 * Two listeners on the player manager adjust a track as it loads. LongAudioRestore needs both the
 * stored progress and a loaded track, which can arrive in either order, so the lookup and the
 * duration signal both end in restoreIfLoaded and the later one does the seek. PlaybackSpeedPlugin
 * picks the speed again at each duration signal.
 */
#include "playback/long_audio.h"

#include "core/log/app_logger.h"
#include "playback/player_manager.h"
#include "service/settings/app_settings.h"
#include "store/library_store.h"

#include <QPointer>

namespace {

using namespace std::chrono_literals;

qint64 wholeMinutes(std::chrono::milliseconds d)
{
    // The cast cuts off the remainder: 19 min 59 s counts as 19 and misses a minimum of 20.
    return std::chrono::duration_cast<std::chrono::minutes>(d).count();
}

} // namespace

LongAudioRestore::LongAudioRestore(PlayerManager &player, QObject *parent)
    : QObject(parent)
    , m_player(player)
{
    connect(&player, &PlayerManager::currentItemChanged, this, &LongAudioRestore::onItem);
    connect(&player, &PlayerManager::durationChanged, this, &LongAudioRestore::onDuration);
    connect(&player, &PlayerManager::positionChanged, this, &LongAudioRestore::onPosition);
}

void LongAudioRestore::onItem(const std::optional<AudioInfo> &item)
{
    if (!AppSettings::instance().player.saveLongAudioProgress || !item)
        return;
    // Progress found for the previous item must not be sought to in this one; a repeated signal
    // for the same item keeps it.
    if (item->id != m_itemId) {
        m_itemId = item->id;
        m_pending.reset();
    }
    if (m_pending
        || wholeMinutes(item->duration) < AppSettings::instance().player.longAudioMinDuration)
        return;
    // Replacing the task does not stop an earlier lookup, which is why lookUp checks the item
    // again after its wait.
    m_lookUp.emplace(lookUp(*item));
}

QCoro::Task<void> LongAudioRestore::lookUp(AudioInfo item)
{
    QPointer<LongAudioRestore> self(this);
    std::optional<LocalSongInfo> info;
    try {
        info = co_await findLocalSongInfo(item.id);
    } catch (const std::exception &) {
        co_return; // no row to read: no progress kept
    }
    // During the wait this object may have been destroyed, the item changed or the progress found
    // by another lookup. The self check has to come first, as the others read members.
    if (!self || m_itemId != item.id || m_pending)
        co_return;
    const qint64 p = info && info->lastPlayProgress ? *info->lastPlayProgress : 0;
    if (p > 0 && p < item.duration.count()) {
        m_pending = p;
        logDebug(QStringLiteral("LongAudioRestore"),
            QStringLiteral("设置长音频播放进度：") + QString::number(p));
        // The track may have loaded while the row was read: its duration came already.
        restoreIfLoaded();
    }
}

void LongAudioRestore::onDuration(std::chrono::milliseconds)
{
    restoreIfLoaded();
}

void LongAudioRestore::restoreIfLoaded()
{
    const std::optional<AudioInfo> item = m_player.currentItem();
    AudioPlayer *player = m_player.currentPlayer();
    if (!item || !player || !m_pending || m_itemId != item->id)
        return;
    const auto duration = player->duration();
    if (!duration || *duration <= 0ms)
        return;
    // From 10 s on the track is already under way and a jump would disturb it; an unknown position
    // counts as the start.
    if (player->position().value_or(0ms) >= 10s)
        return;
    if (*m_pending <= 10)
        return;
    // Cleared before the seek so that another duration signal for this track does not jump back. A
    // stored 754 seeks to 12 min 34 s.
    const qint64 value = *std::exchange(m_pending, std::nullopt);
    logDebug(QStringLiteral("LongAudioRestore"),
        QStringLiteral("恢复长音频播放进度：") + QString::number(value));
    QCoro::connect(player->seek(std::chrono::seconds(value)), player, [] {});
}

void LongAudioRestore::onPosition(const DurationStateEvent &position)
{
    // Cut to whole seconds, so 30.0 to 30.9 s all count as 30 and several signals may ask for the
    // save.
    const qint64 s = std::chrono::duration_cast<std::chrono::seconds>(position.progress).count();
    if (s > 0 && s % 30 == 0)
        AppSettings::instance().scheduleLastPlaylistSave();
}

PlaybackSpeedPlugin::PlaybackSpeedPlugin(PlayerManager &player, QObject *parent)
    : QObject(parent)
    , m_player(player)
{
    connect(&player, &PlayerManager::durationChanged, this, &PlaybackSpeedPlugin::onDuration);
}

void PlaybackSpeedPlugin::onDuration(std::chrono::milliseconds duration)
{
    if (duration < 1ms)
        return;
    const AppSettings &settings = AppSettings::instance();
    // Starting from the normal speed is what undoes the long-audio one: after a chapter at 1.5, a
    // 4 minute song under a minimum of 20 gets 1.0 again, unless the normal speed was changed.
    double target = m_normalSpeed;
    if (settings.personalization.rememberLongAudioSpeed
        && wholeMinutes(duration) >= settings.player.longAudioMinDuration)
        target = settings.player.longAudioSpeed;
    AudioPlayer *player = m_player.currentPlayer();
    const bool local = m_player.currentType() == PlayerType::local;
    const double current = local && player ? player->speed() : 1.0;
    if (qFuzzyCompare(target, current))
        return;
    logDebug(QStringLiteral("PlaybackSpeedPlugin"),
        QStringLiteral("自动调整播放速度：") + QString::number(target));
    if (local && player)
        QCoro::connect(player->setSpeed(target), player, [] {});
}
