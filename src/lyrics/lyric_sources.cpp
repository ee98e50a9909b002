/*
 * Finds a lyric for a song, stores it in the local database and hands it to the play queue's
 * current item. A search refreshes the song from its server, then asks the server and the custom
 * API in an order set by settings and request, falling back to the other side when the first has
 * no text. Every step that waits may see the current item change, so the item's id is compared
 * again before anything is written to the queue. Stored rows are read afresh and changed in place,
 * which keeps their other fields.
 */
#include "lyrics/lyric_sources.h"

#include "service/custom/custom_music_service.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "store/music_service_ext.h"

namespace {

// Only the first result counts: a list whose first entry has an empty lyric is treated as no
// answer, even if later entries hold text.
bool hasFirstLyric(const QList<LyricsInfo> &found)
{
    return !found.isEmpty() && !found.first().lyric.isEmpty();
}

// `song` is held by reference, so the caller must keep it alive; fetchLyrics does so by awaiting
// the call with the song in its own frame.
QCoro::Task<QList<LyricsInfo>> askServer(std::shared_ptr<MusicService> service,
    const SongRecord &song, QString artist, QString title, int count)
{
    LyricsQuery query;
    query.artist = std::move(artist);
    query.limit = count;
    query.mediaSourceId = song.mediaSourceId;
    query.songId = song.id;
    query.title = std::move(title);
    co_return co_await service->lyrics(std::move(query));
}

QCoro::Task<QList<LyricsInfo>> askCustom(
    const SongRecord &song, QString artist, QString title, int count)
{
    const CustomApiSettings &api = AppSettings::instance().customApi;
    CustomMusicServiceImpl::LyricsQuery query;
    query.title = std::move(title);
    query.artist = std::move(artist);
    query.album = song.album;
    // An empty path is left unset in the query, just like a missing one.
    if (song.path && !song.path->isEmpty())
        query.path = song.path;
    query.duration = song.duration;
    query.limit = count;
    query.url = api.lyricUrl.value_or(QString());
    query.authorization = api.authentication;
    // The service object is a local of this coroutine, so it must be awaited here: handing the
    // inner task back unawaited would destroy the object while the search still runs.
    CustomMusicServiceImpl custom;
    co_return co_await custom.searchLyrics(std::move(query));
}

} // namespace

QString lyricTextOf(const SongRecord &song)
{
    // Turned-off lyrics win over both texts, so callers see such a song as having no lyric and
    // must check the flag themselves to tell the two cases apart.
    if (song.localInfo && song.localInfo->lyricsDisabled)
        return QString();
    const QString saved
        = song.localInfo ? song.localInfo->savedLyrics.value_or(QString()) : QString();
    return saved.isEmpty() ? song.lyric.value_or(QString()) : saved;
}

QCoro::Task<FetchedLyrics> fetchLyrics(std::shared_ptr<MusicService> service, LyricsFetch request)
{
    // Without a service not even the custom API is asked.
    if (!service)
        co_return FetchedLyrics(LyricSource::none, QList<LyricsInfo>());
    const CustomApiSettings &api = AppSettings::instance().customApi;
    const bool customOn = api.lyricUrl && !api.lyricUrl->isEmpty();
    // Later rules override earlier ones: the setting, then the request's side unless it is `none`,
    // then the server whenever no custom address is set. So `first` is `custom` only when there is
    // an address to ask.
    LyricSource first = api.preferServerApi ? LyricSource::server : LyricSource::custom;
    if (request.source && *request.source != LyricSource::none)
        first = *request.source;
    if (!customOn)
        first = LyricSource::server;

    const std::optional<SongRecord> fresh
        = co_await MusicServiceExt::songDetailExt(service, request.song.id);
    // The fresh detail replaces the passed song as a whole; the passed one serves only when the
    // server returns none. The request's title and artist still win over either. Artists "A" and
    // "B" are searched as "A/B".
    const SongRecord song = fresh ? *fresh : request.song;
    const QString title = request.title.value_or(song.title);
    const QString artist = request.artist.value_or(song.artists.join(u'/'));

    if (first == LyricSource::server) {
        QList<LyricsInfo> found = co_await askServer(service, song, artist, title, request.count);
        // The custom answer stands even when it is empty: the server had none either.
        if (!hasFirstLyric(found) && customOn) {
            QList<LyricsInfo> custom = co_await askCustom(song, artist, title, request.count);
            co_return FetchedLyrics(LyricSource::custom, std::move(custom));
        }
        co_return FetchedLyrics(LyricSource::server, std::move(found));
    }
    QList<LyricsInfo> found = co_await askCustom(song, artist, title, request.count);
    if (hasFirstLyric(found))
        co_return FetchedLyrics(LyricSource::custom, std::move(found));
    // The custom side had nothing, so the server's answer is final and is labelled `server` even
    // when it is empty.
    QList<LyricsInfo> fromServer = co_await askServer(service, song, artist, title, request.count);
    co_return FetchedLyrics(LyricSource::server, std::move(fromServer));
}

QCoro::Task<FetchedLyrics> fetchLyrics(LyricsFetch request)
{
    co_return co_await fetchLyrics(
        MusicServiceHub::instance().currentService(), std::move(request));
}

