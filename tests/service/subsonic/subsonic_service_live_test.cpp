// The Subsonic client end to end against the real supysonic of the test fixture: an API 1.10.2
// server without token support, so every login goes through the legacy password fallback.
#include "core/http/http_request_client.h"
#include "coro_outcome.h"
#include "service/config/music_server_settings.h"
#include "service/interceptors/server_kind_interceptors.h"
#include "service/ms_error_info.h"
#include "service/subsonic/subsonic_auth.h"
#include "service/subsonic/subsonic_service.h"
#include "support/supysonic_peer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// One logged-out user of the server with settings of its own. The settings are declared before the
// service, so they are destroyed after this struct has dropped its share in it.
struct Client
{
    MusicServerSettings settings;
    std::shared_ptr<SubsonicService> service;

    Client(const SupysonicPeer &peer, const QString &user, const QString &password)
    {
        settings.clientName = QStringLiteral("tonvale-live");
        ServerCredential credential;
        credential.username = user;
        credential.password = password;
        // putServer returns a reference to the entry stored in the settings, and that entry is
        // what the service is given. The base address gets a trailing slash because request paths,
        // such as rest/createUser below, are written without a leading one.
        ServerConfig &config = settings.putServer(ServerConfig::init(
            {credential}, {HostInfo{peer.baseUrl + "/"}}, MusicServerType::subsonic));
        // Only the first of the two clients gets the Subsonic interceptor; the second one handed
        // to the service stays plain.
        auto client = std::make_shared<HttpRequestClient>();
        client->addInterceptor(std::make_shared<SubsonicInterceptor>());
        service = std::make_shared<SubsonicService>(
            config, MusicServiceClients{client, std::make_shared<HttpRequestClient>()});
    }
};

// Gives each test a fresh client that is already logged in. The server is shared by the tests, so
// what one of them changes there has to be undone before it ends.
class SubsonicLive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        peer = SupysonicPeer::running();
        // A fatal failure in SetUp keeps the test body from running, which is why the tests may
        // dereference peer and client without checking them.
        ASSERT_TRUE(peer) << "the supysonic fixture is not running";
        client = std::make_unique<Client>(*peer, peer->user, peer->password);
        // The value is an optional, so comparing it with true rejects both a call that failed and
        // one that answered false.
        ASSERT_EQ(run(client->service->connect()).value, true);
    }

    SubsonicService &service() { return *client->service; }

    // Searches for the title and then takes the exact match, since a search may also return songs
    // that merely contain the words. Without a match it records a failure and returns a default
    // Song, so a caller that depends on the id should check it first.
    Song songTitled(const QString &title)
    {
        SearchQuery query;
        query.query = title;
        const auto found = run(service().search(query)).value;
        EXPECT_TRUE(found);
        // The check above does not stop the function, so a failed search is replaced by an empty
        // list here instead of being dereferenced.
        for (const Song &song : found ? found->songs : QList<Song>{}) {
            if (song.title == title)
                return song;
        }
        // The ASSERT macros need a function that returns void, so the failure is recorded here and
        // a default value is returned.
        ADD_FAILURE() << "no song " << title.toStdString();
        return {};
    }

    std::optional<SupysonicPeer> peer;
    std::unique_ptr<Client> client;
};

} // namespace

