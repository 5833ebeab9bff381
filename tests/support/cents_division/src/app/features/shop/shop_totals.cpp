// A feature that turns cents into pesos on its own, four ways, and does other
// arithmetic by 100 that is no amount: only the first four divisions below are money.
#include <cstdint>

int64_t shownPesos(int64_t unitPriceCents) { return unitPriceCents / 100; }
int64_t seeded(int64_t remaining) { return display(remaining /100); }
void halve(int64_t& totalCents) { totalCents /= 100; }
int64_t wrapped(int64_t subtotalCents, int64_t count) {
  const int64_t each = subtotalCents
                       / 100 / count;
  return each;
}

double rateFactor(double percent) { return percent / 100 + 1; }  // a rate, not an amount
double discount(double pct, int64_t priceCents) { return priceCents * (pct / 100.0); }
int64_t thousands(int64_t cents) { return cents / 1000; }
const char* kText = "priceCents / 100";
/* totalCents / 100 in a comment */
