/*
 * Gives tests a logged-in PlexService that talks to a fake library over a loopback HTTP server.
 * SetUp fills the settings, generates the library and connects the service through the hub; a test
 * then drives the service and reads the requests back from the server. Timers run on a manual
 * clock, and saves of the settings are counted by their callback.
 */
#pragma once

#include "../service_test_support.h"
#include "plex_library_fake.h"

#include <gtest/gtest.h>

// A logged-in Plex client of the loopback library, through the hub's request clients.
class PlexLibraryFixture : public ::testing::Test
{
protected:
    using Query = QList<QPair<QString, QString>>;

    void SetUp() override
    {
        settings.deviceId = QStringLiteral("device-1");
        settings.clientName = QStringLiteral("Tonvale");
        settings.clientVersion = QStringLiteral("1.0.0");
        settings.device = QStringLiteral("Mac");
        settings.deviceName = QStringLiteral("Desk");
        // Set before connecting, so saves made during the login are counted as well.
        settings.onChanged = [this] { ++saves; };
        library.generate(30, 10, 2);
        service = library.connect(hub, settings);
        ASSERT_TRUE(service);
    }

    ServerConfig &config() { return service->config(); }
    QString base() const { return server.baseUrl() + u"/"_qs; }

    // The query of a request as sent: names and decoded values in order.
    static Query queryOf(const TestHttpServer::Request &request)
    {
        // A list of pairs keeps repeated names and their order, which a map would lose.
        Query items;
        for (const auto &[key, value] : request.query.queryItems(QUrl::FullyDecoded))
            items.append({key, value});
        return items;
    }
    // The requests since the last clear, as "METHOD path".
    QStringList sent() const
    {
        QStringList lines;
        for (const TestHttpServer::Request &r : server.requests())
            lines << methodName(r.method) + u' ' + r.path;
        return lines;
    }
    static QString methodName(QHttpServerRequest::Method method)
    {
        switch (method) {
        case QHttpServerRequest::Method::Get:
            return u"GET"_qs;
        case QHttpServerRequest::Method::Put:
            return u"PUT"_qs;
        case QHttpServerRequest::Method::Post:
            return u"POST"_qs;
        case QHttpServerRequest::Method::Delete:
            return u"DELETE"_qs;
        default:
            return u"OTHER"_qs;
        }
    }

    // The order matters: the hub is built from the clock and the library from the server, so each
    // stands after what it needs.
    std::shared_ptr<ManualClock> timers = std::make_shared<ManualClock>();
    MusicServiceHub hub{timers};
    TestHttpServer server;
    FakePlexLibrary library{server};
    MusicServerSettings settings;
    std::shared_ptr<PlexService> service;
    int saves = 0;
};
