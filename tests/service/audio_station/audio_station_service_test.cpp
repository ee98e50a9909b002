/*
 * Drives AudioStationService over HTTP against a fake server on this machine and checks both the
 * requests that arrive and the values that come back. The fixture builds a new service for each
 * test; login() opens a session and then empties the call record, so later counts cover the test's
 * own requests. A test sets answers with dsm.on or queues error codes in dsm.failNext, runs an
 * operation through valueOf, errorOf or finish, and reads dsm.calls. Time passes through a manual
 * clock, and saved settings are counted in saves.
 */
#include "service/service_test_support.h"
#include "fake_dsm.h"

#include "core/http/token_refresh_interceptor.h"
#include "service/audio_station/audio_station_service.h"
#include "service/interceptors/server_kind_interceptors.h"
#include "support/log_capture.h"
#include "support/loopback_only_interceptor.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Runs the task to its end and hands back its error. The expectations do not stop the function, so
// a task that succeeded returns nullopt; callers assert the result before they look inside.
template <typename T> std::optional<MSErrorInfo> errorOf(QCoro::Task<T> task)
{
    auto outcome = finish(std::move(task));
    EXPECT_TRUE(outcome->done);
    EXPECT_TRUE(outcome->error) << "the call was expected to fail";
    return outcome->error ? msErrorInfo(outcome->error) : std::nullopt;
}

// Gives a song with all the parts the reader takes; tests spoil single parts of it. The album
// artist also serves as the track's artist.
QJsonObject songJson(const QString &id, const QString &title, const QString &album = "Album",
    const QString &albumArtist = "Artist")
{
    return QJsonObject{{"id", id}, {"type", "file"}, {"title", title},
        {"path", QString("/music/" + title + ".flac")},
        {"additional",
            QJsonObject{{"song_tag",
                            QJsonObject{{"album", album}, {"album_artist", albumArtist},
                                {"artist", albumArtist}, {"track", 1}, {"year", 2006}}},
                {"song_audio",
                    QJsonObject{{"bitrate", 320000}, {"duration", 200}, {"filesize", 1000},
                        {"container", "flac"}}},
                {"song_rating", QJsonObject{{"rating", 0}}}}}};
}

// The hub's chain in the hub's order, behind a guard that keeps every request on this machine.
MusicServiceClients testClients(std::shared_ptr<TimeSource> timers)
{
    // The second client is handed to the token refresh interceptor and carries the guard alone, so
    // a request sent through it cannot set off another renewal.
    auto second = std::make_shared<HttpRequestClient>();
    auto client = std::make_shared<HttpRequestClient>();
    for (const auto &c : {client, second})
        c->addInterceptor(std::make_shared<LoopbackOnlyInterceptor>());
    client->addInterceptor(std::make_shared<TokenRefreshInterceptor>(second));
    client->addInterceptor(std::make_shared<NavidromeInterceptor>());
    client->addInterceptor(std::make_shared<SubsonicInterceptor>());
    client->addInterceptor(std::make_shared<AudioStationInterceptor>());
    return {client, second, timers};
}

class AudioStationServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The service logger is shared by the whole process. The former one is put back in
        // TearDown, or later tests would inherit the one set here.
        m_logger = musicServiceLogger();
        setMusicServiceLogger(&appLogger());
        make({dsm.base()});
    }
    void TearDown() override { setMusicServiceLogger(m_logger); }

    // Starts over with new settings, a new credential and a new service, so a test can call it
    // again to drop a session or to move to another server. The call record of dsm and the saves
    // counter are not reset.
    void make(const std::vector<QString> &urls, std::optional<QString> qcId = std::nullopt)
    {
        settings = std::make_unique<MusicServerSettings>();
        settings->deviceName = QStringLiteral("tonvale-test");
        // Counts change notices from the settings; tests compare it to see that a result was
        // stored and not merely returned.
        settings->onChanged = [this] { ++saves; };
        ServerCredential credential = credentialOf("alice", "secret");
        credential.qcId = qcId;
        std::vector<HostInfo> hosts;
        for (const QString &url : urls)
            hosts.push_back(HostInfo{url});
        ServerConfig &config = settings->putServer(
            ServerConfig::init({credential}, hosts, MusicServerType::audioStation));
        service = std::make_shared<AudioStationService>(config, testClients(timers));
    }

    void login()
    {
        // A failed assertion leaves this helper but not the test that called it. Clearing the
        // record afterwards removes the requests of the login itself, which would spoil later
        // counts.
        ASSERT_TRUE(valueOf(service->connect()));
        dsm.calls.clear();
    }

    // This is the service's own credential, not a copy: tests change it to prepare a login and
    // read from it what the login stored. make() always supplies one, so the dereference holds.
    ServerCredential &credential() { return *service->credential(); }

    FakeDsm dsm;
    std::unique_ptr<MusicServerSettings> settings;
    // The clients get this clock, so waits of minutes are a call to advanceMs and take no real
    // time.
    std::shared_ptr<ManualClock> timers = std::make_shared<ManualClock>();
    std::shared_ptr<AudioStationService> service;
    int saves = 0;

private:
    AppLogger *m_logger = nullptr;
};

} // namespace

// --- Login and session ---

