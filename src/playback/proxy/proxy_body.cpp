/*
 * Yields the bytes of a proxy answer one piece per call, with an empty optional at the end. Stored
 * bytes are read through a file handle; live ones wait in a queue that the download fills by
 * pushing. A live reader with nothing to take parks until a push, close, failure or cancel wakes
 * it. Where a writer is given, a file read first waits for that writer, and cancellation is
 * checked again after the wait.
 */
#include "playback/proxy/proxy_body.h"

#include "core/async/next_turn.h"
#include "core/http/shared_http_client.h"
#include "playback/proxy/part_file_writer.h"

#include <stdexcept>

namespace {

// Waits until `writer` (when there is one) has put the byte at `offset` on disk and answers
// how many bytes from there may be read, at most `wanted`.
QCoro::Task<qint64> writtenFrom(
    std::shared_ptr<PartFileWriter> writer, QString path, qint64 offset, qint64 wanted)
{
    if (!writer)
        co_return wanted;
    // `reached` takes a byte count, not an index: the byte at offset 100 is on disk once 101 bytes
    // are.
    PartFileWriter::Reach reach = writer->reached(offset + 1);
    const bool reached = co_await reach;
    if (!reached)
        throw std::runtime_error(writer->failure()
                                     .value_or(QStringLiteral("%1 was not written whole").arg(path))
                                     .toStdString());
    // With offset 100, 65536 wanted and 5000 written, 4900 may be read. Callers advance by what
    // they got, so a short answer is fine.
    co_return std::min(wanted, writer->written() - offset);
}

} // namespace

// A `to` at or below `from` leaves nothing to read, so `next` ends at once. This is the only seek:
// later reads continue from the handle's position.
FileRangeBody::FileRangeBody(
    const QString &path, qint64 from, qint64 to, std::shared_ptr<PartFileWriter> writer)
    : m_file(path)
    , m_offset(from)
    , m_remaining(std::max<qint64>(0, to - from))
    , m_writer(std::move(writer))
{
    // Unbuffered when the file still grows: a read never runs ahead into its end.
    const QIODevice::OpenMode mode
        = m_writer ? QIODevice::ReadOnly | QIODevice::Unbuffered : QIODevice::ReadOnly;
    if (!m_file.open(mode) || !m_file.seek(from))
        throw std::runtime_error(
            QStringLiteral("cannot read %1: %2").arg(path, m_file.errorString()).toStdString());
}

QCoro::Task<std::optional<QByteArray>> FileRangeBody::next()
{
    if (m_cancelled || m_remaining <= 0)
        co_return std::nullopt;
    const std::shared_ptr<PartFileWriter> writer = m_writer;
    const QString path = m_file.fileName();
    const qint64 offset = m_offset;
    const qint64 wanted = std::min(m_remaining, kPieceSize);
    const qint64 size = co_await writtenFrom(writer, path, offset, wanted);
    // The client may have gone during the wait.
    if (m_cancelled)
        co_return std::nullopt;
    QByteArray piece = m_file.read(size);
    // Bytes are still owed here, so an empty read is a failure; ending normally would pass a cut
    // body off as whole.
    if (piece.isEmpty())
        throw std::runtime_error(
            QStringLiteral("the file ended %1 bytes early").arg(m_remaining).toStdString());
    m_offset += piece.size();
    m_remaining -= piece.size();
    co_return piece;
}

// Once the file is open, chunks are only counted: `m_pushed` tells `next` how far it may read.
void LiveForwarder::push(QByteArray bytes)
{
    if (isDone())
        return;
    m_pushed += bytes.size();
    if (!m_file.isOpen() && !bytes.isEmpty()) {
        m_buffered += bytes.size();
        m_chunks.push_back(std::move(bytes));
        // Too far behind: what is not read yet is read back from the file instead.
        if (m_buffered > kMaxBuffered && !m_dataFile.isEmpty()) {
            m_file.setFileName(m_dataFile);
            const QIODevice::OpenMode mode
                = m_writer ? QIODevice::ReadOnly | QIODevice::Unbuffered : QIODevice::ReadOnly;
            // The queue holds exactly the bytes between `m_taken` and `m_pushed`, so it can be
            // dropped once the file stands at the first unread one. With file offset 1000 and 300
            // bytes taken, that is 1300.
            if (m_file.open(mode) && m_file.seek(m_fileOffset + m_taken)) {
                m_chunks.clear();
                m_buffered = 0;
            } else {
                m_file.close();
                fail(QStringLiteral("cannot read %1: %2").arg(m_dataFile, m_file.errorString()));
                return;
            }
        }
    }
    wake();
}

