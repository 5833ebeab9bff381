#include "core/widgets/icon_button.h"

#include <QtGui/QIcon>
#include <QtWidgets/QPushButton>

namespace morvia {

QPushButton* makeFilledIconButton(const QIcon& icon, const QString& tip, QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setProperty("variant", QStringLiteral("filled"));
  b->setProperty("iconOnly", true);
  b->setAutoDefault(false);
  b->setCursor(Qt::PointingHandCursor);
  b->setIcon(icon);
  b->setIconSize(QSize(20, 20));
  b->setToolTip(tip);
  b->setAccessibleName(tip);
  return b;
}

}  // namespace morvia
