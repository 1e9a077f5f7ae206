// The corners of a mesh seen as one sequence, whether held by pointer (corners gathered from
// several records) or packed in one record's array, so that the passes over them are written
// once for both.
#pragma once

#include "graphics/gs_object.h"

#include <cstddef>
#include <span>

struct GSpointedCorners {
    std::span<GScorner *const> c;
    std::size_t size() const { return c.size(); }
    GScorner &operator[](std::size_t i) const { return *c[i]; }
};

struct GSpackedCorners {
    std::span<GScorner> c;
    std::size_t size() const { return c.size(); }
    GScorner &operator[](std::size_t i) const { return c[i]; }
};
