/*
 * Compiles the printing interface's destructor into the platform library, next to its exported
 * declaration.
 */
#include "platform/pdf_printing_service.h"

namespace morvia::platform {
PdfPrintingService::~PdfPrintingService() = default;
}
