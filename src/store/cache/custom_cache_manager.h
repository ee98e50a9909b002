#pragma once

#include "core/clock.h"
#include "core/http/http_request_options.h"
#include "core/util/current_instance.h"
#include "core/util/qt_timer.h"
#include "store/cache/cover_cache.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The last measured storage use in bytes.
struct CacheSizes
{
    qint64 songs = 0; // the song cache
    qint64 metadata = 0; // the cover cache
    qint64 system = 0; // the rest of the caches and of the application-support folder

    QString songsText() const;
    QString metadataText() const;
    QString systemText() const;
    bool operator==(const CacheSizes &) const = default;
};

// The folders of files the app can fetch again (covers, the song cache), the folder of saved
// songs and of custom backgrounds, and their upkeep: the audio cache limit, the clean-ups and
// the storage sizes. Every file walk runs in slices on the event loop (see listFilesInSlices).
//
// Clean-ups delete only the app's own files: the cover cache by its index, the song cache
// inside its own folder. A song cache folder the user chose is never emptied itself: the
// cache lives in "tn_caches/songs" inside it, so the user's files next to it stay untouched.
class CustomCacheManager
{
public:
    static constexpr qint64 gigabyte = 1073741824;
    static constexpr int remeasureDelayMs = 900 * 1000;
    static constexpr int songsKeptByCleanUp = 5;

    struct Locations
    {
        QString cacheRoot; // where "tn_caches" lies
        QString appSupport; // the application-support folder
    };
    // Makes the blurred copy of a background picture (the page frame's operation).
    using BlurredCopyMaker = std::function<QCoro::Task<void>(QString path, double blur)>;

    static Locations platformLocations();
    // The manager that the app's owner registered.
    static CustomCacheManager &instance() { return CurrentInstance<CustomCacheManager>::get(); }
    static CustomCacheManager *&currentSlot();

    explicit CustomCacheManager(Locations locations = platformLocations(),
        const Clock *clock = &Clock::system(),
        std::unique_ptr<Timer> remeasureTimer = std::make_unique<QtTimer>());
    ~CustomCacheManager();

    // Creates the folders, starts the audio-cache limit check (not awaited) and moves a custom
    // background into the background folder. Throws when a folder cannot be created.
    QCoro::Task<void> init();

    QString cacheRoot() const { return m_locations.cacheRoot; }
    QString cachesDirectory() const; // "tn_caches" under the cache root
    QString coverCacheDirectory() const; // its "assets"
    QString musicSaveDirectory() const; // "songs" in application support
    QString backgroundDirectory() const; // "tn_caches/bg" in application support
    // Computed on every call from the setting.
    QString songCacheDirectory() const;

    CoverCache &coverCache() { return *m_coverCache; }
    const CacheSizes &sizes() const { return m_sizes; }

    QCoro::Task<void> trimAudioCache();
    QCoro::Task<void> computeSizes();
    // Parts: "assets" (covers) and "songs" (audio); other names are ignored.
    QCoro::Task<void> deleteFiles(QStringList parts, std::optional<QString> keep = std::nullopt);
    // Keeps the files of the five songs changed last.
    QCoro::Task<void> cleanSongCacheDirectory();
    // Left-over ".temp" copies directly in the song cache folder.
    QCoro::Task<void> deleteTempSongFiles();
    QCoro::Task<void> renameCustomBackground();

    // The running limit check that init started, if any (tests await it).
    QCoro::Task<void> *pendingTrim() { return m_trim ? &*m_trim : nullptr; }
    bool remeasurePending() const { return m_remeasureTimer->isActive(); }

    void setBlurredCopyMaker(BlurredCopyMaker maker) { m_blurredCopyMaker = std::move(maker); }
    // Tests: the status-change time cannot be set from outside, so tests order files by
    // another time.
    void setChangeTimeOf(std::function<QDateTime(const QFileInfo &)> changeTime)
    {
        m_changeTimeOf = std::move(changeTime);
    }

private:
    QCoro::Task<void> runTrim();

    Locations m_locations;
    const Clock *m_clock;
    std::unique_ptr<Timer> m_remeasureTimer;
    std::unique_ptr<CoverCache> m_coverCache;
    CacheSizes m_sizes;
    std::optional<QCoro::Task<void>> m_trim;
    std::optional<QCoro::Task<void>> m_remeasure;
    BlurredCopyMaker m_blurredCopyMaker;
    std::function<QDateTime(const QFileInfo &)> m_changeTimeOf;
};

// "<path without .jpg>_<blur as a whole number>.jpg".
QString blurredBackgroundName(const QString &path, double blur);

// The cover file of `url` from the cover cache, or none: placeholder pictures of servers
// without a cover give none, a file with a refused extension is fetched once more. Never
// throws.
QCoro::Task<std::optional<QString>> fetchCoverFile(
    QString url, QStringList refusedExtensions = {}, HttpHeaders headers = {});
// Removes the cover cache entry of `key` when there is one.
QCoro::Task<void> evictCover(QString key);