QCoro::Task<void> loadLyricsForCurrent(
    CurrentItemLyrics *queue, SongRecord song, QString id, std::shared_ptr<MusicService> service)
{
    // Lyrics the user turned off are not looked for.
    const bool disabled = song.localInfo && song.localInfo->lyricsDisabled;
    if (queue->currentLyricText().isEmpty() && !disabled) {
        LyricsFetch request;
        request.song = song;
        const FetchedLyrics found = co_await fetchLyrics(service, std::move(request));
        // A search that ends after the current item changed is not stored for the new item.
        if (hasFirstLyric(found.second) && queue->currentSongId() == id
            && queue->currentLyricText().isEmpty()) {
            const QString lyric = found.second.first().lyric;
            // The row as it is now, not as the item was built: an offset saved meanwhile stays.
            const std::optional<LocalSongInfo> stored = co_await findLocalSongInfo(id);
            // A song without a local row gets a new one that holds just its id. The row belongs to
            // `id`, not to the queue, so saving it is right even if the current item changed
            // during the lookup.
            LocalSongInfo row = stored.value_or(LocalSongInfo{id});
            // Turned off meanwhile: the found lyric is dropped.
            if (!row.lyricsDisabled) {
                row.savedLyrics = lyric;
                co_await saveLocalSongInfo(row);
                // Saving waits too, so the item is compared once more before the queue is touched.
                if (queue->currentSongId() == id)
                    queue->setCurrentLyricText(lyric);
            }
        }
    }
    // This also covers the path without a search and a change during the search: the split pair of
    // another item must not be overwritten or cleared.
    if (queue->currentSongId() != id)
        co_return;
    const QString lyric = queue->currentLyricText();
    if (lyric.isEmpty())
        queue->setCurrentSplitLyrics(std::nullopt);
    else
        queue->setCurrentSplitLyrics(splitLyricsTranslation(lyric));
}

QCoro::Task<void> loadLyricsForCurrent(CurrentItemLyrics *queue, SongRecord song, QString id)
{
    co_await loadLyricsForCurrent(
        queue, std::move(song), std::move(id), MusicServiceHub::instance().currentService());
}

QCoro::Task<bool> saveLyricOffset(QString songId, qint64 offsetMs, std::optional<QString> lyric)
{
    auto db = requireLibraryDatabase();
    // The values are bound by position, so each list must follow the order of the placeholders in
    // its statement. Without a lyric the saved one stays as it is; a given lyric replaces it, even
    // when empty.
    QString sql = QStringLiteral("UPDATE local_song SET lyric_offset = ? WHERE _id = ?");
    QVariantList params{offsetMs, songId};
    if (lyric) {
        sql = QStringLiteral(
            "UPDATE local_song SET lyric_offset = ?, saved_lyrics = ? WHERE _id = ?");
        params = QVariantList{offsetMs, *lyric, songId};
    }
    const ExecResult result = co_await db->execute(sql, params);
    co_return result.changes > 0;
}

QCoro::Task<bool> storeLyricsUpdate(LyricsUpdateEvent event)
{
    const std::optional<SongRecord> song = co_await songRecordById(event.songId);
    if (!song)
        co_return false;
    const QString present = lyricTextOf(*song);
    // Starting from the stored row keeps its other fields, such as the offset, when the row is
    // saved back.
    LocalSongInfo row = song->localInfo.value_or(LocalSongInfo{song->_id});
    // Lyrics the user turned off stay off until the user picks one.
    if (!event.force && row.lyricsDisabled)
        co_return false;
    // A present lyric blocks the update only if it has timed lines: "[00:01.00]Hi" stays, while
    // plain "Hi" is replaced.
    if (!event.force && !present.isEmpty() && !parseLrc(present).timedTexts.isEmpty())
        co_return false;
    // A turned-off row gets this far only when forced. Picking a real lyric turns lyrics on again;
    // an empty one leaves them off.
    const bool enable = row.lyricsDisabled && !event.lyric.isEmpty();
    // An unchanged row is not written again, yet the event still counts as applied and the answer
    // is true.
    if (row.savedLyrics != event.lyric || enable) {
        row.savedLyrics = event.lyric;
        if (enable)
            row.lyricsDisabled = false;
        co_await saveLocalSongInfo(row);
    }
    co_return true;
}

LyricsSearchQuery LyricsSearchQuery::fromSong(const SongRecord &song)
{
    // The values go in by position and all are strings, so a swapped pair would still compile: the
    // store's `_id` comes first, the server's `id` second.
    return {song._id, song.id, song.title, song.artists.join(u'/'), song.album,
        song.path.value_or(QString())};
}

LyricsSearchQuery LyricsSearchQuery::fromMap(const QVariantMap &map)
{
    // A missing key gives an empty string. The keys must match those of toMap, or a query does not
    // survive the round trip.
    return {map.value(QStringLiteral("id")).toString(),
        map.value(QStringLiteral("itemId")).toString(),
        map.value(QStringLiteral("title")).toString(),
        map.value(QStringLiteral("artist")).toString(),
        map.value(QStringLiteral("album")).toString(),
        map.value(QStringLiteral("path")).toString()};
}

QVariantMap LyricsSearchQuery::toMap() const
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("itemId"), itemId},
        {QStringLiteral("title"), title}, {QStringLiteral("artist"), artist},
        {QStringLiteral("album"), album}, {QStringLiteral("path"), path}};
}
