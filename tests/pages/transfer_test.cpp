/*
 * Runs the transfer of settings between two devices end to end in one process: a receiver listens
 * on loopback, and senders probe it, request a code, poll until the receiver decides, then seal
 * and upload the export, which is parsed and applied to the receiver's settings. The base fixture
 * builds the receiving side and talks to the controllers directly; the derived one adds the
 * default environments from which QML pages make their controllers. Pauses and the consent timeout
 * run on manual clocks, so they pass only when a test fires them. Callbacks and signals append to
 * string lists that the tests compare.
 */
#include "core/secrets/secret_store.h"
#include "core/util/registered.h"
#include "pages/transfer/data_transfer_controller.h"
#include "pages/transfer/qr_code_service_controller.h"
#include "pages/transfer/qr_scan_controller.h"
#include "pages/transfer/transfer_export.h"
#include "pages/transfer/transfer_import.h"
#include "service/music_service_hub.h"
#include "service/service_test_support.h"
#include "service/settings/app_settings.h"
#include "shell/login_page_switch.h"
#include "shell/qr/qr_code.h"
#include "shell/qr/qr_reader.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/loopback_only_interceptor.h"
#include "support/qml_harness.h"
#include "support/temp_dir.h"
#include "support/test_http_server.h"
#include "tools/transfer/data_sender.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// One sending instance: its own settings (in memory) and its own sender.
struct SendingSide
{
    SendingSide()
    {
        DataSender::Environment env;
        env.timers = timers;
        env.allowLoopback = true;
        sender = std::make_unique<DataSender>(env);
    }

    // Waits for the receiver's decision, firing the sender's one-second pauses by hand.
    std::shared_ptr<Outcome<TransferStatus>> startWaiting(
        const QString &target, const QString &code)
    {
        // Returns at once with an Outcome that fills in later. The caller has to keep the event
        // loop turning, mostly with driveUntil(), and look at its `done` before reading `value`.
        return start(sender->waitForAcceptance(target, code, DataSender::pollBudget));
    }
    // Fires the active timers on each check and only then tests the condition, so the pauses
    // between polls cost no real time while the event loop still delivers the replies. Callers
    // assert the result, because the condition may not have come true.
    bool driveUntil(const std::function<bool()> &done)
    {
        return spinUntil([&] {
            for (auto *timer : timers->active())
                timer->fire();
            return done();
        });
    }

    // Declared before the sender, so it is destroyed after it.
    std::shared_ptr<ManualClock> timers = std::make_shared<ManualClock>();
    std::unique_ptr<DataSender> sender;
};

} // namespace

// A receiving instance on real settings files and a real service hub, and sending instances in
// the same process, talking over loopback.
class DeviceTransferTest : public ::testing::Test
{
protected:
    // The steps depend on each other: settings are loaded before the hub gets their music server
    // group, and the receiver runs before its QR text is taken. The sender's settings come last
    // and stay in a separate object, so nothing reaches the receiver except through a transfer or
    // an explicit call.
    void SetUp() override
    {
        // Preferences and secrets go to two separate files in the temporary directory. The first
        // test reads the preferences file raw to prove that no secret ended up there.
        parts.emplace(dir.filePath(QStringLiteral("preferences.ini")),
            dir.filePath(QStringLiteral("secrets.json")));
        AppSettings &s = parts->settings();
        wait(s.loadAll());
        // Attached after loadAll() has finished, so loading the settings does not run this save.
        s.musicServer.onChanged = [] { AppSettings::instance().saveMusicServerSettings(); };
        // Both clients get the interceptor before init(), so requests made during init() already
        // pass through it.
        for (const auto &client : {hub.client(), hub.secondClient()})
            client->addInterceptor(std::make_shared<LoopbackOnlyInterceptor>());
        finish(hub.init(&s.musicServer));

        QRCodeServiceController::Environment env;
        env.bindAddress = QHostAddress::LocalHost;
        env.localAddresses = [] { return QStringList{QStringLiteral("127.0.0.1")}; };
        env.timers = receiverTimers;
        env.showNotice = [this](const QString &text) { notices << text; };
        env.showErrorToast = [this](const QString &text) { errors << text; };
        controller = std::make_unique<QRCodeServiceController>(env);
        // Connected before the server starts, so no upload can arrive unrecorded. The lambda
        // writes to a member of the fixture, which outlives the controller because TearDown()
        // destroys the controller first.
        QObject::connect(controller.get(), &QRCodeServiceController::received,
            [this](const QString &text) { received << text; });
        controller->startServer();
        ASSERT_TRUE(controller->port());
        target = controller->qrText();

        // What the sending instance has configured.
        ServerConfig server = configOf(MusicServerType::navidrome,
            {QStringLiteral("http://127.0.0.1:4533")}, credentialOf("alice", "n4vi-secret"));
        server.nickname = QStringLiteral("Home");
        AppSettings::addServer(senderSettings.musicServer, server, true);
        senderServerId = server.id;
        // Values the receiver does not have by itself, so a test can tell from its settings
        // whether the custom API or network group was taken over.
        senderSettings.customApi.authentication = QStringLiteral("api-secret");
        senderSettings.network.enableProxy = true;
        senderSettings.network.proxyAddress = QStringLiteral("10.0.0.9:3128");
    }
    void TearDown() override
    {
        // The receiver goes first, then its remaining timers are fired so that whatever still
        // waits on them can run to its end. The condition below is constantly false, which makes
        // spinUntil() turn the event loop for the full 100 ms while settings and hub still exist.
        controller.reset();
        for (auto *timer : receiverTimers->active())
            timer->fire();
        spinUntil([] { return false; }, 100);
    }

    AppSettings &receiverSettings() { return parts->settings(); }

    // The sender's way up to the consent panel: probe, code, first poll.
    struct Pairing
    {
        QString code;
        std::shared_ptr<Outcome<TransferStatus>> wait;
    };
    Pairing pairUp(SendingSide &side)
    {
        // Returns while the sender is still polling: the receiver has not necessarily seen the
        // first poll, so callers wait for hasPending() before they accept or refuse. The checks
        // are EXPECT because ASSERT cannot be used in a function that returns a value.
        Pairing pairing;
        const DataSender::Probe probe = valueOf(side.sender->probeTarget(target));
        // An empty status means the probe found nothing against the target; a status value names
        // the reason for turning it down.
        EXPECT_EQ(probe.status, std::nullopt);
        pairing.code = valueOf(side.sender->requestCode(target)).value_or(QString());
        EXPECT_FALSE(pairing.code.isEmpty());
        pairing.wait = side.startWaiting(target, pairing.code);
        return pairing;
    }

