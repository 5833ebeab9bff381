#include "features/purchases/presentation/widgets/purchase_form_widgets.h"

#include "core/theme/app_theme.h"
#include "core/widgets/busy_indicator.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace morvia {

QToolButton* purchaseBarButton(PurchaseIcon icon, const QColor& color, const QString& tip, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setAutoRaise(true);
  b->setCursor(Qt::PointingHandCursor);
  b->setIcon(QIcon(purchaseIconPixmap(icon, color, 22, parent->devicePixelRatioF())));
  b->setIconSize(QSize(22, 22));
  b->setToolTip(tip);
  b->setAccessibleName(tip);
  return b;
}

DialogTitleBar makeDialogTitleBar(const QString& title, QWidget* parent, const QList<QWidget*>& actions) {
  const AppTheme theme = AppTheme::of(parent);
  DialogTitleBar t;
  t.bar = new QWidget(parent);
  t.bar->setObjectName(QStringLiteral("AppBar"));
  auto* row = new QHBoxLayout(t.bar);
  row->setContentsMargins(8, 8, 12, 8);
  row->setSpacing(8);
  t.close = purchaseBarButton(PurchaseIcon::close, theme.colors.onSurface, QStringLiteral("Cerrar"), t.bar);
  row->addWidget(t.close);
  t.title = new QLabel(title, t.bar);
  t.title->setProperty("role", QStringLiteral("headerTitle"));
  row->addWidget(t.title, 1);
  for (QWidget* a : actions) row->addWidget(a);
  return t;
}

BusyButton::BusyButton(const QString& text, const QString& variant, std::optional<PurchaseIcon> icon, QWidget* parent)
    : QPushButton(text, parent), icon_(icon) {
  setProperty("variant", variant);
  setAutoDefault(false);
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(44);
  if (icon_) {
    const AppTheme theme = AppTheme::of(parent);
    setIcon(purchaseIcon(*icon_, variant == QLatin1String("filled") ? theme.colors.onPrimary : theme.colors.primary, 18));
  }
  auto* inside = new QHBoxLayout(this);
  inside->setContentsMargins(14, 0, 0, 0);
  ring_ = new BusyIndicator(16, 2, this);
  inside->addWidget(ring_, 0, icon_ ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter);
  ring_->hide();
}

void BusyButton::setBusy(bool busy) {
  busy_ = busy;
  ring_->setVisible(busy);
  if (icon_) {
    const AppTheme theme = AppTheme::of(this);
    const bool filled = property("variant").toString() == QLatin1String("filled");
    setIcon(busy ? QIcon() : purchaseIcon(*icon_, filled ? theme.colors.onPrimary : theme.colors.primary, 18));
  }
}

}  // namespace morvia
