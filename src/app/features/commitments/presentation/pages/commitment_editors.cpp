/*
 * Builds two modal editors, hands what the user enters to one shared notifier, and turns the
 * notifier's answer into a closed overlay or a visible error. Each open function creates its
 * editor, connects the editor's finished signal to an overlay and returns a future of whether
 * anything changed. A button click calls the notifier; its changed signal comes back through
 * followOutcome(), which disables the controls while a write runs, shows a failure, or emits
 * finished(true). The notifier's state outlives an editor, so a success or failure is reset once
 * handled; otherwise the next editor could meet an old outcome.
 */
#include "features/commitments/presentation/pages/commitment_editors.h"
#include "core/widgets/form_scroll_area.h"
#include "core/utils/number_text.h"

#include "core/providers/core_providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_labels.h"
#include "core/utils/checked_money.h"
#include "core/utils/money.h"
#include "core/utils/peso_input.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/clp_price_field.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/form_row.h"
#include "core/widgets/overlays.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/initial_focus.h"
#include "features/commitments/domain/commitment_form_texts.h"
#include "features/commitments/presentation/providers/commitment_form_notifier.h"
#include "features/commitments/presentation/widgets/commitments_widgets.h"
#include "features/settings/presentation/providers/org_notify_days_provider.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// Presents the overlay and turns its optional answer into a plain bool: an overlay that ends
// without a result counts as no change. Launch::Sync runs this small conversion directly when the
// result arrives, without another thread.
Future<bool> changedOf(ModalOverlay* overlay) {
  return presentForResult<bool>(overlay).then(QtFuture::Launch::Sync,
                                              [](const std::optional<bool>& changed) { return changed.value_or(false); });
}

// A field that shows a date and opens the picker.
QPushButton* dateFieldButton(QWidget* parent) {
  // The button opens nothing by itself. Each editor connects its own picker, with its own date
  // limits, and writes the chosen date as the button's text in its render().
  auto* button = new QPushButton(parent);
  button->setProperty("variant", QStringLiteral("outlined"));
  button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 14px; }"));
  button->setMinimumHeight(48);
  return button;
}

// The editor's answer to the shared notifier: success closes it with a change, a failure
// shows its text and keeps what was typed. Each outcome is reset once shown.
// With `inlineError`, the failure's text shows there, in the editor's own column: a
// floating message over a short sheet covered what it was about (the amount).
template <class Editor>
void followOutcome(Editor* editor, const std::shared_ptr<CommitmentFormNotifier>& form,
                   const std::function<void(bool busy)>& setBusy, QLabel* inlineError = nullptr) {
  // The editor is the connection's context object, so Qt drops the connection when the editor is
  // destroyed, although the shared notifier lives on. Until then the captured shared pointer also
  // keeps the notifier alive.
  QObject::connect(form.get(), &NotifierBase::changed, editor, [editor, form, setBusy, inlineError] {
    // A copy, so the reset() calls below cannot change the state while it is being handled.
    const CommitmentFormState state = form->state();
    switch (state.kind) {
      case CommitmentFormState::Kind::saving:
        if (inlineError) inlineError->hide();
        setBusy(true);
        return;
      case CommitmentFormState::Kind::success:
        // Reset comes before finished(true), because that signal makes the overlay finish. The
        // opener may then start other work on the same notifier, which must find no leftover
        // success.
        form->reset();
        Q_EMIT editor->finished(true);
        return;
      case CommitmentFormState::Kind::failure:
        setBusy(false);
        if (inlineError) {
          inlineError->setText(state.message);
          inlineError->show();
        } else {
          SnackBar::show(editor, state.message, SnackBarKind::error);
        }
        form->reset();
        return;
      // Repeating setBusy(false) after a failure changes nothing, since it just enables the
      // controls and restores the button's text.
      case CommitmentFormState::Kind::idle: setBusy(false); return;
    }
  });
}

}  // namespace

// Reads the three shared objects once, so the editors need no Scope of their own. The values are
// matched by position and must stay in the order of the struct's fields: form, notice days, clock.
CommitmentEditorDeps CommitmentEditorDeps::from(Scope& scope) {
  return {scope.read(commitmentFormProvider), scope.read(orgNotifyDaysProvider), scope.read(clockProvider)};
}

