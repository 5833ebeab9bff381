#pragma once
#include <QtGui/QImage>

class QWidget;

namespace morvia::test {

// The window as the user sees it: its own pixels with every open dialog drawn over them
// (a dialog is a window of its own, so grabbing the window alone misses it).
QImage grabWithOverlays(QWidget* window);

}  // namespace morvia::test
