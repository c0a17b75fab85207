#pragma once

namespace olvanto::test
{

/** Counts the heap allocations the current thread makes while an instance is alive: every global
    operator new, and with glibc outside sanitizer builds also every malloc, calloc and growing realloc,
    so that the framework's own containers (which allocate through malloc) are caught too.
    Allocations of other threads are never counted. Instances nest; each sees the allocations made
    during its own lifetime. */
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    /** Allocations made on this thread since construction. */
    long count() const;

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;

private:
    long startCount;
};

/** True when malloc-level allocations are counted (not only operator new). */
bool allocationCountIncludesMalloc();

/** False in builds whose runtime keeps the global allocation functions (ThreadSanitizer): nothing is
    counted there. */
bool allocationsAreCounted();

} // namespace olvanto::test