// The occurrence day is the one passed in, else the commitment's due date, else none. A commitment
// due on 5 January and opened from its 5 December entry keeps 5 December for the done button,
// while the date field still shows 5 January.
CommitmentForm::CommitmentForm(const CommitmentEditorDeps& deps, const std::optional<CommitmentEntity>& commitment,
                               QWidget* parent, const std::optional<QDate>& occurrenceDay)
    : QWidget(parent),
      deps_(deps),
      commitment_(commitment),
      occurrenceDay_(occurrenceDay ? occurrenceDay : (commitment ? commitment->dueDate : std::nullopt)) {
  setObjectName(QStringLiteral("CommitmentForm"));
  const AppTheme theme = AppTheme::of(parent);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 8, 20, 20);
  column->setSpacing(6);

  // The form keeps two pointers to one field: title_ is the line edit inside it, read by submit(),
  // and titleField_ takes the error message.
  titleField_ = new FormTextField(QStringLiteral("Compromiso *"), QStringLiteral("Ej: Arriendo del local"), 1, this);
  titleField_->setText(commitment ? commitment->title : QString());
  title_ = titleField_->lineEdit();
  column->addWidget(titleField_);

  // A new commitment starts on today's date. An existing one takes its stored date even when that
  // is missing, so that submit() asks for one instead of inventing it.
  dueDate_ = commitment ? commitment->dueDate : std::optional<QDate>(todayOn(*deps_.clock));
  dueButton_ = dateFieldButton(this);
  dueError_ = makeFieldError(this);
  column->addWidget(makeFieldLabel(QStringLiteral("Fecha *"), this));
  column->addWidget(dueButton_);
  column->addWidget(dueError_);
  connect(dueButton_, &QPushButton::clicked, this, [this] {
    // Today is read at each click, so the limits stay right in a form left open past midnight.
    // They run from 365 days back to 1825 days ahead, and the picker starts on the current date of
    // the form, or on today when there is none. A picker closed without a choice leaves the date
    // alone.
    const QDate today = todayOn(*deps_.clock);
    onAnswer(
        pickDay(this, QStringLiteral("Fecha del compromiso"), dueDate_.value_or(today), today.addDays(-365),
                today.addDays(5 * 365)),
        this,
        [this](const std::optional<QDate>& day) {
          if (day) setDueDate(*day);
        });
  });

  amount_ = new ClpPriceField(ClpPriceField::Options{.label = QStringLiteral("Monto (opcional)")}, this);
  // A stored amount below one cent leaves the field empty, which is how the form shows an unknown
  // amount; submit() turns an empty field back into 0.
  if (commitment && commitment->amountCents >= 1) amount_->setValue(centsToPesos(commitment->amountCents));
  // Read back after setValue(), so it holds the text exactly as the field formats it. submit()
  // compares text with text to learn whether the user touched the amount.
  initialAmountText_ = amount_->lineEdit()->text();
  column->addSpacing(4);
  column->addWidget(amount_);
  auto* amountNote = new QLabel(QStringLiteral("Si no lo sabes, déjalo vacío. No se suma al total mientras tanto."), this);
  amountNote->setProperty("muted", true);
  amountNote->setWordWrap(true);
  column->addWidget(amountNote);

  category_ = new QComboBox(this);
  // The empty choice says so: an empty box read as a field that failed to load.
  category_->addItem(QStringLiteral("Sin categoría"), QString());
  // Label and data are the same text here, but submit() reads the data, because the empty choice
  // has a label that must not be saved as a category.
  for (const QString& c : commitmentCategories()) category_->addItem(c, c);
  const QString storedCategory = commitment ? commitment->category : QString();
  // A stored category outside the list is kept as it is, unless another is picked.
  if (!storedCategory.isEmpty() && category_->findData(storedCategory) < 0) category_->addItem(storedCategory, storedCategory);
  // findData() answers -1 when nothing matches; std::max turns that into index 0, the empty
  // choice.
  category_->setCurrentIndex(std::max(0, category_->findData(storedCategory)));
  column->addSpacing(4);
  column->addWidget(makeFieldLabel(QStringLiteral("Categoría (opcional)"), this));
  column->addWidget(category_);

  notice_ = new QComboBox(this);
  // The stored notice as the choice's data (none: the organisation's default).
  const QVariant stored =
      commitment && commitment->notifyDaysBefore ? QVariant(*commitment->notifyDaysBefore) : QVariant();
  // An invalid QVariant as data stands for the organisation's default, and a number for that many
  // days. The default has to be the first choice, because the selection below and
  // refreshNoticeLabel() both use index 0 for it.
  for (const NoticeChoice& choice : noticeChoices(std::nullopt)) {
    notice_->addItem(choice.label, choice.days ? QVariant(*choice.days) : QVariant());
  }
  // A stored number of days that is not among the choices gets an item of its own. Without it
  // findData() would give -1, the box would show nothing selected, and saving would read invalid
  // data and replace the stored notice with the default.
  if (stored.isValid() && notice_->findData(stored) < 0) {
    notice_->addItem(countText(stored.toInt(), QStringLiteral("día antes"), QStringLiteral("días antes")), stored);
  }
  notice_->setCurrentIndex(stored.isValid() ? notice_->findData(stored) : 0);
  column->addSpacing(4);
  column->addWidget(makeFieldLabel(QStringLiteral("Avisarme"), this));
  column->addWidget(notice_);
  refreshNoticeLabel();
  // The organisation's default can arrive or change while the form is open. The direct call before
  // this covers a value that is already there, and the connection covers later ones.
  connect(deps_.notifyDays.get(), &NotifierBase::changed, this, &CommitmentForm::refreshNoticeLabel);

  // Two lines at least, as tall as the notes: the dialog scrolls, not the box.
  auto* notes = new FormTextField(QStringLiteral("Notas (opcional)"), QString(), 2, this);
  notes->setText(commitment ? commitment->notes : QString());
  notes_ = notes->textBox();
  column->addSpacing(4);
  column->addWidget(notes);

  save_ = new QPushButton(QStringLiteral("Guardar"), this);
  save_->setProperty("variant", QStringLiteral("filled"));
  save_->setMinimumHeight(48);
  column->addSpacing(10);
  column->addWidget(save_);
  connect(save_, &QPushButton::clicked, this, &CommitmentForm::submit);
  // Enter in the title takes the same path as the button, so submit() itself has to check that
  // saving is allowed at that moment.
  connect(title_, &QLineEdit::returnPressed, this, &CommitmentForm::submit);

  // The done and delete controls exist just for a stored commitment. For a new one their pointers
  // stay null, which setBusy() checks before using them.
  if (commitment_) {
    const QString verb = doneVerb(commitment_->amountCents);
    // Asked for the opened occurrence, so one entry of a repeating commitment can show as done
    // while another is still pending.
    const bool isDone = commitmentIsDone(*commitment_, occurrenceDay_);
    done_ = new QPushButton(isDone ? QStringLiteral("Marcar como pendiente") : QStringLiteral("Marcar como ") + verb, this);
    // The kit's outlined look in both states: a style sheet of its own made it a square
    // box, and kept the colours of the theme it was built in.
    done_->setProperty("variant", QStringLiteral("outlined"));
    done_->setMinimumHeight(44);
    column->addWidget(done_);
    connect(done_, &QPushButton::clicked, this, &CommitmentForm::toggleDone);
    if (isDone) {
      const auto occurrence = commitment_->occurrenceOn(*occurrenceDay_);
      // The moment of resolving is turned into local time before its date is taken: 01:30 UTC on 2
      // May is still 1 May at four hours behind UTC. Without a recorded moment the line falls back
      // to the occurrence's day.
      const QDate resolvedOn = occurrence && occurrence->resolvedAt ? occurrence->resolvedAt->toLocalTime().date()
                                                                    : *occurrenceDay_;
      doneLine_ = new QLabel(QStringLiteral("Marcado como ") + verb + QStringLiteral(" el ") + longDateLabel(resolvedOn) +
                                 QLatin1Char('.'),
                             this);
      doneLine_->setProperty("muted", true);
      doneLine_->setAlignment(Qt::AlignCenter);
      column->addWidget(doneLine_);
    }
    delete_ = new QPushButton(QStringLiteral("Eliminar"), this);
    markDestructive(delete_);
    delete_->setProperty("variant", QStringLiteral("text"));
    delete_->setIcon(commitmentIconPixmap(CommitmentIcon::remove, theme.colors.error, 18, devicePixelRatioF()));
    delete_->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(theme.colors.error.name()));
    column->addWidget(delete_);
    connect(delete_, &QPushButton::clicked, this, &CommitmentForm::askDelete);
  }
  column->addStretch(1);

  // Connected after the widgets exist, because setBusy() uses most of them without a null check.
  // No inline label is passed, so a failure appears in a snack bar over the form.
  followOutcome(this, deps_.form, [this](bool busy) { setBusy(busy); });
  render();
  if (!commitment_) title_->setFocus();
}