TEST_F(SubsonicLive, LogsInThroughTheLegacyFallbackAndListsTheLibrary)
{
    EXPECT_TRUE(service().loggedIn());
    // The flag is stored on the credential during login and shows that the fallback was really
    // taken, not just that some login worked.
    EXPECT_TRUE(service().credential()->useLegacyPassword);

    AlbumListQuery albumQuery;
    albumQuery.size = 50;
    const auto albums = run(service().albums(albumQuery)).value;
    ASSERT_TRUE(albums);
    EXPECT_EQ(albums->items.size(), 4);

    const auto artists = run(service().artists(ArtistListQuery{})).value;
    ASSERT_TRUE(artists);
    EXPECT_GE(artists->items.size(), 4);

    const auto genres = run(service().genres()).value;
    ASSERT_TRUE(genres);
    // A Chinese genre name has to survive the way from the file tags through the server and the
    // XML reader unchanged.
    EXPECT_TRUE(std::any_of(genres->begin(), genres->end(),
        [](const Genre &g) { return g.title == QString::fromUtf8("流行"); }));

    SongListQuery songsQuery;
    songsQuery.size = 100;
    const auto songs = run(service().songList(songsQuery)).value;
    ASSERT_TRUE(songs);
    const auto chinese = run(service().search(SearchQuery{QString::fromUtf8("晨光")})).value;
    ASSERT_TRUE(chinese);
    ASSERT_EQ(chinese->songs.size(), 1);
    EXPECT_EQ(chinese->songs[0].album, QString::fromUtf8("早晨"));

    const Album first = albums->items.first();
    // The total reported for the album's songs must agree with the song count the album list gave
    // for the same album, which ties two separate answers together.
    const auto detail = run(service().albumSongs(AlbumSongsQuery{first.id, 20, 1})).value;
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->total, first.songCount);
    // Only the success of the call is checked; the list itself may be empty.
    EXPECT_TRUE(run(service().playlists()).value.has_value());
}

TEST_F(SubsonicLive, WrongPasswordFailsWithInvalidCredentials)
{
    // A second client has its own settings and credential, so the failed login leaves the one of
    // the fixture alone.
    Client wrong(*peer, peer->user, QStringLiteral("not-the-password"));
    const auto outcome = run(wrong.service->connect());
    // A refused login comes back as a failure with no value, not as the value false.
    ASSERT_FALSE(outcome.value);
    ASSERT_TRUE(outcome.failure);
    const auto info = msErrorInfo(*outcome.failure);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->type, MSExceptionType::invalidUsernameOrPassword);
}

TEST_F(SubsonicLive, NonAsciiPasswordLogsIn)
{
    // The process id in the name keeps test processes that run at the same time on one machine
    // from creating the same user.
    const QString user
        = QStringLiteral("live-") + QString::number(QCoreApplication::applicationPid());
    const QString password = QString::fromUtf8("pässwört-中文");
    // This client has no interceptor, so the login parameters are added by hand and a refusal by
    // the server is not turned into a failure.
    HttpRequestClient raw;
    HttpRequestOptions create;
    create.baseUrl = peer->baseUrl + "/";
    create.path = QStringLiteral("rest/createUser");
    // The fixture has logged in by now, so its credential already carries the legacy switch that
    // this server needs.
    create.query = subsonicAuthParams(*service().credential(), MusicServerType::subsonic);
    create.query += HttpQuery{{"username", user}, {"password", password},
        {"email", user + "@example.invalid"}, {"adminRole", "false"}};
    const auto created = run(raw.request(create));
    // Two steps are needed: the first check covers the transport, the second one the envelope,
    // because a refusal can arrive in an answer that is fine as far as HTTP goes.
    ASSERT_TRUE(created.value) << (created.failure ? created.failure->message.toStdString() : "");
    ASSERT_TRUE(created.value->body.contains("status=\"ok\"")) << created.value->body.constData();

    Client other(*peer, user, password);
    // This check is not fatal on purpose of the steps after it: the user is deleted even when the
    // login fails.
    EXPECT_EQ(run(other.service->connect()).value, true);

    // The copy keeps the base address, while path and query are replaced. Assigning the query anew
    // drops the password and the other fields of the creation request.
    HttpRequestOptions remove = create;
    remove.path = QStringLiteral("rest/deleteUser");
    remove.query = subsonicAuthParams(*service().credential(), MusicServerType::subsonic);
    remove.query += HttpQuery{{"username", user}};
    // The result is ignored, as the deletion only tidies up and decides nothing about the test.
    run(raw.request(remove));
}

