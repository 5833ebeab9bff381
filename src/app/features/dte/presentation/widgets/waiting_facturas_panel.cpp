/*
 * Shows the documents waiting to be issued, with buttons to retry or withdraw each one. The rows
 * are a picture of the notifier's state: each change, and a timer for the ages, rebuilds them all,
 * while keyboard focus is carried over by row id and button label. The actions go to the emission
 * service and don't edit the list themselves; a row goes when the notifier reports it gone. A set
 * of busy row ids outlives the rebuilds and blocks a second action on the same document. On the
 * selling screen the panel folds to one line when height is short, and its button opens a second,
 * unfolded panel in a dialog.
 */
#include "features/dte/presentation/widgets/waiting_facturas_panel.h"

#include "core/diagnostics/app_logger.h"
#include "core/providers/clock.h"
#include "core/providers/core_providers.h"
#include "core/providers/future_steps.h"
#include "core/providers/on_ui.h"
#include "core/utils/money.h"
#include "core/utils/number_text.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/initial_focus.h"
#include "core/widgets/once_per_intent.h"
#include "core/widgets/overlays.h"
#include "core/widgets/snack_bar.h"
#include "features/dte/domain/factura_preview_figures.h"
#include "features/dte/presentation/providers/waiting_facturas_notifier.h"
#include "features/dte/presentation/widgets/sii_widgets_support.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace morvia {

namespace {

// More rows than this scroll on the selling screen; the form shows them all.
constexpr int kWaitingRowsShown = 2;
// One minute, the smallest step in which waitingAgeText changes.
constexpr int kWaitingAgeRefreshMs = 60 * 1000;

// The "label" property is how rowButton and the focus code in render find a button again, so it
// must stay equal to the text they look for. On the selling screen the buttons take no focus, so a
// click leaves the keyboard where it was.
QPushButton* waitingButton(const QString& text, const char* variant, WaitingFacturasPlace place, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setProperty("variant", variant);
  b->setProperty("label", text);
  b->setAutoDefault(false);
  b->setCursor(Qt::PointingHandCursor);
  if (place == WaitingFacturasPlace::sellingScreen) b->setFocusPolicy(Qt::NoFocus);
  return b;
}

}  // namespace

// Whole units, rounded down: 90 minutes give "hace 1 h", 25 hours "hace 1 día" and 48 hours "hace
// 2 días". An unknown or invalid start gives an empty text, which render leaves out of the row.
QString waitingAgeText(const std::optional<QDateTime>& since, const QDateTime& now) {
  if (!since || !since->isValid()) return {};
  // A start later than `now`, as after a clock correction, counts as zero and reads "recién".
  const qint64 minutes = std::max<qint64>(0, since->secsTo(now) / 60);
  if (minutes < 1) return QStringLiteral("recién");
  if (minutes < 60) return QStringLiteral("hace %1 min").arg(minutes);
  if (minutes < 24 * 60) return QStringLiteral("hace %1 h").arg(minutes / 60);
  const qint64 days = minutes / (24 * 60);
  return days == 1 ? QStringLiteral("hace 1 día") : QStringLiteral("hace %1 días").arg(days);
}

// Type 61 is worded as a credit note and every other type as a factura. When the document was not
// withdrawn, it had already been issued, and the text names its folio instead.
QString facturaWithdrawalText(int tipoDte, const FacturaWithdrawal& withdrawal) {
  const QString label = tipoDte == 61 ? QStringLiteral("La nota de crédito") : QStringLiteral("La factura");
  if (withdrawal.withdrawn) return label + QStringLiteral(" no se emitió.");
  return label + QStringLiteral(" ya se había emitido (folio ") + QString::number(withdrawal.folio.value_or(0)) +
         QStringLiteral(").");
}

