/*
 * Measures the cache, clears parts of it and moves its song folder on behalf of a QML page. The
 * invokable methods start a step through run(), which lets one through at a time and turns an
 * exception into a log line and a toast. A step works on the cache manager and, since the page may
 * close while it waits, checks a QPointer before it touches the controller again. The size getters
 * read what the manager holds, so a clean-up ends with measure(), which emits sizesChanged. A
 * folder change travels through m_pendingFolder, because run() takes steps without arguments.
 */
#include "pages/settings/storage_settings_controller.h"

#include "core/async/detached.h"
#include "core/log/app_logger.h"
#include "playback/audio_info.h"
#include "playback/player_manager.h"
#include "service/settings/app_settings.h"
#include "store/cache/cached_audio_files.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

const QString storageTag = QStringLiteral("StorageSettingsPage");

// Looked up on each call instead of being kept. The result may be null, and the callers here each
// have a path for that.
CustomCacheManager *caches()
{
    return CurrentInstance<CustomCacheManager>::find();
}

} // namespace

StorageSettingsController::StorageSettingsController(QObject *parent)
    : QObject(parent)
    , m_settings(AppSettings::instance())
{
}

// The first two shares are rounded up, so a small part still shows as 1, and the third takes what
// is left of 100. Sizes of 1, 999 and 0 give 0.1 and 99.9, rounded to 1 and 100, which leaves -1
// for the third.
QList<int> StorageSettingsController::sharesOf(const CacheSizes &sizes)
{
    const qint64 total = sizes.songs + sizes.metadata + sizes.system;
    const auto share = [total](qint64 part) {
        // Guards the division when nothing is cached; the result is then {0, 0, 100}.
        return total > 0 ? int(std::ceil(double(part) * 100.0 / double(total))) : 0;
    };
    const int audio = share(sizes.songs);
    const int metadata = share(sizes.metadata);
    return {audio, metadata, 100 - audio - metadata};
}

std::optional<QString> StorageSettingsController::sparedCacheFile(
    const std::optional<AudioInfo> &playing, const QString &folder)
{
    // No playing song means no file to keep, so the clean-up gets no exception at all.
    if (!playing)
        return std::nullopt;
    // Just the last path part of the id names the file: "x/42" gives "42". An id ending in a slash
    // gives an empty name, and then nothing is spared.
    const QString name = QFileInfo(playing->id).fileName();
    if (name.isEmpty())
        return std::nullopt;
    return QDir(folder).filePath(
        name + QLatin1Char('.') + safeAudioSuffix(std::nullopt, playing->suffix));
}

QString StorageSettingsController::songsText() const
{
    // Without a manager a default CacheSizes is formatted, so the page still gets a text.
    return caches() ? caches()->sizes().songsText() : CacheSizes{}.songsText();
}

QString StorageSettingsController::metadataText() const
{
    return caches() ? caches()->sizes().metadataText() : CacheSizes{}.metadataText();
}

QString StorageSettingsController::systemText() const
{
    return caches() ? caches()->sizes().systemText() : CacheSizes{}.systemText();
}

QList<int> StorageSettingsController::shares() const
{
    return sharesOf(caches() ? caches()->sizes() : CacheSizes{});
}

QString StorageSettingsController::cachePath() const
{
    return caches() ? QDir::toNativeSeparators(caches()->songCacheDirectory()) : QString();
}

bool StorageSettingsController::hasCustomPath() const
{
    // A stored path of blanks counts as no custom path, so restoreDefaultCachePath() has nothing
    // to do for it.
    const auto &chosen = m_settings.transform.songCachePath;
    return chosen && !chosen->trimmed().isEmpty();
}

void StorageSettingsController::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

// Static and holding a QPointer, so that the code after the await can tell whether the controller
// still exists. A request that arrives while a step runs is dropped, not queued.
QCoro::Task<void> StorageSettingsController::run(QPointer<StorageSettingsController> self,
    QCoro::Task<void> (StorageSettingsController::*step)())
{
    if (!self || self->m_busy)
        co_return;
    // Set before the first suspension, so a second call made right after this one already finds
    // the controller busy.
    self->setBusy(true);
    try {
        co_await (self.data()->*step)();
    } catch (...) {
        // The step may have thrown between showLoading() and its own dismissLoading(), so the
        // loading display is taken down here. Nothing in this handler uses the controller, which
        // may be gone.
        const QString failure = errorText(std::current_exception());
        logError(storageTag, failure);
        dismissLoading();
        showErrorToast();
    }
    if (self)
        self->setBusy(false);
}

void StorageSettingsController::refreshSizes()
{
    runDetached(this, run(this, &StorageSettingsController::measure));
}
void StorageSettingsController::cleanSongs()
{
    runDetached(this, run(this, &StorageSettingsController::cleanSongCache));
}
void StorageSettingsController::cleanAssets()
{
    runDetached(this, run(this, &StorageSettingsController::cleanMetadata));
}

