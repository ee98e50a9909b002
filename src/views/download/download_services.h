#pragma once

#include "service/model/song_record.h"
#include "service/settings/service_settings_groups.h"
#include "store/background/background_task_bloc.h"
#include "store/download/download_task_bloc.h"
#include "store/download/download_task_repository.h"

#include <functional>
#include <memory>

#include "views/dialog_host.h"

// What the download dialog and the downloads page reach of the app: the one queue, the
// background-task machine, the settings group they change and the page's environment. The
// composition root registers the app's; tests register their own.
struct DownloadServices
{
    std::shared_ptr<DownloadTaskRepository> queue;
    std::function<void(const BackgroundTaskEvent &event)> sendBackgroundTask;
    std::function<TransformSettings *()> transform;
    std::function<void()> saveTransform;
    // "songs" in the application-support directory: the folder shown before one was chosen.
    std::function<QString()> musicSaveDirectory;
    DownloadPageEnvironment page;

    // The app's parts around `queue`; `send` reaches the background-task machine.
    static DownloadServices app(std::shared_ptr<DownloadTaskRepository> queue,
        std::function<void(const BackgroundTaskEvent &event)> send);
    static DownloadServices *&currentSlot();
    static DownloadServices *find();
};

// Shows the download dialog for `songs` in the dialog host (the song menus, the selection bar
// and Download All open it so).
DialogHost::Result showDownloadDialog(DialogHost &host, const QList<SongRecord> &songs);
