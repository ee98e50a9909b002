#pragma once

#include "core/async/async_primitives.h"
#include "core/clock.h"
#include "core/http/http_request_options.h"
#include "core/http/http_response.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

// The cover cache: downloaded pictures in one folder with an index ("index.json") of keys,
// file names, sizes and times. Entries are found by a key (see coverCacheKey), not by the
// address. A stored file is used while its validity time lies after now, else it is downloaded
// again. Entries not used for the stale period are dropped, and beyond the maximum count the
// least recently used go. Only files the index names are ever deleted.
//
// On the event loop of the thread that made it. At most `maxDownloads` downloads run at once;
// concurrent requests of one key share one download.
class CoverCache
{
public:
    // Downloads an address; throws on failure (an error status included).
    using Fetcher = std::function<QCoro::Task<HttpResponse>(QString url, HttpHeaders headers)>;

    struct Options
    {
        QString directory;
        std::chrono::hours stalePeriod{24 * 30};
        int maxObjects = 200;
        int maxDownloads = 10;
        // Validity of an answer that names none (no Cache-Control max-age).
        std::chrono::hours defaultValidity{24 * 7};
        const Clock *clock = &Clock::system();
        // Defaults to a GET through the shared HTTP client.
        Fetcher fetcher;
    };

    struct Entry
    {
        QString key;
        QString fileName;
        qint64 size = 0;
        qint64 validUntilMs = 0;
        qint64 touchedMs = 0;
        bool operator==(const Entry &) const = default;
    };

    // The longest validity an answer can give a cover (a year).
    static constexpr qint64 maxValiditySeconds = 365LL * 24 * 3600;

    explicit CoverCache(Options options);
    ~CoverCache();
    CoverCache(const CoverCache &) = delete;
    CoverCache &operator=(const CoverCache &) = delete;

    // The file of `key`: the stored one while valid, else `url` is downloaded (with `headers`)
    // and stored under `key`. Throws when the download fails.
    QCoro::Task<QString> fileFor(QString key, QString url, HttpHeaders headers = {});
    // Removes the entry of `key` and its file; nothing when there is none.
    void remove(const QString &key);
    // Removes every entry and the index; then any file left in the folder (the folder is the
    // cache's own), never following a link.
    void clear();

    std::optional<Entry> entry(const QString &key);
    int count();
    QString directory() const { return m_options.directory; }

private:
    struct Download;
    QCoro::Task<QString> download(QString key, QString url, HttpHeaders headers);
    QCoro::Task<void> acquireSlot();
    void releaseSlot();
    void load();
    void save();
    void expire();
    void deleteEntryFile(const Entry &entry);
    QString filePathOf(const Entry &entry) const;
    qint64 validityFrom(const HttpResponse &response) const;
    QString fileNameFor(const QString &key, const QString &url, const HttpResponse &response) const;

    Options m_options;
    bool m_loaded = false;
    QHash<QString, Entry> m_entries;
    QHash<QString, std::shared_ptr<AsyncCompletion<QString>>> m_running;
    int m_activeDownloads = 0;
    // Hits moved use times that the index file does not hold yet.
    bool m_touchesUnsaved = false;
    std::deque<std::shared_ptr<AsyncCompletion<bool>>> m_slotWaiters;
};
