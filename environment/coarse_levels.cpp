#include "environment/coarse_levels.h"

#include <kivctrl/gsobject.h>
#include <kivctrl/kiv_db.h>
#include <kivctrl/loader.h>
#include <kivctrl/obj_geometry.h>
#include <kivctrl/qel_msg.h>
#include <kivctrl/qel_pathname.h>
#include <kivctrl/selection.h>
#include <kivctrl/ve_bind.h>

#include "assembly/instance_cache.h"
#include "environment/binding_internal.h"

#include <vector>

namespace kiv::env {

namespace {

thread_local CoarseLevelSink *sink = nullptr;

// Marks a part whose coarse levels were left for later; a load that makes them at once, or
// their late addition, takes it away, so that they are never made twice.
constexpr const char *kPending = "_COARSE_PENDING";

// Appends copy as a level of its own, hidden, and gives it what the load gives every
// graphics object of the part; false (copy deleted) when no level can be added.
bool attach(_object *o, GSobject *copy)
{
    obj_set_usage(o, 1);
    _geometry *extra = nullptr;
    if (obj_set_file(o, nullptr, extra, 16.0f) != 0) {
        GSobject_delete(copy);
        return false;
    }
    extra->handle = copy;
    GSobject_setname(copy, o->name);
    GSobject_setvisibility(copy, false);
    return true;
}

// Adds the coarse copy of level's geometry as a level of o; false when there is none.
bool add_copy_of(_object *o, _geometry *level)
{
    const std::optional<CoarseSource> source = coarse_source(o, level);
    if (!source)
        return false;
    void *copy = loader_decimated(GetAssembly(o), source->file.c_str(), source->params_text());
    return copy && attach(o, static_cast<GSobject *>(copy));
}

}  // namespace

std::optional<CoarseSource> coarse_source(_object *o, _geometry *level)
{
    if (!level->part.name || !*level->part.name)
        return std::nullopt;
    KivAssembly *a = GetAssembly(o);
    char path[QEL_PATH_MAX];
    pathname_join(path, level->part.name, a ? RootGetAssyPath(a) : nullptr, nullptr);
    if (!*path)
        return std::nullopt;
    return CoarseSource{path, level->part.params ? std::optional<std::string>(level->part.params)
                                                 : std::nullopt};
}

DeferCoarseLevels::DeferCoarseLevels(CoarseLevelSink &s) : outer_(sink)
{
    sink = &s;
}

DeferCoarseLevels::~DeferCoarseLevels()
{
    sink = outer_;
}

void make_coarse_level(_object *o, _geometry *level)
{
    if (sink) {
        if (o->vars.getvalue(kPending) != sink) {
            o->vars.add(kPending, sink);
            sink->defer(o);
        }
        return;
    }
    o->vars.remove(kPending);
    add_copy_of(o, level);
}

std::vector<CoarseSource> pending_coarse_sources(_object *o, const CoarseLevelSink &s)
{
    std::vector<CoarseSource> out;
    if (o->vars.getvalue(kPending) != &s)
        return out;
    for (int i = 1; i <= o->geolist.count(); ++i) {
        _geometry *level = o->geolist.get(i);
        if (level->handle) {
            if (std::optional<CoarseSource> s = coarse_source(o, level))
                out.push_back(std::move(*s));
        }
    }
    return out;
}

void add_coarse_levels(_object *o, const CoarseLevelSink &s)
{
    if (o->vars.getvalue(kPending) != &s)
        return;
    o->vars.remove(kPending);
    const int n = o->geolist.count();
    bool added = false;
    for (int i = 1; i <= n; ++i) {
        _geometry *level = o->geolist.get(i);
        if (level->handle && add_copy_of(o, level))
            added = true;
    }
    if (!added)
        return;
    tag_nodes(o);
    VE_set_up_all_geo_data(o);
    push_material(o);
    refresh_texture(o);
    if (sel_countobj() > 0 && sel_findobj(o) > 0)
        msg_send(MSG_SEL_APPLY_DISPLAY, o, sel_listgetactive());
}

void prepare_coarse_level(const CoarseSource &source)
{
    GSobject_delete(instance_cache().decimated(source.file.c_str(), source.params_text()));
}

}  // namespace kiv::env
