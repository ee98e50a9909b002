/*
 * Drives the connection lines controller of one Subsonic server against settings held in memory
 * and two loopback HTTP servers. make() stores a server configuration, lets the hub create its
 * service, and builds the controller from the server's id and the same settings object, so
 * whatever the controller changes can be read back through config(). The two settings callbacks
 * count saves and collect host events, which lets a test check that a refused operation reports
 * nothing. SetUp has to run before make(), because the hub is initialised with the settings there.
 */
#include "pages/settings/connection_lines_controller.h"

#include "service/music_service_hub.h"
#include "service/service_test_support.h"
#include "support/loopback_only_interceptor.h"
#include "support/test_http_server.h"

#include <gtest/gtest.h>

namespace {

const TestHttpServer::Response kPong{200,
    R"(<?xml version="1.0" encoding="UTF-8"?><subsonic-response xmlns="http://subsonic.org/restapi" status="ok" version="1.16.1"/>)",
    "text/xml; charset=UTF-8", {}};

// A Subsonic server with lines a, b, c (the user's) on loopback addresses; the service of
// the configuration uses line `inUse`.
class ConnectionLinesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Added to both of the hub's clients before init, so no request made from init onwards can
        // precede it.
        for (const auto &client : {hub.client(), hub.secondClient()})
            client->addInterceptor(std::make_shared<LoopbackOnlyInterceptor>());
        // The tests count on make() leaving this counter alone: after one make() and one
        // successful change the expected value is 1.
        settings.onChanged = [this] { ++saves; };
        settings.onHostChanged = [this](const OnHostChangedEvent &e) { hostEvents << e; };
        finish(hub.init(&settings));
        first.on("/rest/ping", kPong);
        second.on("/rest/ping", kPong);
    }

    // May be called repeatedly in one test, as DeletingLines does; id and controller then belong
    // to the latest call.
    void make(const std::vector<QString> &urls, int inUse)
    {
        ServerConfig &config = settings.putServer(configOf(MusicServerType::subsonic, urls));
        config.service = hub.createService(config);
        // The starting line is set on the service itself, so the controller has reported nothing
        // when a test begins.
        config.service->setHostIndex(inUse);
        id = config.id;
        controller = std::make_unique<ConnectionLinesController>(id, &settings);
    }
    // Looks the server up again on each call and dereferences the result, so make() must have run
    // first.
    ServerConfig &config() { return *settings.server(id); }
    QStringList hostUrls()
    {
        QStringList urls;
        for (const HostInfo &h : config().hosts)
            urls << h.url;
        return urls;
    }
    QStringList lineUrls() const
    {
        QStringList urls;
        for (const auto &line : controller->lines())
            urls << line.url;
        return urls;
    }

    // Declared before hub, whose initialiser takes it: members are initialised in declaration
    // order.
    std::shared_ptr<ManualClock> timers = std::make_shared<ManualClock>();
    MusicServiceHub hub{timers};
    MusicServerSettings settings;
    TestHttpServer first;
    TestHttpServer second;
    QString id;
    std::unique_ptr<ConnectionLinesController> controller;
    int saves = 0;
    QList<OnHostChangedEvent> hostEvents;
};

} // namespace

TEST_F(ConnectionLinesTest, DeletingLines)
{
    struct Case
    {
        int inUse;
        const char *remove;
        bool removed;
        // The index once the list has shrunk: with c in use at 2, removing a leaves b and c, so c
        // is now at 1.
        int hostIndexAfter;
    };
    const Case cases[] = {
        // A line before the one in use: the same line stays in use at a lower index.
        {2, "http://a/", true, 1},
        {0, "http://c/", true, 0},
        // The line in use stays.
        {1, "http://b/", false, 1},
        // Unknown address.
        {0, "http://zzz/", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.remove);
        make({"http://a/", "http://b/", "http://c/"}, c.inUse);
        // Taken before the deletion, because the index alone can't show that the same line is in
        // use: 2 may become 1, but the address must not change.
        const QString inUse = config().service->baseUrl();
        // The fixture lives through all the cases, so saves adds up and each case compares with
        // its own start.
        const int savesBefore = saves;
        EXPECT_EQ(controller->deleteLine(c.remove), c.removed);
        EXPECT_EQ(config().service->hostIndex(), c.hostIndexAfter);
        EXPECT_EQ(config().service->baseUrl(), inUse);
        EXPECT_EQ(hostUrls().size(), c.removed ? 2 : 3);
        EXPECT_EQ(lineUrls(), hostUrls());
        EXPECT_EQ(saves, savesBefore + (c.removed ? 1 : 0));
    }
    // The only line of a server stays.
    make({"http://solo/"}, 0);
    EXPECT_FALSE(controller->deleteLine("http://solo/"));
}

