/*
 * Supplies theme-aware icons, the title bar of form dialogs and a button with a progress ring. An
 * icon is a pixmap in a fixed colour, so it has to be drawn again when the theme changes. For that
 * reason the helpers keep a tone function instead of a colour and ask it anew on each drawing.
 */
#include "features/purchases/presentation/widgets/purchase_form_widgets.h"

#include "core/widgets/server_text.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_indicator.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace morvia {

void setPurchaseButtonIcon(QAbstractButton* button, PurchaseIcon icon, PurchaseIconTone tone, int size) {
  auto paint = [button, icon, tone = std::move(tone), size] {
    button->setIcon(QIcon(purchaseIconPixmap(icon, tone(AppTheme::of(button)), size, button->devicePixelRatioF())));
  };
  // The hook below covers later theme switches, so the first drawing is made here.
  paint();
  redrawOnThemeChange(button, paint);
}

void followThemeWithIcon(QLabel* label, PurchaseIcon icon, PurchaseIconTone tone, int size) {
  auto paint = [label, icon, tone = std::move(tone), size] {
    label->setPixmap(purchaseIconPixmap(icon, tone(AppTheme::of(label)), size, label->devicePixelRatioF()));
  };
  paint();
  redrawOnThemeChange(label, paint);
}

QToolButton* purchaseBarButton(PurchaseIcon icon, PurchaseIconTone tone, const QString& tip, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setAutoRaise(true);
  b->setCursor(Qt::PointingHandCursor);
  setPurchaseButtonIcon(b, icon, std::move(tone), 22);
  // Matches the size the icon was drawn at, so the button does not rescale it.
  b->setIconSize(QSize(22, 22));
  b->setToolTip(tip);
  // The button shows no text, so the tip also serves as its name for screen readers.
  b->setAccessibleName(tip);
  return b;
}

DialogTitleBar makeDialogTitleBar(const QString& title, QWidget* parent, const QList<QWidget*>& actions) {
  DialogTitleBar t;
  t.bar = new QWidget(parent);
  t.bar->setObjectName(QStringLiteral("AppBar"));
  auto* row = new QHBoxLayout(t.bar);
  row->setContentsMargins(8, 8, 12, 8);
  row->setSpacing(8);
  t.close = purchaseBarButton(
      PurchaseIcon::close, [](const AppTheme& theme) { return theme.colors.onSurface; }, QStringLiteral("Cerrar"), t.bar);
  row->addWidget(t.close);
  // An order's title is its number as the server gave it.
  t.title = serverLabel(title, t.bar);
  t.title->setProperty("role", QStringLiteral("headerTitle"));
  // The title takes all the spare width, which pushes the actions to the far edge.
  row->addWidget(t.title, 1);
  // The layout belongs to the bar, so the bar becomes the parent of the actions passed in.
  for (QWidget* a : actions) row->addWidget(a);
  return t;
}

BusyButton::BusyButton(const QString& text, const QString& variant, std::optional<PurchaseIcon> icon, QWidget* parent)
    : QPushButton(text, parent), icon_(icon) {
  setProperty("variant", variant);
  setAutoDefault(false);
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(44);
  // The layout lies over what the button paints itself. With an icon the ring sits at the left, in
  // the place the icon leaves free; without one it is centred.
  auto* inside = new QHBoxLayout(this);
  inside->setContentsMargins(14, 0, 0, 0);
  ring_ = new BusyIndicator(16, 2, this);
  inside->addWidget(ring_, 0, icon_ ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter);
  // Has to come after the ring is created, since setBusy uses it. This call also hides the ring
  // and draws the first icon.
  setBusy(false);
  // Replaying the current flag keeps the icon hidden if the theme changes while the action runs.
  if (icon_) redrawOnThemeChange(this, [this] { setBusy(busy_); });
}

// Changes the looks only: the button stays enabled, so a caller that wants no second click has to
// check isBusy or disable it.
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
