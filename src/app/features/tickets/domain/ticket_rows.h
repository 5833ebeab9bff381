#pragma once
// Rows that several tickets share.
#include <QtCore/QString>

#include <cstdint>

namespace morvia {

class EscPosGenerator;

// A 7 + 5 row: the label left and the amount right (`formatCLP`), in the default style
// or bold.
void ticketTotalRow(EscPosGenerator& out, const QString& label, int64_t cents, bool bold = false);
// A 6 + 6 row in bold at double height: the label left and the text right.
void ticketEmphasisRow(EscPosGenerator& out, const QString& label, const QString& value);
// The Code 128 block of an internal control code, between rules.
void ticketInternalCodeBlock(EscPosGenerator& out, int64_t internalCode);

}  // namespace morvia
