#pragma once

namespace hrl {

// Hands the heap's free pages back to the system. Reading the settings file and repairing its
// tables at start-up leave megabytes of freed blocks that the allocator would otherwise keep
// for the whole run.
void releaseFreedMemory();

} // namespace hrl