    // An upload body posted by hand.
    int postRaw(const QString &code, const QByteArray &body)
    {
        // Goes around DataSender so a test can send altered, repeated or oversized bodies and see
        // the bare HTTP status. A reply without a status line has no such attribute, and the
        // conversion gives 0, which is how a cut connection shows up.
        QNetworkAccessManager network;
        QNetworkRequest request(
            QUrl(QStringLiteral("http://127.0.0.1:%1/accept/").arg(*controller->port()) + code));
        request.setHeader(
            QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply *reply = network.post(request, body);
        spinUntil([reply] { return reply->isFinished(); }, 20000);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        delete reply;
        return status;
    }

    // Members are destroyed in reverse order, so the directory outlives the settings that have
    // their files in it, and the hub goes before the settings whose server group it was given.
    TempDir dir;
    std::optional<SettingsParts> parts;
    MusicServiceHub hub;
    // Held here as well as in the controller's environment, because TearDown() still fires its
    // timers after the controller is gone.
    std::shared_ptr<ManualClock> receiverTimers = std::make_shared<ManualClock>();
    std::unique_ptr<QRCodeServiceController> controller;
    QString target;
    QStringList notices;
    QStringList errors;
    QStringList received;
    AppSettings senderSettings;
    QString senderServerId;
};

// The whole path without pages: pair, accept, upload, parse, apply, and then a look at where the
// data was stored.
TEST_F(DeviceTransferTest, TwoInstancesPairShowTheSameCodeAndTheReceiverHoldsTheServers)
{
    SendingSide side;
    Pairing pairing = pairUp(side);
    // The receiver learns of the sender through its first poll, which is still on its way when
    // pairUp() returns.
    ASSERT_TRUE(spinUntil([&] { return controller->hasPending(); }));
    EXPECT_EQ(notices, QStringList{QStringLiteral("A new device has joined")});
    EXPECT_EQ(controller->pendingName(), side.sender->ownInfo().friendlyName);
    // The length is asserted first, since two empty codes would also be equal in the next check.
    ASSERT_EQ(controller->pendingConfirmationCode().size(), 6);
    EXPECT_EQ(controller->pendingConfirmationCode(), side.sender->confirmationCode());
    EXPECT_GE(side.sender->remainingPolls(), 1);

    controller->accept();
    // Accepting changes only the receiver's side. The sender hears of it with its next poll, which
    // comes after a pause, so its timers must be fired here. The wait ends with idle, which stands
    // for an accepted code whose data has not arrived yet.
    ASSERT_TRUE(side.driveUntil([&] { return pairing.wait->done; }));
    EXPECT_EQ(pairing.wait->value, TransferStatus::idle);
    EXPECT_EQ(side.sender->remainingPolls(), 0);
    // A further probe from the same peer shows no second notice.
    valueOf(side.sender->probeTarget(target));
    EXPECT_EQ(notices.size(), 1);

    const QString exported
        = buildTransferExport(senderSettings, TransferExportChoice{true, true, {senderServerId}});
    // The payload is sealed for this pairing code. The receiver gives out the same text that was
    // exported, compared below character by character, and the code then moves from idle to
    // success.
    const QByteArray body = side.sender->sealPayload(pairing.code, exported.toUtf8());
    const auto upload = finish(side.sender->sendPayload(pairing.code, body, target));
    ASSERT_TRUE(upload->done);
    EXPECT_FALSE(upload->error);
    ASSERT_EQ(received, QStringList{exported});
    EXPECT_EQ(controller->receiver().statusOf(pairing.code), TransferStatus::success);

    const TransferImport import = TransferImport::parse(received.first());
    ASSERT_EQ(import.servers().size(), 1u);
    // Servers are chosen by the id they have in the payload. The network flag is left at its
    // default, although the payload holds that section too.
    TransferImport::Choice choice;
    choice.customApi = true;
    choice.serverIds = {import.servers().front().id};
    const TransferImport::Outcome outcome = import.apply(choice, receiverSettings(), hub);
    EXPECT_EQ(outcome.serversAdded, 1);
    // No server was configured here before, so there is no old one to report. When one exists, its
    // id comes back instead, as the test with the taken id shows.
    EXPECT_EQ(outcome.oldServerId, std::nullopt);
    EXPECT_TRUE(outcome.hasCurrentService);
    const ServerConfig *held = receiverSettings().musicServer.server(senderServerId);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->nickname, QStringLiteral("Home"));
    EXPECT_EQ(receiverSettings().musicServer.currentServerId, senderServerId);
    EXPECT_EQ(hub.currentServerType(), MusicServerType::navidrome);
    // The network group was not switched on: the sender's proxy is not taken.
    EXPECT_FALSE(receiverSettings().network.enableProxy);
    EXPECT_EQ(receiverSettings().customApi.authentication, QStringLiteral("api-secret"));

    // The secrets are in the secrets store, not in the preferences.
    const QString key = SecretStore::entryKey(
        senderServerId, QStringLiteral("alice"), QStringLiteral("password"));
    EXPECT_EQ(valueOf(SecretStore::instance().read(key)), QStringLiteral("n4vi-secret"));
    QFile preferences(dir.filePath(QStringLiteral("preferences.ini")));
    ASSERT_TRUE(preferences.open(QIODevice::ReadOnly));
    // Read as raw bytes, so a secret would be found under whatever key it had been written.
    const QByteArray stored = preferences.readAll();
    ASSERT_TRUE(stored.contains("Home")); // the server was saved, without its secrets
    EXPECT_FALSE(stored.contains("n4vi-secret"));
    EXPECT_FALSE(stored.contains("api-secret"));
}

// The receiver holds one consent at a time. A second sender gets its own code, but its poll is
// answered with reject, while name and code on the panel stay those of the first.
TEST_F(DeviceTransferTest, ASecondSenderMidConsentIsRefusedAndTheFirstKeepsThePanel)
{
    SendingSide first;
    SendingSide second;
    Pairing one = pairUp(first);
    // The second sender may start only after the first is pending; otherwise either of them could
    // be the one that gets the panel.
    ASSERT_TRUE(spinUntil([&] { return controller->hasPending(); }));
    const QString firstName = controller->pendingName();
    Pairing two = pairUp(second);
    ASSERT_TRUE(second.driveUntil([&] { return two.wait->done; }));
    EXPECT_EQ(two.wait->value, TransferStatus::reject);
    EXPECT_EQ(controller->pendingName(), firstName);
    EXPECT_EQ(controller->pendingCode(), one.code);
    EXPECT_EQ(controller->receiver().statusOf(two.code), TransferStatus::reject);

    controller->accept();
    // The first sender's pauses have not been fired up to here, so its wait is still open and can
    // end with the acceptance.
    ASSERT_TRUE(first.driveUntil([&] { return one.wait->done; }));
    EXPECT_EQ(one.wait->value, TransferStatus::idle);
}

TEST_F(DeviceTransferTest, RefusalAndTimeoutEndTheSendersWait)
{
    SendingSide refused;
    Pairing pairing = pairUp(refused);
    ASSERT_TRUE(spinUntil([&] { return controller->hasPending(); }));
    // Clears the consent at once, while the sender finds out only with its next poll.
    controller->refuse();
    EXPECT_FALSE(controller->hasPending());
    ASSERT_TRUE(refused.driveUntil([&] { return pairing.wait->done; }));
    EXPECT_EQ(pairing.wait->value, TransferStatus::reject);

    SendingSide silent;
    Pairing later = pairUp(silent);
    ASSERT_TRUE(spinUntil([&] { return controller->hasPending(); }));
    // Exactly one active timer: the new consent has its timeout, and the refused one left none
    // behind.
    ASSERT_EQ(receiverTimers->active().size(), 1u);
    // 100000 ms are 100 seconds of waiting for the user. Firing the timer by hand takes the
    // timeout path without that wait, and it ends as a refusal does: nothing pending, and reject
    // for the code.
    EXPECT_EQ(receiverTimers->active().front()->delayMs(), 100000);
    receiverTimers->active().front()->fire();
    EXPECT_FALSE(controller->hasPending());
    EXPECT_EQ(controller->receiver().statusOf(later.code), TransferStatus::reject);
    ASSERT_TRUE(silent.driveUntil([&] { return later.wait->done; }));
    EXPECT_EQ(later.wait->value, TransferStatus::reject);
}

// Up to an accepted code: the sender's wait ended with idle.
#define ACCEPTED_PAIRING(side, pairing)                                                            \
    SendingSide side;                                                                              \
    Pairing pairing = pairUp(side);                                                                \
    ASSERT_TRUE(spinUntil([&] { return controller->hasPending(); }));                              \
    controller->accept();                                                                          \
    ASSERT_TRUE(side.driveUntil([&] { return pairing.wait->done; }));                              \
    ASSERT_EQ(pairing.wait->value, TransferStatus::idle)

