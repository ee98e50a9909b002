// Lyric translation against a loopback service shaped like the Baidu general translation API,
// which checks each request's sign: line by line, cached, an empty answer counting as a
// failure, and the web endpoint's host taken from the setting.
#include "lyrics/lyric_translator.h"

#include "core/http/http_client_holder.h"
#include "core/util/utils.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/log_capture.h"
#include "support/test_http_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Answers like the Baidu API: a wrong sign gets error 54001; "leer" gets an empty "dst".
class BaiduStandIn
{
public:
    // The handler keeps a pointer to this object, so the object has to stay in place for as long
    // as its server can be asked.
    explicit BaiduStandIn(QString key)
        : m_key(std::move(key))
    {
        server.on(QStringLiteral("/api/trans/vip/translate"),
            [this](const TestHttpServer::Request &r, QHttpServerResponder &&responder) {
                // The sign covers the plain text, so q is decoded before the hash is worked out
                // again.
                const QString q = r.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
                const QString appid = r.query.queryItemValue(QStringLiteral("appid"));
                const QString salt = r.query.queryItemValue(QStringLiteral("salt"));
                const QString sign = r.query.queryItemValue(QStringLiteral("sign"));
                // Noted before the sign is checked, so refused requests show up in asked too.
                asked << q;
                tos << r.query.queryItemValue(QStringLiteral("to"));
                QJsonObject body;
                // The sign is the MD5 of app id, text, salt and key in that order. A client with
                // another key gets a different hash and therefore the error body.
                if (salt.size() != 6 || sign != md5Hex(appid + q + salt + m_key)) {
                    body.insert(QStringLiteral("error_code"), QStringLiteral("54001"));
                    body.insert(QStringLiteral("error_msg"), QStringLiteral("Invalid Sign"));
                } else {
                    // "hello" comes back as "T:hello", which makes translated lines easy to spot
                    // in the result.
                    const QString dst = q == u"leer" ? QString() : QStringLiteral("T:") + q;
                    body.insert(QStringLiteral("from"), QStringLiteral("auto"));
                    body.insert(QStringLiteral("to"), QStringLiteral("en"));
                    body.insert(QStringLiteral("trans_result"),
                        QJsonArray{
                            QJsonObject{{QStringLiteral("src"), q}, {QStringLiteral("dst"), dst}}});
                }
                // A refusal is also sent with status 200, so the client has to find the error in
                // the body.
                TestHttpServer::respond(responder,
                    {200, QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json",
                        {}});
            });
    }
    QString endpoint() const
    {
        return server.url(QStringLiteral("/api/trans/vip/translate")).toString();
    }

    TestHttpServer server;
    QStringList asked;
    QStringList tos;

private:
    QString m_key;
};

class LyricTranslatorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        http = std::make_unique<HttpParts>();
        wait(http->get().init({}, QStringLiteral("tonvale/test (Macintosh)")));
    }
    static void TearDownTestSuite() { http.reset(); }
    static inline std::unique_ptr<HttpParts> http;
    SettingsParts parts;
};

} // namespace

// The lyric has five different times. Two of them already hold a pair of lines and are left alone,
// "hello" occurs twice, and "leer" gets an empty answer. That leaves two texts to send.
TEST_F(LyricTranslatorTest, LinesAreTranslatedOnceAndSignedRequestsAreChecked)
{
    BaiduStandIn baidu(QStringLiteral("secret"));
    auto service = std::make_shared<BaiduTranslateService>(
        QStringLiteral("app-1"), QStringLiteral("secret"), baidu.endpoint());
    // Owned by the caller and passed by pointer, so translations outlast a single run.
    QHash<QString, QString> cache;
    QList<std::pair<int, int>> steps;
    const QString lyric = QStringLiteral("[00:00.50]Title\n[00:00.50]Credit\n"
                                         "[00:02.00]hello\n"
                                         "[00:03.00]both\n[00:03.00]ya traducido\n"
                                         "[00:04.00]hello\n"
                                         "[00:05.00]leer");
    const TranslatedLyrics out = wait(
        translateLyrics(lyric, TargetLanguage::enUs, service, &cache, [&](int done, int total) {
            steps << std::pair{done, total};
        }));
    EXPECT_EQ(out.text,
        "[00:00.500]Title\n[00:00.500]Credit\n[00:02.000]hello\n"
        "[00:02.000]T:hello\n[00:03.000]both\n[00:03.000]ya traducido\n[00:04.000]hello\n"
        "[00:04.000]T:hello\n[00:05.000]leer")
        << "an empty answer gives no translation line";
    // Counts translated lines, not requests: both "hello" lines count although only one was sent,
    // and "leer" does not.
    EXPECT_EQ(out.translated, 2);
    EXPECT_EQ(baidu.asked, (QStringList{"hello", "leer"})) << "the second hello is cached";
    EXPECT_EQ(baidu.tos, (QStringList{"en", "en"}));
    // The total is the number of times, not of text lines. The reports fall on 2 and 5, the
    // positions of the two texts that were sent.
    EXPECT_EQ(steps, (QList<std::pair<int, int>>{{2, 5}, {5, 5}}));

    // A second run with the same cache asks nothing for known lines.
    wait(translateLyrics(QStringLiteral("[00:01.00]hello"), TargetLanguage::zhCn, service, &cache));
    EXPECT_EQ(baidu.asked.size(), 2);
    wait(translateLyrics(QStringLiteral("[00:01.00]neu"), TargetLanguage::zhCn, service, &cache));
    // The target language reaches the service as its short code: zhCn is sent as "zh", enUs as
    // "en".
    EXPECT_EQ(baidu.tos.last(), "zh");
}

