// The renderer output against the real renderer gmediarender, in network namespaces of this
// test's own (support/dlna_renderer_peer.h): the media comes from a test server on the control
// namespace's address, and nothing leaves the namespaces.
#include "playback/dlna/dlna_player.h"
#include "playback/native_library.h"
#include "playback/player_manager.h"
#include "playback_store_fixture.h"
#include "support/dlna_renderer_peer.h"
#include "support/fake_audio_player.h"
#include "support/manual_clock.h"
#include "support/test_http_server.h"
#include "views/controls/output_device_picker.h"

#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QUdpSocket>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace std::chrono_literals;

namespace {
// A mono 16-bit WAV tone of the given length.
QByteArray wavTone(int seconds)
{
    // At 2 bytes a sample, 7 seconds make 56000 samples and 112000 bytes of data.
    const int rate = 8000;
    const int samples = rate * seconds;
    QByteArray data(samples * 2, Qt::Uninitialized);
    // A 440 Hz sine with a peak of 3000, well inside the 16-bit limit of 32767. WAV wants
    // little-endian samples whatever the byte order of the host.
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(
            qint16(3000 * std::sin(2 * std::numbers::pi * 440 * i / rate)), data.data() + 2 * i);
    QByteArray wav;
    // The two helpers fix the width of each header field at 4 or 2 bytes; a wrong width would
    // shift all fields after it.
    auto put32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto put16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    // The RIFF size counts what follows this field: 36 more header bytes and the data, so 112036
    // for a 7-second tone.
    put32(36 + data.size());
    wav.append("WAVEfmt ");
    // The format chunk: its length of 16 bytes, PCM, one channel, the sample rate, bytes per
    // second (16000), bytes per sample frame and bits per sample.
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    wav.append("data");
    put32(data.size());
    return wav + data;
}

// Answers a byte range as renderers ask for one (a seek needs it).
void serveRange(const QByteArray &body, const TestHttpServer::Request &request,
    QHttpServerResponder &&responder)
{
    const QByteArray range = request.header("Range");
    qint64 from = 0;
    qint64 to = body.size() - 1;
    int status = 200;
    if (range.startsWith("bytes=")) {
        // With a body of 112044 bytes, "bytes=1000-" gives 1000 to 112043, and "bytes=1000-1999"
        // gives just those 1000 bytes. An end past the body is cut back to its last byte.
        const QList<QByteArray> parts = range.mid(6).split('-');
        from = parts.value(0).toLongLong();
        if (parts.size() > 1 && !parts.at(1).isEmpty())
            to = std::min<qint64>(parts.at(1).toLongLong(), to);
        status = 206;
    }
    // The range starts behind the last byte or ends before it starts, so there is nothing to send.
    // Checked before the length is worked out, which would come out as zero or less.
    if (from > to) {
        TestHttpServer::respond(responder, {416, {}, "text/plain", {}});
        return;
    }
    // Both ends of a range are inclusive, hence the + 1. Content-Range is added only to a partial
    // answer; a request without a range gets the whole body with status 200.
    TestHttpServer::Response response{
        status, body.mid(from, to - from + 1), "audio/wav", {{"Accept-Ranges", "bytes"}}};
    if (status == 206)
        response.headers.append({"Content-Range",
            QStringLiteral("bytes %1-%2/%3").arg(from).arg(to).arg(body.size()).toLatin1()});
    TestHttpServer::respond(responder, response);
}

// One renderer serves the whole suite, while each test gets its own media server and
// PlayerManager. The manager makes its players through a factory: the output of this computer is a
// fake that records its calls, and the renderer's is the real DlnaPlayer over the native control
// point.
class DlnaRendererTest : public PlaybackStoreTest
{
protected:
    static void SetUpTestSuite()
    {
        peer = new DlnaRendererPeer();
        // Empty when the renderer runs, otherwise the reason why it does not; SetUp() then skips
        // each test and does not fail it.
        reason = peer->start();
        // Another suite in the same process may have initialized the library already. Where the
        // tests are skipped it is not needed.
        if (reason.isEmpty() && !NativeLibrary::isInitialized())
            NativeLibrary::init();
    }
    static void TearDownTestSuite()
    {
        delete peer;
        peer = nullptr;
    }

