#pragma once

#include "GlobalSlot.h"

#include <vector>

namespace est03::plugin {

// The library's global objects in the order they are created at load and freed by LibExit.
const std::vector<GlobalSlot> &globalTable();

// Makes the error window's Translate the application's exception handler (DBSync).
void installApplicationExceptionHandler();

} // namespace est03::plugin
