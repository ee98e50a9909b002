#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class BackgroundTaskBloc;

// What the library pages ask of the rest of the app; the composition root registers it.
struct LibraryServices
{
    // The app's background-task machine (sync, offline check, downloads), none in tests
    // without one.
    std::function<BackgroundTaskBloc *()> backgroundTasks;
    // Empties the play queue, stops the player and drops the stored last queue.
    std::function<void()> stopPlayback;
    // Starts the app's data side again for the new current server.
    std::function<void(const std::optional<QString> &oldServerId)> restartApp;
    // Clears what the home page shows.
    std::function<void()> clearHomeData;
    // Shows the login page (no server is left).
    std::function<void()> showLogin;

    static LibraryServices *&currentSlot();
};