TEST_F(SubsonicLive, StarsEditsAPlaylistAndScrobbles)
{
    const Song song = songTitled(QString::fromUtf8("晨光"));
    // songTitled returns a song without an id when it finds nothing, and the steps below would
    // then act on no song.
    ASSERT_FALSE(song.id.isEmpty());
    // Setting id makes the target a song; an album would be named through albumId instead.
    ItemTarget target;
    target.id = song.id;
    run(service().unstar(target)); // starring a starred song fails on this server
    EXPECT_EQ(run(service().star(target)).value, true);
    SongListQuery starred;
    starred.starred = true;
    auto list = run(service().songList(starred)).value;
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->items.contains(song));
    // Taking the star away is also the clean-up: the song is left as the other tests expect it.
    EXPECT_EQ(run(service().unstar(target)).value, true);

    const QString name
        = QStringLiteral("live list ") + QString::number(QCoreApplication::applicationPid());
    // The value is an optional within an optional: the outer one tells whether the call succeeded,
    // the inner one whether the id of the new list is known. Both are needed before the id can be
    // used.
    const auto id = run(service().createPlaylist(CreatePlaylistRequest{name})).value;
    ASSERT_TRUE(id && *id);
    PlaylistChange change;
    change.playlistId = **id;
    SongListQuery all;
    all.size = 100;
    const auto songs = run(service().songList(all)).value;
    // Three songs are the minimum, because positions 0 and 2 are removed and the song at position
    // 1 is expected to remain.
    ASSERT_TRUE(songs && songs->items.size() >= 3);
    for (const Song &s : songs->items)
        change.songIdsToAdd.append(s.id);
    EXPECT_EQ(run(service().changePlaylistItems(change)).value, true);
    PlaylistChange removal;
    removal.playlistId = **id;
    // Both positions count in the list as it was before the removal. From songs 0, 1, 2, 3 the
    // songs 1 and 3 remain, so the old position 1 becomes the new first entry.
    removal.indexesToRemove = {0, 2};
    EXPECT_EQ(run(service().changePlaylistItems(removal)).value, true);
    const auto entries = run(service().playlistSongs(PlaylistSongsQuery{**id})).value;
    ASSERT_TRUE(entries);
    // The count has to be right before the first entry is read.
    ASSERT_EQ(entries->items.size(), songs->items.size() - 2);
    EXPECT_EQ(entries->items[0].id, songs->items[1].id);
    EXPECT_EQ(run(service().deletePlaylist(**id)).value, true);

    PlayStateReport report;
    report.songId = song.id;
    // With submission set the report stands for a finished play and not for a song that has just
    // started.
    report.submission = true;
    EXPECT_TRUE(runVoid(service().reportPlayState(report)).value);
}

TEST_F(SubsonicLive, StreamAddressServesAByteRange)
{
    const Song song = songTitled(QString::fromUtf8("晨光"));
    // Origin quality asks for the file as it is stored, without a bit rate limit. The address
    // carries the login in its query, so a plain network manager can fetch it.
    const QString address
        = service().streamAddress(song.id, AudioFormat::mp3, AudioQuality::origin);
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(address)};
    // Both ends of an HTTP range are inclusive, so 0-99 means 100 bytes, and a server that honours
    // it answers 206 instead of 200.
    request.setRawHeader("Range", "bytes=0-99");
    QNetworkReply *reply = nam.get(request);
    // The spy is connected before the event loop runs again, so the finished signal cannot slip by
    // unseen.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 206);
    EXPECT_EQ(reply->readAll().size(), 100);
    EXPECT_TRUE(reply->rawHeader("Content-Range").startsWith("bytes 0-99/"));
    reply->deleteLater();
}

namespace {

// GET of an address: its status and content type.
std::pair<int, QString> fetch(const QString &address)
{
    // The manager owns its replies, so the reply is freed with it on the early return as well.
    QNetworkAccessManager nam;
    QNetworkReply *reply = nam.get(QNetworkRequest{QUrl(address)});
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // After ten seconds without an end the status is 0, which is no HTTP status, so the checks of
    // the callers fail.
    if (!finished.wait(10000))
        return {0, QString()};
    // Status and type are copied out here, because the reply does not outlive this function.
    const std::pair<int, QString> answer{
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
        reply->header(QNetworkRequest::ContentTypeHeader).toString()};
    reply->deleteLater();
    return answer;
}

} // namespace

