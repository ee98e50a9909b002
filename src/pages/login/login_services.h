#pragma once

#include <QString>

#include <functional>
#include <optional>

// What the login page asks of the rest of the app; the composition root registers it.
struct LoginServices
{
    // Empties the play queue, stops the player and drops the stored last queue.
    std::function<void()> stopPlayback;
    // Starts the app's data side again for the new current server (RestartAppEvent).
    std::function<void(const std::optional<QString> &oldServerId)> restartApp;

    static LoginServices *&currentSlot();
};
