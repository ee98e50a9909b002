/*
 * Lays out the cache folders, measures them and deletes from them, with cover pictures left to a
 * CoverCache it owns. Start-up creates the folders, sets off a trim that runs by itself, then
 * copies a chosen background into the app's own folder. The trim measures first, deletes the
 * oldest song files once the limit is reached and measures again later through a timer; measuring
 * replaces one shared set of sizes. Deletions in the song folder pick files by name, so files with
 * other names stay.
 */
#include "store/cache/custom_cache_manager.h"

#include "core/async/error_text.h"
#include "core/async/off_thread.h"
#include "core/log/app_logger.h"
#include "core/util/own_files.h"
#include "core/util/utils.h"
#include "service/settings/app_settings.h"
#include "store/cache/cached_audio_files.h"
#include "store/cache/cover_cache_key.h"
#include "store/cache/file_walk.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

const QString tag = QStringLiteral("CustomCacheManager");

QString sizeText(qint64 bytes)
{
    return formatFileSize(double(bytes), 2);
}

void makePath(const QString &path)
{
    if (!makeOwnFolder(path))
        throw std::runtime_error(QString("cannot create the folder " + path).toStdString());
}

// Placeholder pictures that servers send for items without a cover.
const QStringList placeholderDigests{
    QStringLiteral("7aa122cd523ed1f6a77aa512df21644d"),
    QStringLiteral("fcec14e686ad5159a8ed7c51936116d7"),
};

bool hasRefusedExtension(const QString &path, const QStringList &refused)
{
    // Every path ends with the empty string, so an empty extension is skipped; otherwise one blank
    // item in the list would refuse every cover.
    return std::any_of(refused.begin(), refused.end(), [&](const QString &extension) {
        return !extension.isEmpty() && path.endsWith(extension, Qt::CaseInsensitive);
    });
}

} // namespace

QString CacheSizes::songsText() const
{
    return sizeText(songs);
}
QString CacheSizes::metadataText() const
{
    return sizeText(metadata);
}
QString CacheSizes::systemText() const
{
    return sizeText(system);
}

CustomCacheManager::Locations CustomCacheManager::platformLocations()
{
    // The caches survive a reboot in the user's cache folder, which is what the temporary
    // folder of the original platform amounted to.
    return {QStandardPaths::writableLocation(QStandardPaths::CacheLocation),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)};
}

CustomCacheManager *&CustomCacheManager::currentSlot()
{
    static CustomCacheManager *current = nullptr;
    return current;
}

CustomCacheManager::CustomCacheManager(
    Locations locations, const Clock *clock, std::unique_ptr<Timer> remeasureTimer)
    : m_locations(std::move(locations))
    , m_clock(clock ? clock : &Clock::system())
    , m_remeasureTimer(std::move(remeasureTimer))
{
    if (!m_remeasureTimer)
        m_remeasureTimer = std::make_unique<QtTimer>();
    CoverCache::Options options;
    options.directory = coverCacheDirectory();
    options.clock = m_clock;
    m_coverCache = std::make_unique<CoverCache>(std::move(options));
    // Trimming and clean-up both order files by this time. It is the metadata change time, which a
    // rename or a change of permissions can also move, not the time of the last write.
    m_changeTimeOf = [](const QFileInfo &info) { return info.metadataChangeTime(); };
}

CustomCacheManager::~CustomCacheManager() = default;

QString CustomCacheManager::cachesDirectory() const
{
    return QDir(m_locations.cacheRoot).filePath(QStringLiteral("tn_caches"));
}

QString CustomCacheManager::coverCacheDirectory() const
{
    return QDir(cachesDirectory()).filePath(QStringLiteral("assets"));
}

QString CustomCacheManager::musicSaveDirectory() const
{
    return QDir(m_locations.appSupport).filePath(QStringLiteral("songs"));
}

QString CustomCacheManager::backgroundDirectory() const
{
    return QDir(m_locations.appSupport).filePath(QStringLiteral("tn_caches/bg"));
}