WaitingFacturasPanel::WaitingFacturasPanel(Scope& scope, WaitingFacturasPlace place, QWidget* parent)
    : QFrame(parent),
      scope_(scope),
      waiting_(scope.read(waitingFacturasProvider)),
      emission_(scope.read(facturaEmissionServiceProvider)),
      clock_(scope.read(clockProvider)),
      place_(place) {
  setObjectName(QStringLiteral("WaitingFacturasPanel"));
  setProperty("card", true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(8);
  auto* head = new QHBoxLayout;
  head->setContentsMargins(0, 0, 0, 0);
  head->setSpacing(8);
  title_ = makeSiiLabel(QString(), AppTextStyles::productName(), this);
  title_->setObjectName(QStringLiteral("WaitingFacturasTitle"));
  title_->setWordWrap(true);
  head->addWidget(title_, 1, Qt::AlignVCenter);
  open_ = waitingButton(QStringLiteral("Ver"), "outlined", place_, this);
  open_->setObjectName(QStringLiteral("WaitingFacturasOpen"));
  open_->setAccessibleName(QStringLiteral("Ver documentos pendientes"));
  open_->hide();
  connect(open_, &QPushButton::clicked, this, &WaitingFacturasPanel::openList);
  head->addWidget(open_, 0, Qt::AlignVCenter);
  column->addLayout(head);
  // Made without a parent because its owner depends on the place: the scroll area takes it on the
  // selling screen, the panel itself in a form.
  rowsBox_ = new QWidget;
  list_ = new QVBoxLayout(rowsBox_);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(8);
  if (place_ == WaitingFacturasPlace::sellingScreen) {
    scroll_ = makeSiiModalScroll(QStringLiteral("WaitingFacturasScroll"), this);
    holdInSiiModalScroll(scroll_, rowsBox_);
    column->addWidget(scroll_);
    // The screen's height decides whether the list shows or folds to its line.
    if (parent) parent->installEventFilter(this);
  } else {
    rowsBox_->setParent(this);
    column->addWidget(rowsBox_);
  }
  connect(waiting_.get(), &NotifierBase::changed, this, [this] { render(); });
  // The ages move on while the list stays open.
  ages_ = clock_->every(kWaitingAgeRefreshMs, this, [this] { render(); });
  // Fold first, so the panel already has its folded or open shape when render shows it.
  fold();
  render();
}

// Only watches: the event goes on to the parent as usual. The filter is installed on the selling
// screen alone, where the parent's height decides the fold.
bool WaitingFacturasPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) fold();
  return QFrame::eventFilter(watched, event);
}

void WaitingFacturasPanel::fold() {
  const bool folded =
      place_ == WaitingFacturasPlace::sellingScreen && parentWidget() && parentWidget()->height() < kFoldBelowHeight;
  // Nothing to do when state and button agree, which spares the layout on each resize step.
  // isVisible() is also false while an ancestor is hidden, so a folded panel out of sight goes
  // through the settings again, with the same result.
  if (folded == folded_ && open_->isVisible() == folded) return;
  folded_ = folded;
  title_->setWordWrap(!folded_);
  if (scroll_) scroll_->setVisible(!folded_);
  open_->setVisible(folded_);
  layout()->setContentsMargins(16, folded_ ? 6 : 12, 16, folded_ ? 6 : 12);
}

void WaitingFacturasPanel::openList() {
  // The whole list over the screen, as the manual invoice shows it; it closes by itself
  // once nothing is left pending.
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("WaitingFacturasList"));
  auto* outer = new QVBoxLayout(content);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  QPushButton* close = addSiiModalHeader(outer, QStringLiteral("Documentos pendientes de emisión"),
                                         QStringLiteral("WaitingFacturasListClose"), content);
  // A list taller than the window scrolls inside the overlay, as every dialog does.
  auto* column = new QVBoxLayout;
  column->setContentsMargins(24, 8, 24, 24);
  // The `form` place never folds, so the inner panel doesn't offer "Ver" again. It reads the same
  // notifier and both lists change together, but each panel has its own busy set.
  column->addWidget(new WaitingFacturasPanel(scope_, WaitingFacturasPlace::form, content));
  outer->addLayout(column);
  auto* dialog = new AppDialog(this, content, 640);
  dialog->setObjectName(QStringLiteral("WaitingFacturasDialog"));
  connect(close, &QPushButton::clicked, dialog, [dialog] { dialog->dismiss(); });
  // The dialog is the context, so the connection ends with it. The captured pointer is the
  // signal's sender and therefore alive whenever this runs.
  connect(waiting_.get(), &NotifierBase::changed, dialog, [dialog, waiting = waiting_.get()] {
    if (waiting->state().isEmpty()) dialog->dismiss();
  });
  dialog->present();
}

