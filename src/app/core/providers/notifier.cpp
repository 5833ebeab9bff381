/*
 * Compiles the destructor shared by all Notifier instantiations once, outside the header.
 */
#include "core/providers/notifier.h"

namespace morvia {
NotifierBase::~NotifierBase() = default;
}
