/*
 * Runs the custom lyrics and download service and the website service against HTTP servers on this
 * machine. Each test registers an answer for a path, blocks on the coroutine with wait, then
 * checks the result and often the request the server recorded. Failed requests are expected to
 * come back as an empty, false or missing result with a log line, not as an exception. The HTTP
 * parts are shared by a whole suite, while servers and services are new for each test.
 */
#include "service/custom/custom_music_service.h"

#include "core/http/http_client_holder.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/test_http_server.h"
#include "support/test_tls.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Server and service are plain members, so registered answers and recorded requests do not carry
// over from one test to the next. Only the HTTP parts outlive a test.
class CustomServicesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        http = std::make_unique<HttpParts>();
        // init is a coroutine. Waiting for it here means that no test starts with a half-prepared
        // client.
        wait(http->get().init({}, QStringLiteral("tonvale/test (Macintosh)")));
    }
    // Destroys the parts at the end of the suite instead of leaving them to static destruction at
    // process exit.
    static void TearDownTestSuite() { http.reset(); }
    static inline std::unique_ptr<HttpParts> http;
    // Builds the query most tests start from. An empty path leaves the optional unset instead of
    // holding an empty string, and the authorization is left for the test to set.
    CustomMusicServiceImpl::LyricsQuery query(const QString &path) const
    {
        CustomMusicServiceImpl::LyricsQuery q;
        q.title = QStringLiteral("晨光");
        q.artist = QStringLiteral("李明");
        q.album = QStringLiteral("早晨");
        if (!path.isEmpty())
            q.path = path;
        q.duration = 182;
        q.limit = 5;
        q.url = server.url(QStringLiteral("/lyrics")).toString();
        return q;
    }
    TestHttpServer server;
    CustomMusicServiceImpl service;
};

// A text answer carries no fields of its own: the whole body becomes the lyric, and the id is
// taken from the path in the query.
TEST_F(CustomServicesTest, PlainTextAnswerIsOneLyricWithThePathAsId)
{
    server.on("/lyrics", TestHttpServer::Response{200, "[00:01.000] la", "text/plain", {}});
    const QList<LyricsInfo> found = wait(service.searchLyrics(query("/music/a.flac")));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].lyric, "[00:01.000] la");
    EXPECT_EQ(found[0].id, "/music/a.flac");
    EXPECT_EQ(found[0].plugin, "Custom API");
    const auto &r = server.requests().last();
    // Full decoding turns the percent-encoded UTF-8 of the URL back into characters before the
    // comparison.
    EXPECT_EQ(r.query.queryItemValue("title", QUrl::FullyDecoded), "晨光");
    // The query sets no offset, yet the parameter is still sent, as 0.
    EXPECT_EQ(r.query.queryItemValue("offset"), "0");
    EXPECT_EQ(r.query.queryItemValue("limit"), "5");
    EXPECT_EQ(r.query.queryItemValue("duration"), "182");
}

TEST_F(CustomServicesTest, SearchSendsTheAuthorizationHeader)
{
    server.on("/lyrics", TestHttpServer::Response{200, "x", "text/plain", {}});
    // Without one the header is empty, which the network layer leaves out.
    const struct
    {
        // The value goes out exactly as configured: "key-1" gains no scheme in front, and "Bearer
        // a b" keeps its spaces.
        std::optional<QString> authorization;
        QByteArray sent;
    } cases[] = {{QStringLiteral("key-1"), "key-1"}, {QStringLiteral("Bearer a b"), "Bearer a b"},
        {std::nullopt, ""}};
    for (const auto &c : cases) {
        auto q = query({});
        q.authorization = c.authorization;
        wait(service.searchLyrics(q));
        EXPECT_EQ(server.requests().last().header("authorization"), c.sent) << c.sent.constData();
    }
}

