#pragma once

#include "playback/proxy/proxy_stream_source.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <map>
#include <memory>

class QTcpServer;

// The local streaming proxy: a small HTTP server on 127.0.0.1 (a port the system picks) that
// serves each registered song from its ProxyStreamSource under "/<token>/id/<song id>".
//
// The token is random per instance: a request without it gets 403, so another user of this
// machine cannot read the user's streams through the proxy.
class ProxyHttpServer : public QObject
{
    Q_OBJECT
public:
    explicit ProxyHttpServer(QObject *parent = nullptr);
    ~ProxyHttpServer() override;

    void start();
    void stop();
    // Starts when not started; a failed server is closed first.
    void ensureStarted();
    bool isStarted() const { return m_started; }
    bool hasFailed() const { return m_failed; }
    quint16 port() const;

    // Serves the source under its song id and answers its URL. It replaces an earlier source
    // of that song, unless that one is downloading into the same file.
    QUrl registerSource(std::shared_ptr<ProxyStreamSource> source);
    QUrl registerStarted(std::shared_ptr<ProxyStreamSource> source);
    QUrl urlFor(const QString &songId) const;
    // The route of a URL's path without the token: "/id/<song id>?<query>".
    static QString routeKey(const QUrl &url);

    std::shared_ptr<ProxyStreamSource> sourceFor(const QString &songId) const;
    const QByteArray &token() const { return m_token; }

private:
    void onNewConnection();
    void dispatch(const ProxyRequest &request, QPointer<ProxyConnection> connection);

    std::unique_ptr<QTcpServer> m_server;
    bool m_started = false;
    bool m_failed = false;
    QByteArray m_token;
    std::map<QString, std::shared_ptr<ProxyStreamSource>> m_routes;
};
