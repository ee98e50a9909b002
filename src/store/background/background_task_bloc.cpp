/*
 * Turns events into states for the app's long jobs. Events come from callers, from the bus
 * subscriptions and from the jobs themselves through reportFunction(); onEvent() sends each to its
 * handler. A handler copies the fields of the current state, changes them and emits the copy as a
 * new state. Syncs and checks run as detached coroutines, so other events can change the state
 * while they wait: they read it again afterwards, and first make sure the bloc still exists.
 */
#include "store/background/background_task_bloc.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include <QPointer>

#include "core/lifecycle/app_lifecycle.h"
#include "core/log/app_logger.h"
#include "service/music_service.h"

namespace {
const QString kTag = QStringLiteral("BackgroundTaskBloc");

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// None and other share the last word, as does a value outside the cases.
QString networkWord(NetworkType type)
{
    switch (type) {
    case NetworkType::bluetooth:
        return QStringLiteral("蓝牙");
    case NetworkType::wifi:
        return QStringLiteral("WiFi");
    case NetworkType::ethernet:
        return QStringLiteral("以太网");
    case NetworkType::mobile:
        return QStringLiteral("移动网络");
    case NetworkType::vpn:
        return QStringLiteral("VPN");
    case NetworkType::none:
    case NetworkType::other:
        break;
    }
    return QStringLiteral("无");
}
} // namespace

// Names the server by its id alone and leaves its other settings out of the text; an event without
// a server prints null.
QString StartServerDataSyncEvent::toString() const
{
    return QStringLiteral("StartServerDataSyncEvent { force: ") + flag(force)
        + QStringLiteral(", server: ") + (server ? server->id : QStringLiteral("null"))
        + QStringLiteral(" }");
}

QString CancelServerDataSyncEvent::toString() const
{
    return QStringLiteral("CancelServerDataSyncEvent { serverId: ")
        + serverId.value_or(QStringLiteral("null")) + QStringLiteral(" }");
}

QString StartOfflineModeCheckEvent::toString() const
{
    return QStringLiteral("StartOfflineModeCheckEvent { force: ") + flag(force)
        + QStringLiteral(", autoSwitch: ") + flag(autoSwitch) + QStringLiteral(" }");
}

QString CancelOfflineModeCheckEvent::toString() const
{
    return QStringLiteral("CancelOfflineModeCheckEvent");
}

QString StartDownloadAudioEvent::toString() const
{
    return QStringLiteral("StartDownloadAudioEvent { checkDownloadPlaylist: ")
        + flag(checkDownloadPlaylist) + QStringLiteral(" }");
}

QString CancelDownloadAudioEvent::toString() const
{
    return QStringLiteral("CancelDownloadAudioEvent");
}

// Works because every state derives from BackgroundTaskFields. The lambda's explicit return type
// keeps the result a reference into the given state instead of a copy, so it is valid only as long
// as that state; handlers copy it before they change anything.
const BackgroundTaskFields &fieldsOf(const BackgroundTaskState &state)
{
    return std::visit([](const auto &s) -> const BackgroundTaskFields & { return s; }, state);
}

BackgroundTaskBloc::BackgroundTaskBloc(std::shared_ptr<SyncServerDataRepository> syncRepository,
    OfflineModeCheck offlineCheck, std::function<std::optional<QString>()> currentServerId,
    AppEventBus &bus, QObject *parent)
    : Bloc(QStringLiteral("BackgroundTaskBloc"), BackgroundTaskInitial{}, parent)
    , m_sync(std::move(syncRepository))
    , m_offlineCheck(std::move(offlineCheck))
    , m_currentServerId(std::move(currentServerId))
{
    m_networkSubscription
        = bus.on<NetworkType>(this, [this](const NetworkType &type) { onNetworkType(type); });
    // Coming back to the foreground asks for a check that is neither forced nor allowed to switch
    // the address, so the minimum spacing between checks holds and quick app switching does not
    // start one each time.
    m_lifecycleSubscription
        = bus.on<AppLifecycleEvent>(this, [this](const AppLifecycleEvent &event) {
              if (event.state == QLatin1String("AppLifecycleState.resumed"))
                  add(StartOfflineModeCheckEvent{false, false});
          });
    // Passed on as an event of the bloc, so that the state changes in onEvent() like for the other
    // events.
    m_hostSubscription
        = bus.on<OnHostChangedEvent>(this, [this](const OnHostChangedEvent &event) { add(event); });
}