TEST_F(CustomServicesTest, JsonListFillsMissingFieldsFromTheQuery)
{
    // The first entry has no title and takes the one from the query, and its numeric id 7 becomes
    // the text "7". The second has no lyrics but still counts as a result. The charset parameter
    // must not stop the answer from being read as JSON.
    server.on("/lyrics",
        TestHttpServer::Response{200,
            R"([{"artist":"X","id":7,"lyrics":"a"},{"title":"T","id":"k"}])",
            "application/json; charset=utf-8", {}});
    const QList<LyricsInfo> found = wait(service.searchLyrics(query({})));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].title, "晨光");
    EXPECT_EQ(found[0].artist, "X");
    EXPECT_EQ(found[0].id, "7");
    EXPECT_EQ(found[1].title, "T");
    EXPECT_EQ(found[1].id, "k");
    // An unset path is left out of the URL altogether, not sent as an empty parameter.
    EXPECT_FALSE(server.requests().last().query.hasQueryItem("path"));
}

TEST_F(CustomServicesTest, BadAnswersGiveAnEmptyListAndOneLogLine)
{
    struct Case
    {
        TestHttpServer::Response response;
        const char *logged;
    };
    // An object where a list is expected and a truncated list both count as parse failures,
    // although the status is 200. The 404 is logged with the other text, as a failed fetch.
    const Case cases[] = {
        {{200, R"({"title":"x"})", "application/json", {}},
            "[CustomMusicServiceImpl] 解析歌词失败："},
        {{200, "[{", "application/json", {}}, "[CustomMusicServiceImpl] 解析歌词失败："},
        {{404, "gone", "text/plain", {}}, "[CustomMusicServiceImpl] 获取歌词失败："},
    };
    for (const Case &c : cases) {
        // A new capture for each case, so the count of one covers this case alone.
        LogCapture log;
        // Registering the path again replaces the answer of the case before.
        server.on("/lyrics", c.response);
        EXPECT_TRUE(wait(service.searchLyrics(query({}))).isEmpty());
        EXPECT_EQ(log.count(QString::fromUtf8(c.logged)), 1) << c.logged;
    }
}

TEST_F(CustomServicesTest, ConfirmationPostsJsonAndReportsFailures)
{
    server.on("/confirm", TestHttpServer::Response{200, "", "text/plain", {}});
    CustomMusicServiceImpl::Confirmation c;
    c.title = "t";
    c.artist = "a";
    c.album = "b";
    c.lyrics = "l";
    c.url = server.url("/confirm").toString();
    c.authorization = "secret-key";
    EXPECT_TRUE(wait(service.confirmLyrics(c)));
    const auto &r = server.requests().last();
    EXPECT_EQ(r.header("authorization"), "secret-key");
    EXPECT_TRUE(r.header("content-type").contains("application/json"));
    // QJsonObject returns its keys sorted, so the expected list is alphabetical and not in the
    // order of assignment. The address and the authorization must stay out of the body.
    EXPECT_EQ(QJsonDocument::fromJson(r.body).object().keys(),
        QStringList({"album", "artist", "lyrics", "title"}));

    // The same confirmation is sent again, now to a failing server. Since it still carries the
    // key, the log check below shows that a failure message does not reveal it.
    server.on("/confirm", TestHttpServer::Response{500, "no", "text/plain", {}});
    LogCapture log;
    EXPECT_FALSE(wait(service.confirmLyrics(c)));
    EXPECT_TRUE(log.contains("[CustomMusicServiceImpl] 歌词确认失败："));
    EXPECT_FALSE(log.contains("secret-key"));
}

TEST_F(CustomServicesTest, DownloadWritesTheWholeBody)
{
    const QByteArray audio(100000, 'a');
    server.on("/song", TestHttpServer::Response{200, audio, "audio/flac", {}});
    TempDir dir;
    // The folder "nested" does not exist in the new temporary directory, so the download has to
    // create it before it can write.
    const QString path = dir.filePath("nested/song.flac");
    const auto token = std::make_shared<HttpCancelToken>();
    EXPECT_TRUE(wait(service.downloadSong(token, path, server.url("/song").toString())));
    EXPECT_TRUE(token->isCancelled()) << "the token is finished once the transfer is over";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), audio);

    server.on("/song", TestHttpServer::Response{404, "", "text/plain", {}});
    LogCapture log;
    // The token is optional: an empty pointer is passed here, and the failure is still reported
    // through the result and the log.
    EXPECT_FALSE(wait(service.downloadSong({}, path, server.url("/song").toString())));
    EXPECT_TRUE(log.contains("[CustomMusicServiceImpl] 下载歌曲失败："));
}

