/*
 * Delays a heap trim through a debouncer and finds the current trimmer through a registered slot;
 * a request with none registered is dropped silently, and without glibc the system trim does
 * nothing.
 */
#include "core/util/heap_trimmer.h"

#include "core/util/current_instance.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

HeapTrimmer::HeapTrimmer(std::unique_ptr<Timer> timer, Trim trim)
    : m_debouncer(kDelayMs, std::move(trim), std::move(timer))
{
}

void HeapTrimmer::systemTrim()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

HeapTrimmer *&HeapTrimmer::currentSlot()
{
    static HeapTrimmer *slot = nullptr;
    return slot;
}

void requestHeapTrim()
{
    if (HeapTrimmer *trimmer = CurrentInstance<HeapTrimmer>::find())
        trimmer->request();
}