// Changes one character of a sealed body. The receiver answers 422, shows an error, passes no data
// on and turns the code to reject, so even the unaltered body is refused afterwards.
TEST_F(DeviceTransferTest, AnAlteredPayloadFailsItsTagAppliesNothingAndSpendsTheCode)
{
    ACCEPTED_PAIRING(side, pairing);
    const QByteArray exported = buildTransferExport(senderSettings,
        TransferExportChoice{false, false,
            {senderServerId}}).toUtf8();
    const QByteArray body = side.sender->sealPayload(pairing.code, exported);
    QByteArray altered = body;
    // The searched text is 8 characters long, so the value starts 8 after the match and this index
    // is its third character. With a match at 40 the value starts at 48 and position 50 is
    // changed.
    const int at = int(altered.indexOf("\"data\":\"")) + 10;
    // An 'A' becomes 'B' and anything else becomes 'A', so the character is certain to differ.
    // Length and JSON structure stay as they were, which leaves the sealed content as the only
    // thing wrong.
    altered[at] = altered.at(at) == 'A' ? 'B' : 'A';
    // Created just before the upload, to look at the log of the failure: it must hold the message
    // but not the exported text, which contains the server's password.
    LogCapture log;
    EXPECT_EQ(postRaw(pairing.code, altered), 422);
    EXPECT_TRUE(received.isEmpty());
    EXPECT_EQ(errors, QStringList{QStringLiteral("Failed")});
    EXPECT_TRUE(log.contains(QStringLiteral("接收数据失败：")));
    EXPECT_FALSE(log.contains(QString::fromUtf8(exported)));
    EXPECT_EQ(controller->receiver().statusOf(pairing.code), TransferStatus::reject);
    // The genuine upload after it is refused, and the sender is told.
    const auto upload = finish(side.sender->sendPayload(pairing.code, body, target));
    ASSERT_TRUE(upload->done);
    EXPECT_TRUE(upload->error);
    EXPECT_TRUE(received.isEmpty());
}

TEST_F(DeviceTransferTest, AReplayedPayloadIsRefused)
{
    ACCEPTED_PAIRING(side, pairing);
    // An empty server list is enough here, since this test looks only at whether the receiver
    // takes the payload, not at what is in it.
    const QByteArray body = side.sender->sealPayload(pairing.code, "{\"servers\":[]}");
    const auto upload = finish(side.sender->sendPayload(pairing.code, body, target));
    ASSERT_TRUE(upload->done);
    EXPECT_FALSE(upload->error);
    // The code was spent by the upload before it, hence 409. The body itself is unchanged and
    // would open, which sets this case apart from the 422 below.
    EXPECT_EQ(postRaw(pairing.code, body), 409);
    EXPECT_EQ(received.size(), 1);

    // The same body for another accepted code does not open either (the code is sealed in).
    ACCEPTED_PAIRING(other, second);
    // The second code is accepted and unused, so the receiver gets as far as opening the body and
    // fails there with 422.
    EXPECT_EQ(postRaw(second.code, body), 422);
    EXPECT_EQ(received.size(), 1);
}

// An oversized body is dropped without counting as an attempt: no error toast, and the code stays
// accepted. This differs from an altered payload, which spends the code.
TEST_F(DeviceTransferTest, TenMegabytesAreCutOffAndTheCodeStaysUsable)
{
    ACCEPTED_PAIRING(side, pairing);
    // 10 * 1024 * 1024 gives 10485760 bytes of '{'.
    const int status = postRaw(pairing.code, QByteArray(10 * 1024 * 1024, '{'));
    EXPECT_EQ(status, 0); // no answer: the connection was cut off
    EXPECT_TRUE(received.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
    const QByteArray body = side.sender->sealPayload(pairing.code, "{}");
    const auto upload = finish(side.sender->sendPayload(pairing.code, body, target));
    EXPECT_FALSE(upload->error);
    EXPECT_EQ(received, QStringList{QStringLiteral("{}")});
}

TEST_F(DeviceTransferTest, AnUnknownCodeEndsTheWaitAtOnce)
{
    SendingSide side;
    ASSERT_TRUE(valueOf(side.sender->requestCode(target)));
    auto waiting
        = side.startWaiting(target, QStringLiteral("00000000-0000-4000-8000-000000000000"));
    // Plain spinUntil() on purpose: no timer is fired, so the wait can end only if the first
    // answer is final. A sender that paused for another poll would never finish here.
    ASSERT_TRUE(spinUntil([&] { return waiting->done; }));
    EXPECT_EQ(waiting->value, TransferStatus::reject);
    EXPECT_FALSE(controller->hasPending());
}

// The requests are built by hand, because DataSender reports its own version and this test needs a
// lower one.
TEST_F(DeviceTransferTest, AnOlderSenderIsRefusedWithoutAskingTheUser)
{
    // A sender of the first format: it polls with syncDataVersion 1.
    QNetworkAccessManager network;
    const auto parsed = TransferTarget::parse(target, true);
    ASSERT_TRUE(parsed);
    QUrl codes = parsed->url(QStringLiteral("/codes"));
    // The query carries the session id and a new public key, as the receiver needs both to issue a
    // code. The private half is dropped at once, since this sender never gets as far as sealing
    // anything.
    codes.setQuery(QStringLiteral("s=") + parsed->sessionId + QStringLiteral("&k=")
        + transferBase64Url(TransferCrypto::KeyPair::generate().publicKey));
    QNetworkReply *issued = network.get(QNetworkRequest(codes));
    ASSERT_TRUE(spinUntil([issued] { return issued->isFinished(); }));
    const QString code = QJsonDocument::fromJson(issued->readAll())
                             .object()
                             .value(QStringLiteral("code"))
                             .toString();
    delete issued;
    // Starts from this device's own information and changes only the version, so the version alone
    // can be the reason for the reject.
    TransferDeviceInfo older = TransferDeviceInfo::local();
    older.syncDataVersion = 1;
    QUrl poll = parsed->url(QStringLiteral("/codes/") + code);
    poll.setQuery(older.toQuery());
    LogCapture log;
    QNetworkReply *answer = network.get(QNetworkRequest(poll));
    ASSERT_TRUE(spinUntil([answer] { return answer->isFinished(); }));
    EXPECT_EQ(QJsonDocument::fromJson(answer->readAll()).object().value(QStringLiteral("status")),
        QStringLiteral("reject"));
    delete answer;
    EXPECT_FALSE(controller->hasPending());
    EXPECT_TRUE(log.contains(QStringLiteral("对方客户端版本过低，无法建立连接")));
}

// One fake receiver answers the probe with different descriptions of itself, and the status has to
// name what is wrong. The second half checks targets that are turned down by their address.
TEST_F(DeviceTransferTest, ProbesSortOutOtherVersionsProductsAndAddresses)
{
    SendingSide side;
    const auto parsed = TransferTarget::parse(target, true);
    ASSERT_TRUE(parsed);
    // The part with the receiver's key. It is appended to each address, so a refusal below comes
    // from the address or the answer and not from a missing key.
    const QString fragment = target.mid(target.indexOf(QLatin1Char('#')));

    TestHttpServer peer;
    // Sets a new answer for the root path and probes again, all on the same server.
    const auto probeWith = [&](const QByteArray &root) {
        peer.on(QStringLiteral("/"), TestHttpServer::Response{200, root});
        return valueOf(side.sender->probeTarget(peer.baseUrl() + fragment));
    };
    TransferDeviceInfo info = TransferDeviceInfo::local();
    info.syncDataVersion = 3;
    // A peer with version 3 is ahead of this sender, which is reported as lowVersion together with
    // the peer's name. Version 1 is behind and counts as unsupported.
    EXPECT_EQ(probeWith(info.toJsonText().toUtf8()),
        (DataSender::Probe{TransferStatus::lowVersion, info.friendlyName}));
    info.syncDataVersion = 1;
    EXPECT_EQ(probeWith(info.toJsonText().toUtf8()).status, TransferStatus::unsupported);
    // Back to 2, so that the product name is the only thing that does not fit.
    info.syncDataVersion = 2;
    info.clientName = QStringLiteral("Other");
    EXPECT_EQ(probeWith(info.toJsonText().toUtf8()).status, TransferStatus::unsupported);
    EXPECT_EQ(probeWith("<html></html>").status, TransferStatus::unsupported);

    // Outside the private ranges, or loopback for a sender that does not allow it: no request.
    const int before = int(peer.requests().size());
    EXPECT_EQ(
        valueOf(side.sender->probeTarget(QStringLiteral("http://8.8.8.8:80") + fragment)).status,
        TransferStatus::unsupported);
    // Built without an environment, so loopback is not allowed. The peer's request count is the
    // same before and after its two calls, which shows that they stop before sending anything.
    DataSender strict;
    EXPECT_EQ(
        valueOf(strict.probeTarget(peer.baseUrl() + fragment)).status, TransferStatus::unsupported);
    EXPECT_EQ(valueOf(strict.requestCode(peer.baseUrl() + fragment)), std::nullopt);
    EXPECT_EQ(int(peer.requests().size()), before);
}

// A payload of five entries, of which one can be used. That one carries an id the receiver already
// has, so it must be added under a new id instead of replacing the local server.
TEST_F(DeviceTransferTest, TheImportSkipsBrokenServersAndReKeysTakenIds)
{
    ServerConfig local
        = configOf(MusicServerType::subsonic, {QStringLiteral("http://127.0.0.1:1")});
    const QString localId = local.id;
    AppSettings::addServer(receiverSettings().musicServer, local, true);

    const QString text = QStringLiteral(R"({"servers":[
        {"id":"%1","serverType":1,"hosts":[{"url":"http://192.168.1.2:4533"}],"username":"bob",
         "credentials":[{"username":"bob","password":"pw"}]},
        {"id":"b","serverType":9,"hosts":[{"url":"http://192.168.1.3"}],"username":"x"},
        {"id":"c","serverType":1,"hosts":[{"url":"file:///etc/passwd"}],"username":"x"},
        {"id":"d","serverType":1,"hosts":[{"url":"http://192.168.1.4"}],"username":7},
        "not an object"]})")
                             .arg(localId);
    const TransferImport import = TransferImport::parse(text);
    // What falls out: "b" for its server type 9, "c" for a file address, "d" for a user name that
    // is a number, and the last entry for not being an object. Each fault costs only its own
    // entry, not the whole import.
    ASSERT_EQ(import.servers().size(), 1u);
    TransferImport::Choice choice;
    // The choice uses the id from the payload, which here equals the local one. The new id is
    // given only while applying.
    choice.serverIds = {localId};
    const TransferImport::Outcome outcome = import.apply(choice, receiverSettings(), hub);
    EXPECT_EQ(outcome.serversAdded, 1);
    EXPECT_EQ(outcome.oldServerId, localId);
    ASSERT_EQ(receiverSettings().musicServer.servers().size(), 2u);
    // The local server is untouched; the received one has an id of its own.
    EXPECT_EQ(
        receiverSettings().musicServer.server(localId)->serverType, MusicServerType::subsonic);
    // The received server became the current one, and since its id was replaced, that is no longer
    // the local id. The local id comes back as the old server, so the caller can tell which one
    // was current before.
    EXPECT_NE(*receiverSettings().musicServer.currentServerId, localId);

    for (const QString &broken : {QStringLiteral("not json"), QStringLiteral("[1]"),
             QStringLiteral(R"({"customApi":5,"network":{"enableProxy":"yes"}})")}) {
        // Three ways to hold nothing usable: no JSON, JSON that is not an object, and an object
        // whose sections have the wrong types. The last must not pass as a payload with empty
        // sections.
        EXPECT_TRUE(TransferImport::parse(broken).isEmpty()) << broken.toStdString();
    }
}

