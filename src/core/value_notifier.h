#pragma once

#include <functional>
#include <utility>
#include <vector>

// A value whose listeners are told when it is replaced by a different value. Copies carry the
// value only, never the listeners (a copied settings group is a snapshot, not a second owner).
template <typename T> class ValueNotifier
{
public:
    using Listener = std::function<void(const T &)>;

    ValueNotifier() = default;
    ValueNotifier(T value)
        : m_value(std::move(value))
    {
    }
    ValueNotifier(const ValueNotifier &other)
        : m_value(other.m_value)
    {
    }
    ValueNotifier &operator=(const ValueNotifier &other)
    {
        setValue(other.m_value);
        return *this;
    }

    const T &value() const { return m_value; }
    void setValue(T value)
    {
        if (value == m_value)
            return;
        m_value = std::move(value);
        const auto listeners = m_listeners; // a listener may remove itself
        for (const auto &entry : listeners)
            entry.second(m_value);
    }
    ValueNotifier &operator=(T value)
    {
        setValue(std::move(value));
        return *this;
    }

    int addListener(Listener listener)
    {
        m_listeners.emplace_back(++m_nextId, std::move(listener));
        return m_nextId;
    }
    void removeListener(int id)
    {
        std::erase_if(m_listeners, [id](const auto &entry) { return entry.first == id; });
    }

    friend bool operator==(const ValueNotifier &a, const ValueNotifier &b)
    {
        return a.m_value == b.m_value;
    }

private:
    T m_value{};
    std::vector<std::pair<int, Listener>> m_listeners;
    int m_nextId = 0;
};
