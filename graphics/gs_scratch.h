// Big temporary arrays kept by each thread from one use to the next, so that loading part
// after part does not have the system fault in and zero tens of megabytes afresh each time.
#pragma once

#include <cstddef>
#include <utility>

// Borrows the calling thread's spare Vector for Tag (empty when another borrower on the same
// thread holds it, or on first use) and gives it back, emptied, when done; one bigger than
// keep_bytes is freed instead, so that no thread holds on to much memory.
template <class Vector, class Tag>
class GSscratch {
public:
    static constexpr std::size_t keep_bytes = std::size_t(64) << 20;

    GSscratch() : v_(std::move(spare())) { spare() = Vector(); }
    ~GSscratch()
    {
        if (v_.capacity() * sizeof(typename Vector::value_type) > keep_bytes || spare().capacity() != 0) return;
        v_.clear();
        spare() = std::move(v_);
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
