/*
 * Holds what the music bar shows and passes its taps on to the player. attach connects a
 * PlayerManager and copies its song, queue and playing state into members; signal handlers keep
 * those copies current, and the text getters work from them. attachLyrics does the same for the
 * lyric lines, while the volume is read straight from the volume bloc. Settings, navigation and
 * the favourite request come in through the hooks of Environment, each of which may be empty.
 * Player commands do nothing while no player is there, and those that wait for an answer check
 * afterwards that the model still exists.
 */
#include "shell/music_bar/music_bar_model.h"

#include "core/async/detached.h"
#include "core/util/current_instance.h"
#include "playback/audio_player.h"
#include "playback/audio_queue_manager.h"
#include "playback/global_blocs.h"
#include "playback/player_manager.h"
#include "playback/stop_timer.h"
#include "playback/volume_bloc.h"
#include "service/settings/app_settings.h"
#include "shell/qml_singleton.h"
#include "shell/router.h"
#include "shell/theme.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrlQuery>

namespace {

// The texts are looked up at each call, so they follow the translation installed at that time.
QString appName()
{
    return QCoreApplication::translate("MusicBar", "Tonvale");
}

QString radioText()
{
    return QCoreApplication::translate("MusicBar", "Please enjoy the radio program");
}

QString connectText()
{
    return QCoreApplication::translate("MusicBar", "Connect your music");
}

// "artists - album", either alone when the other is empty; the radio or connect text when
// both are.
QString joinedOr(const QString &first, const QString &second, bool radio)
{
    if (first.isEmpty() && second.isEmpty())
        return radio ? radioText() : connectText();
    if (first.isEmpty() || second.isEmpty())
        return first + second;
    return first + QStringLiteral(" - ") + second;
}

// Each hook looks up the settings when it is called, not now, so the model can be created before
// they are registered; until then the fixed fallbacks apply.
MusicBarModel::Environment appEnvironment()
{
    MusicBarModel::Environment env;
    env.rewindSeconds = [] {
        AppSettings *s = CurrentInstance<AppSettings>::find();
        return s ? s->personalization.rewindSeconds.value() : qint64(15);
    };
    env.longAudioMinMinutes = [] {
        AppSettings *s = CurrentInstance<AppSettings>::find();
        return s ? s->player.longAudioMinDuration : qint64(7);
    };
    env.showTitleInControlBar = [] {
        AppSettings *s = CurrentInstance<AppSettings>::find();
        return s && s->personalization.showTitleInControlBar;
    };
    env.darkAppearance = [] {
        AppSettings *s = CurrentInstance<AppSettings>::find();
        // The default theme counts as dark whatever the Theme object says.
        if (s && s->theme.themeType == ThemeType::defaultTheme)
            return true;
        const Theme *theme = Theme::currentSlot();
        return theme && theme->dark();
    };
    env.musicControllerOffset = [] {
        AppSettings *s = CurrentInstance<AppSettings>::find();
        return s ? s->theme.musicControllerOffset.value() : qint64(0);
    };
    env.push = [](const QString &location) {
        if (Router *router = Router::currentSlot())
            router->push(location);
    };
    return env;
}

// The seek line and the time label move in steps of a quarter second of played time: the
// player reports the position many times a second, and each change draws the window again.
DurationStateEvent shownPosition(const DurationStateEvent &e)
{
    constexpr std::chrono::milliseconds step = MusicBarModel::positionStep;
    // Rounds down, so the shown time never runs ahead: with a step of 250 ms, 1480 ms becomes 1250
    // ms. The total is passed on unrounded.
    const auto floorToStep = [step](std::chrono::milliseconds t) { return t - t % step; };
    return {floorToStep(e.progress), floorToStep(e.buffered), e.total};
}

} // namespace

MusicBarModel::MusicBarModel(QObject *parent)
    : MusicBarModel(appEnvironment(), parent)
{
}

