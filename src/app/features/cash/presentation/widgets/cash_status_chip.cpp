/*
 * Shows one control for the cash drawer, a text pill on a wide window or an icon button on a
 * narrow one, and hands a location to open_ when it is clicked. Session and parameter changes, a
 * minute timer and the window's show, reparent and resize events all lead to render. It recomputes
 * the look and replaces the control only when the text, the tooltip or the tone differs. The click
 * handlers read target_ when clicked, so a kept control still follows the latest location.
 */
#include "features/cash/presentation/widgets/cash_status_chip.h"

#include "core/providers/core_providers.h"
#include "core/widgets/status_dot.h"
#include "features/cash/domain/cash_texts.h"
#include "features/cash/presentation/providers/cash_providers.h"

#include "core/theme/app_theme.h"
#include "features/cash/presentation/widgets/cash_icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>

namespace morvia {

CashStatusChip::CashStatusChip(Scope& scope, std::function<void(const QString&)> open, QWidget* parent)
    : QWidget(parent),
      session_(scope.read(currentCashSessionProvider)),
      parameters_(scope.read(cashParametersProvider)),
      clock_(scope.read(clockProvider)),
      open_(std::move(open)) {
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(0, 0, 0, 0);
  connect(session_.get(), &NotifierBase::changed, this, &CashStatusChip::render);
  connect(parameters_.get(), &NotifierBase::changed, this, &CashStatusChip::render);
  // The time open is shown in minutes: redraw once a minute.
  tick_ = clock_->every(60'000, this, [this] { render(); });
  render();
}

bool CashStatusChip::isWide() const {
  const QWidget* w = window();
  // The limit itself is narrow: a window 900 wide gets the button, one of 901 the pill.
  return w && w->width() > kWideAbove;
}

bool CashStatusChip::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
    // The pill or the button follows the window's width.
    if (window() != watched_) {
      // The filter moves from the old window to the new one, so resizes of a window the chip has
      // left no longer redraw it. watched_ turns null if that window was destroyed, and there is
      // then nothing to remove.
      if (watched_) watched_->removeEventFilter(this);
      watched_ = window();
      watched_->installEventFilter(this);
    }
    render();
  }
  return handled;
}

bool CashStatusChip::eventFilter(QObject* watched, QEvent* event) {
  // The resize is only observed; the base class's answer lets the window go on handling it.
  if (watched == watched_ && event->type() == QEvent::Resize) render();
  return QWidget::eventFilter(watched, event);
}

void CashStatusChip::paintLock() {
  // The kit has no padlock icon: the button draws the drawer's own, in every theme.
  if (auto* button = qobject_cast<StatusDotButton*>(control_)) {
    const CashIcon lock = lockOpen_ ? CashIcon::lockOpen : CashIcon::lock;
    // The theme is a parameter of the drawing, so its colour is taken from the theme it is drawn
    // with. The lock is copied, so the drawing does not depend on later changes of lockOpen_.
    button->setIconDrawing([lock](const AppTheme& theme) { return cashIcon(lock, theme.colors.onSurface, 24); });
  }
}

void CashStatusChip::render() {
  const auto& state = session_->state();
  // A session that is loading, or has no value, counts as closed here.
  const std::optional<CashSessionEntity> open =
      state.hasValue() && !state.isLoading() ? state.value() : std::optional<CashSessionEntity>();
  const bool wide = isWide();
  QString text;
  QString tooltip;
  StatusDotTone tone = StatusDotTone::neutral;
  bool lockOpen = false;
  if (open) {
    const QString span = openSpanShort(open->openedAt, clock_->now());
    text = wide ? QStringLiteral("Caja abierta · ") + span : QString();
    tooltip = QStringLiteral("Caja abierta hace ") + span + QStringLiteral(" · Cerrar caja");
    tone = StatusDotTone::ok;
    lockOpen = true;
    target_ = QStringLiteral("/cash/close");
  } else {
    // requireOpenShift sets how strongly a closed drawer is announced: the longer text and a
    // warning tone with it, "Abrir caja" and a neutral tone without. On a narrow window the text
    // is empty either way, so the tone alone tells the two apart.
    const bool required = parameters_->state().requireOpenShift;
    // A closed drawer says how to open it: an unlabelled padlock is easily missed.
    text = !wide ? QString() : required ? QStringLiteral("Caja cerrada · Abrir caja") : QStringLiteral("Abrir caja");
    tooltip = QStringLiteral("Caja cerrada · Abrir caja");
    tone = required ? StatusDotTone::warning : StatusDotTone::neutral;
    target_ = QStringLiteral("/cash/open");
  }
  // Keeps the control when a redraw would look the same, for instance a tick that leaves the span
  // unchanged. The tone is read back from the property set below. The lock needs no comparison, as
  // the open and closed tooltips always differ. target_ is already updated by now.
  if (control_ && text == text_ && tooltip == tooltip_ && control_->property("tone").toInt() == int(tone)) return;
  text_ = text;
  tooltip_ = tooltip;
  // A render can be reached from within the old control's own click, so its deletion waits for the
  // event loop.
  if (control_) control_->deleteLater();
  if (!text.isEmpty()) {
    auto* pill = new StatusDotPill(text, tooltip, tone, this);
    connect(pill, &QAbstractButton::clicked, this, [this] { open_(target_); });
    control_ = pill;
  } else {
    auto* button = new StatusDotButton(AppIcon::savings, tooltip, tone, this);
    connect(button, &QAbstractButton::clicked, this, [this] { open_(target_); });
    control_ = button;
  }
  control_->setProperty("tone", int(tone));
  lockOpen_ = lockOpen;
  paintLock();
  control_->setToolTip(tooltip);
  row_->addWidget(control_);
}

}  // namespace morvia
