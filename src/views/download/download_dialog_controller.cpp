/*
 * Keeps the download dialog's songs and folder, stores the chosen folder and quality in settings
 * reached through DownloadServices, and hands the songs to the download queue. Those settings are
 * looked up at each use and may be missing; reads then fall back to a default and writes are
 * skipped. startDownload() closes the dialog first and runs queueSongs() detached, so that
 * coroutine takes what it needs into locals before its wait.
 */
#include "views/download/download_dialog_controller.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "core/util/current_instance.h"
#include "views/dialog_host.h"
#include "views/download/download_services.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QDir>

namespace {

const QString kTag = QStringLiteral("DownloadDialog");

// The ranks, not the names, set the order: high (100) stands above higher (60), which stands above
// standard (50). A value without a case gets 0 and sorts last.
constexpr int qualityRank(AudioQuality quality)
{
    switch (quality) {
    case AudioQuality::origin:
        return 200;
    case AudioQuality::high:
        return 100;
    case AudioQuality::standard:
        return 50;
    case AudioQuality::low:
        return 10;
    case AudioQuality::higher:
        return 60;
    case AudioQuality::unknown:
        return 51;
    }
    return 0;
}

// Every quality but unknown, highest rank first.
QList<AudioQuality> sortedAudioQualities()
{
    QList<AudioQuality> list;
    // Counts through the enum, so its values must run from 0 without gaps. A quality added there
    // shows up as a chip by itself, but needs a rank above to be placed.
    for (int i = 0; i < enumCount<AudioQuality>(); ++i) {
        const auto quality = static_cast<AudioQuality>(i);
        if (quality != AudioQuality::unknown)
            list << quality;
    }
    std::stable_sort(list.begin(), list.end(),
        [](AudioQuality a, AudioQuality b) { return qualityRank(a) > qualityRank(b); });
    return list;
}

// Null when the services, their `transform` function or the settings themselves are missing, so
// callers test the result.
TransformSettings *transformSettings()
{
    DownloadServices *services = DownloadServices::find();
    return services && services->transform ? services->transform() : nullptr;
}

void saveTransform()
{
    if (DownloadServices *services = DownloadServices::find(); services && services->saveTransform)
        services->saveTransform();
}

} // namespace

DownloadDialogController::DownloadDialogController(QObject *parent)
    : QObject(parent)
{
    const TransformSettings *transform = transformSettings();
    // The last folder used comes first, then the services' music folder; with neither, the
    // location stays empty.
    if (transform && transform->lastDownloadPath && !transform->lastDownloadPath->isEmpty())
        m_location = *transform->lastDownloadPath;
    else if (DownloadServices *services = DownloadServices::find();
             services && services->musicSaveDirectory)
        m_location = services->musicSaveDirectory();
}

DownloadDialogController::~DownloadDialogController() = default;

void DownloadDialogController::setSongs(const QVariant &songs)
{
    // A value that can't be converted to a song list gives an empty list.
    m_songs = songs.value<QList<SongRecord>>();
    Q_EMIT songsChanged();
}

QVariantList DownloadDialogController::qualities() const
{
    QVariantList list;
    // The number comes from the quality itself, not from its place in this sorted list.
    // selectQuality() turns it back, so the order can change without touching what is stored.
    for (AudioQuality quality : sortedAudioQualities())
        list << QVariantMap{{QStringLiteral("quality"), enumPosition(quality)},
            {QStringLiteral("label"), audioQualityLabel(quality)}};
    return list;
}

int DownloadDialogController::selectedQuality() const
{
    const TransformSettings *transform = transformSettings();
    return enumPosition(transform ? transform->lastDownloadAudioQuality : AudioQuality::origin);
}

void DownloadDialogController::selectQuality(int position)
{
    const std::optional<AudioQuality> quality = enumFromPosition<AudioQuality>(position);
    TransformSettings *transform = transformSettings();
    // A position that names no quality, or missing settings, changes nothing and sends no signal.
    if (!quality || !transform)
        return;
    transform->lastDownloadAudioQuality = *quality;
    saveTransform();
    Q_EMIT selectedQualityChanged();
}

bool DownloadDialogController::changeLocation()
{
    return alwaysGranted();
}

void DownloadDialogController::locationChosen(const QUrl &folder)
{
    // A cancelled picker's empty URL gives an empty path and ends as not chosen. A folder that
    // isn't local is kept as its URL text.
    const QString path = folder.isLocalFile() ? folder.toLocalFile() : folder.toString();
    if (path.isEmpty()) {
        locationNotChosen();
        return;
    }
    // Drops a trailing slash and resolves dots: /music/old/../new/ becomes /music/new.
    const QString cleaned = QDir::cleanPath(path);
    logInfo(kTag, QStringLiteral("新的下载位置：") + cleaned);
    if (TransformSettings *transform = transformSettings()) {
        transform->lastDownloadPath = cleaned;
        saveTransform();
    }
    // The dialog shows the new folder even when there were no settings to store it in.
    m_location = cleaned;
    Q_EMIT locationChanged();
}

void DownloadDialogController::locationNotChosen()
{
    // m_location keeps its earlier value.
    showErrorToast(QCoreApplication::translate("DownloadDialog", "No download location selected"));
}

void DownloadDialogController::startDownload()
{
    if (DialogHost *host = CurrentInstance<DialogHost>::find())
        host->close();
    // The songs are passed by value, so the coroutine owns its list. close() leaves the dialog's
    // content in place for a moment, so m_songs can still be copied here.
    runDetached(this, queueSongs(m_songs));
}

QCoro::Task<void> DownloadDialogController::queueSongs(QList<SongRecord> songs)
{
    // The dialog is gone once it closed: what follows holds no pointer to it.
    DownloadServices *services = DownloadServices::find();
    if (!services || !services->queue)
        co_return;
    // This shared pointer keeps the repository alive over the wait. The quality and the send
    // function are copied too, so a later change of the settings doesn't affect this download.
    std::shared_ptr<DownloadTaskRepository> queue = services->queue;
    const TransformSettings *transform = services->transform ? services->transform() : nullptr;
    const AudioQuality quality
        = transform ? transform->lastDownloadAudioQuality : AudioQuality::origin;
    auto send = services->sendBackgroundTask;
    showLoading();
    int count = 0;
    try {
        count = co_await queue->addSongs(songs, quality);
    } catch (...) {
        // The overlay has to go on this path as well. Returning here also skips the success toast
        // and the start event.
        dismissLoading();
        logError(kTag, errorText(std::current_exception()));
        showErrorToast();
        co_return;
    }
    dismissLoading();
    // Tells the count addSongs() returned, not the length of the list; %n also picks the plural
    // form.
    showSuccessToast(QCoreApplication::translate(
        "DownloadDialog", "Added %n songs to download queue", nullptr, int(count)));
    // Sent after the songs are queued, so that the download finds them there.
    if (send)
        send(StartDownloadAudioEvent{false});
}