    void SetUp() override
    {
        // Skipping returns from SetUp() here, before the base fixture is set up, which is why
        // TearDown() makes the same check and leaves early.
        if (!reason.isEmpty())
            GTEST_SKIP() << "no renderer in network namespaces here: " << reason.toStdString();
        PlaybackStoreTest::SetUp();
        AppSettings::instance().personalization.autoOpenPlayingPage = false;
        // A new server for each test, so that requestsTo() lists only what this test caused.
        media.emplace(DlnaRendererPeer::controlAddress());
        const QByteArray tone = wavTone(kTrackSeconds);
        // Serves the same tone for any path; the tests tell the songs apart by the path that was
        // requested. The tone is captured by value because the handler outlives SetUp().
        media->otherwise(
            [tone](const TestHttpServer::Request &request, QHttpServerResponder &&responder) {
                serveRange(tone, request, std::move(responder));
            });
        PlayerManager::Options options;
        // No test here fires these two timers, so whatever waits for them stays out of the way.
        options.throttleTimer = std::make_unique<ManualTimer>();
        options.cleanUpTimer = std::make_unique<ManualTimer>();
        options.showNotice = [this](const QString &text) { notices << text; };
        const QString base = media->baseUrl();
        // The manager owns the players made here. The fixture keeps a raw pointer to each, so that
        // tests can ask the fake for its calls and the real player for its position.
        options.playerFactory = [this, base](PlayerType type, AudioQueueManager *queue,
                                    StopTimer *) -> std::unique_ptr<AudioPlayer> {
            if (type == PlayerType::local) {
                auto player = std::make_unique<FakeAudioPlayer>(type, queue);
                local = player.get();
                return player;
            }
            DlnaPlayer::Options dlnaOptions;
            dlnaOptions.streamUrl = [base](AudioInfo item) -> QCoro::Task<std::optional<QString>> {
                co_return base + QStringLiteral("/media/") + item.itemId
                    + QStringLiteral(".wav?u=tonvale&t=secret");
            };
            dlnaOptions.coverUrl
                = [](AudioInfo) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
            // The renderer counts its volume from 0 to 100, so the tests find this as 40 there.
            dlnaOptions.dlnaVolume = [] { return 0.4; };
            auto player
                = std::make_unique<DlnaPlayer>(queue, createNativeDlnaControl(), dlnaOptions);
            dlna = player.get();
            return player;
        };
        manager = std::make_unique<PlayerManager>(std::move(options));
        ASSERT_TRUE(wait(manager->init()));
    }
    void TearDown() override
    {
        if (!reason.isEmpty())
            return;
        // The suite shares the renderer, so one still selected is let go before the next test.
        // This needs the manager, which owns the player, and so comes before its reset.
        if (dlna && dlna->selectedKey())
            wait(dlna->stopForSwitch());
        // The manager goes before the server, as its player hands out stream URLs that point
        // there.
        manager.reset();
        media.reset();
        PlaybackStoreTest::TearDown();
    }

    // Goes by type and name, since the list also holds the output of this computer; without a
    // match the result is empty.
    std::optional<OutputDevice> findRenderer(const QList<OutputDevice> &devices) const
    {
        for (const OutputDevice &device : devices)
            if (device.playerType == PlayerType::dlna
                && device.name == DlnaRendererPeer::rendererName())
                return device;
        return std::nullopt;
    }
    // Whole seconds, rounded down: 1999 ms count as 1. Without a position the result is 0.
    qint64 dlnaSeconds() const { return dlna->position().value_or(0ms).count() / 1000; }

