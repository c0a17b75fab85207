// Replaces the global allocation functions of the unit-test binary so that tests can count what a piece
// of code allocates on the calling thread (see AllocationCounter.h).
#include "AllocationCounter.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define OLVANTO_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OLVANTO_SANITIZED_HEAP 1
#endif

// ThreadSanitizer's runtime defines the global allocation functions itself, so they cannot be replaced
// there: its build counts nothing (it runs the concurrency tests; the other builds check allocations).
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define OLVANTO_FIXED_ALLOCATION_FUNCTIONS 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define OLVANTO_FIXED_ALLOCATION_FUNCTIONS 1
#endif

// Sanitizers own malloc; there only operator new is counted.
#if defined(__GLIBC__) && ! defined(OLVANTO_SANITIZED_HEAP)
#define OLVANTO_COUNT_MALLOC 1
#include <malloc.h>
#else
#define OLVANTO_COUNT_MALLOC 0
#endif

namespace
{
// Plain thread-locals with constant initialisation: touching them never allocates.
thread_local int activeCounters = 0;
thread_local long allocationCount = 0;

inline void noteAllocation() noexcept
{
    if (activeCounters > 0)
        ++allocationCount;
}

// Plain operator new reaches malloc, which counts it already when malloc is counted.
inline void noteNew() noexcept
{
    if (! OLVANTO_COUNT_MALLOC)
        noteAllocation();
}

void* allocate (std::size_t size) noexcept
{
    noteNew();
    return std::malloc (size == 0 ? 1 : size);
}

// posix_memalign is not interposed, so aligned allocations are always counted here.
void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
{
    noteAllocation();
    void* p = nullptr;
    const auto align = std::max ((std::size_t) alignment, sizeof (void*));
    return posix_memalign (&p, align, size == 0 ? 1 : size) == 0 ? p : nullptr;
}

// Unused where ThreadSanitizer keeps the allocation functions to itself.
[[maybe_unused]] void* allocateOrThrow (std::size_t size)
{
    if (auto* p = allocate (size))
        return p;
    throw std::bad_alloc();
}

[[maybe_unused]] void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    if (auto* p = allocateAligned (size, alignment))
        return p;
    throw std::bad_alloc();
}
} // namespace

//==============================================================================
#if OLVANTO_COUNT_MALLOC
extern "C"
{
    // glibc's own allocator entry points, which the replacements forward to.
    void* __libc_malloc (std::size_t) noexcept;
    void* __libc_calloc (std::size_t, std::size_t) noexcept;
    void* __libc_realloc (void*, std::size_t) noexcept;

    void* malloc (std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size) noexcept
    {
        // Shrinking, or growing within the block already held, is no new allocation.
        if (p == nullptr || size > malloc_usable_size (p))
            noteAllocation();
        return __libc_realloc (p, size);
    }
}
#endif

//==============================================================================
#if ! defined(OLVANTO_FIXED_ALLOCATION_FUNCTIONS)
void* operator new (std::size_t size)
{
    return allocateOrThrow (size);
}

void* operator new[] (std::size_t size)
{
    return allocateOrThrow (size);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate (size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate (size);
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow (size, alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow (size, alignment);
}

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned (size, alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned (size, alignment);
}

void operator delete (void* p) noexcept
{
    std::free (p);
}

void operator delete[] (void* p) noexcept
{
    std::free (p);
}

void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}

void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}

void operator delete (void* p, const std::nothrow_t&) noexcept
{
    std::free (p);
}

void operator delete[] (void* p, const std::nothrow_t&) noexcept
{
    std::free (p);
}

void operator delete (void* p, std::align_val_t) noexcept
{
    std::free (p);
}

void operator delete[] (void* p, std::align_val_t) noexcept
{
    std::free (p);
}

void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}

void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}

void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free (p);
}

void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free (p);
}
#endif

//==============================================================================
namespace olvanto::test
{

ScopedAllocationCount::ScopedAllocationCount() : startCount (allocationCount)
{
    ++activeCounters;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    --activeCounters;
}

long ScopedAllocationCount::count() const
{
    return allocationCount - startCount;
}

bool allocationCountIncludesMalloc()
{
    return OLVANTO_COUNT_MALLOC != 0;
}

bool allocationsAreCounted()
{
#if defined(OLVANTO_FIXED_ALLOCATION_FUNCTIONS)
    return false;
#else
    return true;
#endif
}

} // namespace olvanto::test