TEST_F(ConnectionLinesTest, AddingAndEditingLines)
{
    make({"http://a/", "http://b/"}, 1);
    EXPECT_TRUE(controller->addLine("http://c:4040/"));
    EXPECT_EQ(hostUrls(), QStringList({"http://a/", "http://b/", "http://c:4040/"}));
    EXPECT_TRUE(config().hosts.back().canModify);
    // An address the server already has adds nothing.
    EXPECT_FALSE(controller->addLine("http://a/"));
    EXPECT_EQ(hostUrls().size(), 3);
    // Two calls but one save: the refused duplicate stores nothing.
    EXPECT_EQ(saves, 1);
    // Editing the line in use moves the service at once, without a test.
    EXPECT_TRUE(controller->editLine("http://b/", "http://b2/"));
    EXPECT_EQ(config().service->baseUrl(), "http://b2/");
    EXPECT_EQ(controller->lines()[1].key, "http://b/");
    EXPECT_FALSE(controller->editLine("http://zzz/", "http://y/"));
    EXPECT_EQ(saves, 2);
}

TEST_F(ConnectionLinesTest, DraggingTheFirstLineBelowTheSecond)
{
    make({"http://a/", "http://b/", "http://c/"}, 0);
    EXPECT_TRUE(controller->moveLine("http://a/", "http://b/"));
    // The configuration keeps its order during the drag.
    EXPECT_EQ(hostUrls(), QStringList({"http://a/", "http://b/", "http://c/"}));
    // Writes the dragged order and corrects the index with it: a was at 0 and is now at 1. With
    // the old index the service would have moved to b.
    controller->applyOrder("http://a/");
    EXPECT_EQ(hostUrls(), QStringList({"http://b/", "http://a/", "http://c/"}));
    EXPECT_EQ(config().service->hostIndex(), 1);
    EXPECT_EQ(config().service->baseUrl(), "http://a/");
    EXPECT_EQ(saves, 1);
}

TEST_F(ConnectionLinesTest, SwitchingToAnotherServerLine)
{
    // The slash is part of the address, since the service's baseUrl() is compared with the whole
    // string below.
    const QString a = first.baseUrl() + "/";
    const QString b = second.baseUrl() + "/";
    // A loopback address like the other two, on a port where the test starts no server.
    const QString dead = "http://127.0.0.1:1/";
    make({a, b, dead}, 0);

    // A line that does not answer changes nothing.
    EXPECT_FALSE(valueOf(controller->switchTo(config().service, dead, controller->lines())));
    EXPECT_EQ(config().service->hostIndex(), 0);
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(hostEvents.isEmpty());

    EXPECT_TRUE(valueOf(controller->switchTo(config().service, b, controller->lines())));
    EXPECT_EQ(config().service->baseUrl(), b);
    // One ping reached the new line: switching tests a line first, unlike editing the line in use.
    EXPECT_EQ(second.requestsTo("/rest/ping").size(), 1);
    EXPECT_EQ(saves, 1);
    ASSERT_EQ(hostEvents.size(), 1);
    EXPECT_FALSE(hostEvents[0].isFirst);

    // Back to the main line.
    EXPECT_TRUE(valueOf(controller->switchTo(config().service, a, controller->lines())));
    EXPECT_EQ(config().service->hostIndex(), 0);
    EXPECT_TRUE(hostEvents.last().isFirst);
    // A line that is not in the list.
    EXPECT_FALSE(valueOf(controller->switchTo(config().service, "http://x/", controller->lines())));
}

TEST_F(ConnectionLinesTest, RowsTellTheMainAndBackupLines)
{
    // The second line is in use, so the main line is seen to be a matter of position and not of
    // use. The number in "Backup network 1" matches the row's index.
    make({"http://a/", "http://b/"}, 1);
    config().hosts[1].audioQuality = AudioQuality::high;
    const QVariantList rows = controller->lineRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap()["subtitle"].toString(), "Main network | Default");
    EXPECT_FALSE(rows[0].toMap()["inUse"].toBool());
    EXPECT_TRUE(rows[1].toMap()["subtitle"].toString().startsWith("Backup network 1 | "));
    EXPECT_TRUE(rows[1].toMap()["inUse"].toBool());
    // No server: no lines.
    ConnectionLinesController none(QString(), &settings);
    EXPECT_FALSE(none.hasServer());
    EXPECT_TRUE(none.lines().isEmpty());
    EXPECT_FALSE(none.addLine("http://a/"));
}