    // Long enough to pause, seek to 4 s and play on, yet short enough for a test to wait for the
    // end of the song.
    static constexpr int kTrackSeconds = 7;
    static inline DlnaRendererPeer *peer = nullptr;
    static inline QString reason;
    std::optional<TestHttpServer> media;
    std::unique_ptr<PlayerManager> manager;
    // Both players are null until the factory has made them, and must not be used once the manager
    // is reset.
    FakeAudioPlayer *local = nullptr;
    DlnaPlayer *dlna = nullptr;
    QStringList notices;
};

TEST_F(DlnaRendererTest, PlaysAQueueOnTheRendererAndComesBackAtTheReadPosition)
{
    QElapsedTimer searching;
    searching.start();
    const QList<OutputDevice> devices = wait(manager->outputDevices());
    EXPECT_LT(searching.elapsed(), 4500);
    ASSERT_GE(devices.size(), 2);
    EXPECT_EQ(devices.at(0).id, QStringLiteral("local"));
    const std::optional<OutputDevice> renderer = findRenderer(devices);
    ASSERT_TRUE(renderer) << "the search did not list gmediarender";
    EXPECT_EQ(renderer->connectingState, ConnectingState::disconnected);

    wait(manager->switchPlayer(*renderer));
    ASSERT_EQ(manager->currentType(), PlayerType::dlna);
    EXPECT_EQ(findRenderer(dlna->knownDevices())->connectingState, ConnectingState::connected);

    wait(manager->playQueue(
        PlayQueue::create(audioItems(2), 0, QStringLiteral("album=1"), PlayMode::all)));
    // Asks the renderer itself and not the player, so this shows that the command arrived there
    // and took effect.
    ASSERT_TRUE(
        spinUntil([] { return DlnaRendererPeer::rendererTransportState() == "PLAYING"; }, 8000));
    EXPECT_EQ(DlnaRendererPeer::rendererVolume(), 40);
    // Now the player's own view: it has to learn that the renderer plays and to read a position of
    // at least 1 s.
    ASSERT_TRUE(spinUntil([this] { return dlna->isPlaying() && dlnaSeconds() >= 1; }, 8000));
    EXPECT_FALSE(media->requestsTo(QStringLiteral("/media/s0.wav")).isEmpty());

    wait(dlna->pause());
    EXPECT_TRUE(spinUntil(
        [] { return DlnaRendererPeer::rendererTransportState() == "PAUSED_PLAYBACK"; }, 5000));
    EXPECT_FALSE(dlna->isPlaying());
    wait(dlna->play());
    EXPECT_TRUE(spinUntil([this] { return dlna->isPlaying(); }, 5000));

    wait(dlna->setVolume(0.3));
    EXPECT_EQ(DlnaRendererPeer::rendererVolume(), 30);

    wait(dlna->seek(4s));
    EXPECT_TRUE(spinUntil([this] { return dlnaSeconds() >= 4; }, 5000));

    // The end of the first song moves the queue on, and the renderer plays the second.
    ASSERT_TRUE(spinUntil(
        [this] { return manager->currentItem() && manager->currentItem()->itemId == "s1"; },
        15000));
    EXPECT_TRUE(spinUntil(
        [this] { return !media->requestsTo(QStringLiteral("/media/s1.wav")).isEmpty(); }, 5000));
    // At least 2 s into the second song, so that the position taken over below cannot be mistaken
    // for a start from zero.
    ASSERT_TRUE(spinUntil([this] { return dlna->isPlaying() && dlnaSeconds() >= 2; }, 10000));

    // Back to this computer: it plays on from the renderer's last read position.
    const qint64 read = dlna->position()->count();
    // Drops the earlier calls, so that just the three of the switch back are left: selecting,
    // playing and seeking.
    local->clearCalls();
    wait(manager->switchPlayer(localOutputDevices().at(0)));
    EXPECT_EQ(manager->currentType(), PlayerType::local);
    ASSERT_EQ(local->calls().size(), 3);
    EXPECT_EQ(local->calls().mid(0, 2),
        (QStringList{QStringLiteral("selectDevice(local)"), QStringLiteral("play")}));
    // The position of the last reading, which may have come in while the switch ran.
    const QString seek = local->calls().at(2);
    ASSERT_TRUE(seek.startsWith(QStringLiteral("seek(")));
    // "seek(" takes 5 characters and the closing bracket one: "seek(2345)" has 10, so mid(5, 4)
    // gives 2345.
    const qint64 resumed = seek.mid(5, seek.size() - 6).toLongLong();
    EXPECT_GE(resumed, read);
    EXPECT_LE(resumed, read + 1000);
    EXPECT_GE(resumed, 2000);
    EXPECT_TRUE(spinUntil(
        [] { return DlnaRendererPeer::rendererTransportState() == "PAUSED_PLAYBACK"; }, 5000));
    EXPECT_FALSE(dlna->selectedKey());
}

TEST_F(DlnaRendererTest, ThePickerSwitchesToTheRendererPlaysThereAndComesBackHere)
{
    // What the output picker's rows do, as their taps call it: the renderer is found by the
    // picker's search, chosen, plays the queue, and this computer chosen back takes it over.
    OutputDevicePicker picker([this] { return manager.get(); });
    // refresh() returns while the search still runs; the list is read only once isBusy() has
    // turned false.
    picker.refresh();
    ASSERT_TRUE(spinUntil([&] { return !picker.isBusy(); }, 8000));
    ASSERT_GE(picker.deviceList().size(), 2);
    EXPECT_EQ(picker.deviceList().at(0).id, QStringLiteral("local"));
    const std::optional<OutputDevice> renderer = findRenderer(picker.deviceList());
    ASSERT_TRUE(renderer) << "the picker did not list gmediarender";

    // choose() takes just the id and does not wait for the switch, so the test watches the
    // manager's type.
    picker.choose(renderer->id);
    ASSERT_TRUE(spinUntil([this] { return manager->currentType() == PlayerType::dlna; }, 8000));
    wait(manager->playQueue(
        PlayQueue::create(audioItems(2), 0, QStringLiteral("album=1"), PlayMode::all)));
    ASSERT_TRUE(
        spinUntil([] { return DlnaRendererPeer::rendererTransportState() == "PLAYING"; }, 8000));
    ASSERT_TRUE(spinUntil([this] { return dlna->isPlaying() && dlnaSeconds() >= 1; }, 8000));
    // The picker's list says which output is in use after a refresh.
    picker.refresh();
    ASSERT_TRUE(spinUntil([&] { return !picker.isBusy(); }, 8000));
    const std::optional<OutputDevice> chosen = findRenderer(picker.deviceList());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->connectingState, ConnectingState::connected);

