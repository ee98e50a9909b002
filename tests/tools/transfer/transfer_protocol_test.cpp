/*
 * Tests the transfer protocol from the outside: the address text a sender reads, the device
 * description both sides exchange, and the receiver's HTTP server. The server tests send real
 * requests over loopback and follow a code through its life: "codes?s=…&k=…" issues it,
 * "codes/<code>" polls it and "accept/<code>" uploads to it. A code starts as waiting,
 * markAccepted makes it idle, and an upload turns it into success or reject. The fixture's
 * callbacks record what got through, so a test can check both the answer and whether the request
 * reached the application at all.
 */
#include "support/coro.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "tools/transfer/package_receiver.h"
#include "tools/transfer/transfer_crypto.h"
#include "tools/transfer/transfer_device_info.h"
#include "tools/transfer/transfer_target.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A repeated byte makes the key easy to rebuild wherever a test compares the decoded form.
const QString kKeyText = transferBase64Url(QByteArray(32, '\x07'));

// Adds a valid key and session to any base, so that a refused case can fail only because of its
// address part.
QString targetWith(const QString &base)
{
    return base + QStringLiteral("#k=") + kKeyText + QStringLiteral("&s=abc_DEF-1");
}

} // namespace

TEST(TransferTargetTest, OnlyPrivateIpv4AddressesWithPortKeyAndSessionPass)
{
    struct Case
    {
        QString text;
        bool passes;
    };
    const Case cases[] = {
        {targetWith(QStringLiteral("http://192.168.1.5:40123")), true},
        {targetWith(QStringLiteral("http://10.0.0.7:1")), true},
        {targetWith(QStringLiteral("http://172.31.255.1:8080")), true},
        {targetWith(QStringLiteral("http://169.254.10.10:8080")), true},
        {targetWith(QStringLiteral("http://172.32.0.1:8080")), false}, // outside 172.16/12
        {targetWith(QStringLiteral("http://8.8.8.8:80")), false},
        {targetWith(QStringLiteral("http://127.0.0.1:8080")), false}, // loopback not by default
        {targetWith(QStringLiteral("http://192.168.1.5")), false}, // no port
        {targetWith(QStringLiteral("https://192.168.1.5:443")), false},
        {targetWith(QStringLiteral("http://192.168.1.5:40123/")), false}, // a path
        {targetWith(QStringLiteral("http://any.host:80/?1.2.3.4")), false},
        {targetWith(QStringLiteral("http://192.168.1.5:80?x=1")), false},
        {targetWith(QStringLiteral("http://user@192.168.1.5:80")), false},
        {targetWith(QStringLiteral("http://999.1.1.1:80")), false},
        {targetWith(QStringLiteral("http://192.168.1:80")), false}, // shortened form
        {targetWith(QStringLiteral("http://[fe80::1]:80")), false},
        {QStringLiteral("http://192.168.1.5:40123"), false}, // no key
        {QStringLiteral("http://192.168.1.5:40123#k=AAAA&s=x"), false}, // short key
        {QStringLiteral("http://192.168.1.5:40123#k=") + kKeyText, false}, // no session
        {QStringLiteral("192.168.1.5"), false},
        {QString(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TransferTarget::parse(c.text).has_value(), c.passes) << c.text.toStdString();

    // The second argument admits loopback, which the table above shows refused without it. The
    // parts are then checked one by one, as the table only asks whether a text passes.
    const auto loopback
        = TransferTarget::parse(targetWith(QStringLiteral("http://127.0.0.1:9")), true);
    ASSERT_TRUE(loopback);
    EXPECT_EQ(loopback->baseText(), QStringLiteral("http://127.0.0.1:9"));
    EXPECT_EQ(loopback->receiverKey, QByteArray(32, '\x07'));
    EXPECT_EQ(loopback->sessionId, QStringLiteral("abc_DEF-1"));
}

// Writes the text with one function and reads it with the other, so the two must agree on format
// and key encoding.
TEST(TransferTargetTest, TheQrTextReadsBack)
{
    // A generated key differs from run to run and so tries the encoding on more than one byte
    // pattern.
    const QByteArray key = TransferCrypto::KeyPair::generate().publicKey;
    const QString text = TransferTarget::text(QStringLiteral("192.168.3.4"), 5000, key, "s1");
    const auto target = TransferTarget::parse(text);
    ASSERT_TRUE(target) << text.toStdString();
    EXPECT_EQ(target->baseText(), QStringLiteral("http://192.168.3.4:5000"));
    EXPECT_EQ(target->receiverKey, key);
    EXPECT_EQ(target->sessionId, QStringLiteral("s1"));
}

TEST(TransferDeviceInfoTest, JsonKeepsTheFieldOrderAndQueryTextsReadBack)
{
    const TransferDeviceInfo own = TransferDeviceInfo::local();
    EXPECT_EQ(own.clientName, QStringLiteral("Tonvale"));
    EXPECT_EQ(own.syncDataVersion, 2);
    EXPECT_EQ(own.dbVersion, 28);
    // Two capitalised words run together, in the manner of "BlueRiver". The name itself may vary,
    // so only its shape is checked.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^([A-Z][a-z]+){2}$")).match(own.friendlyName).hasMatch())
        << own.friendlyName.toStdString();
    // The order is checked on the text itself, because a QJsonObject sorts its keys and would hide
    // a wrong one.
    EXPECT_TRUE(own.toJsonText().startsWith(
        QStringLiteral("{\"clientName\":\"Tonvale\",\"clientVersion\":")));
    EXPECT_TRUE(own.toJsonText().endsWith(
        QStringLiteral("\"settingsVersion\":3,\"dbVersion\":28,\"syncDataVersion\":2}")));

    QMap<QString, QString> texts;
    // Fully decoded, so that percent escapes in the query are undone before the values are
    // compared.
    for (const auto &[key, value] : own.toQuery().queryItems(QUrl::FullyDecoded))
        texts.insert(key, value);
    EXPECT_EQ(TransferDeviceInfo::fromTexts(texts), own);
}

TEST(TransferDeviceInfoTest, ReadingFollowsTheMemberRules)
{
    // Holds the two tolerated irregularities at once: a version given as unreadable text, and no
    // syncDataVersion.
    const Json full = Json::parse(
        R"({"clientName":"Tonvale","clientVersion":"1.0.0","buildNumber":"1","friendlyName":"A",
            "settingsVersion":"x","dbVersion":28})");
    const TransferDeviceInfo read = TransferDeviceInfo::fromJson(full);
    EXPECT_EQ(read.settingsVersion, 1); // a text that is no number
    EXPECT_EQ(read.syncDataVersion, 0); // missing
    // In turn: clientName missing, clientName a number, settingsVersion missing, settingsVersion a
    // fraction, and an array instead of an object. A missing settingsVersion is thus an error,
    // although the text "x" reads as 1.
    for (const char *broken :
        {R"({"clientVersion":"1","buildNumber":"1","friendlyName":"A","settingsVersion":3,"dbVersion":28})",
            R"({"clientName":1,"clientVersion":"1","buildNumber":"1","friendlyName":"A","settingsVersion":3,"dbVersion":28})",
            R"({"clientName":"T","clientVersion":"1","buildNumber":"1","friendlyName":"A","dbVersion":28})",
            R"({"clientName":"T","clientVersion":"1","buildNumber":"1","friendlyName":"A","settingsVersion":3.5,"dbVersion":28})",
            R"([1])"}) {
        EXPECT_THROW(TransferDeviceInfo::fromJson(Json::parse(broken)), SettingsReadError)
            << broken;
    }
}

// The receiver's server alone, with callbacks of the test, on loopback.
class PackageReceiverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PackageReceiver::Callbacks callbacks;
        // This text is what a request for the root path gets back.
        callbacks.describeSelf = [](const QHostAddress &) { return QStringLiteral("{\"me\":1}"); };
        callbacks.onPairingRequest
            = [this](const QString &code, const QMap<QString, QString> &) { asked << code; };
        // The body is recorded before it is judged, so refused uploads are in the list too. The
        // returned value decides between status 200 and 422.
        callbacks.onData = [this](const QString &, const QByteArray &body) {
            bodies << body;
            return body == "good";
        };
        receiver = std::make_unique<PackageReceiver>(QStringLiteral("sess"), callbacks);
        // Fatal on failure, since send() reads the port without checking that there is one.
        ASSERT_TRUE(receiver->start(QHostAddress::LocalHost));
    }

    struct Reply
    {
        int status = 0;
        QByteArray body;
        QByteArray contentType;
        QByteArray nosniff;
        // True when no HTTP status arrived at all, as after a dropped connection; status is then
        // 0.
        bool failed = false;
    };
    // The path is given without a leading slash, and an empty one asks for the root. The post flag
    // is separate from the body, so an empty body does not decide the method.
    Reply send(const QString &pathAndQuery, const QByteArray &postBody = {}, bool post = false)
    {
        QNetworkRequest request(
            QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(*receiver->port()) + pathAndQuery));
        request.setHeader(
            QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply *reply = post ? network.post(request, postBody) : network.get(request);
        // QNetworkReply makes progress through the event loop, so the wait must keep events
        // running. The time limit turns a hung request into a failure.
        EXPECT_TRUE(spinUntil([reply] { return reply->isFinished(); }, 20000));
        Reply out;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Has to look at the variant itself: toInt() gives 0 for a missing status as well as for
        // an unreadable one.
        out.failed = !status.isValid();
        out.status = status.toInt();
        out.body = reply->readAll();
        out.contentType = reply->rawHeader("Content-Type");
        out.nosniff = reply->rawHeader("X-Content-Type-Options");
        reply->deleteLater();
        return out;
    }
    // Returns an empty text if the request was refused, as the answer then holds no "code" member.
    QString newCode(const QString &session = QStringLiteral("sess"))
    {
        const Reply r
            = send(QStringLiteral("codes?s=") + session + QStringLiteral("&k=") + kKeyText);
        return QJsonDocument::fromJson(r.body).object().value(QStringLiteral("code")).toString();
    }

    QNetworkAccessManager network;
    std::unique_ptr<PackageReceiver> receiver;
    // Codes for which the user would have been asked, in order, one entry for each call.
    QStringList asked;
    QList<QByteArray> bodies;
};

