// Big temporary arrays kept by each thread from one use to the next, so that loading part
// after part does not have the system fault in and zero tens of megabytes afresh each time.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// Borrows the calling thread's spare Vector for Tag (empty when another borrower on the same
// thread holds it, or on first use) and gives it back, emptied, when done; one bigger than
// keep_bytes is freed instead, so that no thread holds on to much memory.
template <class Vector, class Tag>
class GSscratch {
public:
    static constexpr std::size_t keep_bytes = std::size_t(64) << 20;

    GSscratch() : v_(take()) {}
    ~GSscratch() { give(std::move(v_)); }

    // The thread's spare itself, for an array that leaves the borrower's hands.
    static Vector take() { return std::exchange(spare(), Vector()); }
    static void give(Vector &&v)
    {
        if (v.capacity() * sizeof(typename Vector::value_type) > keep_bytes || spare().capacity() != 0) return;
        v.clear();
        spare() = std::move(v);
    }
    GSscratch(const GSscratch &) = delete;
    GSscratch &operator=(const GSscratch &) = delete;

    Vector &operator*() { return v_; }
    Vector *operator->() { return &v_; }

private:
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
