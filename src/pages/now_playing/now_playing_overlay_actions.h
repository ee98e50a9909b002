#pragma once

#include "service/model/song_record.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class PlayerManager;

// The song buttons under the cover of the desktop now-playing overlay: add to a playlist,
// download (or delete the local copy) and the song menu, each for the song playing now. The
// download and menu buttons read the song's details first.
class NowPlayingOverlayActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    struct Environment
    {
        QPointer<PlayerManager> player;
        // The song's details from the current music service (none when they cannot be had).
        std::function<QCoro::Task<std::optional<SongRecord>>(QString itemId)> songDetail;
        std::function<void(const QString &view, const QVariantMap &properties)> showDialog;
        std::function<void(const SongRecord &song)> download;
        std::function<void(const SongRecord &song)> deleteFile;
        std::function<void(const QString &message)> errorToast;
    };
    static Environment appEnvironment();

    explicit NowPlayingOverlayActions(QObject *parent = nullptr);
    explicit NowPlayingOverlayActions(Environment environment, QObject *parent = nullptr);

    Q_INVOKABLE void addToPlaylist();
    // Without a local copy the download dialog, with one the delete question; "Failed to get
    // song info" when the details do not come.
    Q_INVOKABLE void downloadOrDelete();
    // The song menu once the details arrived; nothing when they do not.
    Q_INVOKABLE void openSongMenu();

private:
    static QCoro::Task<void> downloadOrDeleteNow(QPointer<NowPlayingOverlayActions> self);
    static QCoro::Task<void> openSongMenuNow(QPointer<NowPlayingOverlayActions> self);

    Environment m_env;
};