MusicBarModel::MusicBarModel(Environment env, QObject *parent)
    : QObject(parent)
    , m_env(std::move(env))
{
    // The volume bloc may not be there yet; attach tries again.
    connectVolume();
    // The event bus has to be registered before the model is built, since attach does not repeat
    // this subscription.
    if (CurrentInstance<AppEventBus>::find()) {
        m_stopTimerChanged = appEventBus().on<StopTimerChangedEvent>(
            this, [this](const StopTimerChangedEvent &) { Q_EMIT timeStatusChanged(); });
    }
}

QString MusicBarModel::timeStatus() const
{
    const StopTimer *timer = stopTimerOf(m_player.data());
    return timer ? timer->remainingMinutesText() : QString();
}

// May be called repeatedly: the same bloc is left connected, a different one replaces the old
// connection. The signal at the end makes views read the volume of the new source.
void MusicBarModel::connectVolume()
{
    VolumeBloc *bloc = volumeBloc();
    if (!bloc || m_volumeSource.data() == static_cast<QObject *>(bloc))
        return;
    QObject::disconnect(m_volumeConnection);
    m_volumeSource = bloc;
    m_volumeConnection
        = bloc->listen(this, [this](const VolumeState &) { Q_EMIT volumeChanged(); });
    Q_EMIT volumeChanged();
}

MusicBarModel::~MusicBarModel()
{
    // Drops the player's connections by the same path as an ordinary detach.
    attach(nullptr);
}

MusicBarModel *&MusicBarModel::currentSlot()
{
    static MusicBarModel *slot = nullptr;
    return slot;
}

MusicBarModel *MusicBarModel::create(QQmlEngine *engine, QJSEngine *)
{
    return appOwnedSingleton<MusicBarModel>(engine);
}

// The old connections go first, so that the former player can no longer write into the copies. The
// new player's signals report later changes only, which is why its present state is read by hand
// at the end.
void MusicBarModel::attach(PlayerManager *player)
{
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        QObject::disconnect(c);
    m_connections.clear();
    m_player = player;
    connectVolume();
    // The queue copy stays as it was, but queueTitles does not use it without a song.
    if (!player) {
        setSong(std::nullopt);
        setPlaying(false);
        return;
    }
    m_connections << connect(
        player, &PlayerManager::playingChanged, this, [this](bool on) { setPlaying(on); });
    m_connections << connect(player, &PlayerManager::currentItemChanged, this,
        [this](const std::optional<AudioInfo> &item) {
            // The song is set before the queue is read, so whoever reacts to queueChanged finds
            // the new song and its index together.
            setSong(item);
            readQueue();
        });
    m_connections << connect(
        player, &PlayerManager::positionChanged, this, [this](const DurationStateEvent &e) {
            const DurationStateEvent shown = shownPosition(e);
            // Reports within the same step compare equal and end here, without a redraw; a new
            // total or a further buffered step still gets through.
            if (shown == m_position)
                return;
            m_position = shown;
            Q_EMIT positionChanged();
        });
    m_connections << connect(player->queueManager(), &AudioQueueManager::queueChanged, this,
        [this](const QList<AudioInfo> &) { readQueue(); });
    setSong(player->currentItem());
    readQueue();
    // There may be no current player, which counts as not playing.
    const AudioPlayer *current = player->currentPlayer();
    setPlaying(current && current->isPlaying());
}

void MusicBarModel::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    Q_EMIT playingChanged();
}

void MusicBarModel::attachLyrics(CurrentLyricsBloc *lyrics)
{
    QObject::disconnect(m_lyricsConnection);
    m_lines.reset();
    if (!lyrics)
        return;
    QPointer<CurrentLyricsBloc> bloc(lyrics);
    // The guarded pointer covers a bloc that is gone by the time the callback runs.
    m_lyricsConnection = lyrics->listen(this, [this, bloc](const CurrentLyricsState &) {
        if (bloc)
            setLines(bloc->lines());
    });
    // The lines already present are taken over at once; later ones arrive through the listener.
    m_lines = lyrics->lines();
}

void MusicBarModel::setLines(const std::optional<LyricsLines> &lines)
{
    if (lines == m_lines)
        return;
    m_lines = lines;
    Q_EMIT lyricsChanged();
}