// What a 200 answer holds decides: audio under any name is kept; an error page or a JSON or
// XML error leaves no file.
TEST_F(CustomServicesTest, DownloadKeepsOnlyAWholeAudioAnswer)
{
    const QByteArray audio(50000, 'a');
    struct Case
    {
        const char *name;
        TestHttpServer::Response answer;
        bool kept;
    } cases[] = {
        {"audio/mpeg", {200, audio, "audio/mpeg", {}}, true},
        {"application/ogg", {200, audio, "application/ogg", {}}, true},
        {"video/mp4", {200, audio, "video/mp4", {}}, true},
        {"application/x-flac", {200, audio, "application/x-flac", {}}, true},
        {"application/octet-stream", {200, audio, "application/octet-stream", {}}, true},
        {"an HTML error page", {200, "<html><body>Bad Gateway</body></html>", "text/html", {}},
            false},
        {"a JSON error", {200, R"({"error":{"code":0}})", "application/json", {}}, false},
        {"an XML error", {200, "<error code=\"70\"/>", "text/xml; charset=UTF-8", {}}, false},
    };
    // All rows answer 200, so the status cannot tell them apart. The five kept rows include a
    // video type and the generic octet-stream, so a check for names starting with "audio/" alone
    // would refuse real songs.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.on("/song", c.answer);
        // Each case gets its own directory. With a shared one, a file kept by an earlier row would
        // make the existence check of a refused row fail.
        TempDir dir;
        const QString path = dir.filePath("song.temp");
        const bool ok = wait(service.downloadSong({}, path, server.url("/song").toString()));
        EXPECT_EQ(ok, c.kept);
        EXPECT_EQ(QFileInfo::exists(path), c.kept);
        if (c.kept) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), audio);
        }
    }
}

TEST_F(CustomServicesTest, QuoteOfTheDay)
{
    OfficialWebsiteServiceImpl website(server.url("/").toString());
    struct Case
    {
        QByteArray body;
        std::optional<QString> expected;
        bool logged;
    };
    // A missing member is a normal "no quote" and stays silent, while a member of the wrong type
    // is a failure that is logged. Both give no value.
    const Case cases[] = {
        {R"({"hitokoto":"今天也要加油"})", QStringLiteral("今天也要加油"), false},
        {R"({"other":1})", std::nullopt, false},
        {R"({"hitokoto":3})", std::nullopt, true},
    };
    for (const Case &c : cases) {
        server.on("/", TestHttpServer::Response{200, c.body, "application/json", {}});
        LogCapture log;
        EXPECT_EQ(wait(website.fetchQuote({"a", "c"})), c.expected) << c.body.constData();
        EXPECT_EQ(log.contains("[OfficialWebsiteServiceImpl] 获取一言失败："), c.logged)
            << c.body.constData();
    }
    const auto &r = server.requests().last();
    // Each category is sent as its own "c" parameter, as in c=a&c=c, not joined into one value.
    EXPECT_EQ(r.query.allQueryItemValues("c"), QStringList({"a", "c"}));
    EXPECT_EQ(r.query.queryItemValue("encode"), "json");
    EXPECT_EQ(r.query.queryItemValue("charset"), "utf-8");
    EXPECT_EQ(r.query.queryItemValue("max_length"), "15");
}

// The version file over a loopback https server whose certificate the test trusts.
class VersionFileTest : public CustomServicesTest
{
protected:
    // This hides the static method of the base class, and GoogleTest calls only the one it finds
    // through the derived class. Without the explicit base call the HTTP parts would never be
    // created for this suite.
    static void SetUpTestSuite()
    {
        CustomServicesTest::SetUpTestSuite();
        // Comes after the base set-up, which creates the clients.
        TestTls::trustInClients();
    }
    // Stands beside the inherited plain server, so a test can offer the same file over https and
    // over http.
    TestHttpServer secure{TestTls::instance().server};
    OfficialWebsiteServiceImpl website;
    // Members are initialised in the order of declaration, so this must stay below the server
    // whose address it reads.
    const QString address = secure.url(QStringLiteral("/tonvale/latest_version.json")).toString();
};

