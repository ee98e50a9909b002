// Addresses, ratings, play-state reports, playlist changes, lyrics and matching of the Plex
// client against the loopback library.
#include "plex_service_fixture.h"

#include "core/async/error_text.h"
#include "support/log_capture.h"

#include <QRegularExpression>

using namespace std::chrono_literals;

namespace {

using Query = QList<QPair<QString, QString>>;

// The tests script answers on `library` and read back what `server` recorded. Recorded requests
// pile up until clearRequests(), so a test that checks a whole list or an index clears them first.
class PlexChangesTest : public PlexLibraryFixture
{
protected:
    // The queries sent to `path`, in order.
    QList<Query> queriesTo(const QString &path) const
    {
        // One entry per request, so the length of the list also tells how often `path` was asked.
        QList<Query> all;
        for (const TestHttpServer::Request &r : server.requestsTo(path))
            all.append(queryOf(r));
        return all;
    }
    // The ratingKey 9100 is what createPlaylist must hand back as the new id, and the item
    // addresses of the later requests are built from it.
    void answerPlaylist()
    {
        library.authed(u"/playlists"_qs,
            u"<MediaContainer size=\"1\"><Playlist ratingKey=\"9100\" type=\"playlist\" "
            "title=\"Road\" smart=\"0\" playlistType=\"audio\" leafCount=\"0\"/>"
            "</MediaContainer>"_qs);
    }
    // The identity in the address has to be the one the library reports, since the service reads
    // it from there. No ids at all give an address ending in "metadata/", which is what creating
    // an empty playlist sends.
    static QString uriOf(const QStringList &ids)
    {
        return u"server://3f2a9ce1/com.plexapp.plugins.library/library/metadata/"_qs
            + ids.join(u',');
    }
    // The second argument is a count, not an end: ids(51, 50) runs from "51" to "100".
    static QStringList ids(int from, int count)
    {
        QStringList list;
        for (int i = from; i < from + count; ++i)
            list << QString::number(i);
        return list;
    }
};

// Empty for an address without the parameter, as for the stored file.
QString sessionOf(const QString &address)
{
    return QUrlQuery(QUrl(address)).queryItemValue(u"transcodeSessionId"_qs);
}

} // namespace

