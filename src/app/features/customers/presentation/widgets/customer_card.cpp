/*
 * Builds one customer's row from a copy of the entity and reports clicks on it. The constructor
 * lays everything out once and there is no update path, so a changed customer needs a new card.
 * The text accessors compute from the stored copy rather than from the labels, so they give the
 * full text even where a label shows less.
 */
#include "features/customers/presentation/widgets/customer_card.h"

#include "core/theme/app_theme.h"
#include "core/widgets/small_views.h"
#include "core/widgets/server_text.h"
#include "core/widgets/elided_text.h"
#include "features/customers/presentation/widgets/customer_icons.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

QString CustomerCard::subtitle(const CustomerEntity& c) {
  // A company with a giro and a phone but no commune gives "rut  ·  giro  ·  phone": absent parts
  // leave no empty separator. A person's giro is left out even when it is set.
  QStringList parts{c.rut};
  if (c.isCompany() && c.giro) parts << *c.giro;
  if (c.commune) parts << *c.commune;
  if (c.phone) parts << *c.phone;
  return parts.join(QStringLiteral("  ·  "));
}

CustomerCard::CustomerCard(const CustomerEntity& customer, QWidget* parent) : QFrame(parent), customer_(customer) {
  setProperty("card", true);
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 12, 12, 12);
  row->setSpacing(14);

  const CustomerIcon kind = customer.isCompany() ? CustomerIcon::company : CustomerIcon::person;
  row->addWidget(makeCardBadge(
      [kind](const QColor& colour, int size, qreal ratio) { return customerIconPixmap(kind, colour, size, ratio); },
      this));

  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  auto* nameRow = new QHBoxLayout;
  nameRow->setSpacing(8);
  name_ = serverLine(customer.name, this);
  applyTextStyle(name_, AppTextStyles::productName());
  // The effect sits on the name label alone, so the pill beside it keeps its full strength. The
  // label takes ownership of the effect.
  if (!customer.active) {
    auto* dim = new QGraphicsOpacityEffect(name_);
    dim->setOpacity(0.4);
    name_->setGraphicsEffect(dim);
  }
  nameRow->addWidget(name_);
  if (!customer.active) {
    inactive_ = makeInactivePill(this);
    nameRow->addWidget(inactive_);
  }
  nameRow->addStretch(1);
  column->addLayout(nameRow);
  subtitle_ = serverLine(subtitle(customer), this);
  subtitle_->setProperty("muted", true);
  applyTextStyle(subtitle_, AppTextStyles::productSub());
  column->addWidget(subtitle_);
  row->addLayout(column, 1);

  auto* chevron = new QLabel(this);
  // The pixmap has its colour baked in, so it has to be drawn again when the theme changes; the
  // same lambda serves the first drawing and the later ones.
  const auto paintChevron = [chevron] {
    chevron->setPixmap(customerIconPixmap(CustomerIcon::chevron, AppTheme::of(chevron).colors.onSurfaceVariant, 20,
                                          chevron->devicePixelRatioF()));
  };
  paintChevron();
  redrawOnThemeChange(chevron, paintChevron);
  row->addWidget(chevron);
}

QString CustomerCard::nameText() const { return customer_.name; }
QString CustomerCard::subtitleText() const { return subtitle(customer_); }

void CustomerCard::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  // A press that is dragged off the card and released outside does not count as a click. The
  // signal goes out last, so nothing here touches the card after a slot has run.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

}  // namespace morvia