TEST_F(PackageReceiverTest, IssuesCodesOnlyForItsSessionAndAValidKey)
{
    const Reply issued = send(QStringLiteral("codes?s=sess&k=") + kKeyText);
    EXPECT_EQ(issued.status, 200);
    const QJsonObject object = QJsonDocument::fromJson(issued.body).object();
    // The form of a random UUID: the third group starts with the version digit 4 and the fourth
    // with 8, 9, a or b.
    EXPECT_TRUE(QRegularExpression(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                    .match(object.value(QStringLiteral("code")).toString())
                    .hasMatch());
    EXPECT_TRUE(issued.body.endsWith("\"status\":\"waiting\"}"));
    // The receiver must keep the decoded 32 bytes, not the text from the query.
    EXPECT_EQ(receiver->senderKeyOf(object.value(QStringLiteral("code")).toString()),
        QByteArray(32, '\x07'));

    // A valid key with a foreign session is forbidden, whereas a short or missing key in the right
    // session is a bad request.
    EXPECT_EQ(send(QStringLiteral("codes?s=other&k=") + kKeyText).status, 403);
    EXPECT_EQ(send(QStringLiteral("codes?s=sess&k=AAAA")).status, 400);
    EXPECT_EQ(send(QStringLiteral("codes?s=sess")).status, 400);
}

TEST_F(PackageReceiverTest, CapsTheCodesOfOnePeerWithoutEvictingAny)
{
    QStringList codes;
    // Fills the allowance exactly; every request comes from the same loopback address.
    for (int i = 0; i < PackageReceiver::maxCodesPerPeer; ++i)
        codes << newCode();
    // One code is moved on to idle, so the check below covers both a waiting and an accepted code.
    receiver->markAccepted(codes.first());
    const Reply refused = send(QStringLiteral("codes?s=sess&k=") + kKeyText);
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.contentType, QByteArray("text/plain; charset=utf-8"));
    // The refusal must not make room by dropping an older code, which a sender may still be
    // polling.
    for (const QString &code : codes)
        EXPECT_TRUE(receiver->statusOf(code).has_value());
    EXPECT_EQ(receiver->statusOf(codes.first()), TransferStatus::idle);
}

