#include "playback/proxy/proxy_stream_source.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/http/audio_content_type.h"
#include "core/http/http_client_holder.h"
#include "core/http/http_failure.h"
#include "core/log/app_logger.h"

#include <QCoroTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <stdexcept>

namespace {

const QString kTag = QStringLiteral("ProxyHttpServer");

std::runtime_error statusError(int status)
{
    return std::runtime_error(QStringLiteral("HTTP Status Error: %1").arg(status).toStdString());
}

// A GET of the upstream as a stream; every answer but `expected` fails with the status text.
// A plain-http upstream is asked on this thread's own socket: a player waits for its first
// bytes, and the network access manager's thread hops cost more than a near server's answer.
QCoro::Task<std::unique_ptr<HttpByteStream>> upstreamStream(
    QString url, HttpHeaders headers, std::shared_ptr<HttpCancelToken> cancelToken, int expected)
{
    std::shared_ptr<SharedHttpClient> client = co_await sharedHttpClient();
    std::unique_ptr<HttpByteStream> stream;
    std::optional<int> refused;
    try {
        stream = co_await client->getStream(
            url, headers, cancelToken, HttpStreamRoute::socketWhenPlain);
    } catch (const HttpFailure &failure) {
        if (!failure.statusCode())
            throw;
        refused = failure.statusCode();
    }
    if (refused)
        throw statusError(*refused);
    if (stream->statusCode() != expected)
        throw statusError(stream->statusCode());
    co_return stream;
}

QByteArray headerOf(const HttpByteStream &stream, const QByteArray &name)
{
    for (const auto &[key, value] : stream.headers())
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

std::optional<qint64> lengthOf(const QByteArray &value)
{
    bool ok = false;
    const qint64 length = value.trimmed().toLongLong(&ok);
    if (!ok || length < 0)
        return std::nullopt;
    return length;
}

// The total of "bytes a-b/total"; none for "*" or anything unreadable.
std::optional<qint64> totalOfContentRange(const QByteArray &value)
{
    const qsizetype slash = value.lastIndexOf('/');
    if (slash < 0)
        return std::nullopt;
    return lengthOf(value.mid(slash + 1));
}

// Header values come from the server or from a file on disk: no line breaks reach an answer.
QString singleLine(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text.trimmed();
}

} // namespace

std::optional<ByteRange> parseRangeHeader(const QByteArray &value)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^bytes=(\d+)(-(\d+)?)?)"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(value));
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    ByteRange range;
    range.start = match.captured(1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    if (match.hasCaptured(3)) {
        const qint64 end = match.captured(3).toLongLong(&ok);
        // A range that ends before it starts is no range: the whole body is asked for.
        if (!ok || end < range.start)
            return std::nullopt;
        // The largest end there is lies past every body: it asks for the rest, and its
        // exclusive end would not fit.
        if (end < std::numeric_limits<qint64>::max())
            range.end = end;
    }
    return range;
}

QByteArray contentRangeText(qint64 start, qint64 end, std::optional<qint64> total)
{
    return "bytes " + QByteArray::number(start) + '-' + QByteArray::number(end) + '/'
        + (total ? QByteArray::number(*total) : QByteArray("*"));
}

std::shared_ptr<ProxyStreamSource> ProxyStreamSource::create(
    QString upstreamUrl, QString songId, QString cacheFile, FinishCallback onFinished)
{
    return std::shared_ptr<ProxyStreamSource>(new ProxyStreamSource(
        std::move(upstreamUrl), std::move(songId), std::move(cacheFile), std::move(onFinished)));
}

ProxyStreamSource::ProxyStreamSource(
    QString upstreamUrl, QString songId, QString cacheFile, FinishCallback onFinished)
    : m_upstreamUrl(std::move(upstreamUrl))
    , m_songId(std::move(songId))
    , m_cacheFile(std::move(cacheFile))
    , m_onFinished(std::move(onFinished))
    , m_progress(QFileInfo(m_cacheFile).isFile() ? 1.0 : 0.0)
{
}

ProxyStreamSource::~ProxyStreamSource() = default;

QString ProxyStreamSource::contentType() const
{
    QFile mime(mimeFile());
    if (mime.open(QIODevice::ReadOnly)) {
        const QString type = singleLine(QString::fromUtf8(mime.read(1024)));
        if (!type.isEmpty())
            return type;
    }
    return QStringLiteral("audio/mpeg");
}

