#pragma once

#include "core/util/current_instance.h"

#include <utility>

// An instance of T together with its registration: what T's global accessor finds while this
// lives. The owner of the app's parts (and tests that build a part of it) hold their parts so.
template <typename T> class Registered
{
public:
    template <typename... Args>
    explicit Registered(Args &&...args)
        : m_instance(std::forward<Args>(args)...)
    {
    }
    Registered(const Registered &) = delete;
    Registered &operator=(const Registered &) = delete;

    T &operator*() { return m_instance; }
    T *operator->() { return &m_instance; }
    T &get() { return m_instance; }

private:
    T m_instance;
    CurrentInstance<T> m_registration{m_instance};
};