QString CustomCacheManager::songCacheDirectory() const
{
    // A blank setting counts as none. A chosen folder still gets its own "tn_caches/songs" below
    // it ("/music" gives "/music/tn_caches/songs"), so listing and deleting stay out of the rest
    // of that folder.
    const auto &chosen = AppSettings::instance().transform.songCachePath;
    if (chosen && !chosen->trimmed().isEmpty())
        return QDir(QDir::cleanPath(*chosen)).filePath(QStringLiteral("tn_caches/songs"));
    return QDir(cachesDirectory()).filePath(QStringLiteral("songs"));
}

QCoro::Task<void> CustomCacheManager::init()
{
    makePath(musicSaveDirectory());
    makePath(backgroundDirectory());
    logDebug(tag, u"音乐文件保存路径: "_qs + musicSaveDirectory());
    makePath(cachesDirectory());
    logDebug(tag, u"缓存文件保存路径: "_qs + cachesDirectory());
    makePath(QDir(cachesDirectory()).filePath(QStringLiteral("songs")));

    // The running trim is kept in m_trim and replaced only once it has finished, so a second
    // init() during a long trim does not start another. init() does not wait for it.
    if (!m_trim || m_trim->isReady())
        m_trim.emplace(runTrim());
    co_await renameCustomBackground();
}

QCoro::Task<void> CustomCacheManager::runTrim()
{
    // Nobody awaits the start-up check, so its failure is logged here.
    try {
        co_await trimAudioCache();
    } catch (...) {
        const QString failure = errorText(std::current_exception());
        logError(tag, u"trimAudioCache error: "_qs + failure);
    }
}

