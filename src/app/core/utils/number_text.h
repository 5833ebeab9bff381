#pragma once
// How the program writes counts and decimal numbers, everywhere: a count with the
// thousands dot and its noun in the singular or the plural ("1 servicio",
// "1.000.011 productos"); a decimal with the Chilean decimal comma ("0,25", "1,5 kg").
// One way each, so that a screen, a ticket and a message read a number alike.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

namespace morvia {

// `count` grouped with "." every three digits, a space and `one` when the count is 1,
// else `many`: (1, "fila", "filas") -> "1 fila"; (0, ...) -> "0 filas";
// (1000011, "producto", "productos") -> "1.000.011 productos".
QString countText(int64_t count, const QString& one, const QString& many);

// `count` grouped, without a noun: 10000 -> "10.000" (a count beside words of its own).
QString countNumber(int64_t count);

// A few names of a list that may be long, joined by ", ", the rest counted:
// ("Centro", "Norte") -> "Centro, Norte"; five names with `shown` 3 ->
// "Centro, Norte, Sur y 2 más". A join of server names never grows with their number.
QString fewNames(const QStringList& names, int shown = 3);

// The noun countText puts after `count`, alone: (1, "venta", "ventas") -> "venta", else
// "ventas" (a count shown large, its noun in a caption under it).
QString countNoun(int64_t count, const QString& one, const QString& many);

// A decimal number with the decimal comma and at most three decimals, rounded half away
// from zero, trailing zeros dropped: 0.25 -> "0,25", 3.5 -> "3,5", 2.0004 -> "2",
// 1.0625 -> "1,063", -2 -> "-2". No thousands grouping: the text may go back into a field,
// where a dot reads as a decimal mark too.
QString decimalCommaText(double value);

// A percentage or a margin: exactly one decimal, rounded half away from zero on the
// decimal as written, with the decimal comma: 20 -> "20,0", 32.84 -> "32,8",
// 23.45 -> "23,5", -2.25 -> "-2,3".
QString oneDecimalCommaText(double value);

}  // namespace morvia