TEST_F(DeviceTransferTest, OnlyTheChosenSectionsAndServersAreApplied)
{
    const QString exported
        = buildTransferExport(senderSettings, TransferExportChoice{true, true, {senderServerId}});
    const TransferImport import = TransferImport::parse(exported);
    ASSERT_TRUE(import.network());
    EXPECT_EQ(import.network()->proxyAddress, QStringLiteral("10.0.0.9:3128"));
    // A default choice selects nothing, so apply() leaves everything alone even though the payload
    // holds all three sections.
    const TransferImport::Outcome outcome = import.apply({}, receiverSettings(), hub);
    EXPECT_EQ(outcome.serversAdded, 0);
    EXPECT_FALSE(outcome.hasCurrentService);
    EXPECT_TRUE(receiverSettings().musicServer.servers().empty());
    EXPECT_FALSE(receiverSettings().network.enableProxy);
    // The receiver's value may be absent or empty; both mean that nothing was taken. Only a value
    // with content fails the check.
    EXPECT_FALSE(receiverSettings().customApi.authentication.has_value()
        && !receiverSettings().customApi.authentication->isEmpty());
}

TEST(TransferExportTest, HoldsOnlyWhatWasChosen)
{
    AppSettings settings;
    ServerConfig a = configOf(MusicServerType::subsonic, {QStringLiteral("http://192.168.1.2")});
    ServerConfig b = configOf(MusicServerType::jellyfin, {QStringLiteral("http://192.168.1.3")});
    AppSettings::addServer(settings.musicServer, a);
    AppSettings::addServer(settings.musicServer, b);
    const Json onlyServer = Json::parse(
        buildTransferExport(settings, TransferExportChoice{false, false, {b.id}}).toStdString());
    // One key at the top level: a section that was not chosen is left out entirely, not written as
    // an empty one.
    ASSERT_EQ(onlyServer.size(), 1u);
    ASSERT_EQ(onlyServer.at("servers").size(), 1u);
    EXPECT_EQ(onlyServer.at("servers").at(0).at("id"), b.id.toStdString());
    // The secrets travel (inside the sealed payload).
    EXPECT_TRUE(onlyServer.dump().find("secret") != std::string::npos);
    const Json all = Json::parse(buildTransferExport(settings,
        TransferExportChoice{true, true,
            {a.id, b.id}}).toStdString());
    std::vector<std::string> keys;
    for (const auto &[key, value] : all.items())
        keys.push_back(key);
    // The vectors are compared in order, so the keys must come in exactly this sequence, which is
    // alphabetical.
    EXPECT_EQ(keys, (std::vector<std::string>{"customApi", "network", "servers"}));
}