TEST_F(SubsonicLive, CoverAddressesOfAlbumsAndSongsServeImages)
{
    AlbumListQuery query;
    query.size = 50;
    const auto albums = run(service().albums(query)).value;
    ASSERT_TRUE(albums);
    // Counts the albums that were really checked; without it the loop would pass silently if the
    // sample titles changed.
    int covered = 0;
    for (const Album &album : albums->items) {
        // Two of the sample albums have a cover: an embedded picture and a folder image.
        if (album.title != "Covered" && album.title != "Second Album")
            continue;
        ++covered;
        SCOPED_TRACE(album.title.toStdString());
        const auto address = run(service().coverUrl(CoverUrlQuery{
            album.id, album.title, std::nullopt, album.coverArtId, CoverType::album}));
        // The outer optional stands for the success of the call, the inner one for whether there
        // is an address at all.
        ASSERT_TRUE(address.value && *address.value);
        const auto [status, type] = fetch(**address.value);
        EXPECT_EQ(status, 200);
        EXPECT_TRUE(type.startsWith("image/")) << type.toStdString();
    }
    EXPECT_EQ(covered, 2);

    // A song's cover is its album's, asked with the song's cover id.
    const Song song = songTitled("Covered Tone");
    const auto address = run(service().coverUrl(
        CoverUrlQuery{song.albumId, song.album, std::nullopt, song.coverArtId, CoverType::album}));
    ASSERT_TRUE(address.value && *address.value);
    EXPECT_TRUE(fetch(**address.value).second.startsWith("image/"));
}

TEST_F(SubsonicLive, EveryAlbumSortGivesAList)
{
    // Walks the enum by its count, so a sort added later is tested without a change here. The cast
    // relies on the values running from 0 without gaps.
    for (int i = 0; i < enumCount<Sort>(); ++i) {
        const auto sort = Sort(i);
        for (const bool descending : {false, true}) {
            SCOPED_TRACE(enumName(sort).toStdString() + (descending ? " desc" : " asc"));
            AlbumListQuery query;
            query.size = 50;
            query.sorts = {SortOption{sort, descending}};
            const auto albums = run(service().albums(query));
            ASSERT_TRUE(albums.value)
                << (albums.failure ? albums.failure->toString().toStdString() : "");
            // Star time lists the starred albums (none here); recent play the played ones.
            if (sort != Sort::starTime && sort != Sort::recentPlay) {
                EXPECT_EQ(albums.value->items.size(), 4);
            }
        }
    }
    AlbumListQuery byName;
    byName.size = 50;
    byName.sorts = {SortOption{Sort::album, false}};
    QStringList titles;
    // A failed call becomes an empty page, so the comparison below fails instead of an empty
    // optional being read. The loop keeps the temporary page alive while it runs over its items.
    for (const Album &album :
        run(service().albums(byName)).value.value_or(PagedResult<Album>{}).items)
        titles << album.title;
    // Only the first three titles are compared, although the library holds four albums; mid
    // returns fewer without complaint if the list is shorter.
    EXPECT_EQ(titles.mid(0, 3), (QStringList{"Covered", "First Album", "Second Album"}));
}

TEST_F(SubsonicLive, ArtistPageWithoutArtistInformationOrTopSongs)
{
    const auto artists = run(service().artists(ArtistListQuery{})).value;
    ASSERT_TRUE(artists);
    const auto delta = std::find_if(artists->items.begin(), artists->items.end(),
        [](const Artist &a) { return a.name == "Delta"; });
    // The iterator is dereferenced from here on, so a missing artist has to end the test.
    ASSERT_NE(delta, artists->items.end());
    const auto detail = run(service().artistDetail(delta->itemId));
    ASSERT_TRUE(detail.value && *detail.value)
        << (detail.failure ? detail.failure->toString().toStdString() : "");
    EXPECT_EQ((*detail.value)->name, "Delta");
    EXPECT_EQ((*detail.value)->albumCount, 1);
    // The page must still succeed when there is no artist information; the biography is then left
    // unset.
    EXPECT_FALSE((*detail.value)->biography);

    SongListQuery top;
    top.artistId = delta->itemId;
    const auto songs = run(service().songList(top));
    ASSERT_TRUE(songs.value) << (songs.failure ? songs.failure->toString().toStdString() : "");
    // No top songs before API 1.13: the songs of the artist's albums.
    ASSERT_EQ(songs.value->items.size(), 1);
    EXPECT_EQ(songs.value->items.first().title, "Covered Tone");
    // The one song is the whole answer, so the page must not promise another one.
    EXPECT_FALSE(songs.value->hasMore());
}