// The rows in screen order, so a position in this list can be compared before and after a rebuild.
// Rows already cleared are out of the layout and don't appear, even while they await deletion.
QList<QWidget*> WaitingFacturasPanel::rows() const {
  QList<QWidget*> out;
  for (int i = 0; i < list_->count(); ++i)
    if (QWidget* w = list_->itemAt(i)->widget()) out << w;
  return out;
}

// Null when the row is gone or has no button with that label; render relies on this to try its
// next choice.
QPushButton* WaitingFacturasPanel::rowButton(const QString& rowId, const QString& text) const {
  for (QWidget* row : rows()) {
    if (row->property("rowId").toString() != rowId) continue;
    for (QPushButton* b : row->findChildren<QPushButton*>())
      if (b->property("label").toString() == text) return b;
  }
  return nullptr;
}

namespace {

// The first control inside `item` that Tab stops at.
QWidget* firstStopIn(QLayoutItem* item) {
  // A hidden or disabled widget is passed over with everything inside it. Otherwise the widget
  // itself comes before its children.
  if (QWidget* w = item->widget()) {
    if (!w->isVisible() || !w->isEnabled()) return nullptr;
    if (w->focusPolicy() & Qt::TabFocus) return w;
    // The children come in the order of the object tree, not of the tab chain. One with a focus
    // proxy is skipped because focus given to it would land on another widget.
    for (QWidget* child : w->findChildren<QWidget*>())
      if (child->isVisible() && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus) && !child->focusProxy())
        return child;
    return nullptr;
  }
  // Nested layouts are searched depth first; a spacer has neither widget nor layout and gives
  // null.
  if (QLayout* inner = item->layout())
    for (int i = 0; i < inner->count(); ++i)
      if (QWidget* found = firstStopIn(inner->itemAt(i))) return found;
  return nullptr;
}

}  // namespace

// Looks only at what follows the panel in the parent's own layout. With no parent, no layout, or
// the panel held in a nested layout, the index is -1 and the result null, and render then moves
// the focus nowhere.
QWidget* WaitingFacturasPanel::controlAfter() const {
  QLayout* holder = parentWidget() ? parentWidget()->layout() : nullptr;
  const int at = holder ? holder->indexOf(const_cast<WaitingFacturasPanel*>(this)) : -1;
  if (at < 0) return nullptr;
  for (int i = at + 1; i < holder->count(); ++i)
    if (QWidget* found = firstStopIn(holder->itemAt(i))) return found;
  return nullptr;
}

