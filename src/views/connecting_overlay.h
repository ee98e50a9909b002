#pragma once

#include "core/bloc/app_bloc.h"
#include "core/util/qt_timer.h"
#include "store/background/background_task_bloc.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

// Starts the playback side once the first server connection is made, and takes the app through
// a server switch: cancel the old server's work, reconnect, start playback again, go home. It
// never locks the window: the loading overlay of a switch closes with an error when the
// connection does not finish within `connectTimeLimitMs`.
class ConnectingOverlay : public QObject
{
    Q_OBJECT
public:
    static constexpr int connectTimeLimitMs = 30000;

    // What the overlay drives; each part may be left empty.
    struct Environment
    {
        std::function<void(const BackgroundTaskEvent &)> sendBackgroundTask;
        // Without a server there is no connection to wait for.
        std::function<bool()> hasCurrentService;
        std::function<void()> registerSystemHotkeys;
        std::function<void()> fetchLatestVersion;
        std::function<void()> startPlaybackService;
        std::function<void()> clearHomeData;
        std::function<void()> loadHomeData;
        std::function<void()> refreshLibraryInfo;
        std::function<void()> resetHostIndex;
        std::function<void()> goHome;
        std::function<void(const std::optional<QString> &)> showLoading;
        std::function<void()> dismissLoading;
        std::function<void(const QString &)> showError;
        std::unique_ptr<Timer> timeLimit;
    };

    explicit ConnectingOverlay(Environment environment, QObject *parent = nullptr);
    ~ConnectingOverlay() override;

    // Once, after the window's first frame.
    void onFirstFrame();
    void onBackgroundTaskState(const BackgroundTaskState &state);
    void onAppState(const AppState &state);

    bool started() const { return m_started; }
    bool waitingCancel() const { return m_waitingCancel; }
    bool goHome() const { return m_goHome; }
    bool loadingShown() const { return m_loadingShown; }

private:
    void reconnect();
    void armTimeLimit();
    void onTimeLimit();

    Environment m_env;
    bool m_started = false;
    bool m_waitingCancel = false;
    bool m_goHome = false;
    bool m_loadingShown = false;
    bool m_firstFrameDone = false;
};

// "Connecting to the server" and the other texts of the background tasks.
QString connectingToServerText();
QString cancelCurrentTasksText();
QString connectFailedText();
