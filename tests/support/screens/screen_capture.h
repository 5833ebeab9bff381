#pragma once
#include <QtCore/QList>
#include <QtGui/QImage>

class QWidget;

namespace morvia::test {

// The window as the user sees it: its own pixels with every open dialog drawn over them
// (a dialog is a window of its own, so grabbing the window alone misses it).
QImage grabWithOverlays(QWidget* window);

// The colours each shown label under `root` paints with, in the order they were built:
// two builds of one view compare equal when their labels paint alike, even where the
// layout puts a label a pixel wider. Compares a view switched to a theme with one
// opened in it.
QList<QList<QRgb>> shownLabelColours(QWidget* root);

}  // namespace morvia::test
