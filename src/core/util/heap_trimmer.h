#pragma once

#include "core/util/debouncer.h"

#include <functional>
#include <memory>

// Hands the C library's free heap memory back to the system once a burst of work is over (a
// page built, a long list's pages let go): the allocator keeps what was freed in its arenas for
// later, tens of MB after a page of a large library was built. Every request waits the delay
// again, so the trim runs once, after the last one.
class HeapTrimmer
{
public:
    static constexpr int kDelayMs = 2000;
    using Trim = std::function<void()>;

    explicit HeapTrimmer(
        std::unique_ptr<Timer> timer = std::make_unique<QtTimer>(),
        Trim trim = systemTrim);

    void request() { m_debouncer.call(); }
    bool isPending() const { return m_debouncer.isPending(); }
    // The allocator's own trim (nothing where there is none).
    static void systemTrim();

    static HeapTrimmer *&currentSlot();

private:
    Debouncer m_debouncer;
};

// Asks the registered trimmer for a trim; nothing without one.
void requestHeapTrim();