TEST_F(LyricTranslatorTest, AWrongKeyTranslatesNothingAndSaysSo)
{
    // Created before the calls so that their log lines are caught.
    LogCapture log;
    BaiduStandIn baidu(QStringLiteral("secret"));
    auto service = std::make_shared<BaiduTranslateService>(
        QStringLiteral("app-1"), QStringLiteral("wrong"), baidu.endpoint());
    QHash<QString, QString> cache;
    const QString lyric = QStringLiteral("[00:02.00]hello\n[00:03.00]world");
    const TranslatedLyrics out
        = wait(translateLyrics(lyric, TargetLanguage::enUs, service, &cache));
    EXPECT_EQ(out.translated, 0);
    // The lyric survives a failed translation: its lines come back with nothing added, and only
    // the times are rewritten with three digits.
    EXPECT_EQ(out.text, "[00:02.000]hello\n[00:03.000]world");
    // Failures are not cached, so a later run with a correct key would ask for these lines again.
    EXPECT_TRUE(cache.isEmpty());
    EXPECT_TRUE(log.lines().join(u'\n').contains(QStringLiteral("百度翻译请求异常")));
    // Text without timed lines comes back as it is, without a call.
    EXPECT_EQ(
        wait(translateLyrics(QStringLiteral("plain words"), TargetLanguage::enUs, service, &cache))
            .text,
        "plain words");
    // The two calls are the timed lines from above: the refusal of "hello" did not stop "world"
    // from being asked, and the plain text added none.
    EXPECT_EQ(baidu.asked.size(), 2);
}

TEST_F(LyricTranslatorTest, TheChosenServiceAndTheWebEndpointsHost)
{
    // A reference into the live settings. Each currentTranslationService() call below reads them
    // anew, so a change takes effect at the next call.
    CustomApiSettings &api = parts.settings().customApi;
    api.translationType = TranslationType::baidu;
    api.translationAppId = QStringLiteral("app");
    api.translationAppKey = QString();
    EXPECT_EQ(currentTranslationService(), nullptr) << "Baidu without its key is never used";
    api.translationAppKey = QStringLiteral("k");
    // The cast checks which kind of service was chosen, not just that there is one.
    EXPECT_NE(
        std::dynamic_pointer_cast<BaiduTranslateService>(currentTranslationService()), nullptr);
    // The app id and key are still filled in, so the type alone switches translation off.
    api.translationType = TranslationType::none;
    EXPECT_EQ(currentTranslationService(), nullptr);

    EXPECT_EQ(
        WebTranslateService().endpoint(), "https://translate.googleapis.com/translate_a/single");
    // Only scheme, host and port are taken from the setting; its path is replaced by the
    // endpoint's own, so "/any/path" disappears.
    EXPECT_EQ(WebTranslateService(QStringLiteral("https://mirror.example/any/path")).endpoint(),
        "https://mirror.example/translate_a/single");
    // A bare host gets https in front.
    EXPECT_EQ(WebTranslateService(QStringLiteral("mirror.example")).endpoint(),
        "https://mirror.example/translate_a/single");
    // A scheme that is given stays, http included, and so does the port 8080.
    EXPECT_EQ(WebTranslateService(QStringLiteral("http://127.0.0.1:8080")).endpoint(),
        "http://127.0.0.1:8080/translate_a/single");
}

// The Baidu address is a setting: the service the settings choose asks there.
TEST_F(LyricTranslatorTest, TheBaiduAddressOfTheSettingsIsTheOneAsked)
{
    BaiduStandIn baidu(QStringLiteral("secret"));
    CustomApiSettings &api = parts.settings().customApi;
    api.translationType = TranslationType::baidu;
    api.translationAppId = QStringLiteral("app-1");
    api.translationAppKey = QStringLiteral("secret");
    // Set before the service is requested, because the service gets its address when it is
    // created.
    parts.settings().translationService.baiduEndpoint = baidu.endpoint();
    QHash<QString, QString> cache;
    const TranslatedLyrics out = wait(translateLyrics(QStringLiteral("[00:01.00]hola"),
        TargetLanguage::enUs, currentTranslationService(), &cache));
    EXPECT_EQ(out.translated, 1);
    // The loopback service saw the request, so the address from the settings was really used.
    EXPECT_EQ(baidu.asked, QStringList{"hola"});
    // A blank address is Baidu's own.
    parts.settings().translationService.baiduEndpoint = QStringLiteral("  ");
    const auto service
        = std::dynamic_pointer_cast<BaiduTranslateService>(currentTranslationService());
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->endpoint(), BaiduTranslateService::defaultEndpoint());
}