void MusicBarModel::setSong(const std::optional<AudioInfo> &song)
{
    if (song == m_song)
        return;
    // Another song: its lines come with its own lyric.
    if (m_lines && (!song || m_lines->songId != song->id)) {
        // Lines that already carry the new song's id are kept, so it does not matter whether the
        // song or its lyric arrives first.
        m_lines.reset();
        Q_EMIT lyricsChanged();
    }
    m_song = song;
    if (!song) {
        // Only losing the song resets the position; for another song the next position report
        // replaces it.
        m_position = {};
        Q_EMIT positionChanged();
    }
    Q_EMIT songChanged();
}

// Takes items, index and mode over in one go and sends one signal for all three. Without a current
// index the first entry is assumed, without a queue PlayMode::all.
void MusicBarModel::readQueue()
{
    if (!m_player)
        return;
    m_queue = m_player->queueItems();
    m_queueIndex = int(m_player->currentIndex().value_or(0));
    const std::optional<PlayQueue> &queue = m_player->queueManager()->queue();
    m_playMode = queue ? int(queue->playMode) : int(PlayMode::all);
    Q_EMIT queueChanged();
}

QString MusicBarModel::titleOf(const std::optional<AudioInfo> &song)
{
    return song && !song->title.isEmpty() ? song->title : appName();
}

QString MusicBarModel::secondLineOf(const std::optional<AudioInfo> &song)
{
    if (!song)
        return connectText();
    // A song with a direct address but neither artists nor album gets the radio text.
    return joinedOr(song->artists, song->album.value_or(QString()), song->directUrl.has_value());
}

QString MusicBarModel::title() const
{
    return titleOf(m_song);
}

QString MusicBarModel::subtitle() const
{
    return m_song ? m_song->subtitle.value_or(QString()) : QString();
}

QString MusicBarModel::artists() const
{
    return m_song ? m_song->artists : QString();
}

QString MusicBarModel::album() const
{
    return m_song ? m_song->album.value_or(QString()) : QString();
}

QString MusicBarModel::secondLine() const
{
    return secondLineOf(m_song);
}

// The limit is inclusive: 7 minutes give 420, and a song with a duration count of exactly 420 is
// long audio. The result decides what the left and right buttons do.
bool MusicBarModel::isLongAudio() const
{
    if (!m_song)
        return false;
    const qint64 minutes = m_env.longAudioMinMinutes ? m_env.longAudioMinMinutes() : 7;
    return m_song->duration.count() >= minutes * 60;
}

int MusicBarModel::rewindSeconds() const
{
    return int(m_env.rewindSeconds ? m_env.rewindSeconds() : 15);
}

bool MusicBarModel::showTitleInControlBar() const
{
    return m_env.showTitleInControlBar && m_env.showTitleInControlBar();
}

bool MusicBarModel::darkAppearance() const
{
    // An empty hook means dark here, while showTitleInControlBar takes an empty hook as no.
    return !m_env.darkAppearance || m_env.darkAppearance();
}

// Page numbers equal queue positions, which pageChanged relies on. There is at least one page:
// without a song or a queue it carries the fallback texts.
QVariantList MusicBarModel::queueTitles() const
{
    QVariantList pages;
    if (!m_song || m_queue.isEmpty()) {
        pages << QVariantMap{{QStringLiteral("title"), title()},
            {QStringLiteral("subtitle"), subtitle()}, {QStringLiteral("second"), secondLine()}};
        return pages;
    }
    for (const AudioInfo &item : m_queue) {
        const std::optional<AudioInfo> one = item;
        pages << QVariantMap{{QStringLiteral("title"), titleOf(one)},
            {QStringLiteral("subtitle"), item.subtitle.value_or(QString())},
            {QStringLiteral("second"), secondLineOf(one)}};
    }
    return pages;
}

// The lyric getters read currentLine only after this check, as the optional may be empty.
bool MusicBarModel::hasLyrics() const
{
    return m_lines && m_lines->currentLine.has_value();
}

// With a next line: the current line (bold) above the next one; at the last line: the
// previous line above the current one (bold). With the title setting the lower row gives the
// song instead.
QString MusicBarModel::lyricTop() const
{
    if (!hasLyrics())
        return {};
    // With the lines A, B and C, both B and C as current line show B above C: at the last line the
    // rows stay and only the bold one changes. The title setting replaces the lower row.
    if (m_lines->nextLine)
        return *m_lines->currentLine;
    return m_lines->prevLine.value_or(QString());
}

