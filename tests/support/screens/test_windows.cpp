/*
 * Puts a widget in a shown window without margins and keeps that window until the set is cleared.
 */
#include "screens/test_windows.h"

#include "test_helpers.h"

#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace morvia::test {

QWidget* TestWindows::host(QWidget* content, int width, int height) {
  auto window = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The layout makes the window the parent of `content`, which therefore dies with it.
  if (content) layout->addWidget(content);
  window->resize(width, height);
  window->show();
  flushEvents();
  windows_.push_back(std::move(window));
  return windows_.back().get();
}

void TestWindows::clear() { windows_.clear(); }

}  // namespace morvia::test