void ProxyStreamSource::shutdown()
{
    m_shutDown = true;
    m_onFinished = nullptr;
    if (std::shared_ptr<Download> download = std::exchange(m_download, nullptr)) {
        if (download->cancelToken)
            download->cancelToken->cancel();
        if (download->part) {
            download->part->abort();
            download->part->join();
        }
        QFile::remove(partFile());
        for (const auto &forwarder : download->forwarders)
            forwarder->fail(QStringLiteral("the proxy stopped"));
    }
    failPending(QStringLiteral("the proxy stopped"));
}

QCoro::Task<void> ProxyStreamSource::serve(
    ProxyRequest request, QPointer<ProxyConnection> connection)
{
    const std::shared_ptr<ProxyStreamSource> keep = shared_from_this();
    const std::optional<ByteRange> range = parseRangeHeader(request.header("range"));
    std::optional<qint64> start;
    std::optional<qint64> end;
    if (range) {
        start = range->start;
        if (range->end)
            end = *range->end + 1;
    }
    RangeResponse answer;
    QString failure;
    try {
        answer = co_await open(start, end);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!connection || !connection->isOpen()) {
        if (answer.body)
            answer.body->cancel();
        co_return;
    }
    if (!failure.isEmpty()) {
        logError(kTag, QStringLiteral("代理请求失败: ") + failure);
        connection->answer(500);
        co_return;
    }

    QList<QPair<QByteArray, QByteArray>> headers;
    headers.emplaceBack("content-type", answer.contentType.toUtf8());
    if (answer.acceptRanges)
        headers.emplaceBack("accept-ranges", "bytes");
    // A body of unknown length goes out chunked, so that a cut one is told from a whole one.
    const bool canChunk = request.version == "HTTP/1.1";
    int status = 200;
    bool chunked = false;
    if (answer.unsatisfiable) {
        status = 416;
    } else if (!range || !answer.start) {
        if (answer.contentLength)
            headers.emplaceBack("content-length", QByteArray::number(*answer.contentLength));
        else
            chunked = canChunk;
    } else if (answer.contentLength) {
        status = 206;
        const qint64 last = *answer.start + *answer.contentLength - 1;
        headers.emplaceBack("content-length", QByteArray::number(*answer.contentLength));
        headers.emplaceBack("content-range", contentRangeText(*answer.start, last, answer.total));
    } else if (*answer.start == 0) {
        chunked = canChunk; // the whole body from its first byte
    } else {
        status = 416; // a range whose length nobody knows cannot be framed
    }
    if (status == 416) {
        if (answer.body)
            answer.body->cancel();
        QList<QPair<QByteArray, QByteArray>> refused;
        refused.emplaceBack("content-range",
            "bytes */" + (answer.total ? QByteArray::number(*answer.total) : QByteArray("*")));
        connection->answer(416, refused);
        co_return;
    }
    connection->writeHead(status, headers, chunked);

    const std::weak_ptr<ProxyBody> body = answer.body;
    connection->setOnClosed([body] {
        if (const std::shared_ptr<ProxyBody> running = body.lock())
            running->cancel();
    });
    bool ended = false;
    QString broken;
    for (;;) {
        std::optional<QByteArray> piece;
        try {
            piece = co_await answer.body->next();
        } catch (...) {
            broken = errorText(std::current_exception());
        }
        if (!connection || !connection->isOpen())
            break;
        if (!broken.isEmpty())
            break;
        if (!piece) {
            ended = true;
            break;
        }
        QByteArray bytes = std::move(*piece);
        const bool sent = co_await connection->write(bytes);
        if (!sent)
            break;
    }
    if (!broken.isEmpty() && connection) {
        logError(kTag, QStringLiteral("代理请求失败: ") + broken);
        connection->abort();
    } else if (ended) {
        logDebug(kTag, QStringLiteral("代理请求完成 ") + m_songId);
        connection->finish();
        if (m_onFinished)
            m_onFinished(m_songId, m_cacheFile);
    } else {
        answer.body->cancel();
    }
}