BackgroundTaskBloc::~BackgroundTaskBloc() = default;

// Ends the notices only: a sync or check already running goes on, and its reports still reach the
// bloc while it exists.
void BackgroundTaskBloc::close()
{
    m_networkSubscription.cancel();
    m_lifecycleSubscription.cancel();
    m_hostSubscription.cancel();
}

// Jobs can outlive the bloc, so the function holds a QPointer, and a report that comes too late is
// dropped. QPointer gives no protection across threads: the function belongs on the bloc's own
// thread. Both kinds of report are also kinds of BackgroundTaskEvent, so add() takes them as they
// are.
ReportFunction BackgroundTaskBloc::reportFunction()
{
    QPointer<BackgroundTaskBloc> self(this);
    return [self](const BackgroundTaskReport &report) {
        if (!self)
            return;
        std::visit([&self](const auto &event) { self->add(event); }, report);
    };
}

void BackgroundTaskBloc::onEvent(const BackgroundTaskEvent &event)
{
    // The branches are picked by type at compile time, and the last one takes whatever is left. A
    // new event type without a branch of its own would therefore end up at the download handler.
    // With no handler installed, those events are dropped.
    std::visit(
        [this](const auto &e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, AddBackgroundTaskEvent>) {
                onAdd(e);
            } else if constexpr (std::is_same_v<E, RemoveBackgroundTaskEvent>) {
                onRemove(e);
            } else if constexpr (std::is_same_v<E, StartServerDataSyncEvent>) {
                // The coroutines take their event by value, since the reference held here ends
                // before they resume from a wait.
                runDetached(this, runSync(e));
            } else if constexpr (std::is_same_v<E, CancelServerDataSyncEvent>) {
                runDetached(this, cancelSync(e));
            } else if constexpr (std::is_same_v<E, StartOfflineModeCheckEvent>) {
                runDetached(this, runOfflineCheck(e));
            } else if constexpr (std::is_same_v<E, CancelOfflineModeCheckEvent>) {
                // Clears the flag that a running check reads after its waits, and the time of the
                // last check, so that the next one is not held back by the spacing.
                OfflineModeCheck::reset(*m_offlineState);
            } else if constexpr (std::is_same_v<E, OnHostChangedEvent>) {
                // Written to the shared check state as well as to the fields: runOfflineCheck()
                // copies the flag from there after every check, even a skipped one, and would
                // otherwise bring back the old value.
                m_offlineState->useBakHost = !e.isFirst;
                BackgroundTaskFields fields = fieldsOf(state());
                fields.useBakHost = !e.isFirst;
                emitState(with<BackgroundTaskUpdated>(fields));
            } else {
                // The download events belong to the download queue.
                if (m_downloadHandler)
                    m_downloadHandler(BackgroundTaskEvent(e), reportFunction());
            }
        },
        event);
}

// Removing before prepending keeps one entry per type and moves the changed one to the front. With
// loadingData ahead of downloadAudio, a downloadAudio entry with count 3 gives downloadAudio,
// loadingData and a downloadCount of 3.
void BackgroundTaskBloc::onAdd(const AddBackgroundTaskEvent &event)
{
    BackgroundTaskFields fields = fieldsOf(state());
    fields.tasks.removeIf(
        [&event](const BackgroundTask &task) { return task.type == event.task.type; });
    fields.tasks.prepend(event.task);
    if (event.task.type == BackgroundTaskType::downloadAudio)
        fields.downloadCount = event.task.count;
    emitState(with<BackgroundTaskUpdated>(fields));
}

void BackgroundTaskBloc::onRemove(const RemoveBackgroundTaskEvent &event)
{
    BackgroundTaskFields fields = fieldsOf(state());
    fields.tasks.removeIf(
        [&event](const BackgroundTask &task) { return task.type == event.taskType; });
    // The end of a connection check and of a sync each get their own state, so listeners can tell
    // them from a plain list change. The state is emitted even if the list held no such entry.
    // runSync() sends the same removal after a failure, so SyncServerDataTaskFinished does not
    // prove success.
    switch (event.taskType) {
    case BackgroundTaskType::connectServer:
        emitState(with<ConnectServerTaskFinished>(fields));
        return;
    case BackgroundTaskType::loadingData:
        emitState(with<SyncServerDataTaskFinished>(fields));
        return;
    case BackgroundTaskType::downloadAudio:
        fields.downloadCount = 0;
        break;
    default:
        break;
    }
    emitState(with<BackgroundTaskUpdated>(fields));
}

