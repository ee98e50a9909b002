#pragma once

#include "store/download/download_task_repository.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/temp_dir.h"
#include "views/download/download_services.h"

#include <optional>

// A download queue on a real library file, with no server behind it (nothing is fetched), and
// the download services of the dialog and the page around it, registered as the app's. The
// events meant for the background-task machine and the notices are collected.
class DownloadParts
{
public:
    DownloadParts()
    {
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        library.emplace(db);
        DownloadEnvironment env;
        env.currentService = [] { return std::shared_ptr<MusicService>(); };
        env.serviceOfServer = [](const QString &) { return std::shared_ptr<MusicService>(); };
        env.transform = [this] { return &transform; };
        env.sort = [this] { return &sort; };
        env.musicSaveDirectory = [this] { return songsFolder(); };
        env.networkType = [] { return NetworkType::wifi; };
        env.database = [this] { return db; };
        queue = std::make_shared<DownloadTaskRepository>(std::move(env));

        services.queue = queue;
        services.sendBackgroundTask = [this](const BackgroundTaskEvent &e) { sent << e; };
        services.transform = [this] { return &transform; };
        services.saveTransform = [this] { ++transformSaves; };
        services.musicSaveDirectory = [this] { return songsFolder(); };
        services.page.currentServer = [] {
            return std::optional<std::pair<QString, std::optional<QString>>>(
                std::pair{QStringLiteral("s1"), std::optional<QString>()});
        };
        services.page.notice = [this](const QString &text) { notices << text; };
        registration.emplace(services);
    }
    ~DownloadParts()
    {
        registration.reset();
        queue.reset();
        library.reset();
    }

    QString songsFolder() const { return dir.filePath(QStringLiteral("songs")); }

    // A stored song of server "s1".
    SongRecord song(const QString &itemId, const QString &title)
    {
        Song s;
        s.setOrigin(MusicServerType::subsonic, QStringLiteral("s1"));
        s.id = itemId;
        s.title = title;
        s.artists = {QStringLiteral("Artist")};
        s.suffix = QStringLiteral("mp3");
        s.type = QStringLiteral("music");
        SongRecord record(s);
        computeSongRecordSortKeys(record);
        wait(saveSongRecord(record));
        return record;
    }
    // Queues the song and sets its row's status; answers the row.
    DownloadTask task(const QString &itemId, const QString &title, DownloadStatus status)
    {
        const SongRecord s = song(itemId, title);
        wait(queue->addSongs({s}, AudioQuality::origin));
        DownloadTask row = *wait(queue->dao().findTask(s._id));
        row.download_status = status;
        wait(queue->dao().updateTask(row));
        return row;
    }

    TempDir dir;
    std::shared_ptr<Database> db;
    std::optional<LibraryParts> library;
    TransformSettings transform;
    SortSettings sort;
    std::shared_ptr<DownloadTaskRepository> queue;
    DownloadServices services;
    std::optional<CurrentInstance<DownloadServices>> registration;
    QList<BackgroundTaskEvent> sent;
    QStringList notices;
    int transformSaves = 0;
};
