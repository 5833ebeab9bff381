#pragma once
// Arithmetic on money that never wraps, and the limits of the amounts the program takes.
#include <cstdint>
#include <optional>

namespace morvia {

// ---- Checked arithmetic -------------------------------------------------------------
// Amounts typed or received from the server may be anything a 64-bit field holds;
// arithmetic on them never wraps. The checked forms give nothing on overflow (the
// caller refuses the value with its field's message); the saturating forms stop at the
// type's limits (for figures only shown).

std::optional<int64_t> checkedAdd(int64_t a, int64_t b);
std::optional<int64_t> checkedMultiply(int64_t a, int64_t b);
int64_t saturatingAdd(int64_t a, int64_t b);
int64_t saturatingMultiply(int64_t a, int64_t b);

// The most whole pesos a field takes: fifteen digits, so that the amount in cents and
// sums of many such amounts stay far from the 64-bit limit.
inline constexpr int64_t kMaxPesos = 999'999'999'999'999;
inline constexpr int kMaxPesoDigits = 15;

// Whole pesos in cents: nothing when negative or above `kMaxPesos`.
std::optional<int64_t> pesosToCents(int64_t pesos);

// True when a quantity received from the server can be shown and cast to an integer:
// finite and below 10^15 in magnitude (no shop's quantity comes near). Anything else is
// shown as "—" instead of a wrapped integer.
bool isShowableQuantity(double value);

}  // namespace morvia
