/*
 * Lays out a bordered panel once, in its constructor: an icon on the left and, beside it, the
 * place, the cashier and the time. The texts are set at that moment and have no setters here, only
 * the label getters. The colours and the icon are repainted on each theme change.
 */
#include "features/cash/presentation/widgets/cash_session_header.h"

#include "core/utils/wire_text.h"
#include "core/theme/app_theme.h"
#include "core/widgets/server_text.h"
#include "features/cash/domain/cash_texts.h"
#include "features/cash/presentation/widgets/cash_icons.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

CashSessionHeader::CashSessionHeader(const QString& storeName, const QString& terminalName,
                                     const QString& cashierName, const QDateTime& at, const QString& label,
                                     QWidget* trailing, QWidget* parent)
    : QFrame(parent) {
  setObjectName(QStringLiteral("CashSessionHeader"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 14, 16, 14);
  row->setSpacing(14);
  auto* icon = new QLabel(this);
  // The icon pointer is captured by value because this runs again on theme changes, long after the
  // constructor's locals are gone.
  const auto paint = [this, icon] {
    const auto theme = AppTheme::of(this);
    // The selector uses the object name set above, so the border and background apply to the panel
    // and do not spread to the labels inside it.
    setStyleSheet(QStringLiteral("#CashSessionHeader { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(theme.colors.surface.name(), theme.colors.outlineVariant.name()));
    icon->setPixmap(cashIconPixmap(CashIcon::pointOfSale, theme.colors.primary, 28));
  };
  paint();
  redrawOnThemeChange(this, paint);
  row->addWidget(icon, 0, Qt::AlignTop);

  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  // The store and terminal names come from the server: one line that ends in an
  // ellipsis when the header is narrow, whole in its tool tip.
  place_ = serverLine(joinPresent({storeName, terminalName}, QStringLiteral(" · ")), this);
  QFont strong = place_->font();
  strong.setBold(true);
  place_->setFont(strong);
  // An explicit minimum replaces the one the layout would take from the text, so a narrow header
  // can squeeze this line down to 40 pixels.
  place_->setMinimumWidth(40);
  auto* top = new QHBoxLayout;
  top->addWidget(place_, 1);
  // trailing becomes a child of the header once these layouts are attached, and is then deleted
  // with it. Without it the place takes the full width.
  if (trailing) top->addWidget(trailing, 0, Qt::AlignRight | Qt::AlignVCenter);
  column->addLayout(top);
  cashier_ = new QLabel(QStringLiteral("Cajero: ") + cashierName, this);
  // Keeps a name that contains markup from being rendered as rich text.
  cashier_->setTextFormat(Qt::PlainText);
  cashier_->setProperty("muted", true);
  column->addWidget(cashier_);
  time_ = new QLabel(label + QStringLiteral(": ") + cashDateTimeLabel(at), this);
  time_->setTextFormat(Qt::PlainText);
  time_->setProperty("muted", true);
  column->addWidget(time_);
  row->addLayout(column, 1);
}

}  // namespace morvia