// Rebuilds everything in a fixed order: note where the focus is, move it off the rows, clear them,
// build the new ones, then give the focus back. Nothing that must survive may live in a row
// widget, which is why busy_ holds ids.
void WaitingFacturasPanel::render() {
  const QList<WaitingFactura>& waiting = waiting_->state();
  // Where the keyboard is in the list: its row and button, found again once the rows are
  // made anew. Meanwhile it waits on the panel: a deleted button would send it to the
  // window's first field, and the view after it.
  // The window's own: while a question over it ("Retirar" asks) holds the keyboard, the
  // control it goes back to.
  QWidget* focused = window()->focusWidget();
  const bool hadFocus = focused && isAncestorOf(focused);
  QString focusRow;
  int focusIndex = 0;
  // Empty when the focused control carries no "label"; the search by label is then skipped further
  // down.
  const QString focusLabel = hadFocus ? focused->property("label").toString() : QString();
  if (hadFocus) {
    const QList<QWidget*> before = rows();
    for (int i = 0; i < before.size(); ++i)
      if (before[i]->isAncestorOf(focused)) {
        focusRow = before[i]->property("rowId").toString();
        focusIndex = i;
      }
    if (waiting.isEmpty()) {
      // Nothing left: the keyboard goes on to what follows the list, where the user is.
      if (QWidget* next = controlAfter()) next->setFocus(Qt::OtherFocusReason);
    } else {
      setFocus(Qt::MouseFocusReason);
    }
  }
  // Rows that went or moved put other buttons under the pointer and the keyboard: a press
  // meant for the row before must settle first.
  QStringList ids;
  for (const WaitingFactura& w : waiting) ids << w.id;
  // The first rows to appear, and a redraw with the same ids in the same order, such as the
  // minute's tick or a new error text, are no change of intent. Going from a, b to b is one, and
  // so is b, a.
  if (ids != shownIds_ && !shownIds_.isEmpty()) noteIntentChange();
  shownIds_ = ids;
  // This may run inside the click of a button it removes; the deferred deletion keeps that button
  // alive until its handler returns.
  clearSiiLayout(list_);
  setVisible(!waiting.isEmpty());
  if (waiting.isEmpty()) return;
  title_->setText(countText(waiting.size(), QStringLiteral("documento pendiente de emisión"),
                            QStringLiteral("documentos pendientes de emisión")));
  // One reading of the clock for all rows, so their ages agree with each other.
  const QDateTime now = clock_->now();
  int rowHeight = 0;
  for (const WaitingFactura& w : waiting) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("WaitingFacturaRow"));
    // The link from widget back to document: rowButton and the focus search read it.
    row->setProperty("rowId", w.id);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* who = makeSiiLabel(facturaPreviewDocLabel(w.draft.tipoDte) + QStringLiteral(" · ") + w.draft.razonSocial,
                             AppTextStyles::bodyMedium(), row);
    who->setWordWrap(true);
    texts->addWidget(who);
    QStringList facts{w.draft.rut, formatCLPFromPesos(facturaPreviewTotals(w.draft).total)};
    // Added only when known, so the joined line doesn't end in a loose separator.
    if (const QString age = waitingAgeText(w.since, now); !age.isEmpty()) facts << age;
    texts->addWidget(makeSiiLabel(facts.join(QStringLiteral(" · ")), AppTextStyles::productSub().tabular(), row, true));
    if (!w.lastError.isEmpty()) {
      auto* why = makeSiiLabel(w.lastError, AppTextStyles::productSub(), row, true);
      why->setWordWrap(true);
      texts->addWidget(why);
    }
    line->addLayout(texts, 1);
    // A running row's buttons stay enabled, so the keyboard can stay on them: their
    // presses do nothing until it ends (retry and withdraw look at busy_).
    auto* again = waitingButton(QStringLiteral("Reintentar"), "outlined", place_, row);
    markOncePerIntent(again);
    // The id is copied: `w` refers into the notifier's state, which may have changed by the time
    // of the click.
    connect(again, &QPushButton::clicked, this, [this, id = w.id] { retry(id); });
    line->addWidget(again, 0, Qt::AlignVCenter);
    auto* drop = waitingButton(QStringLiteral("Retirar"), "text", place_, row);
    markDestructive(drop);
    connect(drop, &QPushButton::clicked, this, [this, id = w.id] { askToWithdraw(id); });
    line->addWidget(drop, 0, Qt::AlignVCenter);
    list_->addWidget(row);
    rowHeight = std::max(rowHeight, row->sizeHint().height());
  }
  // Fits up to two rows of the tallest row's height, each with the 8 of spacing: with 50 as the
  // tallest, one row gives 58, and three give 2 * 58 = 116 and scroll. Using the tallest keeps
  // wrapped names and error texts from being cut in the visible part.
  if (scroll_)
    scroll_->setFixedHeight(std::min<int>(static_cast<int>(waiting.size()), kWaitingRowsShown) * (rowHeight + 8));
  if (!hadFocus) return;
  // The same button of the same row; when that row is gone, the same button of the row
  // now in its place; else the panel's first button.
  QPushButton* target = rowButton(focusRow, focusLabel);
  if (!target && !focusLabel.isEmpty()) {
    const QList<QWidget*> now = rows();
    // The index is capped at the last row. With a, b, c and the focus on b (1), losing b leads to
    // c, now at 1; with the focus on c (2), losing c leads to min(2, 1) = 1, which is b.
    const QWidget* row = now.value(std::min(focusIndex, static_cast<int>(now.size()) - 1));
    if (row) target = rowButton(row->property("rowId").toString(), focusLabel);
  }
  if (!target) target = findChild<QPushButton*>();
  // As the click that brought it there: nothing scrolls.
  if (target) target->setFocus(Qt::MouseFocusReason);
}

// A row no longer in the list counts as 33, which facturaWithdrawalText words as a factura.
int WaitingFacturasPanel::tipoOf(const QString& rowId) const {
  for (const WaitingFactura& w : waiting_->state())
    if (w.id == rowId) return w.draft.tipoDte;
  return 33;
}