TEST_F(DeviceTransferTest, TheQrCodeOffersOnlyAddressesASenderAccepts)
{
    QRCodeServiceController::Environment env;
    env.bindAddress = QHostAddress::LocalHost;
    env.localAddresses = [] {
        return QStringList{QStringLiteral("8.8.8.8"), QStringLiteral("192.168.1.20"),
            QStringLiteral("127.0.0.1"), QStringLiteral("100.64.0.3")};
    };
    env.timers = receiverTimers;
    env.showNotice = [](const QString &) {};
    QRCodeServiceController other(env);
    other.startServer();
    EXPECT_EQ(other.addresses(),
        (QStringList{QStringLiteral("192.168.1.20"), QStringLiteral("127.0.0.1")}));
    EXPECT_EQ(other.selectedAddress(), QStringLiteral("192.168.1.20"));
    EXPECT_TRUE(
        other.qrText().startsWith(QStringLiteral("http://192.168.1.20:%1#k=").arg(*other.port())));
    // An address that is not on offer is ignored, and the selection stays as it was.
    other.selectAddress(QStringLiteral("8.8.8.8"));
    EXPECT_EQ(other.selectedAddress(), QStringLiteral("192.168.1.20"));
    other.selectAddress(QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(TransferTarget::parse(other.qrText(), true));
}

TEST(QRCodeServiceControllerQmlTest, APageCreatesARunningReceiver)
{
    QRCodeServiceController::Environment env;
    env.bindAddress = QHostAddress::LocalHost;
    env.localAddresses = [] { return QStringList{QStringLiteral("127.0.0.1")}; };
    env.showNotice = [](const QString &) {};
    // QML creates the controller without arguments, so its environment has to be in place
    // beforehand. It is reset right after creation, before the first assertion that could leave
    // the test early and pass it on to others.
    QRCodeServiceController::defaultEnvironment() = env;
    QmlHarness qml;
    QQmlComponent component(&qml.engine);
    component.setData("import Tonvale.Pages\nQRCodeServiceController {}", QUrl());
    std::unique_ptr<QObject> made(component.create());
    QRCodeServiceController::defaultEnvironment().reset();
    ASSERT_TRUE(made) << component.errorString().toStdString();
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warnings.join(QLatin1Char('\n')).toStdString();
    // The test never calls startServer(): a port above 0 shows that the controller started by
    // itself when the page made it.
    EXPECT_GT(made->property("port").toInt(), 0);
    EXPECT_TRUE(TransferTarget::parse(made->property("qrText").toString(), true));
    EXPECT_EQ(made->property("friendlyName").toString().size() > 0, true);
}

TEST_F(DeviceTransferTest, ACodeThatIsNoPairingCodeIsNotUsed)
{
    SendingSide side;
    const QString fragment = target.mid(target.indexOf(QLatin1Char('#')));
    TestHttpServer peer;
    // One code that would alter the path it is put into, one that is a number, and one answer that
    // is no object. The code becomes part of later request paths such as /accept/<code>, so it has
    // to be checked before use.
    for (const QByteArray &answer : {QByteArray(R"({"code":"../accept/x?y=1","status":"waiting"})"),
             QByteArray(R"({"code":7})"), QByteArray("[]")}) {
        peer.on(QStringLiteral("/codes"), TestHttpServer::Response{200, answer});
        EXPECT_EQ(valueOf(side.sender->requestCode(peer.baseUrl() + fragment)), std::nullopt)
            << answer.constData();
        // Without a usable code there must be nothing for the user to compare either.
        EXPECT_TRUE(side.sender->confirmationCode().isEmpty());
    }
}

namespace {

const QString kTransferPages = QStringLiteral("qrc:/Tonvale/Pages/qml/transfer/");

// The item's `clicked`, as a press on it gives.
void press(QQuickItem *item)
{
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_NE(item, nullptr);
    // Checked by hand, because invoking the signal directly would work on a disabled button as
    // well.
    ASSERT_TRUE(item->isEnabled()) << item->objectName().toStdString();
    QMetaObject::invokeMethod(item, "clicked");
}

} // namespace

// The three pages as the app shows them: the receiver page in a window, a sender that reads its
// QR code from a screenshot, the data transfer page on both sides.
class TransferPagesTest : public DeviceTransferTest
{
protected:
    void SetUp() override
    {
        // The base comes first, since the environments below point to its settings and hub. Both
        // defaults must be set before a page is created, as its controllers take them at that
        // moment.
        DeviceTransferTest::SetUp();
        QRCodeServiceController::Environment env;
        env.bindAddress = QHostAddress::LocalHost;
        env.localAddresses = [] { return QStringList{QStringLiteral("127.0.0.1")}; };
        env.timers = receiverTimers;
        env.showNotice = [](const QString &) {};
        env.showErrorToast = [this](const QString &text) { errors << text; };
        QRCodeServiceController::defaultEnvironment() = env;

        DataTransferController::Environment page;
        page.settings = &receiverSettings();
        page.hub = &hub;
        // Records the request in place of a restart, together with the id of the server used
        // before, if there was one.
        page.restartApp = [this](const std::optional<QString> &old) { restarts << old; };
        page.showErrorToast = [this](const QString &text) { errors << text; };
        page.showSuccessToast = [this](const QString &text) { successes << text; };
        DataTransferController::defaultEnvironment() = page;
    }
    void TearDown() override
    {
        // The defaults outlive the fixture but hold pointers and callbacks into it, so they are
        // cleared before the base tears anything down.
        QRCodeServiceController::defaultEnvironment().reset();
        DataTransferController::defaultEnvironment().reset();
        DeviceTransferTest::TearDown();
    }

    // A controller of the sending instance, on its own settings and timers.
    std::unique_ptr<DataTransferController> senderPage(const QString &targetUrl)
    {
        // Uses its own environment instead of the default one, which belongs to the receiving
        // side. Errors go to a separate list, while both sides share `successes`.
        DataTransferController::Environment env;
        env.settings = &senderSettings;
        env.sender.timers = senderTimers;
        env.sender.allowLoopback = true;
        env.showErrorToast = [this](const QString &text) { senderErrors << text; };
        env.showSuccessToast = [this](const QString &text) { successes << text; };
        auto made = std::make_unique<DataTransferController>(env);
        made->setIsSender(true);
        made->setTargetUrl(targetUrl);
        made->setTargetName(QStringLiteral("Receiver"));
        return made;
    }
    // Fires the sender's pauses by hand until `done`.
    bool driveSender(const std::function<bool()> &done)
    {
        // The same as SendingSide::driveUntil(), but for the clock given to the controllers from
        // senderPage().
        return spinUntil([&] {
            for (auto *timer : senderTimers->active())
                timer->fire();
            return done();
        });
    }
    // A server of the sending instance.
    QString addSenderServer(const char *nickname, MusicServerType type, const char *url)
    {
        // The password is made from the nickname, so "Office" gets "Office-secret" and each server
        // has a secret of its own.
        ServerConfig server = configOf(type, {QString::fromLatin1(url)},
            credentialOf("alice", QString::fromLatin1(nickname) + QStringLiteral("-secret")));
        server.nickname = QString::fromLatin1(nickname);
        AppSettings::addServer(senderSettings.musicServer, server, true);
        return server.id;
    }
    // The titles of the server rows, in their order on screen.
    static QStringList rowTitles(QQuickItem *page)
    {
        // Walks the whole item tree and keeps the items whose object name marks them as server
        // rows. The order of child items need not match the screen, so the rows are sorted by
        // their vertical position in the scene.
        QList<QQuickItem *> rows;
        const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
            for (QQuickItem *child : item->childItems()) {
                if (child->objectName().startsWith(QLatin1String("serverRow_")))
                    rows << child;
                visit(child);
            }
        };
        visit(page);
        // Needs a page that has been laid out. Rows at the same height keep the order in which
        // they were found.
        std::stable_sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        QStringList titles;
        for (QQuickItem *row : rows)
            titles << row->property("label").toString();
        return titles;
    }

    Registered<Theme> theme{nullptr};
    Registered<Router> router{nullptr};
    std::shared_ptr<ManualClock> senderTimers = std::make_shared<ManualClock>();
    QList<std::optional<QString>> restarts;
    QStringList successes;
    QStringList senderErrors;
};