// Quality and part key decide between the stored file and the transcoder. The audio format of the
// query does not: mp3 at origin quality still expects the stored FLAC, and aac at high quality
// still expects start.mp3.
TEST_F(PlexChangesTest, StreamAddresses)
{
    const QString parts = u"/library/parts/6101/1699000000/file.flac"_qs;
    struct Case
    {
        const char *name;
        StreamUrlQuery query;
        QString expected; // "{session}" stands for the address's own session
    };
    // arg() fills the lowest marker only, so one call puts the bitrate at %1 and leaves the %2F
    // escapes alone. A second arg() on the result would overwrite those escapes.
    const QString transcoder = base()
        + u"music/:/transcode/universal/start.mp3?path=%2Flibrary%2Fmetadata%2F42&protocol=http"
          "&directPlay=0&musicBitrate=%1&transcodeSessionId={session}"
          "&X-Plex-Client-Identifier=device-1&X-Plex-Token=srv-token&X-Plex-Platform=iOS"_qs;
    // A media source id is a part key, optionally followed by lyric stream ids after commas; the
    // ids must not reach the address. The platform parameter differs as well: MacOSX for the
    // stored file, iOS for the transcoder.
    const std::vector<Case> cases{
        {"the stored file, lyric streams after its key",
            {u"42"_qs, AudioFormat::mp3, parts + u",7002,7003"_qs, AudioQuality::origin},
            base()
                + u"library/parts/6101/1699000000/file.flac?X-Plex-Token=srv-token"
                  "&X-Plex-Platform=MacOSX"_qs},
        {"a query of the part key is replaced",
            {u"42"_qs, AudioFormat::origin, parts + u"?download=1"_qs, AudioQuality::origin},
            base()
                + u"library/parts/6101/1699000000/file.flac?X-Plex-Token=srv-token"
                  "&X-Plex-Platform=MacOSX"_qs},
        {"a name with a blank and a hash stays in the path",
            {u"42"_qs, AudioFormat::origin, u"/library/parts/1/My #1 song.flac"_qs,
                AudioQuality::origin},
            base()
                + u"library/parts/1/My%20%231%20song.flac?X-Plex-Token=srv-token"
                  "&X-Plex-Platform=MacOSX"_qs},
        {"high", {u"42"_qs, AudioFormat::aac, parts, AudioQuality::high}, transcoder.arg(320)},
        {"higher", {u"42"_qs, AudioFormat::origin, parts, AudioQuality::higher},
            transcoder.arg(256)},
        {"standard", {u"42"_qs, AudioFormat::origin, parts, AudioQuality::standard},
            transcoder.arg(192)},
        {"unknown", {u"42"_qs, AudioFormat::origin, parts, AudioQuality::unknown},
            transcoder.arg(192)},
        {"low", {u"42"_qs, AudioFormat::origin, parts, AudioQuality::low}, transcoder.arg(128)},
        {"the stored file of a song without a part key: the transcoder at its best",
            {u"42"_qs, AudioFormat::origin, QString(), AudioQuality::origin}, transcoder.arg(320)},
        {"no media source at all",
            {u"42"_qs, AudioFormat::origin, std::nullopt, AudioQuality::origin},
            transcoder.arg(320)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString address = valueOf(service->streamUrl(c.query));
        const QString session = sessionOf(address);
        // Only transcoder rows carry a session, so its form of sixteen letters or digits is
        // checked for them alone.
        if (c.expected.contains(u"{session}")) {
            EXPECT_TRUE(QRegularExpression(u"^[A-Za-z0-9]{16}$"_qs).match(session).hasMatch())
                << session.toStdString();
        }
        // The session changes with each call, so the one found is put into the expected text. The
        // rest, the order of the parameters included, is still compared exactly. For the stored
        // file there is no placeholder and the replacement does nothing.
        EXPECT_EQ(address, QString(c.expected).replace(u"{session}"_qs, session));
    }
    StreamUrlQuery high{u"42"_qs, AudioFormat::origin, parts, AudioQuality::high};
    // The same query asked twice gives two sessions, so a session must not be derived from the
    // query or kept with it.
    EXPECT_NE(sessionOf(service->streamAddress(high)), sessionOf(service->streamAddress(high)));
    // Addresses are built from what the service already knows; asking the server here would add a
    // round trip to each song.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(PlexChangesTest, CoverAddresses)
{
    // An item id alone gives no address: the cover is found by its art id, and without one the
    // answer is empty rather than a guess.
    CoverUrlQuery none;
    none.itemId = u"5120"_qs;
    EXPECT_EQ(valueOf(service->coverUrl(none)), std::nullopt);
    CoverUrlQuery tagged = none;
    tagged.coverArtId = u"/library/metadata/5120/thumb/1699500000"_qs;
    // The token appears twice. One is part of the inner `url` value, added before that value is
    // escaped, hence %3F and %3D; the other belongs to the outer request.
    EXPECT_EQ(valueOf(service->coverUrl(tagged)),
        base()
            + u"photo/:/transcode?width=1000&height=1000&minSize=1&upscale=1"
              "&url=%2Flibrary%2Fmetadata%2F5120%2Fthumb%2F1699500000%3FX-Plex-Token%3Dsrv-token"
              "&X-Plex-Token=srv-token"_qs);
}

TEST_F(PlexChangesTest, RatingsAndFavourites)
{
    struct Case
    {
        const char *name;
        // A function rather than a started task, so that a row sends its request only when called
        // and the table can run a second time after logging out.
        std::function<QCoro::Task<bool>()> call;
        QString key;
        QString rating;
    };
    // Favourites are kept as ratings: a star sends 10, taking it away sends -1, and setRating
    // passes its number on unchanged.
    const std::vector<Case> cases{
        {"star an album",
            [&] {
                return service->star({std::nullopt, u"5120"_qs, std::nullopt});
            },
            u"5120"_qs, u"10"_qs},
        {"star a song of an album: the song",
            [&] {
                // With both ids given the song wins, and the album gets no request of its own.
                return service->star({u"5123"_qs, u"5120"_qs, std::nullopt});
            },
            u"5123"_qs, u"10"_qs},
        {"unstar clears the rating",
            [&] {
                return service->unstar({std::nullopt, std::nullopt, u"5101"_qs});
            },
            u"5101"_qs, u"-1"_qs},
        {"rate",
            [&] {
                return service->setRating(6, {u"5123"_qs, {}, {}});
            },
            u"5123"_qs, u"6"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, requests()[0] below would still be the request of the first row.
        server.clearRequests();
        EXPECT_TRUE(valueOf(c.call()));
        ASSERT_EQ(sent(), QStringList{u"PUT /:/rate"_qs});
        EXPECT_EQ(queryOf(server.requests()[0]),
            (Query{{u"key"_qs, c.key}, {u"identifier"_qs, u"com.plexapp.plugins.library"_qs},
                {u"rating"_qs, c.rating}}));
    }
    server.clearRequests();
    // A star that names no item returns false. The empty request list at the end covers this call
    // as well as the logged-out ones, since the requests were cleared just before it.
    EXPECT_FALSE(valueOf(service->star({})));
    service->setLoggedIn(false);
    for (const Case &c : cases)
        EXPECT_FALSE(valueOf(c.call()));
    EXPECT_TRUE(server.requests().isEmpty());
}

// The service remembers the previous report, so the steps form one playback and their order
// matters: each expected request depends on the steps before it.
TEST_F(PlexChangesTest, TimelineAndScrobbleFollowAScriptedPlayback)
{
    struct Step
    {
        const char *name;
        PlayStateReport report;
        // The timeline query's time and state, or a scrobble, or nothing.
        QString expected;
    };
    // Position, play state and speed are what the steps vary; the duration stays fixed and must
    // come back in the query as 240500.
    auto playing = [](const char *song, std::chrono::milliseconds at, bool isPlaying = true,
                       double speed = 1.0) {
        PlayStateReport r;
        r.songId = QString::fromLatin1(song);
        r.isPlaying = isPlaying;
        r.position = at;
        r.speed = speed;
        r.duration = 240500ms;
        return r;
    };
    // `remember` decides what a submission becomes: true ends the running playback with a
    // "stopped" timeline, false sends a scrobble. No position is set, so the time of the "stopped"
    // report has to come from the playback before it.
    auto submission = [](const char *song, bool fromPlayback) {
        PlayStateReport r;
        r.songId = QString::fromLatin1(song);
        r.submission = true;
        r.remember = fromPlayback;
        r.time = 1714500000000;
        r.duration = 130000ms;
        return r;
    };
    // A report is sent when something changed or enough time passed. From 0 to 4000 ms nothing is
    // due, while the pause at 11000 is sent although playback moved only 500 ms since 10500. The
    // step to 12000 is just as small in time but changes the speed from 1.0 to 1.5.
    const std::vector<Step> steps{
        {"first report", playing("42", 0ms), u"timeline 0 playing"_qs},
        {"within five seconds", playing("42", 4000ms), QString()},
        {"moved on", playing("42", 10500ms), u"timeline 10500 playing"_qs},
        {"paused", playing("42", 11000ms, false), u"timeline 11000 paused"_qs},
        {"still paused", playing("42", 11000ms, false), QString()},
        {"marked by hand meanwhile", submission("7", false), u"scrobble 7"_qs},
        {"resumed: compared with the report before the mark", playing("42", 11000ms),
            u"timeline 11000 playing"_qs},
        {"faster", playing("42", 12000ms, true, 1.5), u"timeline 12000 playing"_qs},
        {"the listen is submitted where playback last reported", submission("42", true),
            u"timeline 12000 stopped"_qs},
        {"the next song", playing("43", 0ms), u"timeline 0 playing"_qs},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        server.clearRequests();
        auto outcome = finish(asBool(service->reportPlayState(step.report)));
        // Checked before the requests, because a call that failed before sending would otherwise
        // pass for a step that is meant to stay silent.
        ASSERT_FALSE(outcome->error) << errorText(outcome->error).toStdString();
        if (step.expected.isEmpty()) {
            EXPECT_TRUE(server.requests().isEmpty());
            continue;
        }
        ASSERT_EQ(server.requests().size(), 1);
        const TestHttpServer::Request &r = server.requests()[0];
        const Query query = queryOf(r);
        // The song id is compared with the report's own; the number in the expected text is there
        // for the reader. The exact comparison also shows that the submission's time is not sent.
        if (step.expected.startsWith(u"scrobble")) {
            EXPECT_EQ(r.path, u"/:/scrobble");
            EXPECT_EQ(query,
                (Query{{u"key"_qs, step.report.songId},
                    {u"identifier"_qs, u"com.plexapp.plugins.library"_qs}}));
            continue;
        }
        // "timeline 10500 playing" splits into the kind, "10500" and "playing". The middle part is
        // expected twice, as time and as playbackTime.
        const QStringList parts = step.expected.split(u' ');
        EXPECT_EQ(r.path, u"/:/timeline");
        EXPECT_EQ(r.header("X-Plex-Client-Identifier"), "device-1");
        // The duration is the current report's own. The "stopped" step therefore expects 130000
        // from the submission together with the time 12000 from the earlier playback report.
        EXPECT_EQ(query,
            (Query{{u"ratingKey"_qs, step.report.songId},
                {u"key"_qs, u"/library/metadata/"_qs + step.report.songId}, {u"time"_qs, parts[1]},
                {u"playbackTime"_qs, parts[1]},
                {u"duration"_qs, QString::number(step.report.duration.value_or(0ms).count())},
                {u"state"_qs, parts[2]}}));
    }
    // The session follows the latest playback report, so song 43 has replaced 42. The assertion
    // comes first because the next line dereferences it.
    ASSERT_TRUE(service->playingSession());
    EXPECT_EQ(service->playingSession()->itemId, u"43");

    service->setLoggedIn(false);
    server.clearRequests();
    // A song not reported before would be due at once, so silence here can only come from being
    // logged out.
    finish(asBool(service->reportPlayState(playing("44", 0ms))));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(PlexChangesTest, AFailedReportFailsTheCall)
{
    library.authed(u"/:/timeline"_qs, [](const TestHttpServer::Request &) {
        return TestHttpServer::Response{500, "", "text/plain", {}};
    });
    // The fixture is new for each test, so this is a first report and reaches the failing address
    // instead of being held back as too early.
    PlayStateReport report;
    report.songId = u"42"_qs;
    auto outcome = finish(asBool(service->reportPlayState(report)));
    EXPECT_TRUE(outcome->error);
}

// Covers the path of each kind of change: creating, adding, removing, renaming and deleting. The
// fields of one PlaylistChange are not all sent together: songs or entries come before a name.
TEST_F(PlexChangesTest, PlaylistChangesAreSentAsTheServerTakesThem)
{
    answerPlaylist();
    // The server's identity is read first, for the playlist's item address.
    auto created = valueOf(service->createPlaylist({u"Road trip"_qs, {}, true, u"comment"_qs}));
    EXPECT_EQ(created, u"9100"_qs);
    // The three GET requests belong to reading the identity and must come before the POST, whose
    // uri contains it. Tests that care only about the playlist requests call serverInfo()
    // beforehand.
    EXPECT_EQ(sent(),
        (QStringList{u"GET /"_qs, u"GET /library/sections"_qs, u"GET /library/sections/3/all"_qs,
            u"POST /playlists"_qs}));
    // The query is complete: the comment given to createPlaylist is not part of it.
    EXPECT_EQ(queryOf(server.requests().last()),
        (Query{{u"type"_qs, u"audio"_qs}, {u"title"_qs, u"Road trip"_qs}, {u"smart"_qs, u"0"_qs},
            {u"uri"_qs, uriOf({})}}));

    // 120 songs: 50, 50 and 20; a name of the same call is not sent.
    server.clearRequests();
    PlaylistChange add;
    add.playlistId = u"9100"_qs;
    add.songIdsToAdd = ids(1, 120);
    add.name = u"Renamed"_qs;
    EXPECT_TRUE(valueOf(service->changePlaylistItems(add)));
    EXPECT_EQ(sent(), QStringList(3, u"PUT /playlists/9100/items"_qs));
    // Compared as a list, so the batches must also arrive in order: 1 to 50, 51 to 100, 101 to
    // 120.
    EXPECT_EQ(queriesTo(u"/playlists/9100/items"_qs),
        (QList<Query>{{{u"uri"_qs, uriOf(ids(1, 50))}}, {{u"uri"_qs, uriOf(ids(51, 50))}},
            {{u"uri"_qs, uriOf(ids(101, 20))}}}));

    server.clearRequests();
    // Entries are removed by their entry ids with one DELETE each, without batching. The name set
    // alongside is left out here too.
    PlaylistChange remove;
    remove.playlistId = u"9100"_qs;
    remove.entryIdsToRemove = {u"88231"_qs, u"88232"_qs};
    remove.name = u"Renamed"_qs;
    EXPECT_TRUE(valueOf(service->changePlaylistItems(remove)));
    EXPECT_EQ(sent(),
        (QStringList{
            u"DELETE /playlists/9100/items/88231"_qs, u"DELETE /playlists/9100/items/88232"_qs}));

    server.clearRequests();
    // With no songs or entries in the change, the name is sent at last, and the comment travels as
    // `summary`.
    PlaylistChange rename;
    rename.playlistId = u"9100"_qs;
    rename.name = u"Night drive"_qs;
    rename.comment = u"for the road"_qs;
    EXPECT_TRUE(valueOf(service->changePlaylistItems(rename)));
    EXPECT_EQ(sent(), QStringList{u"PUT /playlists/9100"_qs});
    EXPECT_EQ(queryOf(server.requests()[0]),
        (Query{{u"title"_qs, u"Night drive"_qs}, {u"summary"_qs, u"for the road"_qs}}));

    server.clearRequests();
    EXPECT_TRUE(valueOf(service->deletePlaylist(u"9100"_qs)));
    // Songs are deleted one request at a time, in the order given.
    EXPECT_TRUE(valueOf(service->deleteSongs({u"5123"_qs, u"5124"_qs})));
    EXPECT_EQ(sent(),
        (QStringList{u"DELETE /playlists/9100"_qs, u"DELETE /library/metadata/5123"_qs,
            u"DELETE /library/metadata/5124"_qs}));
}

TEST_F(PlexChangesTest, PlaylistChangesThatNameNothingAreRefused)
{
    server.clearRequests();
    PlaylistChange blankEntry;
    blankEntry.playlistId = u"9100"_qs;
    // One blank id refuses the whole change. The valid 88231 beside it must not be deleted either,
    // which the empty request list below confirms.
    blankEntry.entryIdsToRemove = {u"88231"_qs, QString()};
    EXPECT_FALSE(valueOf(service->changePlaylistItems(blankEntry)));
    PlaylistChange blankName;
    blankName.playlistId = u"9100"_qs;
    // A name that is set but empty is refused, unlike one that was never set.
    blankName.name = QString();
    EXPECT_FALSE(valueOf(service->changePlaylistItems(blankName)));
    // A change with nothing in it counts as done, so it returns true without a request.
    PlaylistChange nothing;
    nothing.playlistId = u"9100"_qs;
    EXPECT_TRUE(valueOf(service->changePlaylistItems(nothing)));
    EXPECT_TRUE(server.requests().isEmpty());

    service->setLoggedIn(false);
    // Logged out, creating answers with no id while the other changes answer false; none of them
    // raises an error.
    EXPECT_EQ(valueOf(service->createPlaylist({u"Road"_qs})), std::nullopt);
    PlaylistChange add;
    add.songIdsToAdd = {u"1"_qs};
    EXPECT_FALSE(valueOf(service->changePlaylistItems(add)));
    EXPECT_FALSE(valueOf(service->deletePlaylist(u"9100"_qs)));
    EXPECT_FALSE(valueOf(service->deleteSongs({u"1"_qs})));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(PlexChangesTest, ACreatedPlaylistHoldsTheSongsGiven)
{
    answerPlaylist();
    // Reads the identity ahead of time, so that the list below holds the playlist requests alone.
    valueOf(service->serverInfo());
    server.clearRequests();
    EXPECT_EQ(valueOf(service->createPlaylist({u"Road"_qs, ids(1, 60)})), u"9100"_qs);
    EXPECT_EQ(sent(), (QStringList{u"POST /playlists"_qs, u"PUT /playlists/9100/items"_qs}));
    // The first fifty songs go with the creation itself. The other ten, 51 to 60, are added
    // afterwards to the id the server returned.
    EXPECT_EQ(FakePlexLibrary::query(server.requests()[0], "uri"), uriOf(ids(1, 50)));
    EXPECT_EQ(FakePlexLibrary::query(server.requests()[1], "uri"), uriOf(ids(51, 10)));
}

TEST_F(PlexChangesTest, AFailedBatchStopsTheChange)
{
    valueOf(service->serverInfo());
    // Only the second PUT fails. A third would be answered normally, so a count that stays at 2
    // shows that it was never sent, not that it failed too.
    int puts = 0;
    library.authed(u"/playlists/9100/items"_qs, [&](const TestHttpServer::Request &) {
        return ++puts == 2 ? TestHttpServer::Response{500, "", "text/plain", {}}
                           : FakePlexLibrary::xml(u"<MediaContainer/>"_qs);
    });
    PlaylistChange add;
    add.playlistId = u"9100"_qs;
    add.songIdsToAdd = ids(1, 120);
    auto outcome = finish(service->changePlaylistItems(add));
    EXPECT_TRUE(outcome->error);
    EXPECT_EQ(puts, 2);
}

// Three streams stand for the three outcomes: lyrics, a failed request and an answer without
// lyrics.
TEST_F(PlexChangesTest, LyricsOfEveryLyricStream)
{
    // Has to exist before the lyrics call to catch what that call logs.
    ServiceLogCapture log;
    library.authed(u"/library/streams/7002"_qs,
        u"<MediaContainer size=\"1\"><Lyrics provider=\"file\"><Line startOffset=\"1500\">"
        "<Span text=\"Blue \"/><Span text=\"hour\"/></Line><Line startOffset=\"62003\">"
        "<Span text=\"again\"/></Line></Lyrics></MediaContainer>"_qs);
    library.authed(u"/library/streams/7003"_qs, [](const TestHttpServer::Request &) {
        return TestHttpServer::Response{404, "", "text/plain", {}};
    });
    library.authed(u"/library/streams/7004"_qs, u"<MediaContainer size=\"0\"/>"_qs);
    LyricsQuery query;
    query.title = u"Blue Hour"_qs;
    query.artist = u"The Lamps"_qs;
    // The part key comes first and is not asked for; each id after it is one lyric stream.
    query.mediaSourceId = u"/library/parts/1/file.flac,7002,7003,7004"_qs;
    const QList<LyricsInfo> found = valueOf(service->lyrics(query));
    // A stream that fails or is empty is left out and does not fail the call, so one broken stream
    // cannot hide the others.
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].id, u"7002"_qs);
    EXPECT_EQ(found[0].plugin, u"file");
    // The answer has no title, so this one is taken from the query.
    EXPECT_EQ(found[0].title, u"Blue Hour"_qs);
    // Offsets are milliseconds: 1500 becomes 00:01.500, and 62003 is one minute, two seconds and 3
    // ms, so 01:02.003. Spans are joined without a separator; the blank in "Blue hour" comes from
    // the first span.
    EXPECT_EQ(found[0].lyric, u"[00:01.500] Blue hour\n[01:02.003] again"_qs);
    EXPECT_EQ(FakePlexLibrary::query(server.requestsTo(u"/library/streams/7002"_qs)[0], "format"),
        u"xml");
    // The 404 is logged once. The empty answer is an ordinary result and leaves no entry.
    EXPECT_EQ(log.count(u"lyricError: "_qs), 1);

    service->setLoggedIn(false);
    server.clearRequests();
    EXPECT_TRUE(valueOf(service->lyrics(query)).isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(PlexChangesTest, AgentsMatchesAndApplyingAMatch)
{
    const QString agentPath = u"/system/agents/com.plexapp.agents.none/config/8"_qs;
    library.authed(agentPath,
        u"<MediaContainer size=\"3\"><Agent identifier=\"com.plexapp.agents.lastfm\" "
        "name=\"Last.fm\"/><Agent identifier=\"tv.plex.agents.music\" name=\"Plex Music\"/>"
        "<Agent identifier=\"com.plexapp.agents.localmedia\" name=\"Local\"/>"
        "</MediaContainer>"_qs);
    service->setLoggedIn(false);
    // This empty answer must not be kept, or the call after logging in would return it instead of
    // asking the server.
    EXPECT_TRUE(valueOf(service->agents()).isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());

    service->setLoggedIn(true);
    const QList<PlexAgent> agents = valueOf(service->agents());
    // Of the three agents in the answer only the Last.fm one is offered; the Plex Music and local
    // media agents are left out.
    ASSERT_EQ(agents.size(), 1);
    EXPECT_EQ(agents[0].identifier, u"com.plexapp.agents.lastfm");
    EXPECT_EQ(agents[0].name, u"Last.fm");
    EXPECT_EQ(valueOf(service->agents()), agents);
    EXPECT_EQ(valueOf(service->agents()), agents);
    const auto asked = server.requestsTo(agentPath);
    // Three calls, one request: the list is kept once it has been read.
    ASSERT_EQ(asked.size(), 1);
    // The token as a query value, none of the X-Plex headers.
    EXPECT_EQ(queryOf(asked[0]), (Query{{u"X-Plex-Token"_qs, u"srv-token"_qs}}));
    EXPECT_TRUE(asked[0].header("X-Plex-Client-Identifier").isEmpty());

    library.authed(u"/library/metadata/5101/matches"_qs,
        u"<MediaContainer size=\"2\"><SearchResult guid=\"com.plexapp.agents.lastfm://A\" "
        "name=\"The Lamps\" score=\"95\"/><SearchResult guid=\"g2\" name=\"Lamps\" score=\"60\"/>"
        "</MediaContainer>"_qs);
    const QList<PlexMatch> matches
        = valueOf(service->matches(u"com.plexapp.agents.lastfm"_qs, u"5101"_qs));
    ASSERT_EQ(matches.size(), 2);
    // The order of the answer is kept, and the score arrives as a number.
    EXPECT_EQ(matches[0], (PlexMatch{u"com.plexapp.agents.lastfm://A"_qs, u"The Lamps"_qs, 95}));
    EXPECT_EQ(queryOf(server.requestsTo(u"/library/metadata/5101/matches"_qs)[0]),
        (Query{{u"manual"_qs, u"0"_qs}, {u"agent"_qs, u"com.plexapp.agents.lastfm"_qs}}));

    library.authed(u"/library/metadata/5101/match"_qs, u"<MediaContainer/>"_qs);
    // The arguments are guid, item id and name. The item id goes into the path, the other two into
    // the query.
    EXPECT_TRUE(valueOf(service->applyMatch(matches[0].guid, u"5101"_qs, matches[0].name)));
    EXPECT_EQ(queryOf(server.requestsTo(u"/library/metadata/5101/match"_qs)[0]),
        (Query{{u"name"_qs, u"The Lamps"_qs}, {u"guid"_qs, u"com.plexapp.agents.lastfm://A"_qs}}));
    // Replaces the answer set above for the same path. A 204 is no error to the caller, but it
    // does not count as applied, so the result is false.
    library.authed(u"/library/metadata/5101/match"_qs, [](const TestHttpServer::Request &) {
        return TestHttpServer::Response{204, "", "text/plain", {}};
    });
    EXPECT_FALSE(valueOf(service->applyMatch(u"g2"_qs, u"5101"_qs, u"Lamps"_qs)));
}

TEST_F(PlexChangesTest, ABrokenAgentListIsAskedForAgain)
{
    const QString agentPath = u"/system/agents/com.plexapp.agents.none/config/8"_qs;
    // The XML breaks off inside an element. The call has to fail rather than return, or keep, an
    // empty list.
    library.authed(agentPath, u"<MediaContainer><Agent identifier=\"a\""_qs);
    EXPECT_TRUE(finish(service->agents())->error);
    library.authed(
        agentPath, u"<MediaContainer><Agent identifier=\"a\" name=\"A\"/></MediaContainer>"_qs);
    EXPECT_EQ(valueOf(service->agents()).size(), 1);
    // One request for the broken answer and one for the good one, so a failure is not remembered.
    EXPECT_EQ(server.requestsTo(agentPath).size(), 2);
}