QString MusicBarModel::lyricBottom() const
{
    if (!hasLyrics())
        return {};
    if (showTitleInControlBar()) {
        const QString songTitle = m_song ? m_song->title : QString();
        return joinedOr(songTitle, m_song ? m_song->artists : QString(), hasDirectUrl());
    }
    if (m_lines->nextLine)
        return *m_lines->nextLine;
    return *m_lines->currentLine;
}

QString MusicBarModel::currentLyricLine() const
{
    return hasLyrics() ? *m_lines->currentLine : QString();
}

// Also false without a lyric, so false alone does not mean that the lower row is bold.
bool MusicBarModel::lyricTopBold() const
{
    return hasLyrics() && m_lines->nextLine.has_value();
}

void MusicBarModel::setNowPlayingPanelShown(bool shown)
{
    if (shown == m_nowPlayingPanelShown)
        return;
    m_nowPlayingPanelShown = shown;
    Q_EMIT nowPlayingPanelShownChanged();
}

void MusicBarModel::setSelectionBar(const QVariant &bar)
{
    if (bar == m_selectionBar)
        return;
    m_selectionBar = bar;
    Q_EMIT selectionBarChanged();
}

// Tap and hold swap roles for long audio: a tap then moves within the track and a hold changes it.
// The right button follows the same rule.
void MusicBarModel::leftTapped()
{
    isLongAudio() ? skipBackward() : previous();
}

void MusicBarModel::leftHeld()
{
    isLongAudio() ? previous() : skipBackward();
}

void MusicBarModel::rightTapped()
{
    isLongAudio() ? skipForward() : next();
}

void MusicBarModel::rightHeld()
{
    isLongAudio() ? next() : skipForward();
}

// A manager alone is not enough: previous, next and both skips also need a current player,
// otherwise the press is dropped.
void MusicBarModel::previous()
{
    if (m_player && m_player->currentPlayer())
        runDetached(this, m_player->previous());
}

void MusicBarModel::next()
{
    if (m_player && m_player->currentPlayer())
        runDetached(this, m_player->next());
}

void MusicBarModel::skipBackward()
{
    if (m_player && m_player->currentPlayer())
        runDetached(this, m_player->skipBackward(std::chrono::seconds(rewindSeconds())));
}

void MusicBarModel::skipForward()
{
    // No step length is passed: the rewindSeconds setting applies to skipping backward only.
    if (m_player && m_player->currentPlayer())
        runDetached(this, m_player->skipForward());
}

void MusicBarModel::seek(double positionMs)
{
    if (!m_player)
        return;
    // Negative positions become 0 and fractions are cut: 1234.9 seeks to 1234 ms. An upper limit
    // is not applied here.
    if (AudioPlayer *player = m_player->currentPlayer())
        runDetached(
            this, player->seek(std::chrono::milliseconds(qint64(std::max(0.0, positionMs)))));
}

void MusicBarModel::switchPlayMode()
{
    if (!m_player)
        return;
    QPointer<MusicBarModel> self(this);
    // The pointers are parameters, not captures: parameters are copied into the coroutine's frame,
    // while the lambda object is gone once the call returns.
    runDetached(
        nullptr, [](QPointer<MusicBarModel> self, AudioQueueManager *queue) -> QCoro::Task<void> {
            co_await queue->switchPlayMode(std::nullopt);
            // The model may have been destroyed during the wait. The queue manager is not touched
            // again after it.
            if (self)
                self->readQueue();
        }(self, m_player->queueManager()));
}

