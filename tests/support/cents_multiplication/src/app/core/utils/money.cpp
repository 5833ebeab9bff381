// The one place cents are made.
#include <cstdint>
int64_t pesosInCents(int64_t pesos) { return pesos * 100; }