QCoro::Task<RangeResponse> ProxyStreamSource::open(
    std::optional<qint64> start, std::optional<qint64> end)
{
    const std::shared_ptr<ProxyStreamSource> keep = shared_from_this();
    if (m_shutDown)
        throw std::runtime_error("the proxy stopped");
    if (QFileInfo(m_cacheFile).isFile()) {
        if (m_onFinished)
            m_onFinished(m_songId, m_cacheFile);
        co_return answerFromFile(start, end);
    }
    Pending request{start, end, AsyncCompletion<RangeResponse>::create()};
    m_pending.push_back(request);
    if (!m_download && !m_finishing) {
        m_download = std::make_shared<Download>();
        m_download->cancelToken = std::make_shared<HttpCancelToken>();
        runDetached(nullptr, runDownload(m_download));
    } else if (m_download && m_download->bodyOpen) {
        answerPending(m_download); // the download is under way: no wait for its next chunk
    }
    std::shared_ptr<AsyncCompletion<RangeResponse>> answer = request.answer;
    co_return co_await wait(answer);
}

RangeResponse ProxyStreamSource::answerFromFile(
    std::optional<qint64> start, std::optional<qint64> end)
{
    const qint64 length = QFileInfo(m_cacheFile).size();
    RangeResponse answer;
    answer.acceptRanges = true;
    answer.contentType = contentType();
    const qint64 from = start.value_or(0);
    if (start && from >= length) {
        answer.unsatisfiable = true;
        answer.total = length;
        return answer;
    }
    const qint64 to = end ? std::min(*end, length) : length;
    if (start)
        answer.total = length;
    answer.contentLength = to - from;
    answer.start = start;
    answer.body = std::make_shared<FileRangeBody>(m_cacheFile, from, to);
    return answer;
}

QCoro::Task<void> ProxyStreamSource::runDownload(std::shared_ptr<Download> download)
{
    const std::shared_ptr<ProxyStreamSource> keep = shared_from_this();
    QString failure;
    try {
        HttpHeaders none;
        const QString url = m_upstreamUrl;
        std::shared_ptr<HttpCancelToken> token = download->cancelToken;
        std::unique_ptr<HttpByteStream> stream = co_await upstreamStream(url, none, token, 200);
        if (download != m_download)
            co_return; // stopped meanwhile
        download->stream = std::move(stream);
        // A compressed body arrives decoded: its announced length is not what is written.
        const QByteArray encoding = headerOf(*download->stream, "content-encoding").trimmed();
        if (encoding.isEmpty() || encoding.toLower() == "identity")
            download->total = lengthOf(headerOf(*download->stream, "content-length"));
        const QByteArray ranges = headerOf(*download->stream, "accept-ranges").trimmed();
        download->acceptRanges = !ranges.isEmpty() && ranges.toLower() != "none";
        const QString type
            = singleLine(QString::fromUtf8(headerOf(*download->stream, "content-type")));
        // An error page sent with status 200 is not kept in the song cache as the song.
        if (!mayBeAudioContentType(type))
            throw std::runtime_error(
                QStringLiteral("the answer is no audio: %1").arg(type).toStdString());
        download->contentType = type.isEmpty() ? QStringLiteral("audio/mpeg") : type;

        download->downloaded = 0;
        download->bodyOpen = true;
        // The answers go out with the headers: their first bytes follow as they arrive. The
        // part file and its thread come after them, out of the way of the first byte.
        answerPending(download);
        download->part = PartFileWriter::create(partFile(), m_writeGate);
        for (const std::shared_ptr<LiveForwarder> &forwarder : download->forwarders)
            forwarder->setWriter(download->part);
        for (;;) {
            std::optional<QByteArray> chunk = co_await download->stream->nextChunk();
            if (download != m_download)
                co_return;
            if (!chunk)
                break;
            onChunk(download, *chunk);
            const std::shared_ptr<PartFileWriter> part = download->part;
            if (part->queued() - part->written() > kMaxUnwrittenBytes) {
                download->waitingForDisk = true;
                PartFileWriter::Reach caughtUp = part->reached(part->queued() - kMaxUnwrittenBytes);
                co_await caughtUp;
                download->waitingForDisk = false;
                if (download != m_download)
                    co_return;
                if (const std::optional<QString> failed = part->failure())
                    throw std::runtime_error(failed->toStdString());
            }
        }
        // A body that stops short of its announced length was cut, however it ended.
        if (download->total && download->downloaded != *download->total)
            throw std::runtime_error(QStringLiteral("the body ended after %1 of %2 bytes")
                                         .arg(download->downloaded)
                                         .arg(*download->total)
                                         .toStdString());
        // The players have every byte; the cache file waits for the disk.
        closeForwarders(*download);
        const std::shared_ptr<PartFileWriter> part = download->part;
        part->close();
        PartFileWriter::Reach settled = part->settled();
        const bool whole = co_await settled;
        if (download != m_download)
            co_return;
        if (!whole)
            throw std::runtime_error(
                part->failure()
                    .value_or(QStringLiteral("%1 was not written whole").arg(partFile()))
                    .toStdString());
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!failure.isEmpty()) {
        onDownloadError(download, failure);
        co_return;
    }
    co_await finish(download);
}

