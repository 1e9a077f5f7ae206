// The coarse level of detail a part gets beside the geometry read from its file: a simplified
// copy, kept by the instance cache, as an extra level without a file of its own.
//
// Simplifying costs more than reading the file did, so a background load makes the coarse
// levels only once every part's own geometry is in: while a DeferCoarseLevels lives on a
// thread, loads on that thread hand the parts to it instead of simplifying.
#pragma once

#include <optional>
#include <string>
#include <vector>

class _object;
struct _geometry;

namespace kiv::env {

// What a coarse level is made from: the file of the level it simplifies, as joined to the
// assembly's directory, and the file's parameters.
struct CoarseSource {
    std::string file;
    std::optional<std::string> params;
    const char *params_text() const { return params ? params->c_str() : nullptr; }
    bool operator<(const CoarseSource &o) const
    {
        return file != o.file ? file < o.file : params < o.params;
    }
};
// Nothing when level names no file.
std::optional<CoarseSource> coarse_source(_object *o, _geometry *level);

// Receives the parts whose coarse levels a load on this thread leaves for later.
class CoarseLevelSink {
public:
    virtual void defer(_object *o) = 0;

protected:
    ~CoarseLevelSink() = default;
};

// Makes sink the receiver of this thread's deferred coarse levels while it lives.
class DeferCoarseLevels {
public:
    explicit DeferCoarseLevels(CoarseLevelSink &sink);
    ~DeferCoarseLevels();
    DeferCoarseLevels(const DeferCoarseLevels &) = delete;
    DeferCoarseLevels &operator=(const DeferCoarseLevels &) = delete;

private:
    CoarseLevelSink *outer_;
};

// Called by a load once level (just read) has its geometry: adds the coarse level at once,
// or leaves it to the thread's sink.
void make_coarse_level(_object *o, _geometry *level);

// The sources of the coarse levels s still owes part o: none when o was not left to s or was
// loaded again since. Under the geometry lock.
std::vector<CoarseSource> pending_coarse_sources(_object *o, const CoarseLevelSink &s);

// Simplifies source's geometry into the instance cache, so that add_coarse_levels finds the
// copy ready. Needs no lock; safe on any thread.
void prepare_coarse_level(const CoarseSource &source);

// Adds the coarse levels s owes part o, as its load would have, to the levels that still
// hold geometry. Under the geometry lock.
void add_coarse_levels(_object *o, const CoarseLevelSink &s);

}  // namespace kiv::env
