// kivctrl: the whole exported interface of the engine, for hosts and plug-in libraries.
// Grouped by subsystem from the bottom layer up, as ARCHITECTURE.md draws them: each group
// builds only on the groups listed before it.
#pragma once

// Foundation: text, lists, maths, properties, the message bus, file names, processes and
// plug-in libraries.
#include <kivctrl/qel_assoc.h>
#include <kivctrl/qel_dll.h>
#include <kivctrl/qel_euler.h>
#include <kivctrl/qel_list.h>
#include <kivctrl/qel_locate.h>
#include <kivctrl/qel_math.h>
#include <kivctrl/qel_msg.h>
#include <kivctrl/qel_pathname.h>
#include <kivctrl/qel_process.h>
#include <kivctrl/qel_props.h>
#include <kivctrl/qel_scan.h>
#include <kivctrl/qel_string.h>
#include <kivctrl/qel_textlist.h>
#include <kivctrl/qel_token.h>

// Codecs: DCL implode and explode.
#include <kivctrl/dcl.h>

// Streams: local, memory, block and Internet streams, tokens and URLs.
#include <kivctrl/qel_block_stream.h>
#include <kivctrl/qel_internet.h>
#include <kivctrl/qel_localfile.h>
#include <kivctrl/qel_memfile.h>
#include <kivctrl/qel_stream.h>
#include <kivctrl/qel_token_stream.h>
#include <kivctrl/qel_url.h>

// Images: bitmaps, image readers and writers.
#include <kivctrl/gs_bitmap.h>
#include <kivctrl/gs_image.h>

// Graphics: graphics objects, the universe and its renderer, normal codes, decimation.
#include <kivctrl/adt_matrix.h>
#include <kivctrl/gs_normal_code.h>
#include <kivctrl/gs_universe.h>
#include <kivctrl/gsdb_geometry.h>
#include <kivctrl/gsobject.h>

// Part files: reading and writing the KVG, KVB, STL and VRML meshes.
#include <kivctrl/gs_part_file.h>

// Database: objects, assemblies, attributes, selection and bookmarks.
#include <kivctrl/bookmark.h>
#include <kivctrl/geom_params.h>
#include <kivctrl/kiv_db.h>
#include <kivctrl/obj_attr.h>
#include <kivctrl/objlist.h>
#include <kivctrl/selection.h>

// Tasks: the task registry, task records and passes.
#include <kivctrl/task.h>

// Loaders: the loader and saver registries.
#include <kivctrl/loader.h>

// Environment: binding to graphics, placement, sensors, zoom and collision.
#include <kivctrl/collide.h>
#include <kivctrl/placement.h>
#include <kivctrl/ve_bind.h>
#include <kivctrl/ve_sensor.h>
#include <kivctrl/ve_zoom.h>

// Animation: paths, their nodes and the animation list.
#include <kivctrl/anim.h>
#include <kivctrl/path.h>
#include <kivctrl/path_node.h>

// Control: display surfaces and the image saver.
#include <kivctrl/gs_display.h>
#include <kivctrl/gs_image_saver.h>
