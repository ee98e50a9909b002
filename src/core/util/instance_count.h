#pragma once

#include <atomic>

// Counts the living objects of a class (a view's controller, a subscription): tests open and
// close a page many times and check that the count returns to where it started.
template <typename T> class InstanceCount
{
public:
    static int liveCount() { return s_live.load(); }

protected:
    InstanceCount() { ++s_live; }
    InstanceCount(const InstanceCount &) { ++s_live; }
    ~InstanceCount() { --s_live; }

private:
    static inline std::atomic<int> s_live{0};
};
