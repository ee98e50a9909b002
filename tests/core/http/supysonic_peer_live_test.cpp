// Checks that the shared supysonic peer answers, so a broken fixture shows up as one clear
// failure rather than as failures of every client test.
#include "support/supysonic_peer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QUrlQuery>

#include <gtest/gtest.h>

TEST(SupysonicPeer, AnswersPingWithItsOldApiVersion)
{
    const auto peer = SupysonicPeer::running();
    ASSERT_TRUE(peer) << "the supysonic fixture is not running";
    QNetworkAccessManager nam;
    QUrl url(peer->baseUrl + QStringLiteral("/rest/ping.view"));
    QUrlQuery q;
    q.addQueryItem("u", peer->user);
    q.addQueryItem("p", peer->password);
    q.addQueryItem("c", "tonvale-test");
    q.addQueryItem("f", "json");
    url.setQuery(q);
    QNetworkReply *reply = nam.get(QNetworkRequest(url));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    ASSERT_TRUE(finished.wait(10000));
    const QByteArray body = reply->readAll();
    EXPECT_TRUE(body.contains("\"status\":\"ok\"")) << body.constData();
    EXPECT_TRUE(body.contains("\"version\":\"1.10.2\"")) << body.constData();
    reply->deleteLater();
}