QLabel* CommitmentForm::titleError() const { return titleField_->errorLabel(); }

// Picking a date also clears the "Requerido" message that an earlier submit() may have left under
// the field.
void CommitmentForm::setDueDate(QDate date) {
  dueDate_ = date;
  setFieldError(dueError_, QString());
  render();
}

void CommitmentForm::render() {
  dueButton_->setText(dueDate_ ? longDateLabel(*dueDate_) : QStringLiteral("Elige una fecha"));
}

void CommitmentForm::refreshNoticeLabel() {
  // The number of days counts as known when a value is present and carries no error. While it
  // loads or after a failure, noticeDefaultLabel() gets none and words the choice without a number
  // from here.
  const auto& value = deps_.notifyDays->state();
  const std::optional<qint64> days = value.hasValue() && !value.hasError() ? std::optional<qint64>(value.value())
                                                                           : std::nullopt;
  notice_->setItemText(0, noticeDefaultLabel(days));
}

// Disabling the save button does more than change its look: submit() reads that state to refuse a
// second save while the first one runs.
void CommitmentForm::setBusy(bool busy) {
  // The casts give the list one element type; pointers to different widget classes would not form
  // an initializer list.
  for (QWidget* w : {static_cast<QWidget*>(title_), static_cast<QWidget*>(dueButton_), static_cast<QWidget*>(amount_),
                     static_cast<QWidget*>(category_), static_cast<QWidget*>(notice_), static_cast<QWidget*>(notes_),
                     static_cast<QWidget*>(save_)}) {
    w->setEnabled(!busy);
  }
  for (QPushButton* b : {done_, delete_}) {
    if (b) b->setEnabled(!busy);
  }
  save_->setText(busy ? QStringLiteral("Guardando…") : QStringLiteral("Guardar"));
}

