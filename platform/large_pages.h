// Memory for big arrays that are read at random: asked to be backed by 2 MiB pages where the
// system grants them on request, which saves page faults and address translation misses.
#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace kiv::platform {

// At least `bytes` bytes, aligned for any type; throws std::bad_alloc when none are left.
void *allocate_large(std::size_t bytes);
// Gives back what allocate_large(bytes) returned.
void free_large(void *p, std::size_t bytes) noexcept;

// A standard allocator over allocate_large, for containers holding many megabytes.
// Asks for large pages under the whole large pages inside an existing block, such as the
// storage a std::vector has just reserved, before it is first written.
void advise_large(const void *p, std::size_t bytes) noexcept;

// Reserves room for n elements in v and asks for large pages under it.
template <class Vector>
void reserve_large(Vector &v, std::size_t n)
{
    v.reserve(n);
    advise_large(v.data(), v.capacity() * sizeof(*v.data()));
}

template <class T>
struct LargePageAllocator {
    using value_type = T;
    LargePageAllocator() = default;
    template <class U>
    LargePageAllocator(const LargePageAllocator<U> &) noexcept
    {
    }
    T *allocate(std::size_t n) { return static_cast<T *>(allocate_large(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) noexcept { free_large(p, n * sizeof(T)); }
    friend bool operator==(const LargePageAllocator &, const LargePageAllocator &) { return true; }
};

template <class T>
using LargeVector = std::vector<T, LargePageAllocator<T>>;

// Like LargePageAllocator, but elements made without a value are left uninitialised: for
// scratch arrays written in full before they are read, which spares a pass over memory.
template <class T>
struct LargeScratchAllocator : LargePageAllocator<T> {
    template <class U>
    struct rebind {
        using other = LargeScratchAllocator<U>;
    };
    LargeScratchAllocator() = default;
    template <class U>
    LargeScratchAllocator(const LargeScratchAllocator<U> &) noexcept
    {
    }
    template <class U>
    void construct(U *p) noexcept
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <class U, class... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const LargeScratchAllocator &, const LargeScratchAllocator &) { return true; }
};

template <class T>
using ScratchVector = std::vector<T, LargeScratchAllocator<T>>;

} // namespace kiv::platform