TEST_F(PackageReceiverTest, UnknownCodesAreNeitherAskedNorStored)
{
    const Reply poll = send(QStringLiteral("codes/00000000-0000-4000-8000-000000000000"));
    EXPECT_EQ(poll.status, 404);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(receiver->statusOf(QStringLiteral("00000000-0000-4000-8000-000000000000")));
    // The body is one the callback would take, so the empty list below shows that the request was
    // stopped before it got there.
    EXPECT_EQ(
        send(QStringLiteral("accept/00000000-0000-4000-8000-000000000000"), "good", true).status,
        404);
    EXPECT_TRUE(bodies.isEmpty());
}

TEST_F(PackageReceiverTest, PollsReachTheUserOnlyWhileNoCodeIsAccepted)
{
    const QString first = newCode();
    const QString second = newCode();
    EXPECT_EQ(send(QStringLiteral("codes/") + first).status, 200);
    // Polling, not issuing, raises the question to the user: two codes exist by now, and only the
    // polled one is listed.
    EXPECT_EQ(asked, QStringList{first});
    receiver->markAccepted(first);
    const Reply other = send(QStringLiteral("codes/") + second);
    // The second sender is told to go on waiting, and the user is not disturbed again.
    EXPECT_TRUE(other.body.endsWith("\"status\":\"waiting\"}"));
    EXPECT_EQ(asked, QStringList{first});
    EXPECT_EQ(QJsonDocument::fromJson(send(QStringLiteral("codes/") + first).body)
                  .object()
                  .value(QStringLiteral("status"))
                  .toString(),
        QStringLiteral("idle"));
}

