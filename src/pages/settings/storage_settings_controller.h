#pragma once

#include "playback/audio_info.h"
#include "store/cache/custom_cache_manager.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class AppSettings;

// The storage page: the measured sizes with their shares of the chart, the two clean-ups and
// the audio cache folder (choose another one, go back to the default), moving the cached songs
// along.
class StorageSettingsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString songsText READ songsText NOTIFY sizesChanged)
    Q_PROPERTY(QString metadataText READ metadataText NOTIFY sizesChanged)
    Q_PROPERTY(QString systemText READ systemText NOTIFY sizesChanged)
    // Whole percents: audio, metadata, other (other may come out below 0, drawn as 0).
    Q_PROPERTY(QList<int> shares READ shares NOTIFY sizesChanged)
    Q_PROPERTY(QString cachePath READ cachePath NOTIFY pathChanged)
    Q_PROPERTY(bool hasCustomPath READ hasCustomPath NOTIFY pathChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit StorageSettingsController(QObject *parent = nullptr);

    static QList<int> sharesOf(const CacheSizes &sizes);
    // The cache file of the playing song in `folder` (the player names it after the song's row
    // key); cleaning spares it with its ".part" and ".mime" files.
    static std::optional<QString> sparedCacheFile(
        const std::optional<AudioInfo> &playing, const QString &folder);

    QString songsText() const;
    QString metadataText() const;
    QString systemText() const;
    QList<int> shares() const;
    QString cachePath() const;
    bool hasCustomPath() const;
    bool busy() const { return m_busy; }

    Q_INVOKABLE void refreshSizes();
    Q_INVOKABLE void cleanSongs();
    Q_INVOKABLE void cleanAssets();
    // A folder from the picker (a file URL or a path); an empty one changes nothing.
    Q_INVOKABLE void adjustCachePath(const QUrl &folder);
    Q_INVOKABLE void restoreDefaultCachePath();

    // The steps themselves, awaited by tests.
    QCoro::Task<void> measure();
    QCoro::Task<void> cleanSongCache();
    QCoro::Task<void> cleanMetadata();
    QCoro::Task<void> changeCacheFolder(std::optional<QString> folder);

Q_SIGNALS:
    void sizesChanged();
    void pathChanged();
    void busyChanged();

private:
    static QCoro::Task<void> run(QPointer<StorageSettingsController> self,
        QCoro::Task<void> (StorageSettingsController::*step)());
    void setBusy(bool busy);
    QCoro::Task<void> changeToPending();

    AppSettings &m_settings;
    bool m_busy = false;
    std::optional<QString> m_pendingFolder;
};
