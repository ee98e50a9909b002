/*
 * Binds the download views to the running app without letting them reach for its singletons. app()
 * fills a struct of callbacks that look up settings, the music folder and the current server at
 * the moment of each call, so a later change shows without rebuilding the struct. It does not
 * register the result; currentSlot() holds null until someone assigns through the reference.
 */
#include "views/download/download_services.h"

#include "core/util/current_instance.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "store/cache/custom_cache_manager.h"
#include "views/dialog_host.h"
#include "views/toast_host.h"

DownloadServices *&DownloadServices::currentSlot()
{
    static DownloadServices *current = nullptr;
    return current;
}

DownloadServices *DownloadServices::find()
{
    return CurrentInstance<DownloadServices>::find();
}

DownloadServices DownloadServices::app(std::shared_ptr<DownloadTaskRepository> queue,
    std::function<void(const BackgroundTaskEvent &event)> send)
{
    DownloadServices services;
    services.queue = std::move(queue);
    services.sendBackgroundTask = std::move(send);
    // Hands out a pointer into the live settings, so edits through it take effect at once in
    // memory; saveTransform is the separate step that saves them.
    services.transform = [] { return &AppSettings::instance().transform; };
    services.saveTransform = [] { AppSettings::instance().saveTransformSettings(); };
    services.musicSaveDirectory
        = [] { return CustomCacheManager::instance().musicSaveDirectory(); };
    services.page.currentServer
        = []() -> std::optional<std::pair<QString, std::optional<QString>>> {
        const MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find();
        if (!hub || !hub->currentService())
            return std::nullopt;
        const std::optional<QString> server = hub->currentServerId();
        if (!server)
            return std::nullopt;
        // The server is required, the section is not: a pair whose second part is empty means a
        // server without a section.
        return std::pair{*server, hub->currentSectionId()};
    };
    services.page.notice = [](const QString &text) { showNotice(text); };
    return services;
}

DialogHost::Result showDownloadDialog(DialogHost &host, const QList<SongRecord> &songs)
{
    return host.show(DialogContent{QStringLiteral("DownloadDialog"),
                         {{QStringLiteral("songs"), QVariant::fromValue(songs)}}},
        true, true);
}
