/*
 * Tests the disk cache for cover pictures, from the key made out of an address to the app-wide
 * fetch functions. An address becomes a key without host and credentials; the cache looks the key
 * up and downloads only when it has no valid entry. A local HTTP server counts the requests, which
 * is how the tests tell a hit from a download, and a hand-moved clock decides on expiry and age.
 * Several tests open a second cache on the same folder to see what the index on disk carries over.
 */
#include "store/cache/cover_cache.h"
#include "store/cache/cover_cache_key.h"
#include "store/cache/custom_cache_manager.h"

#include "core/http/http_client_holder.h"
#include "core/util/utils.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/file_mode.h"
#include "support/manual_clock.h"
#include "support/picture_bytes.h"
#include "support/temp_dir.h"
#include "support/test_http_server.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace {

// Scheme, host, port and fragment are dropped and the remaining parameters keep their order, so
// one picture has one key across sessions and server addresses. The key always has a "?" after the
// path, and an empty path becomes "/".
TEST(CoverCacheKeyTest, KeyIsPathAndQueryWithoutCredentials)
{
    struct Case
    {
        const char *url;
        const char *key;
    };
    // In the encoded source address, a query holding only the token goes together with its "%3F",
    // while "%3Fx%3D1%26X-Plex-Token%3Dtk" keeps "%3Fx%3D1".
    const Case cases[] = {
        {"http://a.example:4533/rest/getCoverArt.view?id=al-1&size=300",
            "/rest/getCoverArt.view?id=al-1&size=300"},
        {"https://b.example/rest/getCoverArt.view?id=al-1&size=300#frag",
            "/rest/getCoverArt.view?id=al-1&size=300"},
        // Subsonic: user, token, salt, password, version, client and format go.
        {"http://h/rest/getCoverArt?u=ann&t=abc&s=salt1&v=1.16.1&c=tonvale&f=json&id=7",
            "/rest/getCoverArt?id=7"},
        {"http://h/rest/getCoverArt?id=7&u=ann&p=enc:6869", "/rest/getCoverArt?id=7"},
        // Audio Station: the session id goes, the parameters after it stay.
        {"http://nas:5000/webapi/AudioStation/cover.cgi?api=SYNO.AudioStation.Cover&id=9&_sid=XYZ&"
         "output_default=true",
            "/webapi/AudioStation/cover.cgi?api=SYNO.AudioStation.Cover&id=9&output_default=true"},
        // Plex: the token and every other X-Plex- value.
        {"http://pms:32400/photo/:/transcode?url=%2Flibrary%2Fmetadata%2F5%2Fthumb&X-Plex-Token=tk&"
         "X-Plex-Client-Identifier=dev",
            "/photo/:/transcode?url=%2Flibrary%2Fmetadata%2F5%2Fthumb"},
        // ... and the token inside the transcoder's source address, which would otherwise
        // reach the index on disk.
        {"http://pms:32400/photo/:/transcode?width=1000&url=%2Flibrary%2Fmetadata%2F5%2Fthumb"
         "%3FX-Plex-Token%3Dtk&X-Plex-Token=tk",
            "/photo/:/transcode?width=1000&url=%2Flibrary%2Fmetadata%2F5%2Fthumb"},
        {"http://pms/photo/:/transcode?url=%2Fa%3Fx%3D1%26X-Plex-Token%3Dtk",
            "/photo/:/transcode?url=%2Fa%3Fx%3D1"},
        // Jellyfin and Emby.
        {"http://jf/Items/abc/Images/Primary?api_key=k1&quality=90",
            "/Items/abc/Images/Primary?quality=90"},
        {"http://jf/Items/abc/Images/Primary?ApiKey=k1&Token=t2", "/Items/abc/Images/Primary?"},
        // No query: the "?" stays.
        {"http://h/covers/1.jpg", "/covers/1.jpg?"},
        {"http://h", "/?"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(coverCacheKey(QString::fromUtf8(c.url)), QString::fromUtf8(c.key)) << c.url;
}

// Caches are created in the test bodies and so are destroyed before the clock, folder and server
// they use.
class CoverCacheTest : public ::testing::Test
{
protected:
    CoverCacheTest()
    {
        // The body is made from the id, so a mixed-up cover shows in its bytes. extraHeaders is
        // read at answer time, so a test can set it after the server is set up.
        server.on("/cover",
            [this](const TestHttpServer::Request &request, QHttpServerResponder &&responder) {
                const QString id = request.query.queryItemValue(QStringLiteral("id"));
                TestHttpServer::respond(responder,
                    TestHttpServer::Response{
                        200, pictureBytes("picture " + id), "image/png", extraHeaders});
            });
        server.on("/missing", TestHttpServer::Response{404, "no", "text/plain", {}});
    }

    // Each call names the same folder and clock, so a second cache built from it opens the first
    // one's index.
    CoverCache::Options options()
    {
        CoverCache::Options o;
        o.directory = dir.filePath(QStringLiteral("assets"));
        o.clock = &clock;
        // Captures its own copy of the shared pointer, so the HTTP client lives as long as the
        // fetcher does.
        o.fetcher = [client = client](QString url, HttpHeaders headers) {
            return client->get(url, {}, headers, HttpResponseType::bytes);
        };
        return o;
    }

    // The salt changes the address but not the key, which lets a test imitate a new login for the
    // same cover.
    QString url(const QString &id, const QString &salt = QStringLiteral("s1"))
    {
        return server.url(u"/cover?id="_qs + id + u"&u=ann&t=tok&s="_qs + salt).toString();
    }

    // Passes both forms: the key finds the entry, and the full address with its credentials is
    // what gets downloaded.
    QString fetch(CoverCache &cache, const QString &id, const QString &salt = QStringLiteral("s1"))
    {
        const QString address = url(id, salt);
        return wait(cache.fileFor(coverCacheKey(address), address));
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TestHttpServer server;
    TempDir dir;
    ManualClock clock;
    std::shared_ptr<SharedHttpClient> client = std::make_shared<SharedHttpClient>(
        QStringLiteral("tonvale-test"), QList<std::shared_ptr<HttpInterceptor>>{});
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
};

TEST_F(CoverCacheTest, DefaultsAreThirtyDaysTwoHundredObjectsTenDownloads)
{
    const CoverCache::Options defaults;
    EXPECT_EQ(defaults.stalePeriod, std::chrono::hours(24 * 30));
    EXPECT_EQ(defaults.maxObjects, 200);
    EXPECT_EQ(defaults.maxDownloads, 10);
}

TEST_F(CoverCacheTest, SecondLookupIsServedFromDiskAcrossSaltsAndRestarts)
{
    {
        // The inner scope destroys this cache before the next one opens the same folder.
        CoverCache cache(options());
        const QString first = fetch(cache, QStringLiteral("a"), QStringLiteral("salt-1"));
        EXPECT_EQ(read(first), pictureBytes("picture a"));
        EXPECT_TRUE(first.endsWith(u".png"));
        // Another session's salt and token: still the one entry, no request.
        EXPECT_EQ(fetch(cache, QStringLiteral("a"), QStringLiteral("salt-2")), first);
        EXPECT_EQ(server.requestsTo(QStringLiteral("/cover")).size(), 1);
        EXPECT_EQ(cache.count(), 1);
    }
    // The index on disk carries the entry into the next run.
    CoverCache reopened(options());
    EXPECT_EQ(read(fetch(reopened, QStringLiteral("a"))), pictureBytes("picture a"));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/cover")).size(), 1);
}

// With max-age=60 the cover is still valid at 59 s and is requested again at 59 + 2 = 61 s.
TEST_F(CoverCacheTest, AnswerValidityDecidesWhenToDownloadAgain)
{
    extraHeaders = {{"Cache-Control", "public, max-age=60"}};
    CoverCache cache(options());
    fetch(cache, QStringLiteral("a"));
    clock.advanceMs(59'000);
    fetch(cache, QStringLiteral("a"));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/cover")).size(), 1);
    clock.advanceMs(2'000);
    fetch(cache, QStringLiteral("a"));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/cover")).size(), 2);
}

// Guards the conversion from seconds to a point in time. 9223372036854775807 s overflows 64 bits
// when multiplied by 1000; 9223372036854775 s still fits as milliseconds, but adding the current
// time can overflow. Both must end as one year, the same as exactly 31536000 s.
TEST_F(CoverCacheTest, AValidityBeyondAYearIsAYear)
{
    const qint64 year = 365LL * 24 * 3600 * 1000;
    struct Case
    {
        const char *control;
        qint64 validForMs;
    };
    const Case cases[] = {
        {"max-age=9223372036854775807", year},
        {"max-age=9223372036854775", year},
        {"max-age=31536000", year},
        {"max-age=3600", 3600'000},
        // Beyond any integer: no validity stated, the default week.
        {"max-age=99999999999999999999", 7LL * 24 * 3600 * 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        extraHeaders = {{"Cache-Control", c.control}};
        CoverCache cache(options());
        // The cases share folder and key, so an entry left by the case before would be served and
        // the new header never seen.
        cache.clear();
        fetch(cache, QStringLiteral("a"));
        const auto entry = cache.entry(coverCacheKey(url(QStringLiteral("a"))));
        ASSERT_TRUE(entry);
        // Exact equality holds because the manual clock stands still during the download.
        EXPECT_EQ(entry->validUntilMs, clock.nowMs() + c.validForMs);
    }
}

// The ten-year max-age keeps expiry out of play, so only disuse can remove an entry. "old" is used
// on day 0, "recent" on day 20 and "new" on day 31: at the last fetch they have been idle 31, 11
// and 0 days, and only the first exceeds 30.
TEST_F(CoverCacheTest, EntriesUnusedForThirtyDaysAreDropped)
{
    extraHeaders = {{"Cache-Control", "max-age=315360000"}};
    CoverCache cache(options());
    const QString old = fetch(cache, QStringLiteral("old"));
    clock.advanceMs(20LL * 24 * 3600 * 1000);
    const QString recent = fetch(cache, QStringLiteral("recent"));
    clock.advanceMs(11LL * 24 * 3600 * 1000);
    fetch(cache, QStringLiteral("new"));
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_FALSE(cache.entry(coverCacheKey(url(QStringLiteral("old")))));
    EXPECT_TRUE(QFile::exists(recent));
    EXPECT_EQ(cache.count(), 2);
}

// Uses fall at 0 s for a, 1 s for b and 2 s for c; a is read again at 3 s, so when d arrives at 4
// s the oldest use is b's.
TEST_F(CoverCacheTest, BeyondTheMaximumTheLeastRecentlyUsedGo)
{
    auto o = options();
    o.maxObjects = 3;
    CoverCache cache(o);
    QStringList files;
    for (const char *id : {"a", "b", "c"}) {
        files << fetch(cache, QString::fromLatin1(id));
        // Gives every use its own time; with equal times the order of eviction would not be
        // defined by use.
        clock.advanceMs(1000);
    }
    fetch(cache, QStringLiteral("a")); // a is used again: b is now the oldest
    clock.advanceMs(1000);
    fetch(cache, QStringLiteral("d"));
    EXPECT_EQ(cache.count(), 3);
    EXPECT_TRUE(QFile::exists(files[0]));
    EXPECT_FALSE(QFile::exists(files[1]));
    EXPECT_TRUE(QFile::exists(files[2]));
    EXPECT_FALSE(cache.entry(coverCacheKey(url(QStringLiteral("b")))));
}

// A grid shows many stored covers at once: a hit writes no index file, yet its use time reaches
// the next run (written with the cache's last index write).
TEST_F(CoverCacheTest, AHitWritesNoIndexYetItsUseReachesTheNextRun)
{
    auto o = options();
    // With room for two, the third cover in the next run forces out one, and which one goes
    // reveals the use times that were loaded.
    o.maxObjects = 2;
    const QString index = QDir(o.directory).filePath(QStringLiteral("index.json"));
    QStringList files;
    {
        CoverCache cache(o);
        files << fetch(cache, QStringLiteral("a"));
        clock.advanceMs(1000);
        files << fetch(cache, QStringLiteral("b"));
        clock.advanceMs(1000);
        // Taken after both downloads, so any later difference could only come from the hit.
        const QByteArray written = read(index);
        ASSERT_FALSE(written.isEmpty());
        EXPECT_EQ(fetch(cache, QStringLiteral("a")), files[0]); // a is used again: b is older
        EXPECT_EQ(read(index), written) << "no index write for a hit";
        EXPECT_EQ(server.requestsTo(QStringLiteral("/cover")).size(), 2);
    }
    clock.advanceMs(1000);
    CoverCache reopened(o);
    // Stored at 0 s and 1 s, a would be the older and would go; its hit at 2 s makes b the one to
    // drop.
    fetch(reopened, QStringLiteral("c"));
    EXPECT_TRUE(QFile::exists(files[0])) << "the hit's use time was kept";
    EXPECT_FALSE(QFile::exists(files[1]));
}

TEST_F(CoverCacheTest, ConcurrentRequestsOfOneKeyShareOneDownload)
{
    CoverCache cache(options());
    const QString address = url(QStringLiteral("a"));
    // Both calls are made before either is awaited, so the second meets the first one's download
    // still under way. Key and address are taken by value because a coroutine keeps its parameters
    // in its frame, while references could dangle.
    auto both = [](CoverCache *cache, QString key, QString address) -> QCoro::Task<QStringList> {
        auto one = cache->fileFor(key, address);
        auto two = cache->fileFor(key, address);
        QStringList files;
        files << co_await one;
        files << co_await two;
        co_return files;
    };
    const QStringList files = wait(both(&cache, coverCacheKey(address), address));
    EXPECT_EQ(files[0], files[1]);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/cover")).size(), 1);
}

TEST_F(CoverCacheTest, AtMostTenDownloadsRunAtOnce)
{
    // Qt opens at most six connections to one host, so the server cannot see the cache's own
    // limit: a fetcher that holds every download until the test lets it go counts them.
    QList<std::shared_ptr<AsyncCompletion<bool>>> held;
    auto o = options();
    o.fetcher = [&held](QString, HttpHeaders) -> QCoro::Task<HttpResponse> {
        auto gate = AsyncCompletion<bool>::create();
        // Each started download leaves its gate here, so the list's size is the number started so
        // far, not the number still running.
        held.append(gate);
        co_await wait(gate);
        HttpResponse response;
        response.statusCode = 200;
        response.headers = {{"Content-Type", "image/jpeg"}};
        response.body = pictureBytes(QStringLiteral("x"));
        co_return response;
    };
    CoverCache cache(o);
    std::vector<QCoro::Task<QString>> tasks;
    // Twelve different ids give twelve keys, so no two share a download: ten can start and two
    // must queue.
    for (int i = 0; i < 12; ++i) {
        const QString address = server.url(u"/slow?id="_qs + QString::number(i)).toString();
        tasks.push_back(cache.fileFor(coverCacheKey(address), address));
    }
    // Runs the event loop several times, so that an eleventh download, if one were allowed, would
    // have the chance to start before the count.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(held.size(), 10);
    held[0]->complete(true);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(held.size(), 11) << "a finished download hands its place on";
    // Gate 0 is already open. The last download starts only after another has finished, so its
    // gate may not exist yet; the inner loop waits for it before the index is used.
    for (int answered = 1; answered < 12; ++answered) {
        for (int i = 0; i < 10 && held.size() <= answered; ++i)
            QCoreApplication::processEvents();
        ASSERT_GT(held.size(), answered);
        held[answered]->complete(true);
    }
    // The .jpg ending follows from the image/jpeg type the fetcher answers with.
    for (auto &task : tasks)
        EXPECT_TRUE(wait(std::move(task)).endsWith(u".jpg"));
    EXPECT_EQ(cache.count(), 12);
}

// Unlike fetchCoverFile(), which gives no value on failure, fileFor() throws.
TEST_F(CoverCacheTest, FailedDownloadStoresNothing)
{
    CoverCache cache(options());
    const QString address = server.url(QStringLiteral("/missing?id=1")).toString();
    EXPECT_ANY_THROW(wait(cache.fileFor(coverCacheKey(address), address)));
    EXPECT_EQ(cache.count(), 0);
}

// Type and content must both say picture: a song labelled image/jpeg fails on its bytes, and a
// real picture labelled application/octet-stream fails on its type. Letter case and parameters
// such as "; q=1" do not matter.
TEST_F(CoverCacheTest, OnlyAnswersThatArePicturesAreStored)
{
    const QByteArray mp3 = "ID3\x03\x00\x00\x00\x00\x00\x0a" + QByteArray(4000, '\xff');
    struct Case
    {
        const char *name;
        QByteArray type;
        QByteArray body;
        bool stored;
    };
    const Case cases[] = {
        {"a song", "audio/mpeg", mp3, false},
        {"a song sent as a picture", "image/jpeg", mp3, false},
        {"an error page", "text/html; charset=utf-8", "<html>gone</html>", false},
        {"a picture sent as bytes", "application/octet-stream", pictureBytes("p"), false},
        {"a picture", "image/png", pictureBytes("p"), true},
        {"a picture, its type in capitals", "IMAGE/PNG; q=1", pictureBytes("p"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CoverCache cache(options());
        // The address and so the key are the same in each case; a picture stored by an earlier run
        // would otherwise be served without asking the server.
        cache.clear();
        server.on("/answer", TestHttpServer::Response{200, c.body, c.type, {}});
        const QString address = server.url(QStringLiteral("/answer?id=1")).toString();
        if (!c.stored) {
            EXPECT_ANY_THROW(wait(cache.fileFor(coverCacheKey(address), address)));
            EXPECT_EQ(cache.count(), 0);
            // A refused answer must leave no file either, not just no entry.
            EXPECT_EQ(QDir(options().directory).entryList(QDir::Files).filter(".mp3").size(), 0);
            continue;
        }
        EXPECT_EQ(read(wait(cache.fileFor(coverCacheKey(address), address))), c.body);
        EXPECT_EQ(cache.count(), 1);
    }
}

// The broken index is in place before the cache is constructed. The cache then starts empty and
// must still be able to store a new cover.
TEST_F(CoverCacheTest, BrokenIndexIsDroppedNotFatal)
{
    QDir().mkpath(dir.filePath(QStringLiteral("assets")));
    dir.write(QStringLiteral("assets/index.json"), "{not json");
    CoverCache cache(options());
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(read(fetch(cache, QStringLiteral("a"))), pictureBytes("picture a"));
}

// Seen from the assets folder, "../user/keep.jpg" is an existing file next to it. clear() deletes
// the files of its entries, so a name leading out of the folder must not be followed.
TEST_F(CoverCacheTest, IndexNamesOutsideTheFolderAreNeverDeleted)
{
    const QString outside = dir.write(QStringLiteral("user/keep.jpg"), "mine");
    QDir().mkpath(dir.filePath(QStringLiteral("assets")));
    dir.write(QStringLiteral("assets/index.json"),
        R"({"entries":[{"key":"/x?","file":"../user/keep.jpg","size":4,"validUntil":0,"touched":0}]})");
    CoverCache cache(options());
    cache.clear();
    EXPECT_TRUE(QFile::exists(outside));
}

// The app-wide functions, through the shared HTTP client and the process's cover cache.
class FetchCoverFileTest : public CoverCacheTest
{
protected:
    // The shared client has to be set up before any fetch. Clearing matters because keys hold no
    // host or port: cover "a" left by an earlier test would be a hit, and the request counts would
    // be wrong.
    void SetUp() override
    {
        wait(http->init({}, QStringLiteral("tonvale-test")));
        CustomCacheManager::instance().coverCache().clear();
    }
    HttpParts http;
    SettingsParts settings;
    // Declared last and so destroyed first, while the HTTP and settings parts still exist.
    Registered<CustomCacheManager> caches;
};

// The second address differs only in its salt, so it is a hit. After the eviction the same cover
// costs a second request and ends up at the same path again.
TEST_F(FetchCoverFileTest, FetchedOnceThenServedFromDisk)
{
    const auto first = wait(fetchCoverFile(url(QStringLiteral("a"), QStringLiteral("one"))));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->startsWith(CustomCacheManager::instance().coverCacheDirectory()));
    const auto second = wait(fetchCoverFile(url(QStringLiteral("a"), QStringLiteral("two"))));
    EXPECT_EQ(second, first);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/cover")).size(), 1);

    wait(evictCover(coverCacheKey(url(QStringLiteral("a")))));
    EXPECT_EQ(wait(fetchCoverFile(url(QStringLiteral("a")))), first);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/cover")).size(), 2);
}

// A refused extension, an answer that is no picture and a 404 all come back as an empty optional,
// so a caller needs no exception handling for them.
TEST_F(FetchCoverFileTest, RefusedExtensionsAndFailuresGiveNoFile)
{
    server.on("/text", TestHttpServer::Response{200, "error page", "text/plain", {}});
    const QString text = server.url(QStringLiteral("/text")).toString();
    EXPECT_EQ(wait(fetchCoverFile(text, {QStringLiteral(".txt")})), std::nullopt);
    EXPECT_EQ(wait(fetchCoverFile(text)), std::nullopt) << "an error page is no cover";

    EXPECT_EQ(
        wait(fetchCoverFile(server.url(QStringLiteral("/missing")).toString())), std::nullopt);
}

} // namespace

// Modes are octal: 0600 lets only the owner read and write a file, and 0700 lets only the owner
// enter the folder. The final count of two also shows that no temporary file stays behind after a
// download.
TEST_F(CoverCacheTest, CachedFilesTheirIndexAndFolderAreTheOwnersOnly)
{
    CoverCache cache(options());
    const QString file = fetch(cache, QStringLiteral("a"));
    EXPECT_EQ(fileMode(file), 0600);
    const QDir folder(options().directory);
    EXPECT_EQ(fileMode(folder.path()), 0700);
    for (const QString &name : folder.entryList(QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(fileMode(folder.filePath(name)), 0600);
    }
    EXPECT_EQ(folder.entryList(QDir::Files).size(), 2) << "the picture and the index";
}
