#pragma once
// The tax split a tax document states, in whole pesos. It is the one rule for every
// figure shown or printed beside a document (the cart, the checkout, the tickets, the
// factura preview) and for the signed XML itself: the signer library includes this
// header too, so what the customer reads and what the document says cannot drift.
// Plain C++ with no Qt, so that the signer can use it.
#include <cstdint>

namespace morvia {

struct DocumentTaxSplit {
  int64_t neto = 0;    // taxable amount without IVA
  int64_t exento = 0;  // exempt amount
  int64_t iva = 0;
  constexpr int64_t total() const { return neto + exento + iva; }
  friend constexpr bool operator==(const DocumentTaxSplit&, const DocumentTaxSplit&) = default;
};

// a / b rounded to the nearest whole, halves away from zero; b > 0. Wide, so that
// the products below cannot overflow.
constexpr int64_t roundedQuotient(__int128 a, int64_t b) {
  const __int128 twice = a * 2;
  const __int128 den = static_cast<__int128>(b) * 2;
  return static_cast<int64_t>(twice >= 0 ? (twice + b) / den : -((-twice + b) / den));
}

// Prices that include IVA: the taxable total is what the customer pays; neto is
// round(taxable x 100 / (100 + rate)) and IVA the rest, so neto + IVA is that total
// to the peso. A rate that is not above 0 gives no IVA.
constexpr DocumentTaxSplit splitGrossPesos(int64_t taxable, int64_t exempt, int ratePct) {
  if (ratePct <= 0) return {taxable, exempt, 0};
  const int64_t neto = roundedQuotient(static_cast<__int128>(taxable) * 100, 100 + ratePct);
  return {neto, exempt, taxable - neto};
}

// Net prices: IVA is round(taxable x rate / 100), added on top.
constexpr DocumentTaxSplit splitNetPesos(int64_t taxable, int64_t exempt, int ratePct) {
  if (ratePct <= 0) return {taxable, exempt, 0};
  return {taxable, exempt, roundedQuotient(static_cast<__int128>(taxable) * ratePct, 100)};
}

}  // namespace morvia