// Follows one transfer through the pages of both sides: show the code, scan it, choose, consent,
// send, and save what arrived. Of three servers two are sent, so the third must not turn up
// anywhere on the receiver.
TEST_F(TransferPagesTest, TheScannedCodeOfThePageSendsTheTwoChosenServersAndSaveAppliesThose)
{
    const QString home = senderServerId;
    const QString office
        = addSenderServer("Office", MusicServerType::jellyfin, "http://10.1.1.2:8096");
    const QString spare
        = addSenderServer("Spare", MusicServerType::subsonic, "http://10.1.1.3:4040");

    // The receiver page, as the connect page's entry opens it.
    ASSERT_TRUE(router->pushNamed(QStringLiteral("qrcodeServices")));
    QmlHarness qml;
    QQuickItem *receiverPage = qml.showFilling(kTransferPages + "QrCodeServicesPage.qml");
    ASSERT_NE(receiverPage, nullptr) << qml.warningText().toStdString();
    // The page has a receiver of its own, with its own port and key. The fixture's `controller`
    // also runs but takes no part in this test.
    auto *pageReceiver = receiverPage->property("controller").value<QRCodeServiceController *>();
    ASSERT_NE(pageReceiver, nullptr);
    ASSERT_TRUE(spinUntil([&] { return !pageReceiver->qrText().isEmpty(); }));

    // The code on screen, as a screenshot holds it, reads back to the address and the key.
    const QString shot = dir.filePath(QStringLiteral("receiver.png"));
    // The grabbed window goes through a real picture file, so the reader works on the pixels the
    // page drew and not on the text behind them.
    ASSERT_TRUE(qml.grab().save(shot));
    qml.screenshot(QStringLiteral("transfer-receiver"));
    const std::optional<QrReading> reading = readQrCode(QImage(shot));
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->text, pageReceiver->qrText());
    EXPECT_EQ(reading->errorCorrection, QStringLiteral("H"));
    const std::optional<TransferTarget> scanned = TransferTarget::parse(reading->text, true);
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->base.host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(scanned->base.port(), pageReceiver->portOrZero());
    EXPECT_EQ(scanned->receiverKey.size(), 32);

    // The sender's scan page reads the same picture and opens the transfer page.
    QrScanController::Environment scanEnv;
    scanEnv.sender.allowLoopback = true;
    QString openedUrl;
    QString openedName;
    // Keeps what would be passed to the transfer page. The sending controller is then made from
    // this URL, so the scanned text is what leads to the receiver.
    scanEnv.openTransfer = [&](const QString &url, const QString &name) {
        openedUrl = url;
        openedName = name;
    };
    QrScanController scanPage(scanEnv);
    ASSERT_TRUE(scanPage.readImageFile(QUrl::fromLocalFile(shot)));
    EXPECT_EQ(scanPage.result(), reading->text);
    EXPECT_TRUE(valueOf(scanPage.connectToScannedDevice()));
    EXPECT_EQ(openedUrl, reading->text);
    EXPECT_EQ(openedName, pageReceiver->friendlyName());

    // Two of three servers, and the network settings, go to the receiver.
    std::unique_ptr<DataTransferController> sending = senderPage(openedUrl);
    EXPECT_EQ(sending->servers().size(), 3);
    EXPECT_FALSE(sending->buttonEnabled()) << "no server chosen yet";
    sending->setServerSelected(home, true);
    sending->setServerSelected(spare, true);
    // The network group is sent and the custom API group is not, which is why only the network row
    // shows up on the receiving page.
    sending->setNetworkOn(true);
    ASSERT_TRUE(sending->buttonEnabled());
    QSignalSpy senderClosed(sending.get(), &DataTransferController::closeRequested);
    // Runs until the receiver has to decide. The consent appears after the probe, the code request
    // and the first poll, hence the longer limit on the wait below.
    const auto sent = start(sending->sendNow());

    // The consent panel shows the sender with the code the sender shows.
    ASSERT_TRUE(spinUntil([&] { return pageReceiver->hasPending(); }, 10000));
    QQuickItem *consent = findItem(receiverPage, QStringLiteral("consentPanel"));
    ASSERT_NE(consent, nullptr);
    // The panel fades in, so the test waits until it is fully shown before reading and pressing.
    ASSERT_TRUE(spinUntil([&] { return consent->opacity() >= 1.0; }));
    EXPECT_EQ(findItem(receiverPage, QStringLiteral("consentCode"))->property("text").toString(),
        sending->confirmationCode());
    EXPECT_EQ(sending->confirmationCode().size(), 6);
    EXPECT_TRUE(findItem(receiverPage, QStringLiteral("consentText"))
                    ->property("text")
                    .toString()
                    .startsWith(sending->sender().ownInfo().friendlyName));
    EXPECT_TRUE(sending->buttonText().startsWith(QStringLiteral("Waiting for Receiver")));
    qml.screenshot(QStringLiteral("transfer-consent"));
    press(findItem(receiverPage, QStringLiteral("acceptButton")));
    // The acceptance arrives with the next poll, and only then does the sender upload, so `done`
    // covers the upload as well.
    ASSERT_TRUE(driveSender([&] { return sent->done; }));
    EXPECT_EQ(sent->value, true) << senderErrors.join(u',').toStdString();
    EXPECT_EQ(successes, QStringList{QStringLiteral("Sent Success")});
    EXPECT_EQ(senderClosed.size(), 1);

    // The received data opened the transfer page in receiver mode.
    ASSERT_TRUE(spinUntil([&] { return router->stack().size() == 3; }));
    const RouteSettings &opened = router->stack().last();
    ASSERT_EQ(opened.name, QStringLiteral("dataTransfer"));
    EXPECT_FALSE(opened.arguments.value(QStringLiteral("isSender")).toBool());
    // The test shows the page itself and hands it the arguments of the route, so the page gets the
    // data by the same way as in the app.
    QQuickItem *receiving = qml.showFilling(
        kTransferPages + "DataTransferPage.qml", {{QStringLiteral("arguments"), opened.arguments}});
    ASSERT_NE(receiving, nullptr) << qml.warningText().toStdString();
    EXPECT_EQ(receiving->property("title").toString(), QStringLiteral("Receive Data"));
    EXPECT_EQ(rowTitles(receiving), (QStringList{QStringLiteral("Home"), QStringLiteral("Spare")}));
    // The proxy that came along is shown before it can be taken.
    QQuickItem *network = findItem(receiving, QStringLiteral("networkRow"));
    ASSERT_TRUE(network && network->isVisible());
    EXPECT_EQ(network->property("description").toString(), QStringLiteral("Proxy: 10.0.0.9:3128"));
    EXPECT_FALSE(findItem(receiving, QStringLiteral("customApiRow"))->isVisible());
    QQuickItem *save = findItem(receiving, QStringLiteral("transferButton"));
    EXPECT_FALSE(save->isEnabled());
    // Emits the rows' own signal, as a switch does. The Save button was still off before this,
    // since nothing is chosen on arrival.
    for (const QString &id : {home, spare})
        QMetaObject::invokeMethod(
            findItem(receiving, QStringLiteral("serverRow_") + id), "toggled", Q_ARG(bool, true));
    qml.screenshot(QStringLiteral("transfer-receive-data"));
    press(save);

    // Exactly the two servers; the proxy was left off, so it is not taken.
    std::vector<QString> held;
    for (const ServerConfig &config : receiverSettings().musicServer.servers())
        held.push_back(config.nickname.value_or(QString()));
    EXPECT_EQ(held, (std::vector<QString>{QStringLiteral("Home"), QStringLiteral("Spare")}));
    EXPECT_EQ(receiverSettings().musicServer.currentServerId, spare);
    EXPECT_FALSE(receiverSettings().musicServer.server(office));
    EXPECT_FALSE(receiverSettings().network.enableProxy);
    // One restart request without an old id, because the receiver had no server before.
    EXPECT_EQ(restarts, (QList<std::optional<QString>>{std::nullopt}));
    EXPECT_FALSE(save->isEnabled()) << "a second Save would add the servers again";
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    EXPECT_TRUE(richTextsUnder(receiving).isEmpty());
}

