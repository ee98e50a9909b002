#pragma once

#include "core/bloc/bloc.h"
#include "core/event_bus/app_event_bus.h"
#include "core/net/network_type.h"
#include "service/config/music_server_settings.h"
#include "store/background/background_task.h"
#include "store/background/offline_mode_check.h"
#include "store/sync/sync_server_data_repository.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

// --- Events ---

struct StartServerDataSyncEvent
{
    bool force = false;
    std::optional<ServerConfig> server; // none: the current server
    bool operator==(const StartServerDataSyncEvent &) const = default;
    QString toString() const;
};

struct CancelServerDataSyncEvent
{
    std::optional<QString> serverId;
    bool operator==(const CancelServerDataSyncEvent &) const = default;
    QString toString() const;
};

struct StartOfflineModeCheckEvent
{
    bool force = false;
    bool autoSwitch = false;
    bool operator==(const StartOfflineModeCheckEvent &) const = default;
    QString toString() const;
};

struct CancelOfflineModeCheckEvent
{
    bool operator==(const CancelOfflineModeCheckEvent &) const = default;
    QString toString() const;
};

struct StartDownloadAudioEvent
{
    bool checkDownloadPlaylist = false;
    bool operator==(const StartDownloadAudioEvent &) const = default;
    QString toString() const;
};

struct CancelDownloadAudioEvent
{
    bool operator==(const CancelDownloadAudioEvent &) const = default;
    QString toString() const;
};

// OnHostChangedEvent (the host-change notice) comes with the server settings.
using BackgroundTaskEvent
    = std::variant<StartServerDataSyncEvent, CancelServerDataSyncEvent, StartOfflineModeCheckEvent,
        CancelOfflineModeCheckEvent, StartDownloadAudioEvent, CancelDownloadAudioEvent,
        OnHostChangedEvent, AddBackgroundTaskEvent, RemoveBackgroundTaskEvent>;

// --- States ---

// The fields every state carries.
struct BackgroundTaskFields
{
    QList<BackgroundTask> tasks; // most recently added first, one per type
    int downloadCount = 0;
    bool useBakHost = false;
    bool operator==(const BackgroundTaskFields &) const = default;
};

struct BackgroundTaskInitial : BackgroundTaskFields
{
    bool operator==(const BackgroundTaskInitial &) const = default;
};
struct BackgroundTaskUpdated : BackgroundTaskFields
{
    bool operator==(const BackgroundTaskUpdated &) const = default;
};
struct ConnectServerTaskFinished : BackgroundTaskFields
{
    bool operator==(const ConnectServerTaskFinished &) const = default;
};
struct SyncServerDataTaskFinished : BackgroundTaskFields
{
    bool operator==(const SyncServerDataTaskFinished &) const = default;
};
struct SyncServerDataTaskCanceled : BackgroundTaskFields
{
    bool operator==(const SyncServerDataTaskCanceled &) const = default;
};

using BackgroundTaskState = std::variant<BackgroundTaskInitial, BackgroundTaskUpdated,
    ConnectServerTaskFinished, SyncServerDataTaskFinished, SyncServerDataTaskCanceled>;

const BackgroundTaskFields &fieldsOf(const BackgroundTaskState &state);

// Where the download events go; the download queue installs it.
using DownloadEventHandler = std::function<void(const BackgroundTaskEvent &, ReportFunction)>;

// The one app-wide state machine of the long jobs: the offline check, the library sync and the
// download queue. Handlers run concurrently on the UI loop: one that waits (a sync, a check)
// does not hold back the next event.
class BackgroundTaskBloc : public Bloc<BackgroundTaskEvent, BackgroundTaskState>
{
public:
    // Follows the network, the app's lifecycle and host changes on `bus`, which must outlive
    // the bloc.
    BackgroundTaskBloc(std::shared_ptr<SyncServerDataRepository> syncRepository,
        OfflineModeCheck offlineCheck, std::function<std::optional<QString>()> currentServerId,
        AppEventBus &bus, QObject *parent = nullptr);
    ~BackgroundTaskBloc() override;

    // Cancels the event-bus subscriptions; no notice reaches the bloc afterwards.
    void close();

    // The report function handed to the jobs: add() of this bloc while it lives.
    ReportFunction reportFunction();
    void setDownloadEventHandler(DownloadEventHandler handler)
    {
        m_downloadHandler = std::move(handler);
    }

    const OfflineCheckState &offlineCheckState() const { return *m_offlineState; }
    SyncServerDataRepository &syncRepository() { return *m_sync; }

protected:
    void onEvent(const BackgroundTaskEvent &event) override;

private:
    void onAdd(const AddBackgroundTaskEvent &event);
    void onRemove(const RemoveBackgroundTaskEvent &event);
    QCoro::Task<void> runSync(StartServerDataSyncEvent event);
    QCoro::Task<void> cancelSync(CancelServerDataSyncEvent event);
    QCoro::Task<void> runOfflineCheck(StartOfflineModeCheckEvent event);
    void onNetworkType(NetworkType type);

    template <typename S> S with(const BackgroundTaskFields &fields) const
    {
        S state;
        static_cast<BackgroundTaskFields &>(state) = fields;
        return state;
    }

    std::shared_ptr<SyncServerDataRepository> m_sync;
    OfflineModeCheck m_offlineCheck;
    std::function<std::optional<QString>()> m_currentServerId;
    std::shared_ptr<OfflineCheckState> m_offlineState = std::make_shared<OfflineCheckState>();
    NetworkType m_lastNetworkType = NetworkType::none;
    DownloadEventHandler m_downloadHandler;
    EventSubscription m_networkSubscription;
    EventSubscription m_lifecycleSubscription;
    EventSubscription m_hostSubscription;
    // Tells coroutines still running after the bloc went away to stop touching it.
};
