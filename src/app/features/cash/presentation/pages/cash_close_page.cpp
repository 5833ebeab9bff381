/*
 * Runs the closing of a cash session as a page that swaps one view at a time inside its frame.
 * onSession() follows the current session and shows loading, an error, no session or the counting
 * view, while renderBlind() and renderButton() refresh parts of the counting view in place.
 * submit() gathers the figures for the confirmation, asks, and only on a yes closes the session. A
 * successful close leads to showResult(), after which phase_ stays at result and session changes
 * are ignored. The part pointers are valid only while their view is the current one, so
 * clearView() has to run before another view is put in.
 */
#include "features/cash/presentation/pages/cash_close_page.h"

#include "core/providers/core_providers.h"
#include "core/providers/future_steps.h"
#include "core/session/session_provider.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/clp_price_field.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/small_views.h"
#include "core/widgets/snack_bar.h"
#include "database/app_database.h"
#include "database/daos/cash_sessions_dao.h"
#include "database/daos/local_sales_dao.h"
#include "database/database_providers.h"
#include "features/cash/domain/cash_arqueo.h"
#include "features/cash/domain/cash_arqueo_print_service.h"
#include "features/cash/domain/cash_session_actions.h"
#include "features/cash/domain/cash_texts.h"
#include "features/cash/presentation/providers/cash_providers.h"
#include "features/cash/presentation/widgets/cash_amount_input.h"
#include "features/cash/presentation/widgets/cash_arqueo_detail.h"
#include "features/cash/presentation/widgets/cash_close_confirm.h"
#include "features/cash/presentation/widgets/cash_icons.h"
#include "features/cash/presentation/widgets/cash_movement_sheet.h"
#include "features/cash/presentation/widgets/cash_movements_list.h"
#include "features/cash/presentation/widgets/cash_note_field.h"
#include "features/cash/presentation/widgets/cash_page_frame.h"
#include "features/cash/presentation/widgets/cash_print_action.h"
#include "features/cash/presentation/widgets/cash_session_header.h"
#include "features/device/presentation/providers/device_info_provider.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtCore/QTimer>
#include <QtGui/QShortcut>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

QString closeOrDash(const QString& text) { return text.isEmpty() ? QStringLiteral("—") : text; }

// Shared by the error state and the no-session state. The heading is forced to plain text because
// it may be a failure's message, which must not be read as markup. Without an icon the heading
// keeps the default font.
QWidget* centredMessage(QWidget* parent, std::optional<CashIcon> icon, const QString& title, const QString& text) {
  auto* view = new QWidget(parent);
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 48, 0, 0);
  column->setSpacing(8);
  if (icon) {
    auto* image = new QLabel(view);
    setThemedCashIcon(image, *icon, [](const AppTheme& theme) { return theme.colors.onSurfaceVariant; }, 48);
    column->addWidget(image, 0, Qt::AlignHCenter);
  }
  auto* heading = new QLabel(title, view);
  heading->setTextFormat(Qt::PlainText);
  heading->setWordWrap(true);
  heading->setAlignment(Qt::AlignCenter);
  if (icon) heading->setFont(AppTextStyles::headerTitle().font());
  column->addWidget(heading);
  if (!text.isEmpty()) {
    auto* body = new QLabel(text, view);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignCenter);
    body->setProperty("muted", true);
    column->addWidget(body);
  }
  return view;
}

}  // namespace

