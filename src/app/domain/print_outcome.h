#pragma once
// What a print request answers. No print service throws: every problem comes back as
// one of these.
namespace morvia {

enum class PrintOutcome { printed, noPrinter, nothingToPrint, failed };

}  // namespace morvia
