/*
 * Compiles the keychain interface's destructor into the platform library.
 */
#include "platform/secure_storage_service.h"

namespace morvia::platform {
SecureStorageService::~SecureStorageService() = default;
}
