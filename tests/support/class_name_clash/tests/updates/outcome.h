#pragma once
// Fixture for scripts/check-class-names: the second morvia::test::Outcome.
namespace morvia::test {
struct Outcome {
  bool done = false;
};
}  // namespace morvia::test
