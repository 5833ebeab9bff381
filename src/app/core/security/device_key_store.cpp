/*
 * Defines the interface's destructor out of line, in a single translation unit.
 */
#include "core/security/device_key_store.h"

namespace morvia {
DeviceKeyStore::~DeviceKeyStore() = default;
}