TEST_F(AudioStationServiceTest, LoginStoresTheSessionAndSendsItsCookie)
{
    // This first login has neither a one-time code nor a device token to offer, so both parameters
    // must be absent from the request, not sent empty.
    ASSERT_TRUE(valueOf(service->loginStep()));
    ASSERT_EQ(dsm.callsTo("SYNO.API.Auth").size(), 1);
    const FakeDsm::Call login = dsm.callsTo("SYNO.API.Auth").first();
    EXPECT_EQ(login.httpMethod, "POST");
    EXPECT_EQ(login.path, u"auth.cgi");
    EXPECT_EQ(login["session"], u"audiostation");
    EXPECT_EQ(login["version"], u"6");
    EXPECT_EQ(login["enable_device_token"], u"yes");
    EXPECT_EQ(login["device_name"], u"tonvale-test");
    EXPECT_FALSE(login.has("otp_code"));
    EXPECT_FALSE(login.has("device_id"));

    EXPECT_TRUE(service->loggedIn());
    ASSERT_TRUE(credential().audioStationToken);
    EXPECT_EQ(credential().audioStationToken->sid, u"sid-1");
    EXPECT_EQ(credential().audioStationToken->did, u"did-1");
    // The path attributes are dropped; each cookie ends with ";".
    EXPECT_EQ(credential().cookies, u"id=sid-1;did=did-1;");
    // A session that never reached the settings' change hook would be lost with the process. How
    // many times one login saves is left open.
    EXPECT_GE(saves, 1);

    dsm.calls.clear();
    valueOf(service->playlists());
    ASSERT_EQ(dsm.libraryCalls().size(), 1);
    EXPECT_EQ(dsm.libraryCalls().first().cookie, "id=sid-1;did=did-1;");
    // The session travels in the cookie only.
    EXPECT_FALSE(dsm.libraryCalls().first().has("_sid"));

    // The next login proves the device with its token.
    credential().cookies.reset();
    // The cookie text has just been cleared, so the device id in this request comes from the
    // stored token.
    ASSERT_TRUE(valueOf(service->loginRequest()));
    const FakeDsm::Call again = dsm.callsTo("SYNO.API.Auth").last();
    EXPECT_EQ(again["device_id"], u"did-1");
    // The blank after the ";" ends the header value on the wire.
    EXPECT_EQ(again.cookie, "did=did-1;");
}

TEST_F(AudioStationServiceTest, WrongPasswordFailsWithTheServerCode)
{
    credential().password = QStringLiteral("wrong");
    const auto error = errorOf(service->loginStep());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->type, MSExceptionType::serverError);
    // The code is the server's number behind "SU_", in the same way as 119 becomes SU_119 in the
    // renewal test.
    EXPECT_EQ(error->code, u"SU_400");
    EXPECT_FALSE(service->loggedIn());
    EXPECT_FALSE(credential().audioStationToken);
}

TEST_F(AudioStationServiceTest, LoginWithoutCookiesKeepsTheStoredOnes)
{
    // This server answers the login without setting cookies. The sid still arrives in the body, so
    // the token is new while the older cookie text must survive; overwriting it with nothing would
    // lose a cookie that may still be needed.
    dsm.setCookies = false;
    credential().cookies = QStringLiteral("id=old;");
    ASSERT_TRUE(valueOf(service->loginStep()));
    EXPECT_EQ(credential().cookies, u"id=old;");
    EXPECT_EQ(credential().audioStationToken->sid, u"sid-1");
    EXPECT_TRUE(service->sessionExpiry());
}

TEST_F(AudioStationServiceTest, TwoStepVerificationForBothAnswerShapes)
{
    struct Case
    {
        FakeDsm::Dsm dsm;
        std::optional<QString> token; // kept for the retry
        QString retryPassword;
    };
    // The two servers differ in what they return when they ask for a code. The first gives no
    // token, so the retry repeats the password; the second gives one, which is then sent in the
    // place of the password.
    const Case cases[] = {
        {FakeDsm::Dsm::six, std::nullopt, QStringLiteral("secret")},
        {FakeDsm::Dsm::seven, QStringLiteral("otp-token-7"), QStringLiteral("otp-token-7")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.dsm));
        // This server lives for one round and replaces the fixture's dsm, so the service has to be
        // rebuilt on its address.
        FakeDsm server(c.dsm);
        server.otp = FakeDsm::Otp::on;
        make({server.base()});

        const auto first = errorOf(service->loginStep());
        ASSERT_TRUE(first);
        EXPECT_EQ(first->type, MSExceptionType::twoFactorRequired);
        EXPECT_EQ(credential().token, c.token);
        EXPECT_FALSE(service->loggedIn());

        // The login page stores the code the user typed and runs the step again.
        credential().otpCode = QStringLiteral("123456");
        ASSERT_TRUE(valueOf(service->loginStep()));
        const FakeDsm::Call retry = server.callsTo("SYNO.API.Auth").last();
        EXPECT_EQ(retry["otp_code"], u"123456");
        EXPECT_EQ(retry["passwd"], c.retryPassword);
        EXPECT_EQ(retry.path, server.authPath());
        // The code was good for that one attempt; the new cookies replace the token.
        EXPECT_FALSE(credential().otpCode);
        EXPECT_FALSE(credential().token);
        EXPECT_EQ(credential().audioStationToken->did, u"did-1");

        // Later logins skip the code with the device token.
        ASSERT_TRUE(valueOf(service->loginRequest()));
        const FakeDsm::Call later = server.callsTo("SYNO.API.Auth").last();
        EXPECT_FALSE(later.has("otp_code"));
        EXPECT_EQ(later["device_id"], u"did-1");
        // The one-time token has been cleared, so passwd holds the stored password again for both
        // kinds of server.
        EXPECT_EQ(later["passwd"], u"secret");
    }
}

TEST_F(AudioStationServiceTest, WrongOneTimeCodeIsTheServersError)
{
    dsm.otp = FakeDsm::Otp::on;
    // This step merely brings the login to the point where a code is asked for; that it fails is
    // checked inside errorOf.
    errorOf(service->loginStep());
    credential().otpCode = QStringLiteral("000000");
    const auto error = errorOf(service->loginStep());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, u"SU_404");
    // The code is dropped after a failure as well, or the next attempt would send the same refused
    // code again.
    EXPECT_FALSE(credential().otpCode);
}