// Feeds the page a payload by hand, without a sender, to see which entries reach the screen and
// what happens on saving when the id is already taken.
TEST_F(TransferPagesTest, TheReceivingPageListsOnlyUsableServersAndShowsAnyNetworkSettings)
{
    ServerConfig local
        = configOf(MusicServerType::subsonic, {QStringLiteral("http://127.0.0.1:1")});
    local.nickname = QStringLiteral("Local");
    const QString localId = local.id;
    AppSettings::addServer(receiverSettings().musicServer, local, true);
    // One usable server whose id is taken here, and one broken entry of each kind.
    const QString text
        = QStringLiteral(R"J({"network":{"enableProxy":true,"proxyAddress":"6.6.6.6:8080"},
        "servers":[
        {"id":"%1","serverType":1,"nickname":"Peer","hosts":[{"url":"https://music.example.org"}],
         "username":"bob","credentials":[{"username":"bob","password":"pw"}]},
        {"id":"k","serverType":6,"hosts":[{"url":"http://192.168.1.3"}],"username":"x"},
        {"id":"s","serverType":1,"hosts":[{"url":"javascript:alert(1)"}],"username":"x"},
        {"id":"t","serverType":1,"hosts":[{"url":"http://192.168.1.4"}],"username":"x",
         "credentials":[{"username":"x","password":5}]},
        {"id":"u","serverType":1,"hosts":[{"url":"http://192.168.1.5"}],"username":["x"]},
        4]})J")
              .arg(localId);
    // Of the six entries only "Peer" can be used. The others fail for server type 6, a javascript
    // address, a password that is a number, a user name that is a list, and an entry that is a
    // bare number.
    QmlHarness qml;
    QQuickItem *page = qml.showFilling(kTransferPages + "DataTransferPage.qml",
        {{QStringLiteral("arguments"), QVariantMap{{QStringLiteral("json"), text}}}});
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    EXPECT_EQ(rowTitles(page), QStringList{QStringLiteral("Peer")});
    // Network settings without custom API ones still get their row, with the proxy.
    QQuickItem *network = findItem(page, QStringLiteral("networkRow"));
    ASSERT_TRUE(network->isVisible());
    EXPECT_EQ(network->property("description").toString(), QStringLiteral("Proxy: 6.6.6.6:8080"));
    EXPECT_FALSE(findItem(page, QStringLiteral("customApiRow"))->isVisible());

    // The row is named after the id in the payload, which here is also the id of the local server.
    // The received server gets its new id only on Save.
    QMetaObject::invokeMethod(
        findItem(page, QStringLiteral("serverRow_") + localId), "toggled", Q_ARG(bool, true));
    press(findItem(page, QStringLiteral("transferButton")));
    ASSERT_EQ(receiverSettings().musicServer.servers().size(), 2u);
    EXPECT_EQ(receiverSettings().musicServer.server(localId)->nickname, QStringLiteral("Local"));
    EXPECT_NE(receiverSettings().musicServer.currentServerId, localId);
    EXPECT_FALSE(receiverSettings().network.enableProxy) << "the network row was left off";
    // The id of the server that was current before goes along with the restart request.
    EXPECT_EQ(restarts, (QList<std::optional<QString>>{localId}));

    // Data that is no JSON object: an empty page whose Save stays off.
    QQuickItem *empty = qml.showFilling(kTransferPages + "DataTransferPage.qml",
        {{QStringLiteral("arguments"),
            QVariantMap{{QStringLiteral("json"), QStringLiteral("[1]")}}}});
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(rowTitles(empty).isEmpty());
    EXPECT_FALSE(findItem(empty, QStringLiteral("transferButton"))->isEnabled());
    EXPECT_FALSE(findItem(empty, QStringLiteral("networkRow"))->isVisible());
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
}

TEST_F(TransferPagesTest, APageClosedWhileWaitingSendsNothingLater)
{
    // Aims at the fixture's own receiver, so an upload would show up in `received`.
    std::unique_ptr<DataTransferController> sending = senderPage(target);
    sending->setServerSelected(senderServerId, true);
    const auto sent = start(sending->sendNow());
    ASSERT_TRUE(spinUntil([&] { return controller->hasPending(); }, 10000));
    // Destroys the controller while its send is waiting between polls. The clock belongs to the
    // fixture, so the wait can still be driven to its end afterwards.
    sending.reset();
    controller->accept();
    // The sender's wait ends with the Accept; what follows it on a closed page is nothing.
    ASSERT_TRUE(driveSender([&] { return sent->done; }));
    EXPECT_EQ(sent->value, false);
    // Lets the event loop run for another 200 ms, so a late upload would have time to arrive
    // before the lists are checked.
    spinUntil([] { return false; }, 200);
    EXPECT_TRUE(received.isEmpty());
    EXPECT_TRUE(successes.isEmpty());
}

TEST_F(TransferPagesTest, TheScanPageRefusesWhatIsNoReceiverAndReadsTheClipboard)
{
    QrScanController::Environment env;
    env.sender.allowLoopback = true;
    QStringList toasts;
    env.showErrorToast = [&](const QString &text) { toasts << text; };
    bool opened = false;
    env.openTransfer = [&](const QString &, const QString &) { opened = true; };
    QrScanController scan(env);
    // None of these may open the transfer page: a web address that merely contains a private
    // address in its query, text that is no address, and the receiver's address without the key.
    const struct
    {
        QString text;
        QString toast;
    } cases[] = {
        {QStringLiteral("https://example.org/?192.168.1.2"),
            QStringLiteral("Unable to perform this operation")},
        {QStringLiteral("just some words"), QStringLiteral("Unable to perform this operation")},
        {target.left(target.indexOf(QLatin1Char('#'))), // the key left out
            QStringLiteral("Unable to perform this operation")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Cleared for each case, so the comparison below also proves that exactly one toast
        // appeared.
        toasts.clear();
        scan.setScannedText(c.text);
        EXPECT_FALSE(valueOf(scan.connectToScannedDevice()));
        EXPECT_EQ(toasts, QStringList{c.toast});
    }
    EXPECT_FALSE(opened);

    // A picture without a code, and the clipboard: a picture of the code, then the address.
    QImage blank(300, 300, QImage::Format_RGB32);
    blank.fill(Qt::white);
    toasts.clear();
    EXPECT_FALSE(scan.readImage(blank));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("No QR code found in the picture")});
    QGuiApplication::clipboard()->setImage(qrCodeImage(target, 400, QrErrorCorrection::high));
    // Emptied before each paste, so that an earlier result cannot satisfy the check.
    scan.setScannedText(QString());
    ASSERT_TRUE(scan.pasteFromClipboard());
    EXPECT_EQ(scan.result(), target);
    // Copied text often brings white space along. The blanks and the line break must be gone from
    // the result.
    QGuiApplication::clipboard()->setText(QStringLiteral("  ") + target + QStringLiteral("\n"));
    scan.setScannedText(QString());
    ASSERT_TRUE(scan.pasteFromClipboard());
    EXPECT_EQ(scan.result(), target);
    EXPECT_TRUE(valueOf(scan.connectToScannedDevice()));
    EXPECT_TRUE(opened);

    QmlHarness qml;
    QQuickItem *page = qml.showFilling(kTransferPages + "QrCodeScannerPage.qml");
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    EXPECT_EQ(findItem(page, QStringLiteral("scanResultLine"))->property("text").toString(),
        QStringLiteral("Scanning QR Code..."));
    // Nothing has been scanned on this new page, so there is nothing to open.
    EXPECT_FALSE(findItem(page, QStringLiteral("openButton"))->isEnabled());
    qml.screenshot(QStringLiteral("transfer-scan"));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
}

