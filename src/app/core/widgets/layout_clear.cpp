#include "core/widgets/layout_clear.h"

#include <QtWidgets/QLayout>
#include <QtWidgets/QWidget>

namespace morvia {

void clearLayout(QLayout* layout) {
  if (!layout) return;
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    // A nested layout is its own item: emptying it and deleting the item deletes it once.
    if (QLayout* inner = item->layout()) clearLayout(inner);
    delete item;
  }
}

}  // namespace morvia
