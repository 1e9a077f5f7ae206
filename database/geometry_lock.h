// The record behind an assembly's geometry lock.
#pragma once

#include <kivctrl/kiv_db.h>

#include "platform/manual_event.h"
#include "platform/named_mutex.h"

#include <memory>

struct KivAssembly::GeometryLock {
    // Shared by every assembly of the process: one lock serialises all geometry access.
    std::shared_ptr<kiv::platform::NamedMutex> mutex =
        kiv::platform::NamedMutex::open("protectGeometry");
    // Set while no geometry load runs.
    kiv::platform::ManualEvent load_complete{true};
};