void StorageSettingsController::adjustCachePath(const QUrl &folder)
{
    // A file URL is turned into a path; a QUrl made from a plain path such as "/music" has no
    // scheme and is taken as its text.
    const QString path = folder.isLocalFile() ? folder.toLocalFile() : folder.toString();
    if (path.trimmed().isEmpty())
        return;
    m_pendingFolder = path;
    runDetached(this, run(this, &StorageSettingsController::changeToPending));
}

void StorageSettingsController::restoreDefaultCachePath()
{
    if (!hasCustomPath())
        return;
    // An empty value tells changeCacheFolder() to go back to the default folder.
    m_pendingFolder.reset();
    runDetached(this, run(this, &StorageSettingsController::changeToPending));
}

QCoro::Task<void> StorageSettingsController::changeToPending()
{
    // The parameter is a copy made as the step starts, so a later pick that overwrites
    // m_pendingFolder does not disturb a move under way.
    co_await changeCacheFolder(m_pendingFolder);
}

QCoro::Task<void> StorageSettingsController::measure()
{
    QPointer<StorageSettingsController> self(this);
    if (CustomCacheManager *manager = caches())
        co_await manager->computeSizes();
    if (self)
        Q_EMIT self->sizesChanged();
}

QCoro::Task<void> StorageSettingsController::cleanSongCache()
{
    QPointer<StorageSettingsController> self(this);
    CustomCacheManager *manager = caches();
    if (!manager)
        co_return;
    showLoading(QCoreApplication::translate("StorageSettingsPage", "Cleaning"));
    // The playing song's cache files (original or transcoded, with their ".part" and ".mime")
    // are spared: the player names them after the song's key in the folder in force.
    const PlayerManager *player = playerManager();
    const std::optional<QString> keep = sparedCacheFile(
        player ? player->currentItem() : std::nullopt, manager->songCacheDirectory());
    const QStringList parts{QStringLiteral("songs")};
    co_await manager->deleteFiles(parts, keep);
    dismissLoading();
    // Awaited directly: when run() started this step m_busy is still set, and refreshSizes() would
    // be dropped.
    if (self)
        co_await self->measure();
}

QCoro::Task<void> StorageSettingsController::cleanMetadata()
{
    QPointer<StorageSettingsController> self(this);
    CustomCacheManager *manager = caches();
    if (!manager)
        co_return;
    showLoading(QCoreApplication::translate("StorageSettingsPage", "Cleaning"));
    const QStringList parts{QStringLiteral("assets")};
    // No file is spared here, unlike in cleanSongCache().
    co_await manager->deleteFiles(parts);
    dismissLoading();
    if (self)
        co_await self->measure();
}

QCoro::Task<void> StorageSettingsController::changeCacheFolder(std::optional<QString> folder)
{
    QPointer<StorageSettingsController> self(this);
    CustomCacheManager *manager = caches();
    if (!manager)
        co_return;
    AppSettings &settings = m_settings;
    // Must be read before the setting changes: the same call gives the target folder further down.
    const QString from = manager->songCacheDirectory();
    const std::optional<QString> previous = settings.transform.songCachePath;
    // cleanPath() normalises the pick, so "/music/../cache/" is stored as "/cache".
    if (folder)
        settings.transform.songCachePath = QDir::cleanPath(*folder);
    else
        settings.transform.songCachePath.reset();
    settings.saveTransformSettings();
    const QString to = manager->songCacheDirectory();
    if (!QDir().mkpath(to)) {
        // A folder the app cannot write to: the cache stays where it is.
        logError(storageTag, QStringLiteral("无法创建缓存目录: ") + to);
        // The new path was already saved, so the old one has to be put back and saved again. As an
        // optional it also restores the state without a custom path.
        settings.transform.songCachePath = previous;
        settings.saveTransformSettings();
        showErrorToast(QCoreApplication::translate("StorageSettingsPage", "Operation failed"));
        co_return;
    }
    // Sent before the songs are moved, because the new folder is already in force.
    if (self)
        Q_EMIT self->pathChanged();
    logInfo(storageTag, QStringLiteral("缓存目录: ") + from + QStringLiteral(" -> ") + to);
    showLoading(QCoreApplication::translate("StorageSettingsPage", "Loading..."));
    const CachedAudioMove moved = co_await moveCachedAudioFiles(from, to);
    dismissLoading();
    // Songs that were not moved do not undo the change; the user is told how many stayed behind.
    if (moved.left > 0)
        showWarningToast(QCoreApplication::translate("StorageSettingsPage",
            "%n cached songs stayed in the old folder", nullptr, moved.left));
}
