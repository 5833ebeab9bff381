#pragma once
// Handing memory the process no longer uses back to the system. The program keeps large
// freed blocks for reuse (`runner/process_memory.h`), which is right for the database
// worker's repeated searches but wrong after a one-off job of hundreds of megabytes: a
// catalogue pull of a million products left about 500 MB of free heap resident, spread
// over the arenas of the threads that parsed, converted and wrote it, which the allocator
// only gives back from the top of each heap.
#include "platform/platform_export.h"

namespace morvia {

// Gives free heap pages of every arena back to the system (glibc's malloc_trim); nothing
// where the C library has no such call. Walks every arena under its lock for some
// milliseconds: call it off the UI thread, once a large job has freed what it used.
MORVIA_PLATFORM_EXPORT void returnFreedMemory();

}  // namespace morvia