// Does nothing without a song or while the setFavourite hook is empty. The item and the wanted
// value are fixed at the tap, so two taps before the answer both ask for the same value.
void MusicBarModel::toggleFavourite()
{
    if (!m_song || !m_env.setFavourite)
        return;
    // The heart follows the server: it changes only once the server accepted the change, and
    // only while that song is still the current one.
    runDetached(
        nullptr, [](QPointer<MusicBarModel> self, QString itemId, bool next) -> QCoro::Task<void> {
            // The hook lives in this frame: a coroutine lambda's captures must outlive its run.
            const auto setFavourite = self->m_env.setFavourite;
            QStringList ids; // no braced list inside co_await on g++ 12
            ids << itemId;
            const bool accepted = co_await setFavourite(ids, next);
            // If song A was tapped and B is current when the answer comes, B's flag stays
            // untouched.
            if (!accepted || !self || !self->m_song || self->m_song->itemId != itemId)
                co_return;
            // The flag may have been brought up to date by another route meanwhile; then there is
            // nothing to announce.
            if (self->m_song->starred != next) {
                self->m_song->starred = next;
                Q_EMIT self->songChanged();
            }
        }(QPointer<MusicBarModel>(this), m_song->itemId, !m_song->starred));
}

void MusicBarModel::pageChanged(int index)
{
    // When the view follows a track change that readQueue has already recorded, the index matches
    // and no second skip is started.
    if (index == m_queueIndex)
        return;
    if (index > m_queueIndex)
        next();
    else
        previous();
    // Recorded at once, without waiting for the player, so a repeated report of this page does not
    // skip again; the next readQueue overwrites it.
    m_queueIndex = index;
}

// The first call opens the panel; a call while it is shown closes it and then goes to the song's
// page.
void MusicBarModel::openTitle()
{
    if (!m_nowPlayingPanelShown) {
        setNowPlayingPanelShown(true);
        return;
    }
    setNowPlayingPanelShown(false);
    QPointer<MusicBarModel> self(this);
    QTimer::singleShot(200, this, [self] {
        // Checked when the timer fires, because the song may have changed or gone in those 200 ms.
        // Songs with a direct address do not open a page.
        if (!self || !self->m_song || self->m_song->directUrl || !self->m_env.push)
            return;
        // QUrlQuery escapes the id, so one that contains "&" remains a single value.
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("id"), self->m_song->itemId);
        self->m_env.push(QStringLiteral("/song_info?") + query.toString(QUrl::FullyEncoded));
    });
}

bool MusicBarModel::canShowQueue() const
{
    // Asks the player itself, not the copy, which outlives a detach.
    return m_player && !m_player->queueItems().isEmpty();
}

// With a safe area of 34 and an offset of 10 the result is 34 + 60 + 10 = 104; without a safe area
// it is 10 + 76 = 86.
double MusicBarModel::musicBarBottomInset(double safeAreaBottom, qint64 musicControllerOffset)
{
    if (safeAreaBottom > 0)
        return safeAreaBottom + 60 + double(musicControllerOffset);
    return double(musicControllerOffset) + 76;
}

double MusicBarModel::bottomInset() const
{
    // Passes no safe area, so the result is the offset plus 76.
    return musicBarBottomInset(0, m_env.musicControllerOffset ? m_env.musicControllerOffset() : 0);
}

QColor MusicBarModel::accent() const
{
    // Without a song there are no colours to pass, and coverAccentColour settles what to use
    // instead.
    return QColor::fromRgba(coverAccentColour(m_song ? m_song->artwork.colours : std::nullopt));
}

// Local playback and DLNA keep separate volumes; the one in use is shown. Without a volume bloc
// the bar reads full volume.
double MusicBarModel::volume() const
{
    const VolumeBloc *bloc = volumeBloc();
    if (!bloc)
        return 1.0;
    const VolumeFields &f = volumeFields(bloc->state());
    return f.isLocalPlayer ? f.localVolume : f.dlnaVolume;
}

bool MusicBarModel::muted() const
{
    const VolumeBloc *bloc = volumeBloc();
    return bloc && volumeFields(bloc->state()).muted;
}

// Only sends the request: the new value shows once the bloc changes its state and the listener
// from connectVolume emits volumeChanged. setMuted works the same way.
void MusicBarModel::setVolume(double volume)
{
    if (VolumeBloc *bloc = volumeBloc())
        bloc->add(ChangePlayerVolumeEvent{volume, std::nullopt});
}

void MusicBarModel::setMuted(bool muted)
{
    if (VolumeBloc *bloc = volumeBloc())
        bloc->add(MutePlayerVolumeEvent{muted});
}