QCoro::Task<void> BackgroundTaskBloc::runSync(StartServerDataSyncEvent event)
{
    const QString serverId
        = event.server ? event.server->id : m_currentServerId().value_or(QString());
    // One sync per server: a second request is logged and leaves the list untouched.
    if (m_sync->isRunning(serverId)) {
        logWarning(kTag, QStringLiteral("同步任务正在进行"));
        co_return;
    }
    add(AddBackgroundTaskEvent{BackgroundTask::loadingData()});

    // Registered before the run starts: a run's body goes on synchronously up to its first
    // wait, and its early checks must already see the handle.
    auto handle = std::make_shared<SyncRunHandle>();
    // The coroutine's own share of the repository, needed for unregisterRun() below if the bloc is
    // destroyed during the sync.
    std::shared_ptr<SyncServerDataRepository> repository = m_sync;
    repository->registerRun(serverId, handle);
    const QPointer<BackgroundTaskBloc> self(this);
    const ReportFunction report = reportFunction();
    try {
        QCoro::Task<SyncOutcome> run
            = repository->sync(report, event.force, std::move(event.server));
        const SyncOutcome outcome = co_await run;
        if (self && outcome == SyncOutcome::completed) {
            logInfo(kTag, QStringLiteral("同步任务完成"));
            add(RemoveBackgroundTaskEvent{BackgroundTaskType::loadingData});
        }
    } catch (...) {
        logError(kTag, QStringLiteral("同步任务失败：") + errorText(std::current_exception()));
        if (self)
            add(RemoveBackgroundTaskEvent{BackgroundTaskType::loadingData});
    }
    // Reached after success, failure and cancellation alike. Unregistering comes first, so that
    // whoever waits on finished(), as cancelSync() does, resumes with the run already taken out.
    repository->unregisterRun(serverId, handle);
    handle->finished()->complete(true);
}

// Waits until the cancelled run has really ended before it emits the state. Without a server id,
// or with no run under it, the state follows at once.
QCoro::Task<void> BackgroundTaskBloc::cancelSync(CancelServerDataSyncEvent event)
{
    const QPointer<BackgroundTaskBloc> self(this);
    if (event.serverId) {
        if (const std::shared_ptr<SyncRunHandle> handle = m_sync->handle(*event.serverId)) {
            handle->cancel();
            co_await wait(handle->finished());
            if (!self)
                co_return;
        }
    }
    emitState(with<SyncServerDataTaskCanceled>(fieldsOf(state())));
}

QCoro::Task<void> BackgroundTaskBloc::runOfflineCheck(StartOfflineModeCheckEvent event)
{
    if (event.force)
        OfflineModeCheck::reset(*m_offlineState);
    const QPointer<BackgroundTaskBloc> self(this);
    const std::shared_ptr<OfflineCheckState> state = m_offlineState;
    const ReportFunction report = reportFunction();
    // The check catches its own failures.
    co_await m_offlineCheck.run(state, report, event.autoSwitch, event.force);
    if (!self)
        co_return;
    // Read only now, since entries may have come and gone during the check; a copy from before the
    // wait would undo those changes.
    BackgroundTaskFields fields = fieldsOf(this->state());
    fields.useBakHost = state->useBakHost;
    emitState(with<BackgroundTaskUpdated>(fields));
}

void BackgroundTaskBloc::onNetworkType(NetworkType type)
{
    // Repeated notices of the same type are ignored, and so is a first notice of none, the
    // starting value. Every other change is remembered: wifi, none, wifi starts a check on both
    // wifi notices.
    if (type == m_lastNetworkType)
        return;
    m_lastNetworkType = type;
    logInfo(kTag, QStringLiteral("当前网络连接类型：") + networkWord(type));
    if (type == NetworkType::mobile) {
        add(StartOfflineModeCheckEvent{true, true});
    } else if (type == NetworkType::wifi) {
        // Back on wifi, the service returns to its first address before the forced check, which
        // may then pick another one.
        if (const std::shared_ptr<MusicService> service
            = m_offlineCheck.environment().currentService())
            service->setHostIndex(0);
        add(StartOfflineModeCheckEvent{true, true});
    }
}