// The row's id is in busy_ from here until one of the two callbacks takes it out, so every outcome
// has to remove it or the row's buttons would stay dead. Other rows can run meanwhile.
void WaitingFacturasPanel::retry(const QString& rowId) {
  if (busy_.contains(rowId)) return;
  // Read before the work starts: once the document is issued its row may have left the list, and
  // the message still needs its type.
  const int tipo = tipoOf(rowId);
  busy_.insert(rowId);
  onUi(
      attempt([&] { return emission_->retryWaiting(rowId); }), this,
      [this, rowId, tipo](const FacturaEmissionResult& r) {
        busy_.remove(rowId);
        // An answer without success is a normal result with its own message and is only shown; a
        // Failure, handled below, is logged as well.
        if (r.success)
          SnackBar::show(this,
                         facturaPreviewDocLabel(tipo) + QStringLiteral(" folio ") + QString::number(r.folio.value_or(0)) +
                             QStringLiteral(" emitida y guardada."),
                         SnackBarKind::success, std::nullopt, clock_.get());
        else
          SnackBar::show(this, r.message, SnackBarKind::error, std::nullopt, clock_.get());
      },
      [this, rowId](const Failure& failure) {
        busy_.remove(rowId);
        AppLogger::error(QStringLiteral("WaitingFacturasPanel"), failure.message(), failure.detail());
        SnackBar::show(this, failure.message(), SnackBarKind::error, std::nullopt, clock_.get());
      });
}

// Asks first and withdraws only on a yes. A row that went between the drawing and the click isn't
// found, and no question is opened.
void WaitingFacturasPanel::askToWithdraw(const QString& rowId) {
  if (busy_.contains(rowId)) return;
  // Points into the notifier's state, so it is used only to word the question; the callbacks carry
  // the id, since the list may change while the question is open.
  const WaitingFactura* found = nullptr;
  for (const WaitingFactura& w : waiting_->state())
    if (w.id == rowId) found = &w;
  if (!found) return;
  const bool note = found->draft.tipoDte == 61;
  // What it withdraws is gone: to issue it later it must be typed again.
  DestructiveConfirm ask;
  ask.title = note ? QStringLiteral("¿Retirar la nota de crédito pendiente?")
                   : QStringLiteral("¿Retirar la factura pendiente?");
  ask.text = facturaPreviewDocLabel(found->draft.tipoDte) + QStringLiteral(" · ") + found->draft.razonSocial +
             QStringLiteral(" · ") + formatCLPFromPesos(facturaPreviewTotals(found->draft).total) +
             QStringLiteral("\nNo se emite y se borra: para emitirla después hay que ingresarla de nuevo.");
  ask.confirmText = QStringLiteral("Retirar");
  ask.dialogName = QStringLiteral("WithdrawWaitingDialog");
  ask.confirmName = QStringLiteral("WithdrawWaitingConfirm");
  // Busy already while the question is open, so neither a retry nor a second question can start
  // for this document from this panel.
  busy_.insert(rowId);
  onUi(
      confirmDestructive(this, ask), this,
      [this, rowId](bool yes) {
        // Has to come before withdraw, which returns at once for a busy row.
        busy_.remove(rowId);
        if (yes) withdraw(rowId);
      },
      // The question's window went without an answer: nothing is withdrawn.
      [this, rowId](const Failure&) { busy_.remove(rowId); });
}

// Ends in one of three messages: withdrawn (neutral), already issued with its folio (warning), or
// failed (error, also logged). The type is read beforehand because a withdrawn row may be gone
// when the answer arrives.
void WaitingFacturasPanel::withdraw(const QString& rowId) {
  if (busy_.contains(rowId)) return;
  const int tipo = tipoOf(rowId);
  busy_.insert(rowId);
  onUi(
      attempt([&] { return emission_->withdraw(rowId); }), this,
      [this, rowId, tipo](const FacturaWithdrawal& w) {
        busy_.remove(rowId);
        SnackBar::show(this, facturaWithdrawalText(tipo, w),
                       w.withdrawn ? SnackBarKind::neutral : SnackBarKind::warning, std::nullopt, clock_.get());
      },
      [this, rowId](const Failure& failure) {
        busy_.remove(rowId);
        AppLogger::error(QStringLiteral("WaitingFacturasPanel"), failure.message(), failure.detail());
        SnackBar::show(this, QStringLiteral("No se pudo retirar el documento pendiente: ") + failure.message(),
                       SnackBarKind::error, std::nullopt, clock_.get());
      });
}

}  // namespace morvia