// A file with every expected member. updateAt has to be there as text, as the flawed rows below
// show, but it has no counterpart in the VersionInfo that is compared.
const QByteArray kVersionFile = R"({"version": "1.4.2", "build": 142, "updateAt": "2026-12-01",
    "list": ["修复播放", "新的歌词"], "enList": ["Playback fixed", "New lyrics"]})";

TEST_F(VersionFileTest, AValidFileIsTheLatestVersion)
{
    secure.on("/tonvale/latest_version.json", TestHttpServer::Response{200, kVersionFile});
    const std::optional<VersionInfo> latest = wait(website.fetchLatestVersion(address));
    ASSERT_TRUE(latest);
    EXPECT_EQ(*latest,
        (VersionInfo{"1.4.2", 142, {"修复播放", "新的歌词"}, {"Playback fixed", "New lyrics"}}));
    // One request is enough: the file is neither asked for twice nor probed first.
    EXPECT_EQ(secure.requests().size(), 1);
}

TEST_F(VersionFileTest, AnyFlawOfTheFileIsNoVersionAndALogLine)
{
    // The rows up to "enList missing" each break a single member of an otherwise complete file.
    // For example, 1.5 is a number but not a whole one, and "142" has the right digits but the
    // wrong type. No partial version may come out of any of them.
    const struct
    {
        const char *what;
        int status;
        QByteArray body;
    } cases[] = {
        {"no build", 200, R"({"version": "1", "updateAt": "x", "list": [], "enList": []})"},
        {"build as text", 200,
            R"({"version": "1", "build": "142", "updateAt": "x", "list": [], "enList": []})"},
        {"build not whole", 200,
            R"({"version": "1", "build": 1.5, "updateAt": "x", "list": [], "enList": []})"},
        {"version null", 200,
            R"({"version": null, "build": 1, "updateAt": "x", "list": [], "enList": []})"},
        {"updateAt a number", 200,
            R"({"version": "1", "build": 1, "updateAt": 5, "list": [], "enList": []})"},
        {"a note not text", 200,
            R"({"version": "1", "build": 1, "updateAt": "x", "list": [1], "enList": []})"},
        {"enList missing", 200, R"({"version": "1", "build": 1, "updateAt": "x", "list": []})"},
        {"a list", 200, "[1, 2]"},
        {"no JSON", 200, "<html>moved</html>"},
        {"not found", 404, kVersionFile},
    };
    // The "not found" row carries the complete file, so only its 404 status can be the reason for
    // the refusal. A reader that looked at the body alone would accept it.
    for (const auto &c : cases) {
        secure.on("/tonvale/latest_version.json", TestHttpServer::Response{c.status, c.body});
        LogCapture log;
        EXPECT_EQ(wait(website.fetchLatestVersion(address)), std::nullopt) << c.what;
        EXPECT_TRUE(log.contains("[OfficialWebsiteServiceImpl] 获取最新版本失败：")) << c.what;
    }
}

TEST_F(VersionFileTest, OnlyAnHttpsAddressIsAsked)
{
    // A plain server with a perfect file: asking it would let anyone on the way announce one.
    server.on("/tonvale/latest_version.json", TestHttpServer::Response{200, kVersionFile});
    // An empty address and another scheme are turned down like plain http, each with a log line.
    // The plain server must have recorded nothing by the end.
    for (const QString &plain :
        {server.url(QStringLiteral("/tonvale/latest_version.json")).toString(), QString(),
            QStringLiteral("ftp://127.0.0.1/tonvale/latest_version.json")}) {
        LogCapture log;
        EXPECT_EQ(wait(website.fetchLatestVersion(plain)), std::nullopt) << plain.toStdString();
        EXPECT_TRUE(log.contains("获取最新版本失败：")) << plain.toStdString();
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