CashClosePage::CashClosePage(Scope& scope, std::function<void()> leave, QWidget* parent)
    : QWidget(parent),
      leave_(std::move(leave)),
      database_(scope.read(db::appDatabaseProvider)),
      printer_(scope.read(cashArqueoPrintServiceProvider)),
      actions_(scope.read(cashSessionActionsProvider)),
      current_(scope.read(currentCashSessionProvider)),
      parameters_(scope.read(cashParametersProvider)),
      device_(scope.read(deviceInfoProvider)),
      session_(scope.read(sessionProvider)),
      clock_(scope.read(clockProvider)) {
  // A count or a note typed is never dropped by Escape or ← without asking.
  watchPageForDiscard(this);
  frame_ = CashPageFrame::fill(this, QStringLiteral("Cerrar caja"), kMaxWidth, leave_);
  // The stretch stays last in the column and takes the spare height; showState() inserts each view
  // above it.
  frame_->column()->addStretch();
  connect(current_.get(), &NotifierBase::changed, this, &CashClosePage::onSession);
  connect(parameters_.get(), &NotifierBase::changed, this, &CashClosePage::renderBlind);
  // Draws the state the provider already holds; without this call the page would stay blank until
  // the next change. It needs frame_, so it comes after the frame is made.
  onSession();
}

CashClosePage::~CashClosePage() = default;

// Retires the current view and forgets its parts. The parts are raw pointers to children of the
// view, so each must be null before the view is destroyed; renderButton(), renderBlind() and the
// answer handler in submit() rely on null to tell that the counting view is gone. A new part of a
// view needs its reset here too. The session fields and arqueo_ are left to the callers.
void CashClosePage::clearView() {
  // Deletion waits for the event loop, so a signal handler of one of the view's own widgets can
  // still finish.
  if (view_) view_->deleteLater();
  view_ = nullptr;
  amount_ = nullptr;
  note_ = nullptr;
  close_ = nullptr;
  closeSpinner_ = nullptr;
  movement_ = nullptr;
  blindHolder_ = nullptr;
  blindNote_ = nullptr;
  detail_ = nullptr;
  span_ = nullptr;
  result_ = nullptr;
  print_ = nullptr;
  done_ = nullptr;
}

// Expects clearView() to have run already: it overwrites view_ without deleting what was there.
void CashClosePage::showState(QWidget* view, Shown shown) {
  view_ = view;
  shown_ = shown;
  frame_->column()->insertWidget(0, view);
}

void CashClosePage::onSession() {
  if (phase_ == Phase::result) return;  // the result shows the returned values only
  const auto& state = current_->state();
  // A reload that still holds a value falls through, so the counting view and what was typed in it
  // survive the refresh.
  if (state.isLoading() && !state.hasValue()) {
    // shown_ starts as loading before anything is built, hence the extra test for a view.
    if (shown_ != Shown::loading || !view_) {
      auto* view = new QWidget(frame_->body());
      auto* column = new QVBoxLayout(view);
      column->setContentsMargins(0, 64, 0, 0);
      column->addWidget(new BusyIndicator(40, 4, view), 0, Qt::AlignHCenter);
      // With the id cleared, a yes to a confirmation still open for the old view no longer matches
      // its session and closes nothing.
      countingFor_.clear();
      clearView();
      showState(view, Shown::loading);
    }
    return;
  }
  if (state.hasError()) {
    countingFor_.clear();
    open_.reset();
    clearView();
    showState(centredMessage(frame_->body(), std::nullopt, state.error().message(), QString()), Shown::error);
    return;
  }
  const auto& session = state.value();
  if (!session) {
    // Repeated emissions without a session keep the message already on screen instead of
    // rebuilding it.
    if (shown_ == Shown::noSession) return;
    countingFor_.clear();
    open_.reset();
    clearView();
    showState(centredMessage(frame_->body(), CashIcon::lock, QStringLiteral("No hay una caja abierta en este terminal"),
                             QStringLiteral("No hay nada que cerrar. La caja se abre desde el punto de venta.")),
              Shown::noSession);
    return;
  }
  // Stored before the early return below, so that submit() works with the latest data of the
  // session even when the view is kept.
  open_ = session;
  // A new emission of the same session keeps what was typed.
  if (shown_ == Shown::counting && countingFor_ == session->id) return;
  // From here on the view is built anew for another session or after another state, so the
  // previous count is dropped.
  countingFor_ = session->id;
  // Zero, not absent: an untouched count is a valid count of an empty drawer, and the button
  // starts enabled.
  counted_ = 0;
  clearView();
  // showState() must come before renderBlind(), which does nothing unless shown_ is already
  // counting.
  showState(buildCounting(*session), Shown::counting);
  renderBlind();
  renderButton();
}

