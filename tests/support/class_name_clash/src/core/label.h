#pragma once
// Fixture for scripts/check-class-names: this label and the one in features/ share a name.
namespace morvia {
class ElidedLabel : public QLabel {
 public:
  ElidedLabel(const QString& text, int maxLines, QWidget* parent = nullptr);
};
struct Outer {
  struct Parts {};
};
struct alignas(64) CacheLine {
  char bytes[64];
};
class [[deprecated("use ElidedLabel")]] PlainLabel {};
struct __attribute__((aligned(8))) Slot {
  int value;
};
}  // namespace morvia