QCoro::Task<void> CustomCacheManager::trimAudioCache()
{
    // A remeasure still pending from an earlier trim is dropped, since this run measures for
    // itself.
    m_remeasureTimer->stop();
    const qint64 limit = AppSettings::instance().transform.downloadLimit;
    co_await computeSizes();
    const qint64 songs = m_sizes.songs;
    // An unmeasured or empty cache has nothing to trim (with a limit of 0 the comparison
    // alone would delete a file of a folder that was never measured).
    if (songs <= 0 || songs < limit * gigabyte)
        co_return;

    logTrace(
        tag, u"音频缓存大小超过限制 "_qs + QString::number(limit) + u" G，开始删除最早的文件"_qs);
    const QString directory = songCacheDirectory();
    qint64 freed = 0;
    QList<QFileInfo> files = co_await listFilesInSlices(directory);
    QList<QPair<QDateTime, QFileInfo>> byTime;
    byTime.reserve(files.size());
    for (const QFileInfo &file : std::as_const(files))
        byTime.append({m_changeTimeOf(file), file});
    std::stable_sort(byTime.begin(), byTime.end(),
        [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[time, file] : std::as_const(byTime)) {
        // Only the cache's own files count down; anything else in the folder is not ours.
        if (!isCachedAudioFileName(file.fileName()))
            continue;
        const qint64 size = file.size();
        if (QFile::remove(file.absoluteFilePath()))
            freed += size;
        // The goal is a third of the measured size, not the limit: with 9 GB of songs the loop
        // ends once 3 GB are gone.
        if (freed >= songs / 3)
            break;
    }
    logTrace(tag, u"删除了 "_qs + sizeText(freed) + u" 的音频缓存"_qs);

    m_remeasureTimer->startOnce(std::chrono::milliseconds(remeasureDelayMs), [this] {
        // The manager is passed as a parameter, not captured: parameters are copied into the
        // coroutine's frame, while captures would die with the temporary lambda and be gone when
        // the coroutine resumes.
        m_remeasure.emplace([](CustomCacheManager *self) -> QCoro::Task<void> {
            try {
                co_await self->computeSizes();
            } catch (...) {
                const QString failure = errorText(std::current_exception());
                logError(tag, u"computeSizes error: "_qs + failure);
            }
        }(this));
    });
}

QCoro::Task<void> CustomCacheManager::computeSizes()
{
    // Collected in a local and stored in one go at the end, so a reader during the awaits sees the
    // previous figures, not half a count.
    CacheSizes sizes;
    QList<QFileInfo> counted = co_await listFilesInSlices(cachesDirectory());
    const QString appSupport = m_locations.appSupport;
    const QList<QFileInfo> support = co_await listFilesInSlices(appSupport);
    const QString musicSave = musicSaveDirectory();
    for (const QFileInfo &file : support) {
        // The caches may lie inside application support: count each file once.
        if (!pathIsWithin(file.absoluteFilePath(), musicSave)
            && !pathIsWithin(file.absoluteFilePath(), cachesDirectory()))
            counted.append(file);
    }
    const QString songsDirectory = songCacheDirectory();
    const QString coversDirectory = coverCacheDirectory();
    // Songs are tested first, then covers, and whatever neither folder claims, such as the custom
    // backgrounds, counts as system.
    for (const QFileInfo &file : std::as_const(counted)) {
        const QString path = file.absoluteFilePath();
        if (pathIsWithin(path, songsDirectory))
            sizes.songs += file.size();
        else if (pathIsWithin(path, coversDirectory))
            sizes.metadata += file.size();
        else
            sizes.system += file.size();
    }
    m_sizes = sizes;
    logInfo(tag,
        u"歌曲占用空间: "_qs + sizes.songsText() + u"，元数据占用空间: "_qs + sizes.metadataText()
            + u"，系统占用空间: "_qs + sizes.systemText());
}

QCoro::Task<void> CustomCacheManager::deleteFiles(QStringList parts, std::optional<QString> keep)
{
    // Cleaned to an absolute path because the listed files are compared with it as text; without a
    // file to keep it is empty and equals no listed path.
    const QString kept = keep ? QDir::cleanPath(QFileInfo(*keep).absoluteFilePath()) : QString();
    // The kept song's companions (its ".part" and ".mime" files) stay with it.
    const QString keptFolder = keep ? QFileInfo(kept).absolutePath() : QString();
    // Empty when the kept file does not have a cache name, and then only that exact file is
    // spared. For "abc.flac" it is "abc", so "abc.flac.part" in the same folder stays too.
    const QString keptSong = keep ? cachedAudioSongName(QFileInfo(kept).fileName()) : QString();
    for (const QString &part : std::as_const(parts)) {
        QString directory;
        const bool songs = part == u"songs";
        if (songs) {
            directory = songCacheDirectory();
        } else if (part == u"assets") {
            // The cover cache forgets its entries first, so no index names a deleted file.
            m_coverCache->clear();
            directory = coverCacheDirectory();
        } else {
            logWarning(tag, u"未知的缓存类型: "_qs + part);
            continue;
        }
        const QList<QFileInfo> files = co_await listFilesInSlices(directory);
        for (const QFileInfo &file : files) {
            const QString path = QDir::cleanPath(file.absoluteFilePath());
            if (path == kept)
                continue;
            if (songs && !isCachedAudioFileName(file.fileName()))
                continue;
            if (songs && !keptSong.isEmpty() && file.absolutePath() == keptFolder
                && cachedAudioSongName(file.fileName()) == keptSong)
                continue;
            QFile target(path);
            if (!target.remove())
                logError(tag, u"删除文件失败: "_qs + target.errorString());
        }
    }
}

QCoro::Task<void> CustomCacheManager::cleanSongCacheDirectory()
{
    const QString directory = songCacheDirectory();
    if (!QFileInfo(directory).isDir())
        co_return;
    const QList<QFileInfo> files = co_await listFilesInSlices(directory);
    QHash<QString, QDateTime> newest;
    for (const QFileInfo &file : files) {
        if (!isCachedAudioFileName(file.fileName()))
            continue;
        // "abc.flac" and "abc.flac.mime" both give "abc", so these files count as one song, dated
        // by the newest of them, and are kept or deleted together.
        const QString id = file.fileName().section(u'.', 0, 0);
        const QDateTime time = m_changeTimeOf(file);
        const auto it = newest.find(id);
        if (it == newest.end() || *it < time)
            newest.insert(id, time);
    }
    // Besides saving work, this makes sure that ids has more than songsKeptByCleanUp items, which
    // the loop below indexes without a check.
    if (newest.size() <= songsKeptByCleanUp)
        co_return;
    QList<QPair<QDateTime, QString>> ids;
    for (auto it = newest.cbegin(); it != newest.cend(); ++it)
        ids.append({it.value(), it.key()});
    // Newest first; a hash has no fixed order, so equal times are settled by the id to make the
    // choice repeatable.
    std::sort(ids.begin(), ids.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    QSet<QString> keptIds;
    for (int i = 0; i < songsKeptByCleanUp; ++i)
        keptIds.insert(ids[i].second);
    for (const QFileInfo &file : files) {
        if (!isCachedAudioFileName(file.fileName()))
            continue;
        if (!keptIds.contains(file.fileName().section(u'.', 0, 0)) && file.exists())
            QFile::remove(file.absoluteFilePath());
    }
}

QCoro::Task<void> CustomCacheManager::deleteTempSongFiles()
{
    const QList<QFileInfo> files = co_await listFilesInSlices(songCacheDirectory(), false);
    for (const QFileInfo &file : files) {
        if (file.fileName().endsWith(u".temp"))
            QFile::remove(file.absoluteFilePath());
    }
}

QCoro::Task<void> CustomCacheManager::renameCustomBackground()
{
    auto &settings = AppSettings::instance();
    const std::optional<QString> path = settings.theme.customBackground;
    if (!path || path->isEmpty())
        co_return;
    const QFileInfo source(*path);
    // The prefix marks a picture this method has already copied, so later starts do not make
    // another copy.
    if (source.fileName().startsWith(u"origin_bg_"))
        co_return;
    if (!source.isFile())
        co_return;
    // The time in milliseconds sets the copies apart; QFile::copy does not overwrite, so a name
    // already taken makes the method throw.
    const QString target
        = QDir(backgroundDirectory())
              .filePath(u"origin_bg_"_qs + QString::number(m_clock->nowMs()) + u".jpg"_qs);
    makePath(backgroundDirectory());
    // The picture the user chose is theirs: it is copied, never moved out of their folder.
    if (!QFile::copy(*path, target))
        throw std::runtime_error(QString("cannot copy the background " + *path).toStdString());
    // The blurred copy is made before the setting changes: if that throws, the setting still
    // points to the user's own picture and the next start tries again.
    const double blur = settings.theme.customBackgroundBlur.value_or(0.0);
    if (blur > 0 && m_blurredCopyMaker)
        co_await m_blurredCopyMaker(target, blur);
    settings.theme.customBackground = target;
    settings.saveThemeSettings();
    logDebug(tag, u"调整自定义背景图片命名方式: "_qs + target);
}

QString blurredBackgroundName(const QString &path, double blur)
{
    QString base = path;
    // Only a lower-case ".jpg" is replaced, and the blur is cut to a whole number: "a.jpg" with
    // 12.7 gives "a_12.jpg", "a.png" with 5 gives "a.png_5.jpg".
    if (base.endsWith(u".jpg"))
        base.chop(4);
    return base + u'_' + QString::number(qint64(std::trunc(blur))) + u".jpg"_qs;
}

QCoro::Task<std::optional<QString>> fetchCoverFile(
    QString url, QStringList refusedExtensions, HttpHeaders headers)
{
    // An exception from any step inside, the download included, comes back as no file, the same
    // answer as for a refused picture.
    try {
        CoverCache &cache = CustomCacheManager::instance().coverCache();
        const QString key = coverCacheKey(url);
        QString file = co_await cache.fileFor(key, url, headers);
        // Reading and hashing the file is a worker's job: a grid asks for many covers at once.
        std::function<QString()> hash = [file] { return md5HexOfFile(file); };
        const QString digest = co_await offThread<QString>(hash);
        // The placeholder stays in the cache, so while its entry is valid the next request is
        // turned away without another download.
        if (placeholderDigests.contains(digest))
            co_return std::nullopt;
        if (hasRefusedExtension(file, refusedExtensions)) {
            // Without the removal the second fileFor could return the same stored file. The cover
            // is fetched afresh once, and if its extension is refused again the caller gets
            // nothing.
            cache.remove(key);
            file = co_await cache.fileFor(key, url, headers);
            if (hasRefusedExtension(file, refusedExtensions))
                co_return std::nullopt;
        }
        co_return file;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> evictCover(QString key)
{
    // The key must be one made by coverCacheKey; a full address with its scheme would match no
    // entry and remove nothing.
    CustomCacheManager::instance().coverCache().remove(key);
    co_return;
}