TEST_F(AudioStationServiceTest, EndedSessionsAreRenewedAndTheCallRepeatedOnce)
{
    login();
    // Each of these three codes means that the session is over, and each must lead to the same
    // renewal.
    for (const int code : {106, 107, 119}) {
        SCOPED_TRACE(code);
        dsm.calls.clear();
        const int loginsBefore = dsm.logins;
        // The server will hand out a different sid at the next login, so the cookie of the
        // repeated call shows which session it belongs to.
        dsm.sid = QStringLiteral("sid-%1").arg(code);
        // One queued code fails the first call and leaves the repeat to succeed.
        dsm.failNext = {code};
        dsm.on("SYNO.AudioStation.Playlist", "list",
            QJsonObject{{"playlists", QJsonArray{QJsonObject{{"id", "p1"}, {"name", "Mine"}}}},
                {"total", 1}});
        const PagedResult<Playlist> page = valueOf(service->playlists());
        ASSERT_EQ(page.items.size(), 1);
        EXPECT_EQ(dsm.logins, loginsBefore + 1);
        // Two calls are the failed one and its repeat; the login between them went to another API.
        ASSERT_EQ(dsm.callsTo("SYNO.AudioStation.Playlist").size(), 2);
        // The repeat carries the new session.
        EXPECT_EQ(dsm.callsTo("SYNO.AudioStation.Playlist").last().cookie,
            QByteArray("id=sid-") + QByteArray::number(code) + ";did=did-1;");
        EXPECT_EQ(credential().audioStationToken->sid, dsm.sid);
    }

    // A refused renewal is no new session: the call fails with its own error, once.
    dsm.calls.clear();
    // The second 119 is bait: a repeated call would use it up. Since the login is refused with
    // 400, no repeat may happen, so one code must still be queued at the end. The caller sees 119
    // and not the 400 of the renewal.
    dsm.failNext = {119, 119};
    dsm.refuseLogins = 400;
    const auto error = errorOf(service->playlists());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, u"SU_119");
    EXPECT_EQ(dsm.callsTo("SYNO.AudioStation.Playlist").size(), 1);
    EXPECT_EQ(dsm.failNext.size(), 1);
}

TEST_F(AudioStationServiceTest, KeepAlivePingsForTenMinutesThenLogsInAgain)
{
    login();
    // Nine minutes after the login the session still counts as fresh, so connect asks whether the
    // server is there and sends no login.
    timers->advanceMs(9 * 60 * 1000);
    ASSERT_TRUE(valueOf(service->connect()));
    EXPECT_EQ(dsm.callsTo("SYNO.API.Auth").size(), 0);
    ASSERT_EQ(dsm.pings.size(), 1);
    EXPECT_EQ(dsm.pings.first().query.queryItemValue("quickconnect"), u"true");
    // A probe carries no session.
    EXPECT_TRUE(dsm.pings.first().header("cookie").isEmpty());

    // Now eleven minutes have passed since the login but just two since the ping. That a login
    // follows shows that a ping does not prolong the ten minutes.
    timers->advanceMs(2 * 60 * 1000);
    ASSERT_TRUE(valueOf(service->connect()));
    EXPECT_EQ(dsm.callsTo("SYNO.API.Auth").size(), 1);
}

TEST_F(AudioStationServiceTest, TestingAnotherAddressChangesNothing)
{
    login();
    QString deadUrl;
    {
        // The server is destroyed at the end of this block, which leaves an address of the right
        // form with nobody listening behind it.
        TestHttpServer gone;
        deadUrl = gone.baseUrl() + "/";
    }
    // A dead address is an answer of false, not an error, and the address and session in use stay
    // as they were.
    EXPECT_FALSE(valueOf(service->connect(deadUrl)));
    EXPECT_TRUE(valueOf(service->connect(dsm.base())));
    EXPECT_EQ(service->baseUrl(), dsm.base());
    EXPECT_TRUE(service->loggedIn());
}

TEST_F(AudioStationServiceTest, ApisTheServerLacksAnswerEmptyWithoutARequest)
{
    // This has to be set before login(), because the API map is fetched during the login and kept
    // from then on.
    dsm.missingApis = {"SYNO.AudioStation.Album", "SYNO.AudioStation.Genre",
        "SYNO.AudioStation.Playlist", "SYNO.AudioStation.Song"};
    login();
    // Each operation has its own way to say that there is nothing: an empty page, an empty list,
    // false or an unset value. None of them may fail with an error.
    EXPECT_TRUE(valueOf(service->albums(AlbumListQuery{})).items.isEmpty());
    EXPECT_TRUE(valueOf(service->genres()).isEmpty());
    EXPECT_FALSE(valueOf(service->deletePlaylist("p1")));
    EXPECT_FALSE(valueOf(service->setRating(3, ItemTarget{"music_1"})));
    EXPECT_FALSE(valueOf(service->songInfo("music_1")));
    EXPECT_TRUE(dsm.libraryCalls().isEmpty());
    // The API map was asked once for all of them.
    EXPECT_EQ(dsm.callsTo("SYNO.API.Info").size(), 0);

    dsm.missingApis = {"SYNO.API.Auth"};
    // The former service already holds a map that includes the login API, so a new one is needed
    // to see the changed list.
    make({dsm.base()});
    EXPECT_FALSE(valueOf(service->loginStep()));
    EXPECT_EQ(dsm.callsTo("SYNO.API.Auth").size(), 0);
}