TEST_F(SubsonicLive, LyricsAndServerInformation)
{
    // The two rows reach the lyrics by different sources, and the text has to come through
    // unchanged: the first keeps its final line break, the second has none.
    const struct
    {
        QString title;
        QString lyric;
    } cases[] = {
        {"Mid Tone", "mid line one\nmid line two\n"}, // a sidecar text file
        {"Low Tone", "la la low"}, // the file's lyrics tag
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        LyricsQuery query;
        query.artist = "Alpha Artist";
        query.title = c.title;
        query.songId = songTitled(c.title).id;
        const auto lyrics = run(service().lyrics(query)).value;
        ASSERT_TRUE(lyrics);
        ASSERT_EQ(lyrics->size(), 1);
        EXPECT_EQ(lyrics->first().lyric, c.lyric);
        EXPECT_EQ(lyrics->first().plugin, "Subsonic API");
    }

    const auto info = run(service().serverInfo());
    ASSERT_TRUE(info.value) << (info.failure ? info.failure->toString().toStdString() : "");
    ASSERT_TRUE(info.value->scanStatus);
    EXPECT_FALSE(info.value->scanStatus->scanning);
    // serverInfo does not only return its result, it also stores it in the server's config.
    EXPECT_TRUE(service().config().info);
}

// A search answers page after page through search3's offsets, for each kind apart: the pages
// of two hold the whole answer, in the server's order, and nothing after its end.
TEST_F(SubsonicLive, SearchPagesThroughEachKindsOffset)
{
    SearchQuery whole;
    whole.query = QStringLiteral("Tone");
    // The limits have to be larger than the number of matches, as this answer is the reference for
    // the paged ones.
    whole.songCount = 100;
    whole.albumCount = 100;
    whole.artistCount = 100;
    const auto all = run(service().search(whole)).value;
    ASSERT_TRUE(all);
    // With two songs or fewer the first page would hold them all and the offset would go untested.
    ASSERT_GT(all->songs.size(), 2);
    QStringList songs, albums, artists;
    for (const Song &s : all->songs)
        songs << s.id;
    for (const Album &a : all->albums)
        albums << a.id;
    for (const Artist &a : all->artists)
        artists << a.itemId;
    QStringList pagedSongs, pagedAlbums, pagedArtists;
    // Six pages of two at offsets 0 to 10 cover up to 12 matches of each kind. Pages past the end
    // have to be empty: a repeated entry would make the paged list longer than the whole one.
    for (qint64 offset = 0; offset < 12; offset += 2) {
        SearchQuery page;
        page.query = whole.query;
        // Songs, albums and artists each have a count and an offset of their own, so one kind can
        // run out while another still has pages.
        page.songCount = 2;
        page.offset = offset;
        page.albumCount = 2;
        page.albumOffset = offset;
        page.artistCount = 2;
        page.artistOffset = offset;
        const auto found = run(service().search(page)).value;
        ASSERT_TRUE(found);
        for (const Song &s : found->songs)
            pagedSongs << s.id;
        for (const Album &a : found->albums)
            pagedAlbums << a.id;
        for (const Artist &a : found->artists)
            pagedArtists << a.itemId;
    }
    // Comparing the id lists in order catches gaps, repeats and a changed order alike.
    EXPECT_EQ(pagedSongs, songs);
    EXPECT_EQ(pagedAlbums, albums);
    EXPECT_EQ(pagedArtists, artists);
}
