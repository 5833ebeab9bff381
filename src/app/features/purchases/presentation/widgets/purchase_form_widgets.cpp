#include "features/purchases/presentation/widgets/purchase_form_widgets.h"

#include "core/theme/app_theme.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/field_frame.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace morvia {

PurchaseTextField::PurchaseTextField(const QString& label, const QString& hint, int lines, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(makeFieldLabel(label, this));
  if (lines > 1) {
    box_ = new QPlainTextEdit(this);
    box_->setPlaceholderText(hint);
    box_->setTabChangesFocus(true);
    const int height = std::max(64, box_->fontMetrics().lineSpacing() * lines + 30);
    box_->setStyleSheet(QStringLiteral("QPlainTextEdit { min-height: %1px; }").arg(height - 22));
    box_->setMaximumHeight(height);
    column->addWidget(box_);
  } else {
    frame_ = new FieldFrame(this);
    edit_ = FieldFrame::embeddedLineEdit(frame_);
    edit_->setPlaceholderText(hint);
    frame_->row()->addWidget(edit_);
    column->addWidget(frame_);
  }
  error_ = makeFieldError(this);
  column->addWidget(error_);
}

QString PurchaseTextField::text() const { return box_ ? box_->toPlainText() : edit_->text(); }

void PurchaseTextField::setText(const QString& text) {
  if (box_) {
    box_->setPlainText(text);
  } else {
    edit_->setText(text);
  }
}

bool PurchaseTextField::validate() {
  const std::optional<QString> message = check_ ? check_(text()) : std::nullopt;
  setFieldError(error_, message.value_or(QString()));
  if (frame_) frame_->setError(message.has_value());
  return !message;
}

QString PurchaseTextField::errorText() const { return error_->text(); }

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