void CommitmentForm::submit() {
  if (!save_->isEnabled()) return;
  const QString title = title_->text().trimmed();
  // The error is set in both cases, since an empty text clears a message from the previous try.
  // Title, date and amount are checked before the return below, so their messages can appear
  // together.
  titleField_->setError(title.isEmpty() ? QStringLiteral("Requerido") : QString());
  // A commitment the server sent without a readable date gets one here, never today
  // by default.
  setFieldError(dueError_, dueDate_ ? QString() : QStringLiteral("Requerido"));
  // An untouched amount keeps its cents; the field holds whole pesos only, and one it
  // cannot read (or too large for cents) is refused, never wrapped or sent as 0.
  const bool amountUntouched = commitment_ && amount_->lineEdit()->text() == initialAmountText_;
  // Three results are kept apart: an empty field is 0 cents, a readable one such as 1500 pesos is
  // 150000 cents, and an unreadable one is none, which stops the save.
  const QString amountText = amount_->lineEdit()->text().trimmed();
  const std::optional<int64_t> typedCents =
      amountText.isEmpty() ? std::optional<int64_t>(0) : parsePesosAsCents(amountText);
  if (!amountUntouched) amount_->validate();  // the peso reader's message under the field
  // The dereferences below rest on this return. Past it the date is set, and typedCents has a
  // value unless the amount is untouched, in which case the stored cents are used.
  if (title.isEmpty() || !dueDate_ || (!amountUntouched && !typedCents)) return;
  const int64_t cents = amountUntouched ? commitment_->amountCents : *typedCents;
  const QVariant days = notice_->currentData();
  CommitmentInput input{title,
                        notes_->toPlainText().trimmed(),
                        *dueDate_,
                        cents,
                        category_->currentData().toString(),
                        days.isValid() ? std::optional<int>(days.toInt()) : std::nullopt};
  // An empty id asks for a new commitment, any other for a change to that one. Nothing closes
  // here; the outcome comes back through followOutcome().
  deps_.form->save(commitment_ ? commitment_->id : QString(), input);
}

// Works out the state again instead of trusting the button's text, then sends the opposite for the
// opened occurrence. Just the id, that day and the new status are sent, so edits still in the
// fields are not part of it.
void CommitmentForm::toggleDone() {
  if (!commitment_ || !occurrenceDay_) return;
  const bool isDone = commitmentIsDone(*commitment_, occurrenceDay_);
  deps_.form->resolve(commitment_->id, *occurrenceDay_, isDone ? QStringLiteral("pending") : QStringLiteral("done"));
}