// Builds the counting view from top to bottom and fills in the part pointers, but leaves two
// pieces unfinished: blindHolder_ is empty until renderBlind() runs, and the close button has no
// text or enabled state until renderButton() does. The caller runs both after showing the view.
QWidget* CashClosePage::buildCounting(const CashSessionEntity& session) {
  auto* view = new QWidget(frame_->body());
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);

  const auto record = device_->record();
  // Worked out once, when the view is built, from the injected clock.
  span_ = new QLabel(openSpanLong(session.openedAt, clock_->now()), view);
  span_->setProperty("muted", true);
  column->addWidget(new CashSessionHeader(closeOrDash(record ? record->storeName : QString()),
                                          closeOrDash(record ? record->name : QString()), closeOrDash(session.cashierName),
                                          session.openedAt, QStringLiteral("Abierta"), span_, view));

  // One notifier of totals per session; assigning it releases the page's hold on the one of the
  // session before.
  arqueo_ = std::make_shared<CashArqueoNotifier>(database_, session.id);
  blindHolder_ = new QWidget(view);
  auto* blindColumn = new QVBoxLayout(blindHolder_);
  blindColumn->setContentsMargins(0, 0, 0, 0);
  blindColumn->setSpacing(8);
  column->addWidget(blindHolder_);
  connect(arqueo_.get(), &NotifierBase::changed, this, &CashClosePage::renderBlind);

  column->addWidget(new CashMovementsList(std::make_shared<CashMovementsNotifier>(database_, session.id), view));
  movement_ = new QPushButton(QStringLiteral("Registrar retiro o ingreso"), view);
  movement_->setProperty("variant", "text");
  setThemedCashIcon(movement_, CashIcon::plus, [](const AppTheme& theme) { return theme.colors.primary; }, 18);
  // Copied because the click comes long after the `session` reference has ended.
  const QString sessionId = session.id;
  connect(movement_, &QPushButton::clicked, this, [this, sessionId] {
    // The totals are read again only if a movement was recorded. By the time the sheet answers,
    // the page may have moved on to the result, which resets arqueo_, so it is tested first.
    onAnswer(showCashMovementSheet(this, actions_, sessionId), this,
             [this](bool recorded) {
               if (recorded && arqueo_) arqueo_->refresh();
             });
  });
  column->addWidget(movement_, 0, Qt::AlignLeft);

  column->addWidget(new SectionLabel(QStringLiteral("Efectivo contado"), false, view));
  auto* hint = new QLabel(QStringLiteral("Cuenta lo que hay físicamente en el cajón, incluido el fondo inicial."), view);
  hint->setWordWrap(true);
  hint->setProperty("muted", true);
  column->addWidget(hint);
  // Receives no value when the input cannot be read, which disables the close button through
  // renderButton(). That method also tolerates a call before close_ is made below.
  amount_ = new CashAmountInput(QStringLiteral("Efectivo contado"), [this](std::optional<int64_t> cents) {
    counted_ = cents;
    renderButton();
  }, view);
  column->addWidget(amount_);
  note_ = makeCashNoteField(QStringLiteral("Nota de cierre (opcional)"), view);
  column->addWidget(note_);

  close_ = new QPushButton(view);
  close_->setProperty("variant", "filled");
  close_->setMinimumHeight(48);
  // The spinner lives in a layout inside the button itself, so it shows at the left edge without a
  // row of its own.
  auto* spinnerRow = new QHBoxLayout(close_);
  spinnerRow->setContentsMargins(16, 0, 0, 0);
  closeSpinner_ = new BusyIndicator(18, 2, close_);
  spinnerRow->addWidget(closeSpinner_, 0, Qt::AlignLeft | Qt::AlignVCenter);
  spinnerRow->addStretch();
  connect(close_, &QPushButton::clicked, this, [this] { submit(); });
  // The icon is drawn in a colour of the theme in force at that moment, so it has to be made again
  // when the theme changes.
  redrawOnThemeChange(close_, [this] { renderButton(); });
  // As at the opening: Enter in the count moves to the button, Enter there asks.
  close_->setAutoDefault(true);
  amount_->setEnterTarget(close_);
  column->addWidget(close_);
  return view;
}

