#pragma once
// Internal codes for products and services that have no code of their own.
#include <cstdint>

namespace morvia {

// A random 16-digit number (first digit 1..9, then 15 digits 0..9, each uniform) from
// the system's cryptographically secure random source.
int64_t generateInternalCode();

}  // namespace morvia
