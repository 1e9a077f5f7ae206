// GSobject_read and GSobject_write: the file forms, their streams and the finishing of a
// part that was read.
#include <kivctrl/gs_part_file.h>

#include "formats/part_file.h"

#include "graphics/gs_polygon_kinds.h"

#include <kivctrl/qel_localfile.h>
#include <kivctrl/qel_msg.h>
#include <kivctrl/qel_stream.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>
#include <string>

namespace {

// One file form: its name for messages, the flags its streams are created with, and its reader and
// writer.
struct PartForm {
    const char *name;
    int streamflags;
    PartReadFn read;    // null: the form cannot be read
    PartWriteFn write;  // null: the form cannot be written
};

// Indexed by GSfileformat.
const PartForm kForms[] = {
    {"text part", 0, kvg_read, kvg_write},
    {"binary part", QEL_STREAM_BINARY, kvb_read, kvb_write},
    {"VRML 1.0", 0, nullptr, vrml1_write},
    {"VRML 2.0", 0, nullptr, vrml2_write},
};

// Returns null for a value outside kForms, such as a negative one, so the table is never indexed
// past its end.
const PartForm *form_of(GSfileformat fmt)
{
    const int i = static_cast<int>(fmt);
    return i >= 0 && i < static_cast<int>(std::size(kForms)) ? &kForms[i] : nullptr;
}

// Lets unique_ptr delete a half-read object through GSobject_delete when a reader throws.
struct ObjectDeleter {
    void operator()(GSobject *obj) const { GSobject_delete(obj); }
};

// Everything read sits in the face groups, so the mesh's counts are theirs; the object is
// closed and placed at the origin.
void finish(ADT_Object &obj)
{
    GSmesh &mesh = *obj.mesh;
    mesh.polygoncount = mesh.primitivecount = 0;
    for (const GSsubmesh *group : mesh.facegroups) {
        mesh.polygoncount += group->polygoncount;
        mesh.primitivecount += group->primitivecount;
    }
    obj.close(0.0f);
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    GSobject_setposition(&obj, origin);
    GSobject_setorientation(&obj, identity);
}

// Why fmt cannot be read (or written); empty when it can.
std::string unsupported(GSfileformat fmt, bool writing)
{
    const PartForm *form = form_of(fmt);
    if (!form)
        return "unknown part file form " + std::to_string(static_cast<int>(fmt));
    // For example, asking to read VRML 1.0 gives "the VRML 1.0 form cannot be read", because its
    // read entry is null.
    if (writing ? !form->write : !form->read)
        return std::string("the ") + form->name + " form cannot be " + (writing ? "written" : "read");
    return {};
}

// The part read from in, or null with the reason in why.
GSobject *read_part(QelFileReader &in, GSfileformat fmt, std::string &why)
{
    why = unsupported(fmt, false);
    if (!why.empty())
        return nullptr;
    // A reader that failed to open is reported here rather than reaching the form's parser.
    if (in.error()) {
        why = "the file cannot be opened";
        return nullptr;
    }
    try {
        // obj stays owned until finish has run. release hands it to the caller only on success; a
        // PartFileError or bad_alloc thrown on the way deletes it.
        std::unique_ptr<GSobject, ObjectDeleter> obj(GSobject_begin());
        auto &o = static_cast<ADT_Object &>(*obj);
        form_of(fmt)->read(o, in);
        finish(o);
        return obj.release();
    } catch (const PartFileError &e) {
        why = e.what();
    } catch (const std::bad_alloc &) {
        why = "out of memory";
    }
    return nullptr;
}

} // namespace

GSobject *GSobject_read(const char *path, GSfileformat fmt)
{
    if (!path)
        return nullptr;
    // The form is checked before a reader is created, so form_of(fmt) below is never null.
    std::string why = unsupported(fmt, false);
    GSobject *obj = nullptr;
    if (why.empty()) {
        const std::unique_ptr<QelFileReader> in(QelCreateReaderInstance(path, form_of(fmt)->streamflags));
        if (in)
            obj = read_part(*in, fmt, why);
        else
            why = "out of memory";
    }
    // Each failure after the null-path check is reported once here, with the path and the reason.
    if (!obj)
        esd_send("Cannot read the part file %1: %2", path, why.c_str());
    return obj;
}

// Takes a reader the caller made and keeps. read_part checks the form itself.
GSobject *GSobject_read(QelFileReader &reader, GSfileformat fmt)
{
    std::string why;
    GSobject *obj = read_part(reader, fmt, why);
    if (!obj)
        esd_send("Cannot read the part file: %1", why.c_str());
    return obj;
}

