/*
 * Resolves the artists behind a song or album and opens either the artist's page or the page to
 * choose from. The link starts from ids, reads the record from the store, and gathers artist ids
 * and names without duplicates; the number of ids then decides the route. A single artist is
 * fetched from the service and travels as a map in the route, which artistFromRouteObject turns
 * back into a record, so both mapping functions must use the same keys.
 */
#include "views/songs/music_kit_provider.h"

#include "core/log/app_logger.h"
#include "playback/player_manager.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "shell/router.h"
#include "store/music_service_ext.h"
#include "store/tables/song_table.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QUrl>
#include <QUrlQuery>

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

namespace MusicKitProvider {

namespace {

const QString kProviderTag = QStringLiteral("MusicKitProvider");

// Appends in order and compares against what is already in the list, so an artist found under both
// artists and album artists counts once. The comparison is case-sensitive.
void addEach(QStringList &into, const QStringList &items)
{
    for (const QString &item : items)
        if (!item.isEmpty() && !into.contains(item))
            into << item;
}

QString failedText()
{
    return QCoreApplication::translate("SongMenu", "Failed to get artist info");
}

// A missing key gives an empty string, the same as a stored empty text.
QString optionalText(const QVariantMap &map, const char *key)
{
    return map.value(QString::fromLatin1(key)).toString();
}

} // namespace

LinkLists linkLists(const std::optional<SongRecord> &song, const std::optional<AlbumRecord> &album,
    std::optional<bool> onlyAlbumArtist)
{
    // None sets both flags, true only albumArtists, false only artists. With artist ids {1, 2} and
    // album artist ids {2}, none gives {1, 2}, true gives {2} and false gives {1, 2}.
    const bool artists = !onlyAlbumArtist || !*onlyAlbumArtist;
    const bool albumArtists = !onlyAlbumArtist || *onlyAlbumArtist;
    LinkLists out;
    if (song) {
        if (artists) {
            addEach(out.ids, song->artistIds);
            addEach(out.names, song->artists);
        }
        if (albumArtists) {
            addEach(out.ids, song->albumArtistIds);
            addEach(out.names, song->albumArtists);
        }
    }
    if (album) {
        if (artists) {
            addEach(out.ids, album->album.artistIds);
            addEach(out.names, album->album.artists);
        }
        if (albumArtists) {
            addEach(out.ids, album->album.albumArtistIds);
            addEach(out.names, album->album.albumArtists);
        }
    }
    return out;
}

// Takes the first list that is not empty and never mixes lists: album artists "A" and "B" give
// "A/B" even when the song names others.
QString fallbackName(const std::optional<SongRecord> &song, const std::optional<AlbumRecord> &album)
{
    const QString slash = QStringLiteral("/");
    if (album && !album->album.albumArtists.isEmpty())
        return album->album.albumArtists.join(slash);
    if (album && !album->album.artists.isEmpty())
        return album->album.artists.join(slash);
    if (song && !song->albumArtists.isEmpty())
        return song->albumArtists.join(slash);
    if (song && !song->artists.isEmpty())
        return song->artists.join(slash);
    return {};
}

QVariantMap artistRouteObject(const ArtistRecord &record)
{
    const Artist &a = record.artist;
    QVariantMap map{{QStringLiteral("itemId"), a.itemId}, {QStringLiteral("name"), a.name},
        {QStringLiteral("serverId"), a.serverId}, {QStringLiteral("serverType"), a.serverType},
        {QStringLiteral("sectionId"), a.sectionId}, {QStringLiteral("indexType"), a.indexLetter},
        {QStringLiteral("albumCount"), qlonglong(a.albumCount)}};
    // Optional fields are inserted only when set, so the reader can tell an unset rating from a
    // rating of 0 by the key's presence.
    if (a.songCount)
        map.insert(QStringLiteral("songCount"), qlonglong(*a.songCount));
    if (a.artistImageUrl)
        map.insert(QStringLiteral("artistImageUrl"), *a.artistImageUrl);
    if (a.rating)
        map.insert(QStringLiteral("rating"), qlonglong(*a.rating));
    if (a.starred)
        map.insert(QStringLiteral("starred"), *a.starred);
    return map;
}

// An object without an itemId, including an invalid variant, gives no record; other missing texts
// become empty and a missing albumCount becomes 0.
std::optional<ArtistRecord> artistFromRouteObject(const QVariant &object)
{
    const QVariantMap map = object.toMap();
    const QString itemId = optionalText(map, "itemId");
    if (itemId.isEmpty())
        return std::nullopt;
    Artist a;
    a.itemId = itemId;
    a.name = optionalText(map, "name");
    a.serverId = optionalText(map, "serverId");
    a.serverType = optionalText(map, "serverType");
    a.sectionId = optionalText(map, "sectionId");
    const QString letter = optionalText(map, "indexType");
    // An index letter that was not carried along is derived from the name, so the name has to be
    // read first.
    a.indexLetter = letter.isEmpty() ? artistIndexLetter(a.name) : letter;
    a.albumCount = map.value(QStringLiteral("albumCount")).toLongLong();
    if (map.contains(QStringLiteral("songCount")))
        a.songCount = map.value(QStringLiteral("songCount")).toLongLong();
    if (map.contains(QStringLiteral("artistImageUrl")))
        a.artistImageUrl = optionalText(map, "artistImageUrl");
    if (map.contains(QStringLiteral("rating")))
        a.rating = map.value(QStringLiteral("rating")).toLongLong();
    if (map.contains(QStringLiteral("starred")))
        a.starred = map.value(QStringLiteral("starred")).toDateTime();
    // Goes through fromArtist instead of filling the record's fields by hand.
    return ArtistRecord::fromArtist(a);
}

// Does nothing without a router. The id goes in the query and the whole record in the route
// object.
void openArtistInfo(const ArtistRecord &artist)
{
    if (Router *router = Router::currentSlot())
        router->pushNamed(QStringLiteral("artistInfo"), {},
            {{QStringLiteral("id"), artist.artist.itemId}}, artistRouteObject(artist));
}

QCoro::Task<void> openArtistPage(std::optional<QString> songId, std::optional<QString> albumId,
    std::optional<bool> onlyAlbumArtist)
{
    // Every local of this coroutine lives at its top level (g++ 12).
    if (!songId) {
        // The playing item's id on its server: its row key is not what the store looks up.
        const PlayerManager *player = ::playerManager();
        const std::optional<AudioInfo> item = player ? player->currentItem() : std::nullopt;
        // A playing item without an item id leaves songId empty, which ends in the warning below
        // unless an album was given.
        if (item && !item->itemId.isEmpty())
            songId = item->itemId;
    }
    const std::shared_ptr<MusicService> service = currentMusicService();
    if (!service || (!albumId && !songId)) {
        logWarning(kProviderTag, QStringLiteral("当前歌曲或专辑不存在，禁止跳转歌手页面"));
        co_return;
    }
    const QString serverId = service->config().id;
    std::optional<SongRecord> song;
    std::optional<AlbumRecord> album;
    // The album wins when both ids are present, so a song id taken from the player has no effect
    // on an album link.
    if (!albumId) {
        const QString id = *songId;
        song = co_await songRecordByItemId(serverId, id);
    } else {
        const QString id = *albumId;
        album = co_await albumDao().findByItemId(id, serverId);
    }
    // A record the store does not have stays empty and adds nothing, so an unknown song or album
    // ends in the same error toast as one without artists.
    const LinkLists lists = linkLists(song, album, onlyAlbumArtist);
    if (lists.ids.isEmpty()) {
        showErrorToast(failedText());
        co_return;
    }
    if (lists.ids.size() == 1) {
        const QString id = lists.ids.first();
        // Ids and names lose duplicates and empty texts separately, so there can be one id with no
        // name, or with several, of which the first is used.
        const QString name = lists.names.isEmpty() ? QString() : lists.names.first();
        showLoading();
        // Stays empty when the request throws, so a failure and an answer without an artist share
        // the one error path after the overlay is closed.
        std::optional<ArtistRecord> artist;
        try {
            artist = co_await MusicServiceExt::artistDetailExt(service, id, name);
        } catch (...) {
            logWarning(kProviderTag, QStringLiteral("获取歌手信息失败"));
        }
        dismissLoading();
        if (!artist) {
            showErrorToast(failedText());
            co_return;
        }
        // Filled in before the page opens, because the route object carries this name.
        if (artist->artist.name.isEmpty())
            artist->artist.name = fallbackName(song, album);
        openArtistInfo(*artist);
        co_return;
    }
    // Several ids: the choosing page gets the link itself, not the lists. For an album songId is
    // sent empty, and an empty onlyLoadAlbumArtist stands for none, distinct from "false".
    QVariantMap query{{QStringLiteral("songId"), albumId ? QString() : songId.value_or(QString())},
        {QStringLiteral("albumId"), albumId.value_or(QString())},
        {QStringLiteral("onlyLoadAlbumArtist"),
            onlyAlbumArtist ? QString::fromLatin1(*onlyAlbumArtist ? "true" : "false")
                            : QString()}};
    if (Router *router = Router::currentSlot())
        router->pushNamed(QStringLiteral("selectArtist"), {}, query);
}

} // namespace MusicKitProvider