    // Cleared right before the choice, so that the calls checked below come from the switch back.
    local->clearCalls();
    picker.choose(QStringLiteral("local"));
    ASSERT_TRUE(spinUntil([this] { return manager->currentType() == PlayerType::local; }, 8000));
    EXPECT_TRUE(spinUntil([this] { return local->calls().contains(QStringLiteral("play")); }, 5000))
        << local->calls().join(u' ').toStdString();
    EXPECT_TRUE(local->calls().contains(QStringLiteral("selectDevice(local)")));
    // The renderer itself must be paused, or it would go on playing next to this computer.
    EXPECT_TRUE(spinUntil(
        [] { return DlnaRendererPeer::rendererTransportState() == "PAUSED_PLAYBACK"; }, 5000));
    EXPECT_FALSE(dlna->selectedKey());
}

TEST_F(DlnaRendererTest, ARendererThatWentAwayKeepsTheOutputHere)
{
    // Kept from before the renderer leaves, so that the switch below can ask for a device that is
    // no longer listed.
    const std::optional<OutputDevice> renderer = findRenderer(wait(manager->outputDevices()));
    ASSERT_TRUE(renderer);
    peer->stopRenderer(); // it says goodbye
    // Each pass runs a whole search, until one comes back without the renderer.
    const bool gone = spinUntil([this] { return !findRenderer(wait(dlna->devices())); }, 15000);
    // Started again before the assertions, because a failed ASSERT leaves the test at once and the
    // other tests share this renderer.
    const bool back = peer->startRenderer();
    ASSERT_TRUE(gone) << "the renderer is still listed after it left";
    ASSERT_TRUE(back);

    // Music has to be playing here first, or the switch would have nothing to pause and take up
    // again.
    local->setPlaying(true);
    local->clearCalls();
    wait(manager->switchPlayer(*renderer));
    EXPECT_EQ(manager->currentType(), PlayerType::local);
    EXPECT_EQ(notices, QStringList{QStringLiteral("device not found")});
    // The switch paused this computer, and its music goes on after the refusal.
    EXPECT_EQ(local->calls(), (QStringList{QStringLiteral("pause"), QStringLiteral("play")}));
}

