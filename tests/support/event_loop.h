#pragma once

#include <QCoreApplication>

// Lets the work posted to the event loop (queued calls, finished results) run: a few turns,
// never a wait for a timer (those are driven by hand).
inline void settle(int turns = 5)
{
    for (int i = 0; i < turns; ++i)
        QCoreApplication::processEvents();
}
