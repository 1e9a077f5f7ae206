// The world layer of placement: the graphics object holds where an object is.
#include <kivctrl/placement.h>

#include <kivctrl/gs_universe.h>
#include <kivctrl/gsobject.h>
#include <kivctrl/kiv_db.h>
#include <kivctrl/qel_msg.h>

#include "environment/midpoint_box.h"
#include "database/subtree_walk.h"


namespace {

// Both checks compare type codes as ranges, so they rely on OBJ_ROOT..OBJ_FACE and
// OBJ_GROUP..OBJ_VIEWPOINT being contiguous in the enumeration.
bool known_type(const _object *o)
{
    return o->type >= OBJ_ROOT && o->type <= OBJ_FACE;
}

bool movable_type(const _object *o)
{
    return o->type >= OBJ_GROUP && o->type <= OBJ_VIEWPOINT;
}

// Counts a change on o and every movable descendant: their world placement changed with it.
template <class Bump>
void bump_subtree(_object *o, Bump bump)
{
    // Non-movable nodes are passed over for counting, but the callback still returns true for
    // them.
    db_walk_subtree(o, [&bump](_object *x) {
        if (movable_type(x))
            bump(x);
        return true;
    });
}

QEL_VECT3 from3(const float v[3])
{
    return {v[0], v[1], v[2]};
}

}  // namespace

// Null, root, face and unbound objects return 0 without moving anything; only an unrecognised type
// reports 105.
int VE_set_pos(_object *o, const QEL_VECT3 &world)
{
    if (!o || o->type == OBJ_ROOT || o->type == OBJ_FACE)
        return 0;
    if (!known_type(o)) {
        esd_send("Unrecognized object type in VE_set_pos");
        return 105;
    }
    if (!o->gsobject)
        return 0;
    // The graphics object is placed by its midpoint; the database speaks of its pivot.
    QEL_VECT3 pivot;
    VE_get_pivot(o, pivot);
    float g[3];
    GSobject_getposition(o->gsobject, g);
    // Keeps the midpoint's offset from the pivot. Example: midpoint (10,0,0) and pivot (8,0,0)
    // with world (0,0,0) give midpoint (2,0,0), so the pivot lands on world.
    const float target[3] = {g[0] - pivot.x + world.x, g[1] - pivot.y + world.y,
                             g[2] - pivot.z + world.z};
    GSobject_setposition(o->gsobject, target);
    // Counters are bumped before the position message goes out, so receivers already see them
    // updated.
    bump_subtree(o, [](_object *x) { ++x->pos_changes; });
    msg_send(MSG_OBJ_POSITION, o, 0);
    return 0;
}

// The position read is the world pivot, matching what VE_set_pos places. The root gives the origin
// with 0; a null or unbound object gives the origin with 105.
int VE_get_pos(_object *o, QEL_VECT3 &out)
{
    out.init();
    if (o && o->type == OBJ_ROOT)
        return 0;
    if (o && !known_type(o)) {
        esd_send("Unrecognized object type in VE_get_pos");
        return 105;
    }
    if (!o || !o->gsobject)
        return 105;
    float p[3];
    GSobject_getpivot(o->gsobject, p, GS_FRAME_WORLD);
    out = from3(p);
    return 0;
}

// The orientation pair reports an unrecognised type as 102, where the position calls use 105.
int VE_set_orient(_object *o, const QEL_QUAT &q)
{
    if (!o || o->type == OBJ_ROOT || o->type == OBJ_FACE)
        return 0;
    if (!known_type(o)) {
        esd_send("Unrecognized object type in VE_set_orient");
        return 102;
    }
    if (!o->gsobject)
        return 0;
    // One cheap step towards unit length undoes the small drift of repeated composition.
    QEL_QUAT n = q;
    n.normalize_approx();
    float v[4];
    n.to4(v);
    GSobject_setorientation(o->gsobject, v);
    bump_subtree(o, [](_object *x) { ++x->orient_changes; });
    msg_send(MSG_OBJ_ORIENTATION, o, 0);
    return 0;
}

// Unlike VE_get_pos, a null object is rejected before the root check.
int VE_get_orient(_object *o, QEL_QUAT &out)
{
    out.init();
    if (!o)
        return 105;
    if (o->type == OBJ_ROOT)
        return 0;
    if (!known_type(o)) {
        esd_send("Unrecognized object type in VE_get_orient");
        return 102;
    }
    if (!o->gsobject)
        return 105;
    float v[4];
    GSobject_getorientation(o->gsobject, v);
    out = QEL_QUAT(v);
    return 0;
}

// Unlike the other setters, the root is not excluded here; an unbound object still returns 0 with
// nothing set.
int VE_set_pivot(_object *o, const QEL_VECT3 &world)
{
    if (!o || o->type == OBJ_FACE)
        return 0;
    if (!known_type(o)) {
        esd_send("Unrecognized object type in VE_set_pivot");
        return 105;
    }
    if (o->gsobject) {
        const float p[3] = {world.x, world.y, world.z};
        GSobject_setpivot(o->gsobject, p, GS_FRAME_WORLD);
    }
    return 0;
}

int VE_get_pivot(_object *o, QEL_VECT3 &out)
{
    out.init();
    if (o && !known_type(o)) {
        esd_send("Unrecognized object type in VE_get_pivot");
        return 105;
    }
    if (!o || !o->gsobject)
        return 105;
    float p[3];
    GSobject_getpivot(o->gsobject, p, GS_FRAME_WORLD);
    out = from3(p);
    return 0;
}

int VE_get_midpoint(_object *o, QEL_VECT3 &out)
{
    out.init();
    // For the root, the midpoint is the centre of the tree's box; it stays the origin when that
    // box is empty.
    if (o && o->type == OBJ_ROOT) {
        const kiv::env::MidpointBox box = kiv::env::tree_box(o, false);
        if (!box.empty())
            out = box.centre();
        return 0;
    }
    if (o && !known_type(o)) {
        esd_send("Unrecognized object type in VE_get_midpoint");
        return 105;
    }
    if (!o || !o->gsobject)
        return 105;
    float p[3];
    GSobject_getposition(o->gsobject, p);
    out = from3(p);
    return 0;
}

int VE_get_radius(_object *o, float *out)
{
    if (!o)
        return 105;
    // A null out turns the call into a push: the cached group radius, when valid, is handed to the
    // graphics object as its user radius.
    if (!out) {
        if (o->grpradius_valid && o->gsobject)
            GSobject_setuserradius(o->gsobject, o->grpradius);
        return 0;
    }
    *out = 0.0f;
    if (!known_type(o)) {
        esd_send("Unrecognized object type in VE_get_radius");
        return 105;
    }
    // Only objects and faces report a radius, and only when they are visible or invisible objects
    // are drawn as boxes; every other case leaves 0.
    const bool shown = o->vis || GSuniverse_getdrawinvisiblesasboxes();
    if ((o->type == OBJ_OBJECT || o->type == OBJ_FACE) && o->gsobject && shown)
        *out = GSobject_getradius(o->gsobject);
    return 0;
}
