#pragma once
// Fixture for scripts/check-class-names: test fixtures link together, so a test helper
// that shares its name with another folder's is a clash too.
namespace morvia::test {
struct Outcome {
  int code = 0;
};
}  // namespace morvia::test
