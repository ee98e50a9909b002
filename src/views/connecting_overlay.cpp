#include "views/connecting_overlay.h"

#include "core/log/app_logger.h"

#include <QCoreApplication>

namespace {

const QString kTag = QStringLiteral("ConnectingOverlay");

template <typename F, typename... Args> void call(const F &f, Args &&...args)
{
    if (f)
        f(std::forward<Args>(args)...);
}

} // namespace

QString connectingToServerText()
{
    return QCoreApplication::translate("BackgroundTask", "Connecting to the server");
}

QString cancelCurrentTasksText()
{
    return QCoreApplication::translate("BackgroundTask", "Cancel Current Tasks");
}

QString connectFailedText()
{
    return QCoreApplication::translate("BackgroundTask",
        "Could not connect to the server. Choose another server or check the settings.");
}

ConnectingOverlay::ConnectingOverlay(Environment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
{
    if (!m_env.timeLimit)
        m_env.timeLimit = std::make_unique<QtTimer>();
}

ConnectingOverlay::~ConnectingOverlay() = default;

void ConnectingOverlay::onFirstFrame()
{
    if (m_firstFrameDone)
        return;
    m_firstFrameDone = true;
    call(m_env.sendBackgroundTask, BackgroundTaskEvent(StartOfflineModeCheckEvent{false, false}));
    call(m_env.registerSystemHotkeys);
    call(m_env.fetchLatestVersion);
    // No server set up: the check adds no connection task, so no finished connection would
    // ever start the player side; it starts now (queue, cached and downloaded songs).
    if (m_env.hasCurrentService && !m_env.hasCurrentService()) {
        m_started = true;
        call(m_env.startPlaybackService);
    }
}

void ConnectingOverlay::onAppState(const AppState &state)
{
    const auto *restarted = std::get_if<AppRestarted>(&state);
    if (!restarted)
        return;
    m_started = false;
    m_waitingCancel = true;
    m_goHome = true;
    m_loadingShown = true;
    call(m_env.showLoading,
        std::optional<QString>(cancelCurrentTasksText() + QStringLiteral("...")));
    armTimeLimit();
    call(m_env.clearHomeData);
    call(m_env.sendBackgroundTask,
        BackgroundTaskEvent(CancelServerDataSyncEvent{restarted->oldServerId}));
    call(m_env.sendBackgroundTask, BackgroundTaskEvent(CancelOfflineModeCheckEvent{}));
    call(m_env.sendBackgroundTask, BackgroundTaskEvent(CancelDownloadAudioEvent{}));
}

void ConnectingOverlay::onBackgroundTaskState(const BackgroundTaskState &state)
{
    if (std::holds_alternative<ConnectServerTaskFinished>(state)) {
        if (!m_started) {
            m_started = true;
            m_env.timeLimit->stop();
            call(m_env.startPlaybackService);
            if (m_loadingShown)
                call(m_env.dismissLoading);
            if (m_goHome)
                call(m_env.goHome);
        }
        call(m_env.refreshLibraryInfo);
    } else if (std::holds_alternative<SyncServerDataTaskFinished>(state)) {
        call(m_env.loadHomeData);
    } else if (std::holds_alternative<SyncServerDataTaskCanceled>(state)) {
        if (m_waitingCancel)
            reconnect();
    }
}

void ConnectingOverlay::reconnect()
{
    m_waitingCancel = false;
    if (m_loadingShown && !m_started)
        call(m_env.showLoading, std::optional<QString>(connectingToServerText()));
    armTimeLimit();
    call(m_env.resetHostIndex);
    call(m_env.sendBackgroundTask, BackgroundTaskEvent(StartOfflineModeCheckEvent{true, true}));
}

void ConnectingOverlay::armTimeLimit()
{
    m_env.timeLimit->startOnce(
        std::chrono::milliseconds(connectTimeLimitMs), [this] { onTimeLimit(); });
}

void ConnectingOverlay::onTimeLimit()
{
    if (m_started)
        return;
    // The cancelled notice can fail to come (the background state machine drops a state equal
    // to its current one, as after two switches in a row): reconnect all the same.
    if (m_waitingCancel) {
        logWarning(kTag, QStringLiteral("取消后台任务超时"));
        reconnect();
        return;
    }
    logWarning(kTag, QStringLiteral("连接服务器超时"));
    // The app stays usable: the overlay goes, the user can pick another server or the
    // settings. A late connection still starts playback as usual.
    if (m_loadingShown)
        call(m_env.dismissLoading);
    m_loadingShown = false;
    call(m_env.showError, connectFailedText());
}
