// A feature that makes cents from pesos on its own, five ways, and multiplies by 100
// where it makes a percentage or no amount: only the first five functions are cents.
#include <cmath>
#include <cstdint>

int64_t lineCents(int64_t pesos, int64_t quantity) { return pesos * quantity * 100; }
int64_t seededCents(int64_t typed) { return 100 * pesosOf(typed); }
void grow(int64_t& discount) { discount *= 100; }
int64_t share(double part, double total) { return std::llround(part / total / 100.0) * 100; }
int64_t wrapped(double price, double quantity) {
  const auto gross = static_cast<int64_t>(std::trunc(price * quantity))
                     * 100;
  return gross;
}

double marginPct(int64_t priceCents, int64_t costCents) { return double(priceCents - costCents) / priceCents * 100; }
int64_t usedPct(int64_t usedAmount, int64_t totalAmount) { return usedAmount * 100 / totalAmount; }
double rated(double amount, double pct) { return amount * (1 + pct * 100.0); }
int64_t thousands(int64_t totalCents) { return totalCents * 1000; }
int64_t progress(int64_t done) { return done * 100; }  // no amount at all
const char* kText = "priceCents * 100";
/* totalCents * 100 in a comment */
