/*
 * Defines both dialog interfaces' destructors; subclasses supply the dialogs.
 */
#include "platform/file_dialog_services.h"

namespace morvia::platform {
FilePickerService::~FilePickerService() = default;
FileSelectorService::~FileSelectorService() = default;
}