// Fills blindHolder_ in one of two ways: a note with only the number of sales under a blind count,
// or the full detail otherwise. At most one of blindNote_ and detail_ is set, and that tells which
// way is on screen. It runs on changes of the totals and of the parameters, so the setting can
// switch while the cashier is counting; the amount and the note lie outside the holder and are not
// touched.
void CashClosePage::renderBlind() {
  if (shown_ != Shown::counting || !blindHolder_ || !arqueo_) return;
  const bool blind = parameters_->state().blindCashCount;
  const CashArqueo arqueo = arqueo_->valueOrEmpty();
  // The cast relies on buildCounting() having given the holder a QVBoxLayout.
  auto* column = static_cast<QVBoxLayout*>(blindHolder_->layout());
  if (blind) {
    // The holder is emptied only when switching from the detail; later changes just replace the
    // note's text.
    if (detail_) {
      // takeAt() hands over the layout item but deleting the item does not delete its widget, so
      // each is disposed of separately.
      while (auto* item = column->takeAt(0)) {
        if (auto* w = item->widget()) w->deleteLater();
        delete item;
      }
      detail_ = nullptr;
    }
    const QString text = QString::number(arqueo.saleCount) +
                         QStringLiteral(" ventas en esta caja. El efectivo esperado se muestra después de confirmar el "
                                        "conteo.");
    if (!blindNote_) {
      auto* row = new QWidget(blindHolder_);
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(0, 0, 0, 0);
      auto* eye = new QLabel(row);
      setThemedCashIcon(eye, CashIcon::eyeOff, [](const AppTheme& theme) { return theme.colors.onSurfaceVariant; }, 18);
      line->addWidget(eye, 0, Qt::AlignTop);
      blindNote_ = new QLabel(row);
      blindNote_->setWordWrap(true);
      blindNote_->setProperty("muted", true);
      line->addWidget(blindNote_, 1);
      column->addWidget(row);
    }
    blindNote_->setText(text);
    return;
  }
  if (blindNote_) {
    while (auto* item = column->takeAt(0)) {
      if (auto* w = item->widget()) w->deleteLater();
      delete item;
    }
    blindNote_ = nullptr;
  }
  if (!detail_) {
    column->addWidget(new SectionLabel(QStringLiteral("Movimiento de la caja"), false, blindHolder_));
    // No counted amount is passed here; the counted figure joins the detail in showResult().
    detail_ = new CashArqueoDetail(arqueo, std::nullopt, blindHolder_);
    column->addWidget(detail_);
  } else {
    detail_->setArqueo(arqueo);
  }
}

// Derives the whole look of the close button from busy_ and counted_, so it must be called after
// either of them changes. It does nothing when the counting view is gone.
void CashClosePage::renderButton() {
  if (!close_) return;
  close_->setText(busy_ ? QStringLiteral("Cerrando…") : QStringLiteral("Cerrar caja"));
  close_->setIcon(busy_ ? QIcon() : cashIcon(CashIcon::lock, AppTheme::of(this).colors.onPrimary, 20));
  closeSpinner_->setVisible(busy_);
  close_->setEnabled(!busy_ && counted_.has_value());  // a count it cannot read closes nothing
}

