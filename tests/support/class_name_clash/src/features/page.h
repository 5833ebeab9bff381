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
namespace {
struct Outer {};
}  // namespace
}  // namespace morvia
