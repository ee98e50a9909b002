#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Writes a running download into its part file on a thread of its own, in the order the bytes
// came, so that the GUI thread hands the bytes to the player before they reach the disk.
//
// The file is created (truncated) in `create`; readers of it wait with `reached` until the
// bytes they want are written. Nothing is synced: the bytes go to the system's cache, as a
// plain write does. `abort` drops what is queued and tells the thread to stop after the write
// under way; the thread is joined by `join` and by the destructor, so it never outlives the
// writer (the proxy's shutdown joins it at once).
class PartFileWriter : public std::enable_shared_from_this<PartFileWriter>
{
public:
    // Called on the writer thread before each write (tests hold the disk back with it); a
    // gate that waits returns once `stopping` is set.
    using WriteGate = std::function<void(const std::atomic<bool> &stopping)>;

    // The writer of `path`, created empty; throws std::runtime_error when it cannot be opened.
    static std::shared_ptr<PartFileWriter> create(const QString &path, WriteGate gate = {});
    ~PartFileWriter();
    PartFileWriter(const PartFileWriter &) = delete;
    PartFileWriter &operator=(const PartFileWriter &) = delete;

    const QString &path() const { return m_path; }
    // Queues bytes after those queued before.
    void append(QByteArray bytes);
    // No more bytes come: the thread ends once it has written the queue.
    void close();
    // Stops after the write under way; what is still queued is dropped.
    void abort();
    // Waits for the thread to end (after `close` or `abort`).
    void join();

    // Bytes on disk (readable through another handle) so far.
    qint64 written() const { return m_written.load(std::memory_order_acquire); }
    qint64 queued() const { return m_queued; }
    // A write failed: the file is not whole. Read on the GUI thread after a wake-up.
    std::optional<QString> failure() const;
    // Every queued byte is written after `close`, or the writer failed or was stopped.
    bool isSettled() const;

    // Awaited on the GUI thread: resumes in a later turn once `written() >= offset`, or the
    // writer failed or was stopped (`reached` then answers false).
    struct Reach
    {
        std::shared_ptr<PartFileWriter> writer;
        qint64 offset;
        bool await_ready() const { return writer->isReady(offset); }
        void await_suspend(std::coroutine_handle<> handle) const
        {
            writer->m_waiters.push_back({offset, handle});
        }
        bool await_resume() const { return writer->hasReached(offset); }
    };
    Reach reached(qint64 offset) { return Reach{shared_from_this(), offset}; }
    // Awaited: resumes once the writer is settled; true when every byte is on disk.
    Reach settled() { return Reach{shared_from_this(), -1}; }

private:
    PartFileWriter(const QString &path, WriteGate gate);
    void run();
    // Resumes the waiters on the GUI thread (posted there by the writer thread).
    void wake();
    // An offset of -1 stands for "settled".
    bool isReady(qint64 offset) const;
    bool hasReached(qint64 offset) const;
    void notify();

    QString m_path;
    QFile m_file;
    WriteGate m_gate;
    qint64 m_queued = 0; // GUI thread
    struct Waiter
    {
        qint64 offset;
        std::coroutine_handle<> handle;
    };
    std::vector<Waiter> m_waiters; // GUI thread

    mutable std::mutex m_mutex;
    std::condition_variable m_wanted;
    std::deque<QByteArray> m_chunks;
    bool m_closed = false;
    bool m_aborted = false;
    std::atomic<bool> m_stopping{false};
    bool m_ended = false;
    std::optional<QString> m_failure;
    std::atomic<qint64> m_written{0};
    std::atomic<bool> m_wakePosted{false};
    std::thread m_thread;
};
