#pragma once
#include <QtCore/QtGlobal>

#include <memory>
#include <vector>

class QWidget;

namespace morvia::test {

// The top-level windows a test shows its widgets in. Clearing (or destroying) the set
// closes them and deletes what they hold.
class TestWindows {
 public:
  // Shows `content` (none for an empty window) filling a new window of the given size.
  QWidget* host(QWidget* content, int width, int height);
  void clear();

  auto begin() const { return windows_.begin(); }
  auto end() const { return windows_.end(); }

 private:
  std::vector<std::unique_ptr<QWidget>> windows_;
};

}  // namespace morvia::test