// A renderer of our own that answers every SOAP action with what the case says; an SSDP
// answer of its own makes the search find it.
class FakeRenderer
{
public:
    // Stands in both the description and the search answer, which must agree; the test picks this
    // renderer out of the search result by it.
    static constexpr auto kUdn = "uuid:5f3c2a10-0d7e-4b8f-9c61-6e2f6a7b1d20";

    FakeRenderer()
        : m_http(DlnaRendererPeer::controlAddress())
    {
        m_http.on(QStringLiteral("/description.xml"),
            TestHttpServer::Response{200, description(), "text/xml", {}});
        m_http.on(QStringLiteral("/scpd.xml"),
            TestHttpServer::Response{200,
                "<?xml version=\"1.0\"?><scpd xmlns=\"urn:schemas-upnp-org:service-1-0\">"
                "<specVersion><major>1</major><minor>0</minor></specVersion></scpd>",
                "text/xml", {}});
        // Reads the status and the body at each request, so answer() changes later replies without
        // a new handler.
        m_http.on(QStringLiteral("/control"),
            [this](const TestHttpServer::Request &, QHttpServerResponder &&responder) {
                TestHttpServer::respond(responder, {m_status, m_answer, "text/xml", {}});
            });
        // SSDP searches arrive on port 1900. The port is shared, since other SSDP listeners on the
        // same host may hold it too.
        m_ssdp.bind(
            QHostAddress::AnyIPv4, 1900, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
        // Joins the SSDP multicast group on the interface that has the control address. Without
        // the join the socket would not get the searches, which are sent to the group and not to
        // this host.
        for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
            for (const QNetworkAddressEntry &entry : interface.addressEntries())
                if (entry.ip() == DlnaRendererPeer::controlAddress())
                    m_ssdp.joinMulticastGroup(
                        QHostAddress(QStringLiteral("239.255.255.250")), interface);
        }
        QObject::connect(&m_ssdp, &QUdpSocket::readyRead, [this] { answerSearches(); });
    }

    // Holds for the actions of both services, as they share one control URL, until the next call.
    void answer(int status, QByteArray body)
    {
        m_status = status;
        m_answer = std::move(body);
    }

private:
    QByteArray description() const
    {
        return "<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
               "<specVersion><major>1</major><minor>0</minor></specVersion><device>"
               "<deviceType>urn:schemas-upnp-org:device:MediaRenderer:1</deviceType>"
               "<friendlyName>Broken Renderer</friendlyName><UDN>"
            + QByteArray(kUdn) + "</UDN><serviceList>" + service("AVTransport")
            + service("RenderingControl") + "</serviceList></device></root>";
    }
    // The paths are relative and the description names no base, so a control point resolves them
    // against the address from which it loaded the description.
    static QByteArray service(const QByteArray &name)
    {
        return "<service><serviceType>urn:schemas-upnp-org:service:" + name
            + ":1</serviceType><serviceId>urn:upnp-org:serviceId:" + name
            + "</serviceId><SCPDURL>/scpd.xml</SCPDURL><controlURL>/control</controlURL>"
              "<eventSubURL>/event</eventSubURL></service>";
    }
    void answerSearches()
    {
        // One readyRead can stand for several datagrams, and one left unread would hold back
        // further signals, so the queue is emptied here.
        while (m_ssdp.hasPendingDatagrams()) {
            QHostAddress sender;
            quint16 port = 0;
            QByteArray datagram(int(m_ssdp.pendingDatagramSize()), Qt::Uninitialized);
            m_ssdp.readDatagram(datagram.data(), datagram.size(), &sender, &port);
            // The group also carries announcements of other devices; they have to be read off the
            // socket but get no answer.
            if (!datagram.startsWith("M-SEARCH"))
                continue;
            // LOCATION leads the control point to the description, and the empty line at the end
            // closes the header. The reply goes straight to the sender and not to the group, as
            // SSDP has it.
            const QByteArray reply = "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=100\r\nEXT:\r\n"
                                     "LOCATION: "
                + m_http.url(QStringLiteral("/description.xml")).toString().toLatin1()
                + "\r\nSERVER: Linux/6 UPnP/1.0 fake/1\r\n"
                  "ST: urn:schemas-upnp-org:device:MediaRenderer:1\r\nUSN: "
                + QByteArray(kUdn) + "::urn:schemas-upnp-org:device:MediaRenderer:1\r\n\r\n";
            m_ssdp.writeDatagram(reply, sender, port);
        }
    }