TEST_F(PackageReceiverTest, UploadsAnswerByOutcome)
{
    const QString waiting = newCode();
    // A conflict, because nobody has accepted this code yet; the body is not handed on either.
    EXPECT_EQ(send(QStringLiteral("accept/") + waiting, "good", true).status, 409);
    EXPECT_TRUE(bodies.isEmpty());

    const QString refused = newCode();
    receiver->markAccepted(refused);
    EXPECT_EQ(send(QStringLiteral("accept/") + refused, "bad", true).status, 422);
    EXPECT_EQ(receiver->statusOf(refused), TransferStatus::reject);

    // A fresh code is needed, since the rejected one is finished.
    const QString taken = newCode();
    receiver->markAccepted(taken);
    const Reply ok = send(QStringLiteral("accept/") + taken, "good", true);
    EXPECT_EQ(ok.status, 200);
    EXPECT_TRUE(ok.body.isEmpty());
    EXPECT_EQ(receiver->statusOf(taken), TransferStatus::success);
    // A replay of the same upload.
    EXPECT_EQ(send(QStringLiteral("accept/") + taken, "good", true).status, 409);
    // Only "bad" and the first "good" were handed over. The upload to the waiting code and the
    // replay never reached the callback.
    EXPECT_EQ(bodies.size(), 2);
}

TEST_F(PackageReceiverTest, OversizedBodiesAreRefusedUnread)
{
    const QString code = newCode();
    receiver->markAccepted(code);
    // One byte over the limit is small enough for the receiver to answer properly, with 413.
    const Reply large = send(
        QStringLiteral("accept/") + code, QByteArray(PackageReceiver::maxBodyBytes + 1, 'x'), true);
    EXPECT_EQ(large.status, 413);
    // 10 MB: the connection is cut off before the body is read whole.
    LogCapture log;
    const Reply huge
        = send(QStringLiteral("accept/") + code, QByteArray(10 * 1024 * 1024, 'x'), true);
    // No status is expected here: the connection ends before an answer, which the log line
    // confirms.
    EXPECT_TRUE(huge.failed) << huge.status;
    EXPECT_TRUE(log.contains(QStringLiteral("Connection closed: more than")));
    EXPECT_TRUE(bodies.isEmpty());
    // An oversized upload does not use up the code, which stays accepted.
    EXPECT_EQ(receiver->statusOf(code), TransferStatus::idle);
}

TEST_F(PackageReceiverTest, OtherRequestsGetAPlainTextEcho)
{
    // A GET on the upload path is no upload, so it falls through to the echo.
    const Reply echo = send(QStringLiteral("accept/abc?x=%3Cb%3E"));
    EXPECT_EQ(echo.status, 200);
    // The escapes come back as they were sent, so no "<b>" appears. Plain text with nosniff also
    // keeps a browser from treating the echo as HTML.
    EXPECT_EQ(echo.body, QByteArray("Request for \"accept/abc?x=%3Cb%3E\""));
    EXPECT_EQ(echo.contentType, QByteArray("text/plain; charset=utf-8"));
    EXPECT_EQ(echo.nosniff, QByteArray("nosniff"));
    const Reply root = send(QString());
    EXPECT_EQ(root.body, QByteArray("{\"me\":1}"));
    EXPECT_EQ(root.contentType, QByteArray("application/json"));
}

TEST_F(PackageReceiverTest, StopClosesTheServer)
{
    // Read before stopping, because port() is empty afterwards.
    const int port = *receiver->port();
    receiver->stop();
    EXPECT_FALSE(receiver->port());
    settle();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    EXPECT_FALSE(socket.waitForConnected(2000));
}