TEST_F(AudioStationServiceTest, WritesWaitForALogin)
{
    // The fixture's service has not logged in at this point. Writes answer false or an unset id,
    // the genre list is empty, and not even the API map is requested.
    EXPECT_FALSE(valueOf(service->setRating(5, ItemTarget{"music_1"})));
    EXPECT_FALSE(valueOf(service->createPlaylist(CreatePlaylistRequest{"New"})));
    EXPECT_FALSE(valueOf(service->changePlaylistItems(PlaylistChange{"p1", {"music_1"}})));
    EXPECT_TRUE(valueOf(service->genres()).isEmpty());
    EXPECT_TRUE(dsm.calls.isEmpty());
}

// --- Library operations ---

TEST_F(AudioStationServiceTest, ListsSendTheirParameters)
{
    login();
    struct Case
    {
        const char *name;
        std::function<QCoro::Task<bool>(AudioStationService &)> run;
        const char *api;
        const char *method;
        const char *version;
        const char *httpMethod;
        QMap<QString, QString> expected; // "" for a value that must be absent
    };
    // Brings tasks with different result types to one type so that they fit in a table. The value
    // is dropped, but an exception still passes through co_await, so a failing operation fails its
    // row.
    const auto done = [](auto task) -> QCoro::Task<bool> {
        co_await std::move(task);
        co_return true;
    };
    // The marker differs from an empty text because an empty value is a real expectation: listing
    // all artists sends an empty keyword.
    const QString absent = QStringLiteral("<absent>");
    // A row names just the parameters it is about; others may be sent without failing it.
    const std::vector<Case> cases = {
        {"albums newest first",
            [&](AudioStationService &s) {
                // Page 3 of 50 starts at (3 - 1) * 50 = 100. No order is given, so the newest come
                // first.
                AlbumListQuery q;
                q.size = 50;
                q.page = 3;
                q.keyword = "Blue";
                q.genre = "Jazz";
                q.artistId = "Zur";
                return done(s.albums(q));
            },
            "SYNO.AudioStation.Album", "list", "3", "POST",
            {{"sort_by", "time"}, {"sort_direction", "DESC"}, {"additional", "avg_rating"},
                {"offset", "100"}, {"limit", "50"}, {"filter", "Blue"}, {"genre", "Jazz"},
                {"artist", "Zur"}, {"library", "all"}}},
        {"albums by title",
            [&](AudioStationService &s) {
                // The false in a sort option means ascending.
                AlbumListQuery q;
                q.sorts = {SortOption{Sort::title, false}};
                return done(s.albums(q));
            },
            "SYNO.AudioStation.Album", "list", "3", "POST",
            {{"sort_by", "name"}, {"sort_direction", "ASC"}, {"filter", absent}}},
        {"album songs",
            [&](AudioStationService &s) {
                // The limit of 100000 stands in for paging, so that an album's songs come in one
                // request.
                AlbumSongsQuery q;
                q.albumId = "Greatest Hits";
                return done(s.albumSongs(q));
            },
            "SYNO.AudioStation.Song", "list", "3", "GET",
            {{"limit", "100000"}, {"album", "Greatest Hits"},
                {"additional", "song_tag,song_audio,song_rating"}, {"sort_by", "title"},
                {"sort_direction", "ASC"}}},
        {"songs, starred, newest first",
            [&](AudioStationService &s) {
                // Starred songs are asked for as those with rating 5, which matches what star()
                // writes. The artist id goes out as album_artist here, whereas the album list
                // sends it as artist.
                SongListQuery q;
                q.size = 100;
                q.page = 2;
                q.starred = true;
                q.albumId = "Blue Train";
                q.artistId = "Zur";
                q.keyword = "rain";
                q.genre = "Jazz";
                return done(s.songList(q));
            },
            "SYNO.AudioStation.Song", "list", "3", "POST",
            // No add-time order for songs: the title order stands in.
            {{"sort_by", "title"}, {"sort_direction", "DESC"}, {"offset", "100"}, {"limit", "100"},
                {"rating_filter", "5"}, {"album", "Blue Train"}, {"album_artist", "Zur"},
                {"filter", "rain"}, {"genre", "Jazz"}}},
        {"songs by rating",
            [&](AudioStationService &s) {
                // Random is no order the server knows, so it is passed over and the next entry,
                // artist, decides.
                SongListQuery q;
                q.rating = 4;
                q.sorts = {SortOption{Sort::random, false}, SortOption{Sort::artist, false}};
                return done(s.songList(q));
            },
            "SYNO.AudioStation.Song", "list", "3", "POST",
            {{"sort_by", "artist"}, {"rating_filter", "4"}}},
        {"song info", [&](AudioStationService &s) { return done(s.songInfo("music_7")); },
            "SYNO.AudioStation.Song", "getinfo", "3", "GET",
            {{"id", "music_7"}, {"additional", "song_tag,song_audio,song_rating"}}},
        {"search",
            [&](AudioStationService &s) {
                SearchQuery q;
                q.query = "rain";
                return done(s.search(q));
            },
            "SYNO.AudioStation.Search", "list", "1", "POST",
            {{"keyword", "rain"}, {"limit", "500"}, {"offset", "0"}, {"sort_by", "title"}}},
        {"all artists",
            [&](AudioStationService &s) {
                // Without a genre the artists come from a search with an empty keyword. With the
                // default size of 20, page 2 starts at offset 20.
                ArtistListQuery q;
                q.page = 2;
                return done(s.artists(q));
            },
            "SYNO.AudioStation.Search", "list", "1", "POST",
            {{"keyword", ""}, {"offset", "20"}, {"limit", "20"}, {"sort_by", "title"}}},
        {"artists of a genre",
            [&](AudioStationService &s) {
                // A genre moves the request to the Artist API, where the sort key is name and not
                // title.
                ArtistListQuery q;
                q.genre = "Jazz";
                return done(s.artists(q));
            },
            "SYNO.AudioStation.Artist", "list", "3", "POST",
            {{"genre", "Jazz"}, {"sort_by", "name"}, {"additional", "avg_rating"},
                {"offset", "0"}}},
        {"playlists", [&](AudioStationService &s) { return done(s.playlists(30)); },
            "SYNO.AudioStation.Playlist", "list", "2", "GET",
            {{"offset", "0"}, {"limit", "30"}, {"additional", absent}}},
        {"playlist songs",
            [&](AudioStationService &s) {
                // The songs lie inside the playlist in this answer, so the names of the wanted
                // details carry the prefix "songs_".
                PlaylistSongsQuery q;
                q.playlistId = "playlist_personal_normal/3";
                q.page = 2;
                q.size = 100;
                return done(s.playlistSongs(q));
            },
            "SYNO.AudioStation.Playlist", "getinfo", "2", "GET",
            {{"id", "playlist_personal_normal/3"}, {"offset", "100"}, {"limit", "100"},
                {"additional", "songs_song_tag,songs_song_audio,songs_song_rating"},
                {"sort_direction", "ASC"}}},
        {"genres", [&](AudioStationService &s) { return done(s.genres()); },
            "SYNO.AudioStation.Genre", "list", "3", "POST",
            {{"offset", "0"}, {"sort_by", "name"}, {"limit", absent}}},
        {"top folders", [&](AudioStationService &s) { return done(s.folders(FolderQuery{})); },
            "SYNO.AudioStation.Folder", "list", "2", "POST",
            {{"limit", "20"}, {"offset", "0"}, {"id", absent}}},
        {"sub-folders",
            [&](AudioStationService &s) {
                FolderQuery q;
                q.folderId = "dir_52";
                return done(s.folders(q));
            },
            "SYNO.AudioStation.Folder", "list", "2", "POST", {{"id", "dir_52"}}},
        {"lyrics",
            [&](AudioStationService &s) {
                // The query's second value is the number of lyrics wanted and the fourth is the
                // song's id; a lookup in the song's own lyrics uses the id.
                return done(s.lyrics(LyricsQuery{"Zur", 1, std::nullopt, "music_7", "Rain"}));
            },
            "SYNO.AudioStation.Lyrics", "getlyrics", "2", "POST",
            {{"id", "music_7"}, {"library", absent}}},
        {"server info", [&](AudioStationService &s) { return done(s.serverInfo()); },
            "SYNO.AudioStation.Info", "getinfo", "1", "GET", {{"library", absent}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, so that the first matching call below was made by this row.
        dsm.calls.clear();
        ASSERT_TRUE(valueOf(c.run(*service)));
        const QList<FakeDsm::Call> sent = dsm.callsTo(c.api, c.method);
        // An operation may send more than one request, so the list must not be empty but may be
        // longer than one; the first match is the one compared.
        ASSERT_FALSE(sent.isEmpty());
        const FakeDsm::Call &call = sent.first();
        EXPECT_EQ(call["version"], QLatin1String(c.version));
        EXPECT_EQ(call.httpMethod, c.httpMethod);
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it) {
            // Looking up a value gives an empty text for an absent key too, so absence has to be
            // tested with contains().
            if (it.value() == absent)
                EXPECT_FALSE(call.parameters.contains(it.key())) << it.key().toStdString();
            else
                EXPECT_EQ(call.parameters.value(it.key()), it.value()) << it.key().toStdString();
        }
    }
}

// Play counts are no sort key here. The service answers with an empty page at once; sending
// another order instead would show a list that looks right but is not. The total stays unset,
// since nothing was counted.
TEST_F(AudioStationServiceTest, AlbumsCannotBeOrderedByPlays)
{
    login();
    AlbumListQuery q;
    q.sorts = {SortOption{Sort::recentPlay, true}};
    const PagedResult<Album> page = valueOf(service->albums(q));
    EXPECT_TRUE(page.items.isEmpty());
    EXPECT_FALSE(page.total);
    EXPECT_TRUE(dsm.libraryCalls().isEmpty());
}

TEST_F(AudioStationServiceTest, SongPagesKeepTheirPlacesAndSkipUnreadableEntries)
{
    login();
    QJsonObject broken = songJson("music_2", "Broken");
    // A rating in words makes this entry unreadable, while the entry below lacks an album tag and
    // must still be accepted.
    broken["additional"] = QJsonObject{{"song_rating", QJsonObject{{"rating", "many"}}}};
    QJsonObject noAlbum = songJson("music_3", "Loose");
    // Qt's JSON objects are values, so each level is taken out as a copy, changed, and put back
    // from the inside outwards.
    QJsonObject tags = noAlbum["additional"].toObject()["song_tag"].toObject();
    tags.remove("album");
    QJsonObject additional = noAlbum["additional"].toObject();
    additional["song_tag"] = tags;
    noAlbum["additional"] = additional;
    // The answer holds three entries, of which the middle one cannot be read.
    dsm.on("SYNO.AudioStation.Song", "list",
        QJsonObject{{"offset", 100}, {"total", 230},
            {"songs", QJsonArray{songJson("music_1", "First"), broken, noAlbum}}});

    LogCapture log;
    SongListQuery q;
    q.size = 100;
    q.page = 2;
    const PagedResult<Song> page = valueOf(service->songList(q));
    ASSERT_EQ(page.items.size(), 2);
    EXPECT_EQ(page.total, 230);
    EXPECT_EQ(page.items[0].id, u"music_1");
    EXPECT_EQ(page.items[1].album, u"");
    // Places count from the request's offset: page 2 comes after page 1 in creation order.
    const QDateTime origin(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
    EXPECT_EQ(page.items[0].createTime, origin.addSecs(100 * 60));
    // The skipped entry keeps its place: this song is third on the page and gets 100 + 2 = 102
    // minutes, not 101. Otherwise one bad entry would shift the times of the songs behind it.
    EXPECT_EQ(page.items[1].createTime, origin.addSecs(102 * 60));
    // The loss of an entry is noted in the log once, and the call itself still succeeds.
    EXPECT_EQ(log.count("skipped an unreadable Audio Station entry"), 1);
}

TEST_F(AudioStationServiceTest, RandomSongsAreAWindowAtARandomPlace)
{
    login();
    // The song list is empty because the test is about the two requests. The first asks for a
    // single song to learn the total, the second fetches the window.
    dsm.on("SYNO.AudioStation.Song", "list", QJsonObject{{"total", 1000}, {"songs", QJsonArray{}}});
    SongListQuery q;
    q.size = 50;
    q.random = true;
    valueOf(service->songList(q));
    const QList<FakeDsm::Call> sent = dsm.callsTo("SYNO.AudioStation.Song", "list");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0]["offset"], u"0");
    EXPECT_EQ(sent[0]["limit"], u"1");
    const int offset = sent[1]["offset"].toInt();
    EXPECT_GE(offset, 0);
    // The window of 50 must fit into 1000 songs, so the start stays below 1000 - 50 = 950; a later
    // start would give a short page.
    EXPECT_LT(offset, 950);
    EXPECT_EQ(sent[1]["limit"], u"50");

    dsm.calls.clear();
    // With 30 songs and a window of 50 there is no room to move, so the start must be 0 and not a
    // negative number.
    dsm.on("SYNO.AudioStation.Song", "list", QJsonObject{{"total", 30}, {"songs", QJsonArray{}}});
    valueOf(service->songList(q));
    EXPECT_EQ(dsm.callsTo("SYNO.AudioStation.Song", "list").last()["offset"], u"0");
}