// Queued bytes stay readable; `next` reports the end only after them.
void LiveForwarder::close()
{
    m_closed = true;
    wake();
}

// The first ending counts: a failure after `close` or `cancel` changes nothing.
void LiveForwarder::fail(const QString &error)
{
    if (isDone())
        return;
    m_error = error;
    wake();
}

void LiveForwarder::cancel()
{
    m_cancelled = true;
    m_chunks.clear();
    m_buffered = 0;
    wake();
}

void LiveForwarder::wake()
{
    // The handle is taken out before it is scheduled, so a push and a close in one turn resume the
    // reader once.
    if (m_waiter)
        resumeInLaterTurn(std::exchange(m_waiter, {}));
}

QCoro::Task<std::optional<QByteArray>> LiveForwarder::next()
{
    for (;;) {
        if (m_cancelled)
            co_return std::nullopt;
        if (!m_chunks.empty()) {
            QByteArray chunk = std::move(m_chunks.front());
            m_chunks.pop_front();
            m_buffered -= chunk.size();
            m_taken += chunk.size();
            co_return chunk;
        }
        // The file may already hold bytes past this answer's end; stopping at `m_pushed` keeps
        // them out.
        if (m_file.isOpen() && m_taken < m_pushed) {
            const std::shared_ptr<PartFileWriter> writer = m_writer;
            const qint64 size = co_await writtenFrom(writer, m_dataFile, m_fileOffset + m_taken,
                std::min(m_pushed - m_taken, FileRangeBody::kPieceSize));
            if (m_cancelled)
                co_return std::nullopt;
            const QByteArray piece = m_file.read(size);
            if (piece.isEmpty())
                throw std::runtime_error(QStringLiteral("%1 ended %2 bytes early")
                                             .arg(m_dataFile)
                                             .arg(m_pushed - m_taken)
                                             .toStdString());
            m_taken += piece.size();
            co_return piece;
        }
        // Everything that came before a failure was handed on; then the failure.
        if (m_error)
            throw std::runtime_error(m_error->toStdString());
        if (m_closed)
            co_return std::nullopt;
        // There is room for one handle, so only one `next` may wait at a time. After waking, the
        // loop checks every condition afresh.
        Wakeup wakeup{this};
        co_await wakeup;
    }
}

LiveBody::LiveBody(std::unique_ptr<FileRangeBody> stored, std::shared_ptr<LiveForwarder> live)
    : m_stored(std::move(stored))
    , m_live(std::move(live))
{
}

QCoro::Task<std::optional<QByteArray>> LiveBody::next()
{
    if (m_stored) {
        std::optional<QByteArray> piece = co_await m_stored->next();
        if (piece)
            co_return piece;
        // Frees the file handle and goes on to the live part in the same call, as an empty result
        // here would end the whole answer.
        m_stored.reset();
    }
    if (!m_live)
        co_return std::nullopt;
    co_return co_await m_live->next();
}

// Both parts must be told: a cancelled stored part merely ends, and `next` then moves on to the
// live one.
void LiveBody::cancel()
{
    if (m_stored)
        m_stored->cancel();
    if (m_live)
        m_live->cancel();
}

UpstreamBody::UpstreamBody(std::unique_ptr<HttpByteStream> stream)
    : m_stream(std::move(stream))
{
}

// Defined here because the header only forward-declares `HttpByteStream`, and `unique_ptr` needs
// the full type to delete it.
UpstreamBody::~UpstreamBody() = default;

QCoro::Task<std::optional<QByteArray>> UpstreamBody::next()
{
    if (m_cancelled)
        co_return std::nullopt;
    co_return co_await m_stream->nextChunk();
}

void UpstreamBody::cancel()
{
    m_cancelled = true;
    m_stream->cancel();
}
