#include "views/covers/cover_load_queue.h"

#include <algorithm>

CoverLoadQueue &CoverLoadQueue::shared()
{
    static CoverLoadQueue queue;
    return queue;
}

void CoverLoadQueue::ask(const void *owner, Start start)
{
    const auto waiting = std::find_if(m_waiting.begin(), m_waiting.end(),
        [owner](const Request &request) { return request.owner == owner; });
    if (waiting != m_waiting.end())
        waiting->start = std::move(start);
    else
        m_waiting.append(Request{owner, std::move(start)});
    startWaiting();
}

void CoverLoadQueue::withdraw(const void *owner)
{
    m_waiting.removeIf([owner](const Request &request) { return request.owner == owner; });
}

void CoverLoadQueue::finished(const void *owner)
{
    if (m_running.remove(owner))
        startWaiting();
}

void CoverLoadQueue::forget(const void *owner)
{
    withdraw(owner);
    finished(owner);
}

bool CoverLoadQueue::isWaiting(const void *owner) const
{
    return std::any_of(m_waiting.begin(), m_waiting.end(),
        [owner](const Request &request) { return request.owner == owner; });
}

void CoverLoadQueue::startWaiting()
{
    // A start that ends its load at once calls back in here: the loop below goes on instead.
    if (m_starting)
        return;
    m_starting = true;
    while (int(m_running.size()) < maxRunning) {
        // The first one waiting whose owner has no load running (one that asked again during
        // its own load waits for that load's end).
        const auto next = std::find_if(m_waiting.begin(), m_waiting.end(),
            [this](const Request &request) { return !m_running.contains(request.owner); });
        if (next == m_waiting.end())
            break;
        Request request = std::move(*next);
        m_waiting.erase(next);
        m_running.insert(request.owner);
        if (!request.start())
            m_running.remove(request.owner);
    }
    m_starting = false;
}
