#pragma once
// The printed timbre: the TED of a signed document as a PDF417 symbol (error correction
// level 5), each module drawn as a block of module_px_x x module_px_y pixels.
#include <string>

#include <QtGui/QImage>

namespace taxsign {

// The TED element of a signed DTE (given as the UTF-8 text the signer returned), as the
// ISO-8859-1 bytes the barcode carries.
std::string tedBytes(const std::string& dteUtf8);

// The symbol without quiet zone: width = modules x modulePxX, height = rows x modulePxY.
QImage drawPdf417(const std::string& bytes, int columns, int modulePxX, int modulePxY);

std::string pngBytes(const QImage& image);

}  // namespace taxsign
