#pragma once

#include <QList>
#include <QSet>

#include <functional>

// The turns of the cover views' loads: at most `maxRunning` run at once, the others wait in the
// order they asked. A view that gives up its place (handed back to a grid's pool, destroyed)
// leaves the queue, so a grid scrolled past fast loads the covers of the tiles that stay, not
// the covers of every tile that went by. On the GUI thread.
class CoverLoadQueue
{
public:
    static constexpr int maxRunning = 6;
    // Starts the owner's load when its turn comes; false when the owner needs none any more
    // (its turn goes to the next one at once).
    using Start = std::function<bool()>;

    // The queue of the app's cover views.
    static CoverLoadQueue &shared();

    // `owner` asks for a turn (once: a second ask while it waits keeps its place and takes the
    // new `start`). With a turn free, `start` runs at once.
    void ask(const void *owner, Start start);
    // The waiting request of `owner` goes; a load of it that runs keeps its turn.
    void withdraw(const void *owner);
    // The running load of `owner` ended: its turn goes to the next one waiting.
    void finished(const void *owner);
    // `owner` is gone: its request and its turn go.
    void forget(const void *owner);

    bool isWaiting(const void *owner) const;
    int running() const { return int(m_running.size()); }
    int waiting() const { return int(m_waiting.size()); }

private:
    struct Request
    {
        const void *owner = nullptr;
        Start start;
    };
    void startWaiting();

    QSet<const void *> m_running;
    QList<Request> m_waiting;
    bool m_starting = false;
};
