#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QFile>
#include <QString>

#include <coroutine>
#include <deque>
#include <memory>
#include <optional>

class HttpByteStream;
class PartFileWriter;

// The body of one proxy answer, read piece by piece by the connection that sends it.
class ProxyBody
{
public:
    virtual ~ProxyBody() = default;
    // The next bytes; none at the end. Throws when the data behind it failed.
    virtual QCoro::Task<std::optional<QByteArray>> next() = 0;
    // The client went away: a waiting `next` ends and nothing more is read.
    virtual void cancel() = 0;
};

// The bytes [from, to) of a file, read from a handle opened at creation: a file renamed or
// removed meanwhile is still read as it was. Given the writer of the file, each read waits
// until the writer has put those bytes on disk.
class FileRangeBody final : public ProxyBody
{
public:
    static constexpr qint64 kPieceSize = 64 * 1024;

    // Throws std::runtime_error when the file cannot be opened.
    FileRangeBody(const QString &path, qint64 from, qint64 to,
        std::shared_ptr<PartFileWriter> writer = nullptr);
    QCoro::Task<std::optional<QByteArray>> next() override;
    void cancel() override { m_cancelled = true; }

private:
    QFile m_file;
    qint64 m_offset;
    qint64 m_remaining;
    std::shared_ptr<PartFileWriter> m_writer;
    bool m_cancelled = false;
};

// Hands the live chunks of a running download to one answer, up to an end offset (none: to
// the end of the download). A reader that falls behind by more than `kMaxBuffered` is served
// from the download's data file from then on, so a stalled client holds no growing memory.
class LiveForwarder
{
public:
    static constexpr qint64 kMaxBuffered = 8 * 1024 * 1024;

    // `dataFile`, when given, holds the download's bytes on disk, the first chunk this
    // forwarder is handed starting at `fileOffset`. Given its writer, the download writes every
    // chunk there after it pushes it, and a read from the file waits for the writer; without
    // one, the file holds the bytes before they are pushed.
    explicit LiveForwarder(std::optional<qint64> end, QString dataFile = {}, qint64 fileOffset = 0,
        std::shared_ptr<PartFileWriter> writer = nullptr)
        : m_end(end)
        , m_dataFile(std::move(dataFile))
        , m_fileOffset(fileOffset)
        , m_writer(std::move(writer))
    {
    }

    std::optional<qint64> end() const { return m_end; }
    // The writer of the data file, for a forwarder made before it.
    void setWriter(std::shared_ptr<PartFileWriter> writer)
    {
        if (!m_writer)
            m_writer = std::move(writer);
    }
    // Bytes pushed and not read yet that are held in memory.
    qint64 bufferedBytes() const { return m_buffered; }
    bool readsFromFile() const { return m_file.isOpen(); }
    // Closed, failed or given up by its reader: the download drops it.
    bool isDone() const { return m_closed || m_error || m_cancelled; }

    void push(QByteArray bytes);
    void close();
    void fail(const QString &error);
    void cancel();

    QCoro::Task<std::optional<QByteArray>> next();

private:
    struct Wakeup
    {
        LiveForwarder *forwarder;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { forwarder->m_waiter = handle; }
        void await_resume() const noexcept { }
    };
    void wake();

    std::optional<qint64> m_end;
    QString m_dataFile;
    qint64 m_fileOffset = 0;
    std::shared_ptr<PartFileWriter> m_writer;
    QFile m_file;
    qint64 m_pushed = 0; // bytes handed to this forwarder
    qint64 m_taken = 0; // bytes its reader has taken
    qint64 m_buffered = 0;
    std::deque<QByteArray> m_chunks;
    bool m_closed = false;
    bool m_cancelled = false;
    std::optional<QString> m_error;
    std::coroutine_handle<> m_waiter;
};

// What the part file holds now, then what the download brings after it (either may be none).
class LiveBody final : public ProxyBody
{
public:
    LiveBody(std::unique_ptr<FileRangeBody> stored, std::shared_ptr<LiveForwarder> live);
    QCoro::Task<std::optional<QByteArray>> next() override;
    void cancel() override;

private:
    std::unique_ptr<FileRangeBody> m_stored;
    std::shared_ptr<LiveForwarder> m_live;
};

// The body of a separate upstream request, passed through as it comes.
class UpstreamBody final : public ProxyBody
{
public:
    explicit UpstreamBody(std::unique_ptr<HttpByteStream> stream);
    ~UpstreamBody() override;
    QCoro::Task<std::optional<QByteArray>> next() override;
    void cancel() override;

private:
    std::unique_ptr<HttpByteStream> m_stream;
    bool m_cancelled = false;
};