    TestHttpServer m_http;
    QUdpSocket m_ssdp;
    int m_status = 200;
    QByteArray m_answer;
};

TEST_F(DlnaRendererTest, MalformedRendererAnswersAreErrors)
{
    // Has to be listening before the search below goes out, or it would miss the question that it
    // answers.
    FakeRenderer fake;
    std::unique_ptr<DlnaControl> control = createNativeDlnaControl();
    std::optional<DlnaRenderer> broken;
    // The real renderer may be in the list as well, so the fake one is picked by its key.
    for (const auto &[key, renderer] : wait(control->search(3)))
        if (key == QLatin1String(FakeRenderer::kUdn))
            broken = renderer;
    ASSERT_TRUE(broken) << "the search did not find the fake renderer";
    // The name stands only in the description, so this shows that the control point has loaded it.
    EXPECT_EQ(control->rendererName(*broken), QStringLiteral("Broken Renderer"));

    // Opens the body only; the rows that are meant to be complete XML close it themselves.
    const QByteArray envelope = "<?xml version=\"1.0\"?><s:Envelope "
                                "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>";
    struct Case
    {
        const char *what;
        int status;
        QByteArray body;
    };
    // Each row fails at another step: text that is no XML, XML that ends inside an element, a
    // response without its values, values that cannot be parsed, and a fault reported by the
    // renderer with status 500.
    const Case cases[] = {
        {"not XML", 200, "this is no answer"},
        {"cut short", 200, envelope + "<u:GetPositionInfoResponse><TrackDuration>0:0"},
        {"missing values", 200, envelope + "<u:GetTransportInfoResponse/></s:Body></s:Envelope>"},
        {"bad values", 200,
            envelope
                + "<u:R><TrackDuration>99:99:99:99</TrackDuration><RelTime>x</RelTime>"
                  "<CurrentTransportState>DANCING</CurrentTransportState></u:R>"
                  "</s:Body></s:Envelope>"},
        {"fault", 500,
            envelope
                + "<s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring>"
                  "<detail><UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\"><errorCode>701"
                  "</errorCode><errorDescription>Transition not available</errorDescription>"
                  "</UPnPError></detail></s:Fault></s:Body></s:Envelope>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fake.answer(c.status, c.body);
        // One body answers both actions, whichever response it names. Either call has to throw and
        // not hand back a default such as position 0 or stopped.
        EXPECT_THROW(wait(control->position(*broken)), std::runtime_error);
        EXPECT_THROW(wait(control->playbackState(*broken)), std::runtime_error);
    }
    // The media query and a command are held to the same rule: play() returns no value, yet it
    // must not take a broken reply with status 200 for success.
    fake.answer(200, "<broken");
    EXPECT_THROW(wait(control->mediaInfo(*broken)), std::runtime_error);
    EXPECT_THROW(wait(control->play(*broken)), std::runtime_error);
}
} // namespace
