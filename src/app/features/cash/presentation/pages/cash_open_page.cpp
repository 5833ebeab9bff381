/*
 * Builds the form that opens a cash session: a header, an amount, a note and one button. The
 * amount input reports each new reading into openingCents_, and render() derives the button's
 * text, icon and enabled state from it together with busy_ and the terminal's record. A change of
 * the device redraws header and button, a change of the session only the header. submit() passes
 * note and amount to the session actions, then either leaves the page or gives the form back with
 * a message.
 */
#include "features/cash/presentation/pages/cash_open_page.h"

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
#include "features/cash/domain/cash_session_actions.h"
#include "features/cash/presentation/widgets/cash_amount_input.h"
#include "features/cash/presentation/widgets/cash_icons.h"
#include "features/cash/presentation/widgets/cash_page_frame.h"
#include "features/cash/presentation/widgets/cash_session_header.h"
#include "features/cash/presentation/widgets/cash_note_field.h"
#include "features/device/presentation/providers/device_info_provider.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// A missing record, a missing user and an empty name all reach the header as the same dash.
QString orDash(const QString& text) { return text.isEmpty() ? QStringLiteral("—") : text; }

}  // namespace

CashOpenPage::CashOpenPage(Scope& scope, std::function<void()> leave, QWidget* parent)
    : QWidget(parent),
      leave_(std::move(leave)),
      actions_(scope.read(cashSessionActionsProvider)),
      device_(scope.read(deviceInfoProvider)),
      session_(scope.read(sessionProvider)),
      clock_(scope.read(clockProvider)) {
  // A fund or a note typed is never dropped by Escape or ← without asking.
  watchPageForDiscard(this);
  frame_ = CashPageFrame::fill(this, QStringLiteral("Abrir caja"), kMaxWidth, leave_);
  auto* column = frame_->column();
  auto* body = frame_->body();

  rebuildHeader();
  column->addWidget(new SectionLabel(QStringLiteral("Fondo inicial"), false, body));
  auto* hint = new QLabel(QStringLiteral("El efectivo con que parte el cajón. Si arranca vacío, déjalo en 0."), body);
  hint->setWordWrap(true);
  hint->setProperty("muted", true);
  column->addWidget(hint);
  // The input calls back on edits and mode changes, not while it is being built, so render() does
  // not meet the button, spinner and terminal note that are still null here. Until the first call
  // openingCents_ keeps its initial 0, and an untouched form can open with that fund.
  amount_ = new CashAmountInput(QStringLiteral("Fondo inicial"), [this](std::optional<int64_t> cents) {
    openingCents_ = cents;
    render();
  }, body);
  column->addWidget(amount_);
  note_ = makeCashNoteField(QStringLiteral("Nota de apertura (opcional)"), body);
  column->addWidget(note_);

  const auto colors = AppTheme::of(this).colors;
  open_ = new QPushButton(body);
  open_->setProperty("variant", "filled");
  open_->setMinimumHeight(48);
  open_->setIcon(cashIcon(CashIcon::lockOpen, colors.onPrimary, 20));
  // The layout sits inside the button: the spinner lies over its left side while the button goes
  // on painting its own text.
  auto* spinnerRow = new QHBoxLayout(open_);
  spinnerRow->setContentsMargins(16, 0, 0, 0);
  spinner_ = new BusyIndicator(18, 2, open_);
  spinnerRow->addWidget(spinner_, 0, Qt::AlignLeft | Qt::AlignVCenter);
  spinnerRow->addStretch();
  connect(open_, &QPushButton::clicked, this, [this] { submit(); });
  // Enter on the focused button opens; Enter in the amount moves on to it, so the
  // cashier reads the amount on the button before opening.
  open_->setAutoDefault(true);
  amount_->setEnterTarget(open_);
  column->addWidget(open_);
  noTerminal_ = new QLabel(
      QStringLiteral("Este terminal no tiene dispositivo registrado, así que no se sabe a qué tienda pertenece la caja."),
      body);
  noTerminal_->setWordWrap(true);
  noTerminal_->setProperty("muted", true);
  column->addWidget(noTerminal_);
  column->addStretch();

  connect(device_.get(), &NotifierBase::changed, this, [this] {
    rebuildHeader();
    render();
  });
  connect(session_.get(), &NotifierBase::changed, this, [this] { rebuildHeader(); });
  // The signals above only tell of later changes, so the first state is drawn by hand, once all
  // the widgets render() touches exist.
  render();
  // The icon is drawn in the theme's onPrimary colour at the moment of rendering, so a new theme
  // needs a new icon.
  redrawOnThemeChange(open_, [this] { render(); });
}

// Makes a whole new header from the current record, user and time, so the time handed over is that
// of the latest rebuild.
void CashOpenPage::rebuildHeader() {
  const auto record = device_->record();
  const auto user = session_->session();
  auto* header = new CashSessionHeader(orDash(record ? record->storeName : QString()),
                                       orDash(record ? record->name : QString()),
                                       orDash(user ? user->name : QString()), clock_->now(),
                                       QStringLiteral("Apertura"), nullptr, frame_->body());
  if (header_) {
    frame_->column()->replaceWidget(header_, header);
    header_->deleteLater();
  } else {
    // Only the first call comes here; index 0 keeps the header above the fields added after it.
    frame_->column()->insertWidget(0, header);
  }
  header_ = header;
}

void CashOpenPage::render() {
  const bool hasTerminal = device_->record().has_value();
  // A fund the input cannot read (its message is under it) opens nothing.
  open_->setText(busy_           ? QStringLiteral("Abriendo…")
                 : openingCents_ ? QStringLiteral("Abrir caja con ") + formatCLP(*openingCents_)
                                 : QStringLiteral("Abrir caja"));
  open_->setIcon(busy_ ? QIcon() : cashIcon(CashIcon::lockOpen, AppTheme::of(this).colors.onPrimary, 20));
  spinner_->setVisible(busy_);
  // The fund is tested for being present, not for its value: 0 enables the button, an unreadable
  // amount disables it.
  open_->setEnabled(!busy_ && hasTerminal && openingCents_);
  // While the record is still loading the note stays hidden, so that it does not claim a missing
  // terminal too early.
  noTerminal_->setVisible(!hasTerminal && !device_->state().isLoading());
}

// Callable from outside as well as by the button, so it checks again that no opening is under way
// and that there is an amount.
void CashOpenPage::submit() {
  if (busy_ || !openingCents_) return;
  busy_ = true;
  render();
  // Copied because the input stays editable while the opening runs; the message on success must
  // name the amount that was sent.
  const int64_t amount = *openingCents_;
  // The message of a success goes to window(), since this page is about to go; that of a failure
  // goes to the page, which stays with what was typed.
  onUi(
      attempt([&] { return actions_->open(note_->toPlainText(), amount); }), this,
      [this, amount](const CashSessionEntity&) {
        // Busy stays set: the page is leaving.
        SnackBar::show(window(), QStringLiteral("Caja abierta con ") + formatCLP(amount), std::nullopt,
                       clock_.get());
        if (leave_) leave_();
      },
      [this](const Failure& failure) {
        busy_ = false;
        render();
        SnackBar::show(this, QStringLiteral("No se pudo abrir la caja: ") + failure.message(), std::nullopt,
                       clock_.get());
      });
}

}  // namespace morvia
