/*
 * Applies the size rules of the compact panel and turns the transport buttons into player calls.
 * The controller keeps a snapshot of the play mode, the neighbouring songs and the long-audio
 * state, which refresh() takes once at construction and again on each queue or current-item
 * signal. The tap and hold handlers choose their action from that snapshot, and the player's
 * asynchronous calls run detached. Player, settings and volume are reached through an Environment
 * whose members may each be empty.
 */
#include "pages/now_playing/player_control_row_controller.h"

#include "core/async/detached.h"
#include "core/util/current_instance.h"
#include "playback/audio_queue_manager.h"
#include "playback/global_blocs.h"
#include "playback/player_manager.h"
#include "playback/volume_bloc.h"
#include "service/settings/app_settings.h"

#include <algorithm>

bool CompactPlayerLayout::large(double width, double height)
{
    // A square counts as portrait, so 600 x 600 is not large, while 800 x 600 is landscape and
    // large because 600 is above 540.
    return landscape(width, height) ? height > 540 : width > 600;
}

double CompactPlayerLayout::leftCoverHeight(double half)
{
    // With half = 600 the cover is 310 and 290 remain; with 400 the minimum of 280 applies and
    // leaves 120, just enough; with 396 only 116 remain, so the cover is dropped.
    const double cover = std::max(half - 290, 280.0);
    return half - cover > 116 ? cover : 0;
}

PlayerControlRowController::Environment PlayerControlRowController::appEnvironment()
{
    Environment env;
    env.player = playerManager();
    env.rewindSeconds = [] {
        // Looked up on every call, so a changed setting counts at the next read; 15 stands in
        // while there are no settings.
        AppSettings *s = CurrentInstance<AppSettings>::find();
        return s ? s->personalization.rewindSeconds.value() : qint64(15);
    };
    env.longAudioMinMinutes = [] {
        AppSettings *s = CurrentInstance<AppSettings>::find();
        return s ? s->player.longAudioMinDuration : qint64(7);
    };
    env.changeVolume = [](bool increase) {
        if (VolumeBloc *bloc = volumeBloc())
            bloc->add(ChangePlayerVolumeEvent{std::nullopt, increase});
    };
    return env;
}

PlayerControlRowController::PlayerControlRowController(QObject *parent)
    : PlayerControlRowController(appEnvironment(), parent)
{
}

PlayerControlRowController::PlayerControlRowController(Environment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
{
    if (m_env.player) {
        AudioQueueManager *queue = m_env.player->queueManager();
        connect(
            queue, &AudioQueueManager::queueChanged, this, &PlayerControlRowController::refresh);
        connect(queue, &AudioQueueManager::currentItemChanged, this,
            &PlayerControlRowController::refresh);
        connect(m_env.player, &PlayerManager::currentItemChanged, this,
            &PlayerControlRowController::refresh);
    }
    refresh();
}

int PlayerControlRowController::rewindSeconds() const
{
    return int(m_env.rewindSeconds ? m_env.rewindSeconds() : 15);
}

void PlayerControlRowController::refresh()
{
    // Without a player or a queue the mode falls back to `all` and both neighbours are off, which
    // makes previous() and next() do nothing.
    const std::optional<PlayQueue> *queue
        = m_env.player ? &m_env.player->queueManager()->queue() : nullptr;
    const bool hasQueue = queue && queue->has_value();
    m_playMode = hasQueue ? int((*queue)->playMode) : int(PlayMode::all);
    m_hasPrevious = hasQueue && (*queue)->previousIndex().has_value();
    m_hasNext = hasQueue && (*queue)->nextIndex(true).has_value();
    const std::optional<AudioInfo> item
        = m_env.player ? m_env.player->currentItem() : std::optional<AudioInfo>();
    const qint64 minutes = m_env.longAudioMinMinutes ? m_env.longAudioMinMinutes() : 7;
    // The limit is inclusive: 7 minutes give 420, so a duration count of 420 is long and 419 is
    // not.
    m_longAudio = item && item->duration.count() >= minutes * 60;
    // Sent even when no field differs, because rewindSeconds is read live and has no other change
    // signal.
    Q_EMIT changed();
}

void PlayerControlRowController::previous()
{
    if (m_hasPrevious && m_env.player)
        runDetached(std::shared_ptr<void>(), m_env.player->previous());
}

void PlayerControlRowController::next()
{
    if (m_hasNext && m_env.player)
        runDetached(std::shared_ptr<void>(), m_env.player->next(true));
}

void PlayerControlRowController::skipBackward()
{
    if (m_env.player)
        runDetached(std::shared_ptr<void>(),
            m_env.player->skipBackward(std::chrono::seconds(rewindSeconds())));
}

void PlayerControlRowController::skipForward()
{
    if (m_env.player)
        runDetached(std::shared_ptr<void>(), m_env.player->skipForward());
}

void PlayerControlRowController::backTapped()
{
    m_longAudio ? skipBackward() : previous();
}

void PlayerControlRowController::backHeld()
{
    m_longAudio ? previous() : skipBackward();
}

void PlayerControlRowController::forwardTapped()
{
    m_longAudio ? skipForward() : next();
}

void PlayerControlRowController::forwardHeld()
{
    m_longAudio ? next() : skipForward();
}

void PlayerControlRowController::switchPlayMode()
{
    if (!m_env.player)
        return;
    QPointer<PlayerControlRowController> self(this);
    // The lambda takes parameters instead of captures: they are copied into the coroutine frame,
    // whereas captures would die with the temporary lambda at the first suspension. `self` is
    // checked after the wait since the controller may be gone by then.
    runDetached(nullptr,
        [](QPointer<PlayerControlRowController> self,
            AudioQueueManager *queue) -> QCoro::Task<void> {
            co_await queue->switchPlayMode(std::nullopt);
            if (self)
                self->refresh();
        }(self, m_env.player->queueManager()));
}

void PlayerControlRowController::changeVolume(bool increase)
{
    if (m_env.changeVolume)
        m_env.changeVolume(increase);
}
