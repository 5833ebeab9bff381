/*
 * Compiles the preference store interface's destructor into the platform library; the default
 * flush() stays inline in the header.
 */
#include "platform/preferences_service.h"

namespace morvia::platform {
PreferencesService::~PreferencesService() = default;
}