TEST_F(DeviceTransferTest, AScanPageClosedWhileTheReceiverIsAskedDoesNothingWithTheAnswer)
{
    // A receiver that answers only once the page is gone.
    TestHttpServer slow;
    // Keeps the open request, so the test decides when the answer goes out. It also tells when the
    // request has arrived.
    std::shared_ptr<QHttpServerResponder> held;
    slow.on(QStringLiteral("/"),
        [&held](const TestHttpServer::Request &, QHttpServerResponder &&responder) {
            held = std::make_shared<QHttpServerResponder>(std::move(responder));
        });
    QrScanController::Environment env;
    env.sender.allowLoopback = true;
    QStringList toasts;
    env.showErrorToast = [&](const QString &text) { toasts << text; };
    bool opened = false;
    env.openTransfer = [&](const QString &, const QString &) { opened = true; };
    auto scan = std::make_unique<QrScanController>(env);
    // The fake server's address with the real receiver's key, so the text passes as a target and
    // the page does send its probe.
    scan->setScannedText(QStringLiteral("http://127.0.0.1:%1").arg(slow.port())
        + target.mid(target.indexOf(QLatin1Char('#'))));
    const auto probed = start(scan->connectToScannedDevice());
    // The page may be closed only once the request is under way; otherwise the test would not
    // cover an answer that comes too late.
    ASSERT_TRUE(spinUntil([&] { return held != nullptr; }));
    scan.reset();
    // No receiver's answer: a page still there would tell so.
    TestHttpServer::respond(*held, {200, "{}", "application/json", {}});
    // The pending call still has to finish after its page is gone, with false and without touching
    // the callbacks.
    ASSERT_TRUE(spinUntil([&] { return probed->done; }));
    EXPECT_EQ(probed->value, false);
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_FALSE(opened);
}

TEST_F(TransferPagesTest, AddByQrCodeAtFirstStartBringsTheLoginBackWhenTheReceiverCloses)
{
    Registered<LoginPageSwitch> loginSwitch{nullptr};
    loginSwitch->setShowLogin(true);
    // Hides the login and notes that it has to come back when the receiver closes.
    loginSwitch->hideForReceiver();
    EXPECT_FALSE(loginSwitch->showLogin());
    EXPECT_TRUE(loginSwitch->returnsAfterReceiver());
    {
        // The block ends the harness before the login is checked. Page and receiver are then gone
        // for certain.
        QmlHarness qml;
        QQuickItem *page = qml.showFilling(kTransferPages + "QrCodeServicesPage.qml");
        ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
        EXPECT_TRUE(findItem(page, QStringLiteral("backToLoginButton"))->isVisible());
        auto *receiver = page->property("controller").value<QRCodeServiceController *>();
        ASSERT_TRUE(receiver && receiver->port());
        // Copied before the page is deleted, as the receiver goes with it.
        const quint16 port = quint16(*receiver->port());
        delete page;
        // The receiver listens only while its page is open.
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        EXPECT_FALSE(probe.waitForConnected(2000));
    }
    EXPECT_TRUE(loginSwitch->showLogin()) << "the receiver page closed with no server";

    // With a server received (or configured before) the login stays away.
    loginSwitch->hideForReceiver();
    AppSettings::addServer(receiverSettings().musicServer,
        configOf(MusicServerType::subsonic, {QStringLiteral("http://127.0.0.1:1")}), true);
    // Called by hand, since no page is open this time. With a server configured, closing the
    // receiver leaves the login hidden.
    loginSwitch->receiverClosed();
    EXPECT_FALSE(loginSwitch->showLogin());
}

TEST_F(TransferPagesTest, TheAddressChipOffersEveryAddressAndTheChosenOneMakesTheCode)
{
    // A copy of the fixture's environment with only the address list replaced. It must be set
    // again before the page is created.
    QRCodeServiceController::Environment env = *QRCodeServiceController::defaultEnvironment();
    env.localAddresses = [] {
        return QStringList{QStringLiteral("192.168.1.20"), QStringLiteral("10.0.0.5")};
    };
    QRCodeServiceController::defaultEnvironment() = env;
    QmlHarness qml;
    QQuickItem *page = qml.showFilling(kTransferPages + "QrCodeServicesPage.qml");
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    auto *receiver = page->property("controller").value<QRCodeServiceController *>();
    ASSERT_TRUE(spinUntil([&] { return !receiver->qrText().isEmpty(); }));
    QQuickItem *chip = findItem(page, QStringLiteral("addressChip"));
    ASSERT_TRUE(chip->property("several").toBool());
    auto *menu = page->findChild<QObject *>(QStringLiteral("addressMenu"));
    ASSERT_NE(menu, nullptr);
    QMetaObject::invokeMethod(menu, "open");
    // The entries are waited for after opening, one for each address.
    ASSERT_TRUE(spinUntil([&] { return menu->property("count").toInt() == 2; }));
    // Fetches a menu entry through the menu's own QML method; the result stays null if the call
    // fails.
    const auto item = [&](int index) {
        QQuickItem *made = nullptr;
        QMetaObject::invokeMethod(
            menu, "itemAt", Q_RETURN_ARG(QQuickItem *, made), Q_ARG(int, index));
        return made;
    };
    EXPECT_EQ(item(0)->property("text").toString(), QStringLiteral("192.168.1.20"));
    EXPECT_FALSE(item(0)->isEnabled()) << "the address in use";
    ASSERT_TRUE(item(1)->isEnabled());
    QMetaObject::invokeMethod(item(1), "triggered");
    // The server stays bound to loopback, so only the text of the code is checked here and no
    // connection is made.
    EXPECT_TRUE(receiver->qrText().startsWith(QStringLiteral("http://10.0.0.5:")));
    EXPECT_EQ(
        findItem(page, QStringLiteral("qrCode"))->property("text").toString(), receiver->qrText());
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
}

TEST_F(TransferPagesTest, ARejectOnThePageEndsTheSendWithSentFailedAndTheButtonComesBack)
{
    QmlHarness qml;
    QQuickItem *page = qml.showFilling(kTransferPages + "QrCodeServicesPage.qml");
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    auto *receiver = page->property("controller").value<QRCodeServiceController *>();
    ASSERT_TRUE(spinUntil([&] { return !receiver->qrText().isEmpty(); }));
    std::unique_ptr<DataTransferController> sending = senderPage(receiver->qrText());
    sending->setServerSelected(senderServerId, true);
    // The send starts like a successful one. The difference comes from the reject button, which
    // the sender notices with its next poll.
    const auto sent = start(sending->sendNow());
    ASSERT_TRUE(spinUntil([&] { return receiver->hasPending(); }, 10000));
    EXPECT_FALSE(sending->buttonEnabled()) << "no second send while one waits";
    QQuickItem *consent = findItem(page, QStringLiteral("consentPanel"));
    ASSERT_TRUE(spinUntil([&] { return consent->opacity() >= 1.0; }));
    press(findItem(page, QStringLiteral("rejectButton")));
    EXPECT_TRUE(spinUntil([&] { return !consent->isVisible(); })) << "the panel fades out";
    ASSERT_TRUE(driveSender([&] { return sent->done; }));
    EXPECT_EQ(sent->value, false);
    EXPECT_EQ(senderErrors, QStringList{QStringLiteral("Sent Failed")});
    EXPECT_TRUE(successes.isEmpty());
    // The choice of servers survives the refusal, so the button is on again without another
    // selection.
    EXPECT_TRUE(sending->buttonEnabled()) << "the user may try again";
    EXPECT_TRUE(sending->buttonText().startsWith(QStringLiteral("Send to Receiver")));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
}