TEST_F(AudioStationServiceTest, PlaylistSongsCarryTheirPlaces)
{
    login();
    QJsonArray songs;
    for (int i = 0; i < 3; ++i)
        songs.append(songJson(QStringLiteral("music_%1").arg(i), QStringLiteral("S%1").arg(i)));
    // The songs and their count come nested in the first playlist of the answer, and the page's
    // total is read from songs_total.
    dsm.on("SYNO.AudioStation.Playlist", "getinfo",
        QJsonObject{{"playlists",
            QJsonArray{QJsonObject{{"id", "p"}, {"name", "P"},
                {"additional", QJsonObject{{"songs", songs}, {"songs_total", 203}}}}}}});
    // Page 2 of 100 begins at place 100. Each song's removeId is its place in the whole playlist,
    // not on the page, which is what a later removal has to name.
    PlaylistSongsQuery q{"p", 2, 100, {}};
    const PagedResult<Song> page = valueOf(service->playlistSongs(q));
    ASSERT_EQ(page.items.size(), 3);
    EXPECT_EQ(page.total, 203);
    QStringList places;
    for (const Song &song : page.items)
        places.append(song.removeId.value_or(QString()));
    EXPECT_EQ(places, (QStringList{"100", "101", "102"}));

    // Shuffling happens after the places are given out, so each song takes its true place along
    // with it.
    q.sorts = {SortOption{Sort::random, false}};
    const PagedResult<Song> shuffled = valueOf(service->playlistSongs(q));
    QStringList again;
    for (const Song &song : shuffled.items)
        again.append(song.removeId.value_or(QString()));
    // The shuffled order is unknown, so the places are compared sorted. Sorting them as text works
    // because all have three digits.
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, places);
}

