#pragma once

#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>

// Makes `instance` the one that T's global accessor finds while this registration lives. The
// owner of the app's parts (the application object, or a test that builds a part of it) makes
// the instance and registers it; the accessor only looks it up and never creates one, so no
// part outlives its owner. Registrations nest: the previous one is found again afterwards.
//
// T provides `static T *&currentSlot()`, defined in its own source file so that every module
// of the process sees the same slot.
template <typename T> class CurrentInstance
{
public:
    explicit CurrentInstance(T &instance)
        : m_instance(&instance)
        , m_previous(std::exchange(T::currentSlot(), &instance))
    {
    }
    ~CurrentInstance()
    {
        if (T::currentSlot() == m_instance)
            T::currentSlot() = m_previous;
    }
    CurrentInstance(const CurrentInstance &) = delete;
    CurrentInstance &operator=(const CurrentInstance &) = delete;

    // The registered instance, or null.
    static T *find() { return T::currentSlot(); }
    // The registered instance; asking before the owner made one is a programming fault.
    static T &get()
    {
        if (T *current = T::currentSlot())
            return *current;
        throw std::logic_error(std::string("no ") + typeid(T).name() + " exists");
    }

private:
    T *m_instance;
    T *m_previous;
};
