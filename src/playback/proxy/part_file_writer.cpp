/*
 * Carries download bytes from the GUI thread to a file on a writer thread and resumes coroutines
 * waiting for an offset. append queues chunks, run takes them one by one and writes outside the
 * lock, then raises m_written and calls notify, which posts wake to the application's thread.
 * m_mutex guards the queue, the end flags and the failure text; m_queued and m_waiters take no
 * lock because they stay on the GUI thread.
 */
#include "playback/proxy/part_file_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include <stdexcept>

std::shared_ptr<PartFileWriter> PartFileWriter::create(const QString &path, WriteGate gate)
{
    std::shared_ptr<PartFileWriter> writer(new PartFileWriter(path, std::move(gate)));
    // Started once the object is owned, so that the thread may wake its waiters.
    writer->m_thread = std::thread([raw = writer.get()] { raw->run(); });
    return writer;
}

PartFileWriter::PartFileWriter(const QString &path, WriteGate gate)
    : m_path(path)
    , m_file(path)
    , m_gate(std::move(gate))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Unbuffered: every write reaches the system at once, where other handles read it.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw std::runtime_error(
            QStringLiteral("cannot write %1: %2").arg(path, m_file.errorString()).toStdString());
}

PartFileWriter::~PartFileWriter()
{
    // Without the abort, join could wait forever on a thread that sleeps for more chunks.
    abort();
    join();
}

void PartFileWriter::append(QByteArray bytes)
{
    if (bytes.isEmpty())
        return;
    m_queued += bytes.size();
    {
        const std::lock_guard lock(m_mutex);
        if (m_closed || m_aborted)
            return;
        m_chunks.push_back(std::move(bytes));
    }
    m_wanted.notify_one();
}

void PartFileWriter::close()
{
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_wanted.notify_one();
}

void PartFileWriter::abort()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_aborted)
            return;
        m_aborted = true;
        // The atomic twin of m_aborted lets a waiting gate see the stop without taking the mutex.
        m_stopping = true;
        m_chunks.clear();
    }
    m_wanted.notify_one();
    notify(); // the waiters learn it in a later turn
}

void PartFileWriter::join()
{
    if (m_thread.joinable())
        m_thread.join();
    // The thread uses m_file without a lock, so closing has to wait until it has ended.
    m_file.close();
}

std::optional<QString> PartFileWriter::failure() const
{
    const std::lock_guard lock(m_mutex);
    return m_failure;
}

bool PartFileWriter::isSettled() const
{
    const std::lock_guard lock(m_mutex);
    return m_failure || m_aborted || m_ended;
}

bool PartFileWriter::isReady(qint64 offset) const
{
    if (offset >= 0 && written() >= offset)
        return true;
    return isSettled();
}

bool PartFileWriter::hasReached(qint64 offset) const
{
    const std::lock_guard lock(m_mutex);
    // Bytes already written count even if the writer failed later: with 4096 written, offset 1000
    // still answers true.
    if (offset >= 0)
        return written() >= offset;
    return m_ended && !m_failure && !m_aborted && written() == m_queued;
}

void PartFileWriter::run()
{
    for (;;) {
        QByteArray chunk;
        {
            std::unique_lock lock(m_mutex);
            // The predicate is checked before sleeping, so a notification sent while the thread
            // was busy writing is not lost.
            m_wanted.wait(lock, [this] { return m_aborted || m_closed || !m_chunks.empty(); });
            if (m_aborted || m_chunks.empty())
                break; // stopped, or closed with everything written
            chunk = std::move(m_chunks.front());
            m_chunks.pop_front();
        }
        if (m_gate)
            m_gate(m_stopping);
        {
            const std::lock_guard lock(m_mutex);
            // An abort may have come while the gate held the thread; the chunk in hand is then
            // dropped too.
            if (m_aborted)
                break;
        }
        qint64 done = 0;
        while (done < chunk.size()) {
            const qint64 step = m_file.write(chunk.constData() + done, chunk.size() - done);
            // A write may take part of the chunk, hence the loop; no progress counts as failure,
            // or it would spin.
            if (step <= 0)
                break;
            done += step;
        }
        if (done < chunk.size()) {
            const std::lock_guard lock(m_mutex);
            m_failure = QStringLiteral("cannot write %1: %2").arg(m_path, m_file.errorString());
            break;
        }
        m_written.fetch_add(chunk.size(), std::memory_order_release);
        notify();
    }
    {
        // Set before the last notify, so that waiters whose offset was never reached find the
        // writer settled.
        const std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    notify();
}

void PartFileWriter::notify()
{
    QCoreApplication *app = QCoreApplication::instance();
    // While a wake-up is pending, further ones fold into it. The flag is cleared before wake runs,
    // so progress made during it posts a new one.
    if (!app || m_wakePosted.exchange(true))
        return;
    // A writer gone meanwhile has no waiters left: each holds it while it waits.
    QMetaObject::invokeMethod(
        app,
        [weak = weak_from_this()] {
            if (const std::shared_ptr<PartFileWriter> writer = weak.lock()) {
                writer->m_wakePosted = false;
                writer->wake();
            }
        },
        Qt::QueuedConnection);
}

void PartFileWriter::wake()
{
    std::vector<Waiter> ready;
    std::erase_if(m_waiters, [&](const Waiter &waiter) {
        if (!isReady(waiter.offset))
            return false;
        // Ready waiters leave m_waiters before any is resumed, because a resumed coroutine may
        // wait again and add to that vector.
        ready.push_back(waiter);
        return true;
    });
    for (const Waiter &waiter : ready)
        waiter.handle.resume();
}
