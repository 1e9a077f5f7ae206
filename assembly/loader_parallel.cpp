/*
 * Lets part files be read away from the registry's thread using only factories whose code lies in
 * the same loaded image as this module. parallel_factories runs where the registry may be used and
 * picks those factories in registry order. parallel_read then tries them on any thread and returns
 * owned geometry with its basename. adopt_parallel_read finally hands the result to the instance
 * cache, back where the cache is shared.
 */
#include "assembly/loader_parallel.h"

#include <kivctrl/gsobject.h>
#include <kivctrl/loader.h>
#include <kivctrl/qel_pathname.h>

#include "assembly/instance_cache.h"

#include <dlfcn.h>

#include <memory>

namespace kiv::assembly {

// dladdr finds the image that holds this function and the image that holds the factory object; the
// two must have the same base address. A null factory, or an address dladdr cannot place, gives
// false.
bool builtin_factory(LoaderFactory *f)
{
    Dl_info engine{}, owner{};
    return f && dladdr(reinterpret_cast<void *>(&builtin_factory), &engine) &&
           dladdr(static_cast<void *>(f), &owner) && owner.dli_fbase == engine.dli_fbase;
}

ParallelFactories parallel_factories(const char *type)
{
    ParallelFactories out;
    // A named type yields at most that one factory, and never counts as complete.
    if (type && *type) {
        // A named loader that fails sends loader_invoke on through the whole registry.
        out.complete = false;
        if (LoaderFactory *f = loader_get_factory(type); builtin_factory(f))
            out.factories.push_back(f);
        return out;
    }
    // Registry indices start at 1. The scan stops at the first factory outside the engine and
    // marks the list incomplete, so later factories are left out even if they are built in.
    for (int i = 1; i <= loader_count(); ++i) {
        LoaderFactory *f = loader_get_factory(i);
        if (!builtin_factory(f)) {
            out.complete = false;
            break;
        }
        out.factories.push_back(f);
    }
    return out;
}

ParallelRead parallel_read(const std::vector<LoaderFactory *> &factories, const char *file,
                           const char *options)
{
    ParallelRead r;
    if (!file || !*file)
        return r;
    for (LoaderFactory *f : factories) {
        std::unique_ptr<Loader> loader(f->create());
        if (!loader)
            continue;
        // A loader that does not take the file passes it on to the next one. Any other answer
        // except geometry ends the search with an empty result, leaving the file to the registry.
        const int taken = loader->legal(nullptr, nullptr, file, options);
        if (taken == LOADER_NOT_TAKEN)
            continue;
        // Anything but geometry (a library to open) is left to loader_invoke.
        if (taken != LOADER_GEOMETRY)
            return r;
        char base[QEL_PATH_MAX] = "";
        // The basename is asked before loading and becomes the cache's name for the result.
        loader->basename(file, options, QEL_PATH_MAX, base);
        GSobject *geometry = nullptr;
        const int result = loader->load(nullptr, nullptr, file, options, &geometry);
        if (result == LOADER_GEOMETRY && geometry) {
            r.geometry = geometry;
            r.basename = base;
            return r;
        }
        // A load that yields no geometry has its output deleted, and the next factory is tried.
        GSobject_delete(geometry);
    }
    return r;
}

void adopt_parallel_read(const char *file, const char *options, ParallelRead r)
{
    std::unique_ptr<GSobject, void (*)(GSobject *)> geometry(r.geometry, &GSobject_delete);
    if (!geometry)
        return;
    LoadGSobjectInstanceCache &cache = instance_cache();
    // An entry already cached under these options, or under the same basename with other options,
    // wins, and the probe instance is deleted. Only otherwise is the read stored. The read's own
    // geometry is deleted on return in every case, because store keeps an instance of its own.
    if (GSobject *cached = cache.instance(file, options)) {
        GSobject_delete(cached);
    } else if (GSobject *shared =
                   cache.instance_by_basename(file, options, r.basename.c_str())) {
        GSobject_delete(shared);
    } else {
        cache.store(file, options, r.basename.c_str(), geometry.get());
    }
}

}  // namespace kiv::assembly