void ProxyStreamSource::onChunk(std::shared_ptr<Download> download, const QByteArray &chunk)
{
    Download &d = *download;
    d.bodyStarted = true;
    const qint64 before = d.downloaded;
    d.downloaded += chunk.size();
    const int percent = !d.total ? 0
        : *d.total == 0          ? 100
                                 : static_cast<int>(d.downloaded * 100 / *d.total);
    if (percent != d.lastPercent) {
        d.lastPercent = percent;
        setProgress(percent / 100.0);
    }
    // A part file that could not be written is no copy of the song.
    if (const std::optional<QString> failed = d.part->failure())
        throw std::runtime_error(failed->toStdString());

    // The players get the bytes first; the disk gets them after, off this thread. A forwarder
    // that fell behind, and an answer that starts from the part file, wait for the writer.
    for (const std::shared_ptr<LiveForwarder> &forwarder : d.forwarders) {
        if (forwarder->isDone())
            continue;
        const std::optional<qint64> stop = forwarder->end();
        if (!stop || *stop > d.downloaded) {
            forwarder->push(chunk);
        } else {
            forwarder->push(chunk.left(std::max<qint64>(0, *stop - before)));
            forwarder->close();
        }
    }
    std::erase_if(d.forwarders, [](const auto &forwarder) { return forwarder->isDone(); });
    d.part->append(chunk);

    answerPending(download);
}

void ProxyStreamSource::closeForwarders(Download &download)
{
    for (const auto &forwarder : download.forwarders)
        forwarder->close();
    download.forwarders.clear();
}

void ProxyStreamSource::answerPending(const std::shared_ptr<Download> &download)
{
    if (m_pending.empty())
        return;
    Download &d = *download;
    // An answer reads the part file up to the downloaded count (waiting for the writer) and
    // is handed the chunks after it; nothing else runs until it has its file handle, so no
    // chunk falls between the two. A range that starts where the download stands is served
    // by it; one further on by a request of its own.
    const std::vector<Pending> waiting = std::exchange(m_pending, {});
    for (const Pending &request : waiting) {
        const bool now = !d.acceptRanges || !request.start || *request.start <= d.downloaded;
        if (!now) {
            runDetached(nullptr, fetchSeparately(download, request));
            continue;
        }
        try {
            request.answer->complete(answerNow(d, request));
        } catch (...) {
            request.answer->fail(std::current_exception());
        }
    }
}

RangeResponse ProxyStreamSource::answerNow(Download &download, const Pending &request)
{
    // A server without ranges cannot serve a later start: the body is the whole file, and the
    // answer says so (200 from byte 0, never a 206 over bytes that start at 0).
    const std::optional<qint64> start = download.acceptRanges ? request.start : std::nullopt;
    const std::optional<qint64> end = download.acceptRanges ? request.end : std::nullopt;
    const qint64 from = start.value_or(0);
    std::optional<qint64> to = end ? end : download.total;
    if (end && download.total)
        to = std::min(*end, *download.total);
    // No writer yet: nothing is downloaded, and the writer is handed to the forwarder when
    // it comes (before the first chunk).
    const std::shared_ptr<PartFileWriter> &writer = download.part;
    const QString dataFile = partFile();
    std::shared_ptr<ProxyBody> body;
    if (!to || *to > download.downloaded) {
        std::unique_ptr<FileRangeBody> stored;
        if (from < download.downloaded)
            stored = std::make_unique<FileRangeBody>(dataFile, from, download.downloaded, writer);
        auto forwarder = std::make_shared<LiveForwarder>(to, dataFile, download.downloaded, writer);
        download.forwarders.push_back(forwarder);
        body = std::make_shared<LiveBody>(std::move(stored), forwarder);
    } else if (*to > from) {
        body = std::make_shared<FileRangeBody>(dataFile, from, *to, writer);
    } else {
        body = std::make_shared<LiveBody>(nullptr, nullptr); // an empty range
    }
    RangeResponse answer;
    answer.acceptRanges = download.acceptRanges;
    if (start)
        answer.total = download.total;
    if (to)
        answer.contentLength = *to - from;
    answer.start = start;
    answer.contentType = download.contentType;
    answer.body = std::move(body);
    return answer;
}

