#pragma once

#include <QLatin1String>

namespace platform {

// Gives a newly made object the name that tests and the settings find it by, and hands it
// back, so a control can be made, named and stored in one line.
template <typename T> T* named(T* object, const char* name) {
    object->setObjectName(QLatin1String(name));
    return object;
}

} // namespace platform