TEST_F(AudioStationServiceTest, PlaylistEditsAndRatingsAreRecorded)
{
    login();
    dsm.on(
        "SYNO.AudioStation.Playlist", "create", QJsonObject{{"id", "playlist_personal_normal/23"}});
    EXPECT_EQ(valueOf(service->createPlaylist(CreatePlaylistRequest{"Road"})),
        u"playlist_personal_normal/23");
    const FakeDsm::Call create = dsm.callsTo("SYNO.AudioStation.Playlist", "create").first();
    EXPECT_EQ(create["name"], u"Road");
    EXPECT_EQ(create["library"], u"personal");

    struct Edit
    {
        PlaylistChange change;
        const char *method;
        QMap<QString, QString> expected;
    };
    // Without a window the songs go out with offset -1 and limit 0. A window such as {3, 4} is
    // sent unchanged as offset 3 and limit 4, so the second number is a length and not an end. A
    // window without songs sends an empty songs value, and a new name uses a method of its own.
    const Edit edits[] = {
        {{"p", {"a", "b"}}, "updatesongs", {{"offset", "-1"}, {"limit", "0"}, {"songs", "a,b"}}},
        {{"p", {"c"}, {3, 4}}, "updatesongs", {{"offset", "3"}, {"limit", "4"}, {"songs", "c"}}},
        {{"p", {}, {0, 2}}, "updatesongs", {{"offset", "0"}, {"limit", "2"}, {"songs", ""}}},
        {{"p", {}, {}, {}, "Renamed"}, "rename", {{"new_name", "Renamed"}}},
    };
    for (const Edit &edit : edits) {
        dsm.calls.clear();
        EXPECT_TRUE(valueOf(service->changePlaylistItems(edit.change)));
        const QList<FakeDsm::Call> sent = dsm.callsTo("SYNO.AudioStation.Playlist", edit.method);
        // One change is one request; a second one could apply the same edit twice.
        ASSERT_EQ(sent.size(), 1) << edit.method;
        EXPECT_EQ(sent.first()["id"], u"p");
        EXPECT_EQ(sent.first()["version"], u"2");
        for (auto it = edit.expected.begin(); it != edit.expected.end(); ++it)
            EXPECT_EQ(sent.first()[it.key().toUtf8().constData()], it.value());
    }
    // Half a window is refused before anything is sent.
    dsm.calls.clear();
    // This is an error and not a mere false: the change itself is malformed, whatever the server's
    // state.
    EXPECT_TRUE(finish(service->changePlaylistItems(PlaylistChange{"p", {"c"}, {3}}))->error);
    EXPECT_TRUE(dsm.calls.isEmpty());

    EXPECT_TRUE(valueOf(service->deletePlaylist("p")));
    EXPECT_EQ(dsm.callsTo("SYNO.AudioStation.Playlist", "delete").first()["id"], u"p");

    struct Mark
    {
        std::function<QCoro::Task<bool>()> run;
        const char *rating;
    };
    // Stars have no storage of their own. Starring writes rating 5 over an earlier rating, and
    // unstarring writes 0, so the earlier rating does not come back.
    const Mark marks[] = {
        {[&] { return service->setRating(3, ItemTarget{"music_1"}); }, "3"},
        {[&] { return service->star(ItemTarget{"music_1"}); }, "5"},
        {[&] { return service->unstar(ItemTarget{"music_1"}); }, "0"},
    };
    for (const Mark &mark : marks) {
        dsm.calls.clear();
        EXPECT_TRUE(valueOf(mark.run()));
        const QList<FakeDsm::Call> sent = dsm.callsTo("SYNO.AudioStation.Song", "setrating");
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.first()["id"], u"music_1");
        EXPECT_EQ(sent.first()["rating"], QLatin1String(mark.rating));
        EXPECT_EQ(sent.first().httpMethod, "POST");
    }
}

