#pragma once
// The factura PDF service with the desktop's print and save dialogs.
#include "core/providers/scope.h"
#include "features/dte/data/services/factura_print_service.h"

namespace morvia {

// The print dialog is the system PDF viewer's (the PDF opens there); the save dialog is
// the desktop's file dialog.
extern const Provider<PdfDocumentOutput> pdfDocumentOutputProvider;
// One for the process.
extern const Provider<FacturaPrintService> facturaPrintServiceProvider;

}  // namespace morvia