QCoro::Task<void> ProxyStreamSource::fetchSeparately(
    std::shared_ptr<Download> download, Pending request)
{
    const std::shared_ptr<ProxyStreamSource> keep = shared_from_this();
    std::exception_ptr failure;
    try {
        const qint64 from = *request.start;
        std::optional<qint64> to = request.end ? request.end : download->total;
        if (to && download->total)
            to = std::min(*to, *download->total);
        if (download->total && from >= *download->total) {
            RangeResponse refused;
            refused.acceptRanges = true;
            refused.total = download->total;
            refused.unsatisfiable = true;
            request.answer->complete(refused);
            co_return;
        }
        HttpHeaders headers;
        headers.set("range",
            "bytes=" + QByteArray::number(from) + '-'
                + (to ? QByteArray::number(*to - 1) : QByteArray()));
        std::shared_ptr<HttpCancelToken> noToken;
        const QString url = m_upstreamUrl;
        std::unique_ptr<HttpByteStream> stream
            = co_await upstreamStream(url, headers, noToken, 206);
        RangeResponse answer;
        answer.acceptRanges = download->acceptRanges;
        answer.total = download->total ? download->total
                                       : totalOfContentRange(headerOf(*stream, "content-range"));
        answer.contentLength = to ? std::optional<qint64>(*to - from)
                                  : lengthOf(headerOf(*stream, "content-length"));
        answer.start = from;
        answer.contentType = download->contentType;
        answer.body = std::make_shared<UpstreamBody>(std::move(stream));
        request.answer->complete(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        request.answer->fail(failure);
}

QCoro::Task<void> ProxyStreamSource::finish(std::shared_ptr<Download> download)
{
    const std::shared_ptr<ProxyStreamSource> keep = shared_from_this();
    if (!download->total)
        setProgress(1.0);
    closeForwarders(*download); // and those that joined while the disk caught up
    download->part->join();
    m_download.reset();
    m_finishing = true;
    co_await QCoro::sleepFor(std::chrono::milliseconds(kRenameDelayMs));
    m_finishing = false;
    if (m_shutDown)
        co_return;
    if (QFileInfo::exists(m_cacheFile)) {
        // Another copy was put in place meanwhile: it holds the same song.
        QFile::remove(partFile());
    } else {
        // The type is kept for the cached copy only, and only now: its sync to disk never
        // holds up the first bytes a player waits for.
        QSaveFile mime(mimeFile());
        if (mime.open(QIODevice::WriteOnly)) {
            mime.write(download->contentType.toUtf8());
            mime.commit();
        }
        if (!QFile::rename(partFile(), m_cacheFile)) {
            logError(kTag, QStringLiteral("缓存文件改名失败: ") + m_cacheFile);
            QFile::remove(partFile());
            QFile::remove(mimeFile());
        }
    }
    answerPendingFromFile();
}

void ProxyStreamSource::onDownloadError(
    const std::shared_ptr<Download> &download, const QString &error)
{
    if (download != m_download)
        return; // stopped meanwhile: shutdown cleaned up
    m_download.reset();
    // The writer drops what is queued and stops after the write under way.
    if (download->part)
        download->part->abort();
    QFile::remove(partFile());
    for (const auto &forwarder : download->forwarders)
        forwarder->fail(error);
    download->forwarders.clear();
    failPending(error);
}

void ProxyStreamSource::failPending(const QString &error)
{
    const std::vector<Pending> waiting = std::exchange(m_pending, {});
    for (const Pending &request : waiting)
        request.answer->fail(std::make_exception_ptr(std::runtime_error(error.toStdString())));
}

void ProxyStreamSource::answerPendingFromFile()
{
    // Requests that came after the last chunk: the complete file answers them.
    const std::vector<Pending> waiting = std::exchange(m_pending, {});
    for (const Pending &request : waiting) {
        try {
            if (!QFileInfo(m_cacheFile).isFile())
                throw std::runtime_error("the download left no file");
            if (m_onFinished)
                m_onFinished(m_songId, m_cacheFile);
            request.answer->complete(answerFromFile(request.start, request.end));
        } catch (...) {
            request.answer->fail(std::current_exception());
        }
    }
}
