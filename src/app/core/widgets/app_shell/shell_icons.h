#pragma once
// Line icons of the window shell and the home, looked up by the Material symbol name
// that the module catalogue stores ("inventory_2", "people", ...), drawn from built-in
// SVG paths in any colour. An unknown name draws a small ring, never nothing.
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

namespace morvia {

bool hasShellIcon(const QString& name);
QPixmap shellIconPixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 1.0);
QIcon shellIcon(const QString& name, const QColor& color, int size = 24);

}  // namespace morvia
