#pragma once
// The threads the program's own work runs on off the UI thread: answers converted,
// files read and written, lists freed. Not Qt's global pool: Qt's painting hands parts
// of its work there (a large area filled in stripes, a picture converted) and the UI
// thread waits for them, so a long task of ours queued there held a paint behind it (a
// 100,000-item answer being converted kept the window from answering for 40 ms).
#include "platform/platform_export.h"

class QThreadPool;

namespace morvia {

MORVIA_PLATFORM_EXPORT QThreadPool* backgroundPool();

}  // namespace morvia
