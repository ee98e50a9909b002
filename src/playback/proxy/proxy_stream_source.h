#pragma once

#include "core/async/async_primitives.h"
#include "playback/proxy/part_file_writer.h"
#include "playback/proxy/proxy_body.h"
#include "playback/proxy/proxy_connection.h"

#include <QCoroTask>
#include <QFile>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class HttpCancelToken;
class HttpByteStream;

// Event-bus record: the proxy served a song to its end (posted a second after, by the player).
struct SongCachedEvent
{
    QString songId; // store _id
    bool operator==(const SongCachedEvent &) const = default;
};

// A range as a request asks for it: a start and an optional inclusive end.
struct ByteRange
{
    qint64 start = 0;
    std::optional<qint64> end;
    bool operator==(const ByteRange &) const = default;
};

// The first range of a "range" value ("bytes=100-", "bytes=0-499", "bytes=5-9,20-"); none for
// anything else.
std::optional<ByteRange> parseRangeHeader(const QByteArray &value);
// "bytes <start>-<end>/<total or *>".
QByteArray contentRangeText(qint64 start, qint64 end, std::optional<qint64> total);

// What the source answers to one request.
struct RangeResponse
{
    bool acceptRanges = false;
    std::optional<qint64> total;
    std::optional<qint64> contentLength;
    std::optional<qint64> start; // none: the body starts at byte 0 (status 200)
    QString contentType;
    std::shared_ptr<ProxyBody> body;
    // The range starts at or past the end of the data (status 416).
    bool unsatisfiable = false;
};

// One song behind the proxy: downloads the upstream stream once into the song's cache file and
// answers the engine's byte ranges from the complete file, from the part already downloaded
// followed by the live download, or through a separate ranged request to the server.
//
// The cache file appears only when the whole body arrived: as many bytes as the answer's
// content length, or a chunked body that ended cleanly. A cut or failed body leaves no file
// under the cache name (its ".part" file is removed), so a partial file is never taken for a
// song.
//
// The bytes go to the players as they arrive; the ".part" file is written after them, on a
// thread of its own (PartFileWriter), and becomes the cache file only once every byte is on
// disk.
class ProxyStreamSource : public std::enable_shared_from_this<ProxyStreamSource>
{
public:
    // Called each time a body has been served to its end, and each time a request is answered
    // from the complete file.
    using FinishCallback = std::function<void(const QString &songId, const QString &cacheFile)>;

    static constexpr int kRenameDelayMs = 100;
    // The most bytes of a download held in memory for a disk slower than the network: past it
    // the download reads no more until the disk catches up (the server waits meanwhile).
    static constexpr qint64 kMaxUnwrittenBytes = 8 * 1024 * 1024;

    static std::shared_ptr<ProxyStreamSource> create(
        QString upstreamUrl, QString songId, QString cacheFile, FinishCallback onFinished);
    ~ProxyStreamSource();

    const QString &songId() const { return m_songId; }
    const QString &cacheFile() const { return m_cacheFile; }
    QString partFile() const { return m_cacheFile + QStringLiteral(".part"); }
    QString mimeFile() const { return m_cacheFile + QStringLiteral(".mime"); }
    // The stored type of the answer, else "audio/mpeg".
    QString contentType() const;
    // Downloaded fraction 0..1 (1 once the file is complete).
    double progress() const { return m_progress; }
    bool isDownloading() const { return m_download != nullptr; }
    // A whole download waits a moment before its part file becomes the cached song.
    bool isFinishing() const { return m_finishing; }
    // The download waits for its part file to catch up.
    bool isWaitingForDisk() const { return m_download && m_download->waitingForDisk; }
    // Bytes of the download queued for its part file and not written yet.
    qint64 unwrittenBytes() const
    {
        return m_download && m_download->part
            ? m_download->part->queued() - m_download->part->written()
            : 0;
    }

    QCoro::Task<void> serve(ProxyRequest request, QPointer<ProxyConnection> connection);
    // `end` is exclusive.
    QCoro::Task<RangeResponse> open(std::optional<qint64> start, std::optional<qint64> end);

    // Stops the download and every answer fed by it (the proxy goes away); its writer thread
    // has ended when this returns.
    void shutdown();
    // Called on the writer thread before each write to the part file (tests hold the disk
    // back with it); for downloads started after the call.
    void setWriteGate(PartFileWriter::WriteGate gate) { m_writeGate = std::move(gate); }

private:
    struct Pending
    {
        std::optional<qint64> start;
        std::optional<qint64> end;
        std::shared_ptr<AsyncCompletion<RangeResponse>> answer;
    };
    struct Download
    {
        std::shared_ptr<HttpCancelToken> cancelToken;
        std::unique_ptr<HttpByteStream> stream;
        std::shared_ptr<PartFileWriter> part;
        std::optional<qint64> total;
        QString contentType;
        bool acceptRanges = false;
        qint64 downloaded = 0;
        int lastPercent = -1;
        bool bodyStarted = false;
        // The upstream's headers are in and the part file is open: requests are answered.
        bool bodyOpen = false;
        bool waitingForDisk = false;
        std::vector<std::shared_ptr<LiveForwarder>> forwarders;
    };

    ProxyStreamSource(
        QString upstreamUrl, QString songId, QString cacheFile, FinishCallback onFinished);

    RangeResponse answerFromFile(std::optional<qint64> start, std::optional<qint64> end);
    QCoro::Task<void> runDownload(std::shared_ptr<Download> download);
    void onChunk(std::shared_ptr<Download> download, const QByteArray &chunk);
    static void closeForwarders(Download &download);
    // Answers the requests waiting for the download from what it holds and brings.
    void answerPending(const std::shared_ptr<Download> &download);
    RangeResponse answerNow(Download &download, const Pending &request);
    QCoro::Task<void> fetchSeparately(std::shared_ptr<Download> download, Pending request);
    QCoro::Task<void> finish(std::shared_ptr<Download> download);
    void onDownloadError(const std::shared_ptr<Download> &download, const QString &error);
    void failPending(const QString &error);
    void answerPendingFromFile();
    void setProgress(double progress) { m_progress = progress; }

    QString m_upstreamUrl;
    QString m_songId;
    QString m_cacheFile;
    FinishCallback m_onFinished;
    std::shared_ptr<Download> m_download;
    // The download ended and its file is being put in place.
    bool m_finishing = false;
    std::vector<Pending> m_pending;
    double m_progress = 0.0;
    bool m_shutDown = false;
    PartFileWriter::WriteGate m_writeGate;
};