TEST_F(AudioStationServiceTest, GenresFoldersArtistsAndLyricsAreRead)
{
    login();
    // Four entries leave two genres: the second "Rock" is a duplicate and the last entry has no
    // name. The result is sorted by title, so "Jazz" moves in front.
    dsm.on("SYNO.AudioStation.Genre", "list",
        QJsonObject{{"genres",
            QJsonArray{QJsonObject{{"name", "Rock"}}, QJsonObject{{"name", "Jazz"}},
                QJsonObject{{"name", "Rock"}}, QJsonObject{{"noname", 1}}}}});
    const QList<Genre> genres = valueOf(service->genres());
    ASSERT_EQ(genres.size(), 2);
    EXPECT_EQ(genres[0].title, u"Jazz");
    EXPECT_EQ(genres[1].title, u"Rock");

    dsm.on("SYNO.AudioStation.Folder", "list",
        QJsonObject{{"total", 3},
            {"items",
                QJsonArray{QJsonObject{{"id", "dir_1"}, {"type", "folder"}, {"title", "Home"},
                               {"path", "/home/music"}, {"is_personal", true}},
                    songJson("music_9", "Song"), QJsonObject{{"type", "other"}}}}});
    // No folder id means the top level. Folders and songs share one list, in the server's order,
    // and the entry of another type is left out.
    const PagedResult<FolderEntry> top = valueOf(service->folders(FolderQuery{}));
    ASSERT_EQ(top.items.size(), 2);
    EXPECT_EQ(std::get<MediaFolder>(top.items[0]).title, u"Home (home)");
    EXPECT_EQ(std::get<Song>(top.items[1]).id, u"music_9");
    // The same answer is served again, but inside a folder the personal one keeps its plain title;
    // the "(home)" mark belongs to the top level.
    FolderQuery inner;
    inner.folderId = "dir_0";
    EXPECT_EQ(std::get<MediaFolder>(valueOf(service->folders(inner)).items[0]).title, u"Home");

    // Search and Artist get the same artists but name their totals differently: artistTotal here,
    // total below.
    dsm.on("SYNO.AudioStation.Search", "list",
        QJsonObject{{"artistTotal", 3},
            {"artists",
                QJsonArray{QJsonObject{{"name", "Zur Vevuzav"}}, QJsonObject{{"name", "Zur"}},
                    QJsonObject{{"name", "Evanescence"}}}}});
    dsm.on("SYNO.AudioStation.Artist", "list",
        QJsonObject{{"total", 3},
            {"artists",
                QJsonArray{QJsonObject{{"name", "Zur Vevuzav"}}, QJsonObject{{"name", "Zur"}},
                    QJsonObject{{"name", "Evanescence"}}}}});
    EXPECT_EQ(valueOf(service->artists(ArtistListQuery{})).total, 3);
    // An exact match wins over the first artist of the answer, whose name merely begins the same
    // way. The lower-case "zur" matches none exactly, so the first one is taken.
    EXPECT_EQ(valueOf(service->artistDetail("Zur"))->name, u"Zur");
    EXPECT_EQ(valueOf(service->artistDetail("zur"))->name, u"Zur Vevuzav");

    // An empty text counts as having no lyrics, which sends the service on to the lyrics search.
    dsm.on("SYNO.AudioStation.Lyrics", "getlyrics", QJsonObject{{"lyrics", ""}});
    dsm.on("SYNO.AudioStation.LyricsSearch", "searchlyrics",
        QJsonObject{{"lyrics",
            QJsonArray{
                QJsonObject{{"id", "Lrc@1"}, {"plugin", "P"}, {"title", "Rain"}, {"artist", "Zur"},
                    {"additional", QJsonObject{{"full_lyrics", "[00:01.00]a"}}}},
                QJsonObject{{"id", "Lrc@1"}, {"plugin", "P"}}}}});
    const QList<LyricsInfo> found
        = valueOf(service->lyrics(LyricsQuery{"Zur", 3, std::nullopt, "music_7", "Rain"}));
    // The second search result has no full_lyrics and is dropped, as there would be nothing to
    // show.
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].lyric, u"[00:01.00]a");
    EXPECT_EQ(found[0].plugin, u"P");
    const FakeDsm::Call search = dsm.callsTo("SYNO.AudioStation.LyricsSearch").last();
    EXPECT_EQ(search["title"], u"Rain");
    EXPECT_EQ(search["artist"], u"Zur");
    EXPECT_EQ(search["limit"], u"3");
    EXPECT_EQ(search["additional"], u"full_lyrics");

    dsm.on("SYNO.AudioStation.Lyrics", "getlyrics", QJsonObject{{"lyrics", "[00:02.00]b"}});
    // Now the song has lyrics of its own. They are returned as a single result with the song's id
    // and a fixed plugin name, since no plugin found them.
    const QList<LyricsInfo> own
        = valueOf(service->lyrics(LyricsQuery{"Zur", 1, std::nullopt, "music_7", "Rain"}));
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own[0].plugin, u"AudioStation API");
    EXPECT_EQ(own[0].id, u"music_7");
}

