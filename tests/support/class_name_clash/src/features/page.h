#pragma once
// Fixture for scripts/check-class-names: a second morvia::ElidedLabel. The nested and
// file-local classes below must not count as clashes.
namespace morvia {
class ElidedLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);
};
struct Other {
  struct Parts;
};
struct Other::Parts {};
// Declared with its alignment before its name: the same class name all the same.
struct alignas(alignof(long)) CacheLine {
  long words[8];
};
// Attributes before the name hide neither.
class [[nodiscard, deprecated("old")]] PlainLabel {};
struct __attribute__((aligned(alignof(long)))) Slot {
  long value;
};
namespace {
struct Outer {};
}  // namespace
}  // namespace morvia
