/*
 * Keeps one shared record for the song being played and feeds the lyrics bloc from it. A change of
 * item replaces the record, publishes it without lines and starts a detached load, which fills in
 * text, offset and split lines and publishes again. Work resumed after a wait first checks that
 * the link still exists, and a load also checks that its record is still active.
 */
#include "app/player_lyrics_link.h"

#include "core/async/detached.h"
#include "core/log/app_logger.h"
#include "playback/player_manager.h"
#include "service/settings/app_settings.h"
#include "store/library_store.h"

#include <QPointer>

namespace {

const QString lyricsTag = QStringLiteral("Lyrics");

} // namespace

PlayerLyricsLink::PlayerLyricsLink(
    PlayerManager &player, const AppSettings &settings, AppEventBus &bus, QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_bloc(this, settings, bus)
{
    connect(&m_player, &PlayerManager::currentItemChanged, this,
        [this](const std::optional<AudioInfo> &item) { onItem(item); });
    connect(&m_player, &PlayerManager::positionChanged, this,
        [this](
            const DurationStateEvent &position) { m_bloc.onPosition(position.progress.count()); });
    m_updates = bus.on<LyricsUpdateEvent>(this, [this](const LyricsUpdateEvent &event) {
        runDetached(
            this, onUpdate(event), [](const QString &error) { logError(lyricsTag, error); });
    });
    // "Ignore empty line" is a theme setting: the shown lines follow each save of it.
    m_themeSaves = bus.on<ThemeSettingsSavedEvent>(
        this, [this](const ThemeSettingsSavedEvent &) { onThemeSettingsSaved(); });
    // The player may already hold an item, for which no change signal would come.
    onItem(m_player.currentItem());
}

void PlayerLyricsLink::onThemeSettingsSaved()
{
    // Before a load has set its split lines there is nothing to replace here; that load splits the
    // text itself.
    if (!m_current || !m_current->item.splitLyrics || m_current->lyric.isEmpty())
        return;
    const SplitLyrics split = splitLyricsTranslation(m_current->lyric);
    if (split == *m_current->item.splitLyrics)
        return;
    m_current->item.splitLyrics = split;
    m_bloc.itemPublished();
}

PlayerLyricsLink::~PlayerLyricsLink()
{
    // A running load can hold the record longer than the link lives; the cleared flag tells it to
    // stop.
    if (m_current)
        m_current->active = false;
}

std::optional<QString> PlayerLyricsLink::Current::currentSongId() const
{
    // Once the record is replaced this answers nothing, so a lookup still holding it can tell that
    // its song is no longer current.
    return active ? std::optional<QString>(item.songId) : std::nullopt;
}

void PlayerLyricsLink::Current::setCurrentSplitLyrics(const std::optional<SplitLyrics> &split)
{
    item.splitLyrics = split;
}

std::optional<CurrentLyricsItem> PlayerLyricsLink::currentItem() const
{
    if (!m_current)
        return std::nullopt;
    return m_current->item;
}

void PlayerLyricsLink::setCurrentLyricOffset(qint64 offsetMs)
{
    if (m_current)
        m_current->item.lyricOffset = offsetMs;
}

std::optional<NextLyricsItem> PlayerLyricsLink::nextItem() const
{
    const auto &queue = m_player.queueManager()->queue();
    const std::optional<AudioInfo> next = queue ? queue->nextItem() : std::nullopt;
    if (!next)
        return std::nullopt;
    NextLyricsItem item;
    item.title = next->title;
    // Artists arrive as one text: "A//B" gives A and B, as empty parts are skipped.
    item.artists = next->artists.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    item.album = next->album;
    return item;
}

void PlayerLyricsLink::onItem(const std::optional<AudioInfo> &item)
{
    if (item && m_current && m_current->item.songId == item->id)
        return; // the same song refreshed: its lines stay
    // Dropping the pointer alone would not stop a load that shares the record.
    if (m_current)
        m_current->active = false;
    m_current.reset();
    if (item) {
        m_current = std::make_shared<Current>();
        m_current->item.songId = item->id;
    }
    // Published before the load, so the former song's lines do not stay up while the new ones are
    // read.
    m_bloc.itemPublished();
    if (m_current)
        load(m_current, true);
}

void PlayerLyricsLink::load(std::shared_ptr<Current> current, bool searchWhenNone)
{
    // The task's context is the record, not the link, so the link may go first; loadTask watches
    // for that itself.
    runDetached(current, loadTask(current, searchWhenNone),
        [](const QString &error) { logError(lyricsTag, error); });
}

QCoro::Task<void> PlayerLyricsLink::loadTask(std::shared_ptr<Current> current, bool searchWhenNone)
{
    const QPointer<PlayerLyricsLink> self(this);
    const QString id = current->item.songId;
    const std::optional<SongRecord> song = co_await songRecordById(id);
    if (!self || !current->active || !song)
        co_return;
    current->lyric = lyricTextOf(*song);
    current->item.lyricOffset = song->localInfo ? song->localInfo->lyricOffset.value_or(0) : 0;
    if (searchWhenNone) {
        // The raw pointer stays valid across the wait because this coroutine's own parameter holds
        // the record.
        co_await loadLyricsForCurrent(current.get(), *song, id);
    } else {
        current->setCurrentSplitLyrics(current->lyric.isEmpty()
                ? std::nullopt
                : std::optional<SplitLyrics>(splitLyricsTranslation(current->lyric)));
    }
    // The song may have changed during the search, so both checks are repeated before publishing.
    if (!self || !current->active)
        co_return;
    m_bloc.itemPublished();
}

QCoro::Task<void> PlayerLyricsLink::onUpdate(LyricsUpdateEvent event)
{
    const QPointer<PlayerLyricsLink> self(this);
    const bool applies = co_await storeLyricsUpdate(event);
    if (!self)
        co_return;
    // Reads the stored lyric again into the same record, without starting another search.
    if (applies && m_current && m_current->item.songId == event.songId)
        load(m_current, false);
}
