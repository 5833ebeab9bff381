// The one place cents become pesos.
#include <cstdint>
int64_t centsToPesos(int64_t cents) { return cents / 100; }
