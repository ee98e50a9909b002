#pragma once

// What the sync benchmarks share: an empty store, the server's configuration and a sync
// repository on them, the peak memory of the process, and a loopback Subsonic server in a
// process of its own.
#include "service/config/music_server_settings.h"
#include "service/service_test_support.h"
#include "store/library_database.h"
#include "store/sync/sync_server_data_repository.h"
#include "support/app_parts.h"
#include "support/temp_dir.h"
#include "support/test_http_server.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <iostream>

// Turns the loop until `done`, sleeping while no event is due, as the app's loop does: a loop that
// polls would take a core from the threads that do the work.
template <typename Predicate> void turnLoopUntil(Predicate done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

template <typename T> T awaitLong(QCoro::Task<T> task)
{
    auto outcome = start(std::move(task));
    turnLoopUntil([&] { return outcome->done; });
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return *outcome->value;
}

struct BenchLibrary
{
    TempDir dir;
    std::shared_ptr<Database> db;
    MusicServerSettings settings;
    std::shared_ptr<MusicService> service;
    std::shared_ptr<SyncServerDataRepository> repository;
    std::optional<LibraryParts> library;

    // The server "bench" of `type` at `url`, current; the caller gives it its service.
    BenchLibrary(MusicServerType type, const QString &url)
    {
        db = awaitLong(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        library.emplace(db);
        ServerConfig config = configOf(type, {url});
        config.id = QStringLiteral("bench");
        ServerConfig &stored = settings.putServer(config);
        settings.currentServerId = stored.id;
    }
    ServerConfig &config() { return *settings.currentServer(); }

    // Closes the store and opens it again, as a start of the app does: nothing read before is
    // kept in memory.
    void reopen()
    {
        library.reset();
        db.reset();
        db = awaitLong(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        library.emplace(db);
    }

    void useService(std::shared_ptr<MusicService> serverService)
    {
        service = std::move(serverService);
        config().service = service;
        const MusicServerType type = service->serverType();
        SyncEnvironment env;
        env.serverSettings = [this] { return &settings; };
        env.currentService = [this] { return service; };
        env.currentServerType = [type] { return type; };
        env.incrementalSync = [] { return true; };
        env.database = [this] { return db; };
        repository = std::make_shared<SyncServerDataRepository>(env);
    }

    void sync()
    {
        auto handle = std::make_shared<SyncRunHandle>();
        repository->registerRun(QStringLiteral("bench"), handle);
        ReportFunction report = [](const BackgroundTaskReport &) {};
        awaitLong(repository->sync(report, false, std::nullopt));
        repository->unregisterRun(QStringLiteral("bench"), handle);
    }

    qint64 songRows()
    {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM song");
        const std::optional<SqlRow> row = awaitLong(db->queryFirst(sql));
        return row ? row->value(0).toLongLong() : 0;
    }
};

// The generated libraries' names: half of them Chinese, so the pinyin keys do real work.
namespace BenchNames {

inline QByteArray artistName(int artist)
{
    static const char *const chinese[] = {"周杰伦", "王菲", "陈奕迅", "邓紫棋", "林俊杰", "张学友"};
    if (artist % 2 == 0)
        return QByteArray(chinese[artist % 6]) + ' ' + QByteArray::number(artist);
    return "Artist " + QByteArray::number(artist);
}

inline QByteArray songTitle(int song)
{
    static const char *const chinese[] = {"夜空中最亮的星", "后来", "晴天", "红豆", "十年"};
    if (song % 2 == 0)
        return QByteArray(chinese[song % 5]) + ' ' + QByteArray::number(song);
    return "Song " + QByteArray::number(song) + " of the night";
}

inline QByteArray albumTitle(int album)
{
    return QByteArray(album % 3 == 0 ? "专辑 " : "Album ") + QByteArray::number(album);
}

// The date a generated row was added: five minutes after the one before.
inline QByteArray created(int index)
{
    return QDateTime(QDate(2015, 1, 1), QTime(0, 0), Qt::UTC)
        .addSecs(qint64(index) * 300)
        .toString(Qt::ISODateWithMs)
        .toLatin1();
}

} // namespace BenchNames

inline double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A Subsonic server for the sync benchmarks, on a thread of its own so that making its answers
// costs the client's loop nothing. Every route answers XML after `latencyMs` (a real server's few
// milliseconds per answer), with Nagle's algorithm off on every connection, as a real server
// sets it. "/bench/requests" answers the count of answers so far (that one not counted).
class BenchSubsonicServer
{
public:
    using Request = TestHttpServer::Request;
    using Body = std::function<QByteArray(const Request &)>;

    // `routes` runs on the server's thread and adds the routes through `answer`.
    BenchSubsonicServer(int latencyMs, std::function<void(BenchSubsonicServer &)> routes)
        : m_latencyMs(latencyMs)
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context, [this, &routes] { build(routes); }, Qt::BlockingQueuedConnection);
    }
    ~BenchSubsonicServer()
    {
        QMetaObject::invokeMethod(
            &m_context, [this] { m_server.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QString baseUrl() const { return m_baseUrl; }

    // The answer of `path` (XML unless said); for the routes.
    void answer(const QString &path, Body body, QByteArray type = "text/xml")
    {
        m_server->on(
            path, [this, body, type](const Request &request, QHttpServerResponder &&responder) {
                ++m_requests;
                if (QTcpSocket *socket = responder.socket())
                    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                auto answer = std::make_shared<TestHttpServer::Response>(
                    TestHttpServer::Response{200, body(request), type, {}});
                if (m_latencyMs <= 0) {
                    TestHttpServer::respond(responder, *answer);
                    return;
                }
                auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
                QTimer::singleShot(m_latencyMs, &m_context,
                    [held, answer] { TestHttpServer::respond(*held, *answer); });
            });
    }

    // The server itself, for routes of another kind (counts, a fallback); on its thread.
    TestHttpServer &server() { return *m_server; }

    // A whole number of the request's query, or `fallback`.
    static int number(const Request &request, const char *key, int fallback)
    {
        bool ok = false;
        const int value = request.query.queryItemValue(QString::fromLatin1(key)).toInt(&ok);
        return ok ? value : fallback;
    }

    // A successful Subsonic envelope around `inner`.
    static QByteArray envelope(const QByteArray &inner)
    {
        return R"(<?xml version="1.0" encoding="UTF-8"?><subsonic-response xmlns="http://subsonic.org/restapi" status="ok" version="1.16.1" type="bench" serverVersion="1.0">)"
            + inner + "</subsonic-response>";
    }

    // The "--serve" side of a benchmark program: prints the address and answers on the server's
    // thread until the client closes this process's input.
    int serveUntilInputCloses() const
    {
        std::cout << m_baseUrl.toStdString() << std::endl;
        while (std::getchar() != EOF) { }
        return 0;
    }

private:
    void build(const std::function<void(BenchSubsonicServer &)> &routes)
    {
        m_server = std::make_unique<TestHttpServer>();
        m_baseUrl = m_server->baseUrl();
        answer(QStringLiteral("/rest/ping"), [](const Request &) { return envelope({}); });
        answer(QStringLiteral("/rest/getUser"), [](const Request &request) {
            const QByteArray user = request.query.queryItemValue(QStringLiteral("u")).toUtf8();
            return envelope(R"(<user username=")" + user + R"(" adminRole="true"/>)");
        });
        routes(*this);
        m_server->on(QStringLiteral("/bench/requests"),
            [this](const Request &, QHttpServerResponder &&responder) {
                TestHttpServer::respond(responder,
                    TestHttpServer::Response{
                        200, QByteArray::number(m_requests.load()), "text/plain", {}});
            });
    }

    int m_latencyMs;
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<TestHttpServer> m_server;
    QString m_baseUrl;
    std::atomic<qint64> m_requests{0};
};

// A benchmark's server in a process of its own: the program started again with "--serve" and
// `arguments`; it prints its address, then answers until its input closes.
class BenchServerProcess
{
public:
    explicit BenchServerProcess(const QStringList &arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
            QStringList{QStringLiteral("--serve")} + arguments);
        m_process.waitForStarted();
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(1000);
        m_baseUrl = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~BenchServerProcess()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
    QString baseUrl() const { return m_baseUrl; }
    // The answers since the last `resetRequests`.
    qint64 requests()
    {
        QNetworkAccessManager network;
        QNetworkReply *reply
            = network.get(QNetworkRequest(QUrl(m_baseUrl + QStringLiteral("/bench/requests"))));
        turnLoopUntil([reply] { return reply->isFinished(); });
        const qint64 count = reply->readAll().toLongLong() - m_before;
        reply->deleteLater();
        return count;
    }
    void resetRequests()
    {
        m_before = 0;
        m_before = requests();
    }

private:
    QProcess m_process;
    QString m_baseUrl;
    qint64 m_before = 0;
};