void CommitmentForm::askDelete() {
  // asking_ keeps a second click from opening another confirmation over the first. Both the answer
  // and the failure path below must clear it, or the delete button would stay dead for the rest of
  // the form's life.
  if (!commitment_ || asking_) return;
  asking_ = true;
  const QString id = commitment_->id;
  onUi(
      confirmDestructive(this, {.title = QStringLiteral("Eliminar compromiso"),
                                .text = QStringLiteral("«") + commitment_->title +
                                        QStringLiteral("» dejará de aparecer en el calendario."),
                                .confirmText = QStringLiteral("Eliminar"),
                                .dialogName = QStringLiteral("CommitmentDeleteConfirm"),
                                .confirmName = QStringLiteral("CommitmentDeleteConfirmButton")}),
      this,
      [this, id](bool confirmed) {
        asking_ = false;
        if (confirmed) deps_.form->deleteCommitment(id);
      },
      [this](const Failure&) { asking_ = false; });
}

namespace {

// The form inside its dialog: a title bar with a leading close button, the form below,
// at most 520 x 720.
QWidget* formFrame(CommitmentForm* form, bool editing, ModalOverlay** overlayOut, QWidget* context) {
  auto* frame = new QWidget;
  frame->setMaximumHeight(720);
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(12, 12, 12, 0);
  column->setSpacing(0);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(0, 0, 0, 8);
  bar->setSpacing(8);
  auto* close = new QToolButton(frame);
  close->setObjectName(QStringLiteral("CommitmentFormClose"));
  close->setToolTip(QStringLiteral("Cerrar"));
  // The icon is a picture in one colour, so it is painted once now and again whenever the theme
  // changes.
  const auto paintClose = [close] { close->setIcon(appIcon(AppIcon::close, AppTheme::of(close).colors.onSurface, 22)); };
  paintClose();
  redrawOnThemeChange(close, paintClose);
  close->setAutoRaise(true);
  bar->addWidget(close);
  auto* heading = new QLabel(editing ? QStringLiteral("Editar compromiso") : QStringLiteral("Nuevo compromiso"), frame);
  heading->setProperty("role", QStringLiteral("headerTitle"));
  bar->addWidget(heading, 1);
  column->addLayout(bar);
  // The form scrolls under its title bar when the window is too short for it (at 1024x700
  // the dialog scrolled as a whole and took "Editar compromiso" and its close away); the
  // kit's form scroll area asks for the whole height of the form, so a window with room
  // shows all of it.
  auto* scroll = new FormScrollArea(frame);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // setWidget() takes the form over from the parent it was built with; from here the scroll area
  // owns it.
  scroll->setWidget(form);
  column->addWidget(scroll, 1);
  auto* overlay = new AppDialog(context, frame, 520);
  QObject::connect(close, &QToolButton::clicked, overlay, [overlay] { overlay->finishWith(false); });
  *overlayOut = overlay;
  return frame;
}

}  // namespace

Future<bool> openCommitmentForm(QWidget* context, const CommitmentEditorDeps& deps,
                                 const std::optional<CommitmentEntity>& commitment,
                                 const std::optional<QDate>& occurrenceDay) {
  // The context is the form's first parent because the constructor reads the theme from it.
  // formFrame() then moves the form into the dialog.
  auto* form = new CommitmentForm(deps, commitment, context, occurrenceDay);
  ModalOverlay* overlay = nullptr;
  formFrame(form, commitment.has_value(), &overlay, context);
  // Connected before changedOf() presents the dialog, so the form's answer has somewhere to go
  // from the first moment it is visible.
  QObject::connect(form, &CommitmentForm::finished, overlay, [overlay](bool changed) { overlay->finishWith(changed); });
  return changedOf(overlay);
}