TEST_F(AudioStationServiceTest, ServerInfoIsStored)
{
    login();
    dsm.on("SYNO.AudioStation.Info", "getinfo",
        QJsonObject{{"version", QJsonObject{{"major", "7"}, {"minor", "1"}, {"build", "5508"}}}});
    // The info answer has no song count, so scanStatus takes it from the total of this song list.
    dsm.on("SYNO.AudioStation.Song", "list", QJsonObject{{"total", 4321}, {"songs", QJsonArray{}}});
    // The login has saved already, so the count is taken here and must rise once the server info
    // is stored in the config.
    const int before = saves;
    const MusicServerInfo info = valueOf(service->serverInfo());
    EXPECT_EQ(info.type, u"Audio Station");
    EXPECT_EQ(info.serverVersion, u"7.1.5508");
    ASSERT_TRUE(info.scanStatus);
    EXPECT_EQ(info.scanStatus->count, 4321);
    ASSERT_TRUE(service->config().info);
    EXPECT_EQ(service->config().info->at("serverVersion"), "7.1.5508");
    // The info has to be announced as a change, or it would stay in memory without being saved.
    EXPECT_GT(saves, before);
}

TEST_F(AudioStationServiceTest, StreamAndCoverAddresses)
{
    // Before the API map is known the usual stream path is used.
    credential().audioStationToken = AudioStationToken{"S1D", std::nullopt};
    // The token was set by hand and no login has run, so an address can be built before the server
    // has told its paths.
    const QUrl early(valueOf(service->streamUrl(StreamUrlQuery{"music_1"})));
    EXPECT_EQ(early.path(), u"/webapi/AudioStation/stream.cgi");

    login();
    struct Case
    {
        QString songId;
        AudioQuality quality;
        const char *path;
        const char *method;
        const char *bitrate; // nullptr: none
    };
    // Original quality streams the file as it is. A chosen quality switches to the transcode
    // method, adds "/0.mp3" to the path and names the rate in bits per second, such as 192000 for
    // standard.
    const Case cases[] = {
        {"music_1", AudioQuality::origin, "/webapi/AudioStation/stream.cgi", "stream", nullptr},
        {"music_1", AudioQuality::standard, "/webapi/AudioStation/stream.cgi/0.mp3", "transcode",
            "192000"},
        {"music_1", AudioQuality::high, "/webapi/AudioStation/stream.cgi/0.mp3", "transcode",
            "320000"},
        // A track cut by a CUE sheet plays transcoded, with the server's own rate.
        {"music_v_4", AudioQuality::origin, "/webapi/AudioStation/stream.cgi/0.mp3", "transcode",
            nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.songId.toStdString() + " " + std::to_string(int(c.quality)));
        const QUrl url(valueOf(service->streamUrl(
            StreamUrlQuery{c.songId, AudioFormat::origin, std::nullopt, c.quality})));
        EXPECT_EQ(url.path(), QLatin1String(c.path));
        const QUrlQuery query(url);
        EXPECT_EQ(query.queryItemValue("method"), QLatin1String(c.method));
        // The sid stands in the address itself, unlike the library calls, which carry it in the
        // cookie.
        EXPECT_EQ(query.queryItemValue("_sid"), u"sid-1");
        EXPECT_EQ(query.queryItemValue("id"), c.songId);
        // Absence is checked apart from the value, because a query item that does not exist reads
        // as an empty text.
        EXPECT_EQ(query.hasQueryItem("bitrate"), c.bitrate != nullptr);
        if (c.bitrate) {
            EXPECT_EQ(query.queryItemValue("bitrate"), QLatin1String(c.bitrate));
        }
        // The format is mp3 in each transcoded row. That includes music_v_4, which has no bitrate
        // and is known by the "_v_" in its id; the original stream names no format.
        EXPECT_EQ(
            query.queryItemValue("format"), c.bitrate || c.songId.contains("_v_") ? u"mp3" : u"");
    }

    // An album cover is found by album name and artist, without an id. Blanks must be written as
    // %20.
    const QString album = *valueOf(service->coverUrl(CoverUrlQuery{
        std::nullopt, "Blue Train", "Zezo Vuvevivi", std::nullopt, CoverType::album}));
    EXPECT_TRUE(album.contains("album_name=Blue%20Train&album_artist_name=Zezo%20Vuvevivi"));
    EXPECT_TRUE(album.endsWith("&_sid=sid-1"));
    // The "&" and "=" in this id must come out as %26 and %3D, so that the whole text stays the
    // value of one parameter.
    const QString song = *valueOf(service->coverUrl(
        CoverUrlQuery{"music_1&x=1", std::nullopt, std::nullopt, std::nullopt, CoverType::song}));
    EXPECT_TRUE(song.contains("method=getsongcover"));
    // An id cannot add parameters of its own.
    EXPECT_TRUE(song.contains("id=music_1%26x%3D1&_sid="));
    // Playlists have no cover address, so the result is unset even though an id is given.
    EXPECT_FALSE(valueOf(service->coverUrl(CoverUrlQuery{"p", {}, {}, {}, CoverType::playlist})));
}
