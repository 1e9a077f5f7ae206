// Big temporary arrays kept by each thread from one use to the next, so that loading part
// after part does not have the system fault in and zero tens of megabytes afresh each time.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// Bytes of spare arrays the calling thread holds.
inline std::size_t &gs_scratch_held()
{
    thread_local std::size_t held = 0;
    return held;
}

// Borrows the calling thread's spare Vector for Tag (empty when another borrower on the same
// thread holds it, or on first use) and gives it back, emptied, when done. A thread keeps no
// more than keep_bytes of spares in all: beyond that they are freed, as without reuse.
template <class Vector, class Tag>
class GSscratch {
public:
    static constexpr std::size_t keep_bytes = std::size_t(256) << 20;

    GSscratch() : v_(take()) {}
    ~GSscratch() { give(std::move(v_)); }
    GSscratch(const GSscratch &) = delete;
    GSscratch &operator=(const GSscratch &) = delete;

    Vector &operator*() { return v_; }
    Vector *operator->() { return &v_; }

    // The thread's spare itself, for an array that leaves the borrower's hands.
    static Vector take()
    {
        gs_scratch_held() -= bytes(spare());
        return std::exchange(spare(), Vector());
    }
    static void give(Vector &&v)
    {
        if (spare().capacity() != 0 || gs_scratch_held() + bytes(v) > keep_bytes) return;
        v.clear();
        gs_scratch_held() += bytes(v);
        spare() = std::move(v);
    }

private:
    static std::size_t bytes(const Vector &v) { return v.capacity() * sizeof(typename Vector::value_type); }
    static Vector &spare()
    {
        thread_local Vector v;
        return v;
    }
    Vector v_;
};

// The normals of a mesh being built: closing it replaces them by its quantised table and
// hands the old array back for the next mesh.
struct GSnormalsTag;
using GSnormalsScratch = GSscratch<std::vector<float>, GSnormalsTag>;