// The sheet takes one of two shapes from payable.paidAt. An unpaid invoice gets the date button
// and pay_; a paid one gets its payment date and reopen_. The pointers of the other shape stay
// null, so later code checks them.
MarkPaidSheet::MarkPaidSheet(const CommitmentEditorDeps& deps, const PayableEntity& payable, QWidget* parent)
    : QWidget(parent), deps_(deps), payable_(payable) {
  setObjectName(QStringLiteral("MarkPaidSheet"));
  const AppTheme theme = AppTheme::of(parent);
  chosen_ = payable.paidAt.value_or(todayOn(*deps_.clock));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 8, 24, 16);
  column->setSpacing(8);
  auto* supplier = new QLabel(payable.supplierName, this);
  supplier->setProperty("role", QStringLiteral("headerTitle"));
  column->addWidget(supplier);
  auto* invoice = new QLabel(invoiceLine(payable), this);
  invoice->setProperty("muted", true);
  column->addWidget(invoice);
  if (payable.amountCents > 0) {
    auto* amount = new QLabel(formatCLP(payable.amountCents), this);
    applyTextStyle(amount, AppTextStyles::totalDisplay());
    column->addWidget(amount);
  }
  column->addSpacing(8);
  if (!payable.paidAt) {
    dateButton_ = dateFieldButton(this);
    column->addWidget(makeFieldLabel(QStringLiteral("Fecha de pago"), this));
    column->addWidget(dateButton_);
    connect(dateButton_, &QPushButton::clicked, this, [this] {
      // Payment dates run from 730 days back to 30 days ahead, counted from today at the moment of
      // the click.
      const QDate today = todayOn(*deps_.clock);
      onAnswer(
          pickDay(this, QStringLiteral("¿Cuándo se pagó?"), chosen_, today.addDays(-2 * 365), today.addDays(30)), this,
          [this](const std::optional<QDate>& day) {
            if (day) setChosenDate(*day);
          });
    });
    pay_ = new QPushButton(QStringLiteral("Marcar como pagada"), this);
    pay_->setProperty("variant", QStringLiteral("filled"));
    pay_->setMinimumHeight(48);
    pay_->setIcon(commitmentIconPixmap(CommitmentIcon::check, theme.colors.onPrimary, 18, devicePixelRatioF()));
    column->addWidget(pay_);
    // chosen_ is read at the click, so a date picked after the sheet was built is the one sent.
    connect(pay_, &QPushButton::clicked, this, [this] { deps_.form->markInvoicePaid(payable_.purchaseId, chosen_); });
  } else {
    auto* paid = new QLabel(QStringLiteral("Marcada como pagada el ") + longDayLabel(*payable.paidAt) + QLatin1Char('.'), this);
    column->addWidget(paid);
    reopen_ = new QPushButton(QStringLiteral("Marcar como pendiente"), this);
    reopen_->setProperty("variant", QStringLiteral("outlined"));
    reopen_->setMinimumHeight(44);
    column->addWidget(reopen_);
    connect(reopen_, &QPushButton::clicked, this,
            [this] { deps_.form->markInvoicePaid(payable_.purchaseId, std::nullopt); });
  }
  cancel_ = new QPushButton(QStringLiteral("Cancelar"), this);
  cancel_->setProperty("variant", QStringLiteral("text"));
  column->addWidget(cancel_);
  connect(cancel_, &QPushButton::clicked, this, [this] { Q_EMIT finished(false); });
  // A refused change says so above the buttons, in the sheet.
  error_ = makeFieldError(this);
  error_->setObjectName(QStringLiteral("MarkPaidError"));
  // One of pay_ and reopen_ exists, and inserting at its index pushes it down, so the message
  // lands directly above it. That is why the label is placed after the buttons.
  column->insertWidget(column->indexOf(pay_ ? pay_ : reopen_), error_);
  followOutcome(
      this, deps_.form,
      [this](bool busy) {
        // Cancel is disabled too, so the sheet's own button cannot report "no change" while a
        // write is still running.
        for (QPushButton* b : {dateButton_, pay_, reopen_, cancel_}) {
          if (b) b->setEnabled(!busy);
        }
        if (pay_) pay_->setText(busy ? QStringLiteral("Guardando…") : QStringLiteral("Marcar como pagada"));
      },
      error_);
  render();
}

void MarkPaidSheet::setChosenDate(QDate date) {
  chosen_ = date;
  render();
}

void MarkPaidSheet::render() {
  // A paid invoice has no date button, so there is nothing to update for it.
  if (dateButton_) dateButton_->setText(longDayLabel(chosen_));
}

Future<bool> openMarkPaidSheet(QWidget* context, const CommitmentEditorDeps& deps, const PayableEntity& payable) {
  auto* sheet = new MarkPaidSheet(deps, payable, context);
  auto* overlay = new BottomSheet(context, sheet, std::nullopt);
  // Cancelling goes through dismiss() without a result, which changedOf() reads as false when none
  // is there.
  QObject::connect(sheet, &MarkPaidSheet::finished, overlay, [overlay](bool changed) {
    if (changed) overlay->finishWith(true);
    else overlay->dismiss();
  });
  return changedOf(overlay);
}

}  // namespace morvia