// Starts two reads, the items of the sale in progress and the expected cash, and asks for
// confirmation once both have ended. Either read may fail without stopping the question: the first
// then counts as 0 items and the second as no expected amount. Nothing is written until the answer
// is yes, and busy_ is set only then.
void CashClosePage::submit() {
  // A count the input cannot read (its message is under its row) closes nothing.
  if (busy_ || !open_ || shown_ != Shown::counting || !counted_) return;
  // A copy, since open_ may be replaced or reset while the reads and the dialog are pending; the
  // answer is checked against this session.
  const CashSessionEntity session = *open_;
  QPointer<CashClosePage> self(this);
  // The sale in progress, only to warn about it; a failed lookup counts as none.
  auto pending = recoverOnUi(
      thenOnUi(database_->localSalesDao().findActiveSale(session.deviceId), this,
               [](std::optional<db::LocalSaleWithItems> sale) { return sale ? int(sale->items.size()) : 0; }),
      this, [](const Failure&) { return 0; });
  // The cash expected as the close will compute it, read now, so that the confirmation
  // states the difference before the close that cannot be undone; none when unreadable.
  const QString sessionId = session.id;
  // The read captures plain copies rather than the page, so it does not depend on the page's
  // members when it runs.
  const int64_t opening = session.openingCashCents;
  auto expected = recoverOnUi(
      thenOnUi(database_->read([sessionId, opening](db::SqliteConnection& c) {
                 return CashArqueo::fromTotals(opening, db::CashSessionsDao::totalsFor(c, sessionId)).expectedCashCents();
               }),
               this, [](int64_t cents) { return std::optional<int64_t>(cents); }),
      this, [](const Failure&) { return std::optional<int64_t>(); });
  // Both reads are already under way here; nesting the steps only waits for each in turn before
  // the dialog opens.
  auto confirmed = thenOnUi(pending, this, [this, expected](int items) {
    return thenOnUi(expected, this, [this, items](std::optional<int64_t> expectedCents) {
      return confirmCashClose(this, counted_.value_or(0), items, expectedCents);
    });
  });
  onAnswer(
      confirmed, this,
      [this, session](bool yes) {
        // The counting view may have gone while the dialog was open (the session changed).
        if (!yes) {
          // "Volver a contar" (or Escape): the keyboard goes where the count is mended.
          if (phase_ == Phase::counting && amount_) keyboardToCount();
          return;
        }
        // Everything is checked again because time has passed since the button was pressed: a
        // close may be running, the result may be on screen, the counting view may be gone or
        // belong to another session, or the count may have become unreadable. In each of these
        // cases the yes is dropped.
        if (busy_ || phase_ != Phase::counting || !note_ || countingFor_ != session.id || !counted_) return;
        // Set before the close starts, so that the button is disabled and another submit() returns
        // at once.
        busy_ = true;
        renderButton();
        const int64_t counted = *counted_;
        onUi(
            attempt([&] { return actions_->close(counted, note_->toPlainText(), session.id); }), this,
            [this](const CashCloseResult& closed) {
              busy_ = false;
              // The result is shown from what the close returned, not from current_, which may no
              // longer hold a session.
              showResult(closed.session, closed.arqueo);
              // The ticket prints by itself after the result is up; a printing failure leaves the
              // close as it is.
              print(closed.session.id, false);
            },
            [this](const Failure& failure) {
              busy_ = false;
              // busy_ is cleared first because the button is drawn from it. The view is not
              // rebuilt, so count and note remain for another try.
              renderButton();
              SnackBar::show(this, QStringLiteral("No se pudo cerrar la caja: ") + failure.message(), std::nullopt,
                             clock_.get());
            });
      });
}

void CashClosePage::keyboardToCount() {
  // In total mode the target is the amount field, otherwise the first of the count fields, or null
  // if there are none. Callers must make sure that amount_ exists.
  QLineEdit* field = amount_->mode() == CashAmountInput::Mode::total ? amount_->totalField()->lineEdit()
                                                                     : amount_->countFields().value(0);
  if (!field) return;
  // Once the question's window has handed the keyboard back to the page's window, which
  // gives it to the control it left (the close button).
  QTimer::singleShot(0, field, [field] {
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
  });
}

