#pragma once

#include "core/async/next_turn.h"

#include <coroutine>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

// Small awaitables for the single event loop: QCoro 0.8 has neither a mutex nor a future that
// several coroutines can wait on. Waiters are resumed in a later turn of the loop, so whoever
// releases or completes never runs their code inside its own call.

// Lets one coroutine at a time through; the others wait in arrival order.
class AsyncMutex
{
public:
    class Guard
    {
    public:
        explicit Guard(AsyncMutex *mutex)
            : m_mutex(mutex)
        {
        }
        Guard(Guard &&other) noexcept
            : m_mutex(std::exchange(other.m_mutex, nullptr))
        {
        }
        Guard &operator=(Guard &&) = delete;
        ~Guard()
        {
            if (m_mutex)
                m_mutex->unlock();
        }

    private:
        AsyncMutex *m_mutex;
    };

    struct Awaiter
    {
        AsyncMutex &mutex;
        bool await_ready() noexcept
        {
            if (mutex.m_locked)
                return false;
            mutex.m_locked = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> handle) { mutex.m_waiters.push_back(handle); }
        Guard await_resume() noexcept { return Guard(&mutex); }
    };

    // co_await mutex.lock() yields a guard that releases on destruction.
    Awaiter lock() { return Awaiter{*this}; }
    bool isLocked() const { return m_locked; }

private:
    void unlock()
    {
        if (m_waiters.empty()) {
            m_locked = false;
            return;
        }
        // The lock passes straight to the next waiter.
        const auto next = m_waiters.front();
        m_waiters.pop_front();
        resumeInLaterTurn(next);
    }

    bool m_locked = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};

// A result that any number of coroutines can wait for; completed once, with a value or an error.
template <typename T> class AsyncCompletion
{
public:
    static std::shared_ptr<AsyncCompletion> create() { return std::make_shared<AsyncCompletion>(); }

    void complete(T value)
    {
        if (isDone())
            return;
        m_value = std::move(value);
        releaseWaiters();
    }
    void fail(std::exception_ptr error)
    {
        if (isDone())
            return;
        m_error = std::move(error);
        releaseWaiters();
    }
    bool isDone() const { return m_value.has_value() || m_error; }

    struct Awaiter
    {
        std::shared_ptr<AsyncCompletion> completion;
        // The value is moved out instead of copied (`takeWhenDone`).
        bool takes = false;
        bool await_ready() const noexcept { return completion->isDone(); }
        void await_suspend(std::coroutine_handle<> handle)
        {
            completion->m_waiters.push_back(handle);
        }
        T await_resume()
        {
            if (completion->m_error)
                std::rethrow_exception(completion->m_error);
            if (takes)
                return std::move(*completion->m_value);
            return *completion->m_value;
        }
    };

private:
    void releaseWaiters()
    {
        for (auto handle : std::exchange(m_waiters, {}))
            resumeInLaterTurn(handle);
    }

    std::optional<T> m_value;
    std::exception_ptr m_error;
    std::vector<std::coroutine_handle<>> m_waiters;
};

// co_await wait(completion): the value, or the error rethrown.
template <typename T>
typename AsyncCompletion<T>::Awaiter wait(std::shared_ptr<AsyncCompletion<T>> completion)
{
    return typename AsyncCompletion<T>::Awaiter{std::move(completion)};
}

// co_await takeWhenDone(completion): the same for the one coroutine that waits for the value: it
// gets the value itself, not a copy that shares its data with the one kept (a list shared so is
// copied element by element at its first change).
template <typename T>
typename AsyncCompletion<T>::Awaiter takeWhenDone(std::shared_ptr<AsyncCompletion<T>> completion)
{
    return typename AsyncCompletion<T>::Awaiter{std::move(completion), true};
}