bool GSobject_write(GSobject *obj, const char *path, GSfileformat fmt)
{
    if (!obj || !path)
        return false;
    std::string why = unsupported(fmt, true);
    // Anything whose kind is not GS_KIND_OBJECT is refused before any file is created.
    if (why.empty() && obj->kind() != GS_KIND_OBJECT)
        why = "a face group is written with the object it belongs to";
    if (why.empty()) {
        const std::unique_ptr<QelFileWriter> out(QelCreateWriterInstance(path, form_of(fmt)->streamflags));
        if (!out || out->error()) {
            why = "the file cannot be created";
        } else {
            try {
                // A writer returning false and a failed close lead to the same message. Only
                // bad_alloc is caught here.
                const bool written = form_of(fmt)->write(static_cast<ADT_Object &>(*obj), *out);
                // Data still buffered can fail only when it reaches the disk.
                auto *local = dynamic_cast<QelNarrowWriterImp *>(out.get());
                if (written && (!local || local->close() == 0))
                    return true;
                why = "the file could not be written completely";
            } catch (const std::bad_alloc &) {
                why = "out of memory";
            }
        }
    }
    esd_send("Cannot write the part file %1: %2", path, why.c_str());
    return false;
}

GSsubmesh &part_add_face_group(ADT_Object &obj)
{
    // Creates a face object, attaches it to obj and returns its submesh for the reader to fill.
    GSobject *face = GSface_begin();
    GSface_attach(&obj, face);
    return *static_cast<ADT_Face *>(face)->submesh;
}

void part_set_bounds(GSpolylist &list, const float bounds[6])
{
    // An inverted axis marks the whole box as empty and stores six zeros: a minimum x of 1 with a
    // maximum x of 0 zeroes y and z as well. set_measures_from_bounds then works from the stored
    // box.
    const bool empty = bounds[0] > bounds[3] || bounds[1] > bounds[4] || bounds[2] > bounds[5];
    for (int i = 0; i < 6; ++i)
        list.bounds[i] = empty ? 0.0f : bounds[i];
    list.set_measures_from_bounds();
}

std::string part_corner_fault(const GScorner &c, size_t nv, size_t nn)
{
    // Vertex indices must lie in [0, nv). A normal index of -1 means no normal; any other normal
    // index must lie in [0, nn). With nv = 8, vertex 8 is refused.
    if (c.vertex < 0 || static_cast<size_t>(c.vertex) >= nv)
        return "vertex index " + std::to_string(c.vertex) + " is outside the " + std::to_string(nv) + " vertices";
    if (c.normal < -1 || (c.normal >= 0 && static_cast<size_t>(c.normal) >= nn))
        return "normal index " + std::to_string(c.normal) + " is outside the " + std::to_string(nn) + " normals";
    return {};
}

std::string part_record_fault(int kind, size_t n)
{
    // Lines come in pairs, triangles in threes and quads in fours. Every other kind has per = 1,
    // which divides any count, and zero corners always pass.
    const size_t per = kind == GS_LINES ? 2 : kind == GS_TRIANGLES ? 3 : kind == GS_QUADS ? 4 : 1;
    if (n % per == 0)
        return {};
    return std::string("a ") + gs_kind_keyword(kind) + " record needs a multiple of " + std::to_string(per) +
           " corners, it has " + std::to_string(n);
}

std::array<float, 6> part_bounds(const GSmesh &mesh, const GSpolylist *corners_of)
{
    // The box starts inverted so that the first vertex added sets both ends. If no vertex is
    // added, the minimum stays above the maximum and the box comes back as all zeros.
    std::array<float, 6> box = {1.0e38f, 1.0e38f, 1.0e38f, -1.0e38f, -1.0e38f, -1.0e38f};
    const size_t nv = mesh.vertexcount();
    auto add = [&](size_t v) {
        for (size_t i = 0; i < 3; ++i) {
            box[i] = std::min(box[i], mesh.vertices[3 * v + i]);
            box[i + 3] = std::max(box[i + 3], mesh.vertices[3 * v + i]);
        }
    };
    if (!corners_of) {
        for (size_t v = 0; v < nv; ++v)
            add(v);
    } else {
        // Corners whose vertex index is out of range are skipped, so they are never read past the
        // vertex array.
        for (const GSpoly &p : corners_of->polys)
            for (const GScorner &c : p.corners)
                if (c.vertex >= 0 && static_cast<size_t>(c.vertex) < nv)
                    add(static_cast<size_t>(c.vertex));
    }
    if (box[0] > box[3])
        box.fill(0.0f);
    return box;
}