// Replaces the counting view with the outcome for good: no path leads back to counting on this
// page. Leaving is by "Listo" or Escape, as the frame's back button is hidden.
void CashClosePage::showResult(const CashSessionEntity& session, const CashArqueo& arqueo) {
  // Set first, so that any later session change, such as the closed session ceasing to be current,
  // leaves the result alone.
  phase_ = Phase::result;
  // The live totals are no longer needed: the detail below uses the figures that came with the
  // close.
  arqueo_.reset();
  // The count is stored: nothing left on the page is the cashier's to lose.
  setProperty("asksBeforeDiscard", false);
  restartPageEdits(this);
  frame_->setTitle(QStringLiteral("Arqueo"));
  frame_->setBackVisible(false);
  clearView();
  auto* view = new QWidget(frame_->body());
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  column->addWidget(new CashDifferenceBanner(session.differenceCents.value_or(0), view));
  column->addWidget(new CashArqueoDetail(arqueo, session.countedCashCents, view));
  // The list appears only when cash went in or out, so a session without movements gets no empty
  // section.
  if (arqueo.cashInCents > 0 || arqueo.cashOutCents > 0)
    column->addWidget(new CashMovementsList(std::make_shared<CashMovementsNotifier>(database_, session.id), view));
  // The name stored with the close wins; if it is missing or empty, the signed-in user's name is
  // used, and failing that a dash.
  QString closedBy = session.closedByCashierName.value_or(QString());
  if (closedBy.isEmpty()) {
    const auto user = session_->session();
    closedBy = user ? user->name : QString();
  }
  auto* by = new QLabel(QStringLiteral("Cerrada por ") + closeOrDash(closedBy), view);
  by->setTextFormat(Qt::PlainText);
  by->setProperty("muted", true);
  column->addWidget(by);
  print_ = new QPushButton(QStringLiteral("Imprimir arqueo"), view);
  print_->setProperty("variant", "outlined");
  print_->setMinimumHeight(44);
  setThemedCashIcon(print_, CashIcon::printer, [](const AppTheme& theme) { return theme.colors.primary; }, 20);
  // Only the id is kept for reprinting, as the print works from the id alone.
  const QString id = session.id;
  connect(print_, &QPushButton::clicked, this, [this, id] { print(id, true); });
  column->addWidget(print_);
  done_ = new QPushButton(QStringLiteral("Listo"), view);
  done_->setProperty("variant", "filled");
  done_->setMinimumHeight(48);
  connect(done_, &QPushButton::clicked, this, [this] {
    if (leave_) leave_();
  });
  column->addWidget(done_);
  // The count is over: the keyboard is on "Listo", and Enter or Escape leave.
  done_->setAutoDefault(true);
  // Its parent is the view, so it goes away with it, and it reacts only while the focus is on the
  // view or inside it. It clicks "Listo", so both ways out share one path.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), view, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, done_, &QPushButton::click);
  result_ = view;
  showState(view, Shown::result);
  // Once the view is shown (it is shown from the event loop).
  QTimer::singleShot(0, done_, [done = done_] { done->setFocus(Qt::OtherFocusReason); });
}

// Serves both the automatic ticket and the button. With `report` false the outcome is discarded;
// with it true the user gets a message, and a failed future reads the same as
// PrintOutcome::failed.
void CashClosePage::print(const QString& sessionId, bool report) {
  auto printed = printCashArqueo(printer_, sessionId);
  if (!report) return;  // the automatic print after closing never reports back
  onUi(
      printed, this, [this](PrintOutcome outcome) { SnackBar::show(this, cashPrintMessage(outcome), std::nullopt, clock_.get()); },
      [this](const Failure&) { SnackBar::show(this, cashPrintMessage(PrintOutcome::failed), std::nullopt, clock_.get()); });
}

}  // namespace morvia
