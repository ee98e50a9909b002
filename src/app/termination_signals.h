#pragma once

#include <functional>

// Turns SIGTERM and SIGINT into a normal quit of the event loop, so a session logout or a
// Ctrl+C ends the app as closing its window does: the owner of its parts tears them down and
// the settings, the queue and the database are left complete.
// `quit` runs on the event loop for each signal; none quits the loop at once.
void quitOnTerminationSignals(std::function<void()> quit = {});
