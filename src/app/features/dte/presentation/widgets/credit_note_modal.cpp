/*
 * Leads the cashier through a credit note in three steps: finding the original document, choosing
 * the operation, and completing receptor and detail. The progress lives in step_, found_, prior_,
 * operation_ and returnTexts_; methods change these and then call refresh, which sets the widgets
 * from them. A search fetches the document and then the credit notes held here, so that takeFound
 * receives both together. Entering the last step rebuilds the detail, and confirmDetail checks it
 * and emits the draft that showCreditNoteModal returns.
 */
#include "features/dte/presentation/widgets/credit_note_modal.h"

#include "core/widgets/growing_text_box.h"
#include "core/providers/on_ui.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/utils/number_text.h"
#include "core/utils/rut.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/form_row.h"
#include "core/widgets/overlays.h"
#include "core/widgets/small_views.h"
#include "core/widgets/once_per_intent.h"
#include "database/database_providers.h"
#include "features/dte/data/datasources/sii_exception.h"
#include "features/dte/data/services/held_credit_notes.h"
#include "features/dte/presentation/widgets/sii_widgets_support.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

const Provider<DteLookup> dteLookupProvider{
    [](Scope& s) {
      auto datasource = s.read(siiGrpcDatasourceProvider);
      // Held weakly so that the lookup does not keep the database open. Once it is gone, the held
      // notes count as an empty list and a search still completes.
      std::weak_ptr<db::AppDatabase> database = s.read(db::appDatabaseProvider);
      return std::make_shared<DteLookup>(
          DteLookup{[datasource](qint64 code) { return datasource->getDteByInternalCode(code); },
                    [database]() -> Future<QList<HeldCreditNote>> {
                      auto held = database.lock();
                      if (!held) return readyFuture(QList<HeldCreditNote>());
                      return readHeldCreditNotes(*held);
                    }});
    },
    "dteLookupProvider"};

namespace {

// Width of the dialog; the modal inside asks for at least 48 less, which is 552.
constexpr int kCreditNoteWidth = 600;

QLabel* ncText(const QString& text, const TextStyle& style, QWidget* parent, bool muted = false) {
  auto* label = makeSiiLabel(text, style, parent, muted);
  label->setWordWrap(true);
  return label;
}

QPushButton* ncButton(const QString& text, const char* variant, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setProperty("variant", variant);
  // An auto-default button would take Enter inside a dialog, while here Enter belongs to
  // keyPressEvent and the current step.
  b->setAutoDefault(false);
  return b;
}

// The order is a contract: takeFound fills and confirmDetail reads the fields by index, and
// focusStep treats the first two as the required ones.
const char* kNcFieldLabels[] = {"RUT *", "Razón social *", "Giro", "Dirección", "Comuna"};

}  // namespace

// Builds all three pages at once, in the order of the step numbers, and leaves the part of the
// detail that depends on the operation to buildDetail.
CreditNoteModal::CreditNoteModal(Scope& scope, QString orgId, QWidget* parent)
    : QWidget(parent), lookup_(scope.read(dteLookupProvider)), orgId_(std::move(orgId)) {
  setObjectName(QStringLiteral("CreditNoteModal"));
  setMinimumWidth(kCreditNoteWidth - 48);
  const AppTheme theme = AppTheme::of(parent);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  QPushButton* close = addSiiModalHeader(outer, QStringLiteral("Nota de Crédito"), QStringLiteral("CreditNoteClose"), this);
  connect(close, &QPushButton::clicked, this, &CreditNoteModal::closeRequested);

  // refresh uses step_ directly as the page index, so pages have to be added in step order.
  pages_ = new QStackedWidget(this);
  outer->addWidget(pages_, 1);

  // Step 0: the search.
  auto* search = new QWidget;
  auto* s = new QVBoxLayout(search);
  s->setContentsMargins(24, 8, 24, 8);
  s->setSpacing(12);
  s->addWidget(ncText(QStringLiteral("Ingresa el código de control interno del documento que quieres referenciar "
                                     "(impreso como código de barras en la boleta, o visible en el detalle de la factura)."),
                      AppTextStyles::bodyMedium(), search, true));
  s->addWidget(makeFieldLabel(QStringLiteral("Código interno (16 dígitos)"), search));
  auto* codeRow = new QHBoxLayout;
  code_ = new QLineEdit(search);
  code_->setObjectName(QStringLiteral("CreditNoteCode"));
  code_->setMaxLength(16);
  code_->setInputMethodHints(Qt::ImhDigitsOnly);
  code_->setAccessibleName(QStringLiteral("Código interno (16 dígitos)"));
  // A lookup, not something typed into the note: leaving after it asks nothing.
  code_->setProperty("notAnEdit", true);
  codeRow->addWidget(code_, 1);
  search_ = new SiiBusyButton(QStringLiteral("Buscar"), QString(), "filled", search);
  search_->setObjectName(QStringLiteral("CreditNoteSearch"));
  search_->setAutoDefault(false);
  codeRow->addWidget(search_);
  s->addLayout(codeRow);
  searchError_ = makeSiiErrorLine(search);
  searchError_->setObjectName(QStringLiteral("CreditNoteSearchError"));
  s->addWidget(searchError_);
  summary_ = new QFrame(search);
  summary_->setObjectName(QStringLiteral("CreditNoteSummary"));
  summary_->setStyleSheet(QStringLiteral("#CreditNoteSummary { background-color: %1; border-radius: 12px; }")
                              .arg(theme.colors.primaryContainer.name()));
  auto* sum = new QVBoxLayout(summary_);
  sum->setContentsMargins(16, 12, 16, 8);
  summaryText_ = makeSiiLabel(QString(), AppTextStyles::bodyMedium(), summary_);
  summaryText_->setObjectName(QStringLiteral("CreditNoteSummaryText"));
  summaryText_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.onPrimaryContainer.name()));
  sum->addWidget(summaryText_);
  auto* other = ncButton(QStringLiteral("Buscar otro documento"), "text", summary_);
  other->setObjectName(QStringLiteral("CreditNoteSearchOther"));
  sum->addWidget(other, 0, Qt::AlignLeft);
  s->addWidget(summary_);
  s->addStretch(1);
  pages_->addWidget(search);
  connect(search_, &QPushButton::clicked, this, &CreditNoteModal::runSearch);
  connect(other, &QPushButton::clicked, this, &CreditNoteModal::resetSearch);

  // Step 1: the operation.
  auto* operations = new QWidget;
  auto* o = new QVBoxLayout(operations);
  o->setContentsMargins(24, 8, 24, 8);
  o->setSpacing(12);
  o->addWidget(ncText(QStringLiteral("¿Qué tipo de operación es esta Nota de Crédito?"), AppTextStyles::productName(),
                      operations));
  for (const NcOperationInfo& info : ncOperations()) {
    auto* card = new QPushButton(operations);
    // A click on a checkable button flips its mark, so a second click on the chosen card would
    // clear it. selectOperation calls refresh right after, which sets the marks again from
    // operation_.
    card->setCheckable(true);
    card->setAutoDefault(false);
    card->setProperty("notAnEdit", true);
    card->setObjectName(QStringLiteral("CreditNoteOperation"));
    // The stored number ties a card to its operation; operationCard, submitStep and refresh all
    // read it back.
    card->setProperty("operation", static_cast<int>(info.type));
    // Enter on a card chooses it and goes on to the detail (the dialog's own Enter); a
    // click only chooses.
    card->setProperty("passesEnter", true);
    card->setMinimumHeight(64);
    card->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: 1px solid %1; border-radius: 12px; "
                                       "background: transparent; padding: 0px; }"
                                       "QPushButton:checked { border: 2px solid %2; background-color: %3; }"
                                       // The keyboard's card is ringed apart from the chosen one, so
                                       // Down and Enter never change the choice unseen.
                                       "QPushButton:focus { border: 3px solid %4; }")
                            .arg(theme.dividerColor().name(), theme.focusedBorder().name(),
                                 theme.colors.primaryContainer.name(), theme.colors.onSurface.name()));
    auto* inside = new QVBoxLayout(card);
    inside->setContentsMargins(16, 10, 16, 10);
    inside->setSpacing(2);
    auto* title = makeSiiLabel(QString::fromUtf8(info.title), AppTextStyles::productName(), card);
    // The labels cover the card, so they let mouse events through; otherwise a click on the text
    // would not reach the button.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(title);
    auto* description = makeSiiLabel(QString::fromUtf8(info.description), AppTextStyles::productSub(), card, true);
    description->setWordWrap(true);
    description->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(description);
    // Copied out of the loop's reference, since the click handler runs long after the loop has
    // ended.
    const NcOperationType type = info.type;
    connect(card, &QPushButton::clicked, this, [this, type] { selectOperation(type); });
    cards_ << card;
    o->addWidget(card);
  }
  operationError_ = makeSiiErrorLine(operations);
  operationError_->setObjectName(QStringLiteral("CreditNoteOperationError"));
  o->addWidget(operationError_);
  o->addStretch(1);
  pages_->addWidget(operations);

  // Step 2: receptor and detail.
  auto* scroll = makeSiiModalScroll(QStringLiteral("CreditNoteDetailScroll"));
  detail_ = new QWidget;
  auto* d = new QVBoxLayout(detail_);
  d->setContentsMargins(24, 8, 24, 8);
  d->setSpacing(8);
  d->addWidget(new SectionLabel(QStringLiteral("Receptor")));
  auto* hint = ncText(QStringLiteral("El documento original es una boleta (sin cliente registrado): ingresa el RUT del "
                                     "receptor de esta Nota de Crédito."),
                      AppTextStyles::productSub(), detail_, true);
  hint->setObjectName(QStringLiteral("CreditNoteBoletaHint"));
  d->addWidget(hint);
  for (const char* label : kNcFieldLabels) {
    auto* f = new FormTextField(QString::fromUtf8(label), {}, 1, detail_);
    fields_ << f;
    d->addWidget(f);
  }
  d->addSpacing(4);
  d->addWidget(new SectionLabel(QStringLiteral("Detalle")));
  // Holds only the rows that depend on the operation. buildDetail empties and refills this part,
  // while the receptor fields around it keep what was typed.
  auto* byOperation = new QWidget(detail_);
  detailLayout_ = new QVBoxLayout(byOperation);
  detailLayout_->setContentsMargins(0, 0, 0, 0);
  detailLayout_->setSpacing(8);
  d->addWidget(byOperation);
  // Created once and merely shown or hidden, so a corrected text survives a step back and a change
  // of operation.
  auto* correctedBox = new QWidget(detail_);
  correctedBox->setObjectName(QStringLiteral("CreditNoteCorrectedBox"));
  auto* c = new QVBoxLayout(correctedBox);
  c->setContentsMargins(0, 0, 0, 0);
  c->setSpacing(4);
  c->addWidget(makeFieldLabel(QStringLiteral("Texto corregido *"), correctedBox));
  auto* corrected = new GrowingTextBox(correctedBox);
  corrected->setLines(3, GrowingTextBox::kMaxLines);
  corrected_ = corrected;
  corrected_->setPlaceholderText(QStringLiteral("Describe la corrección de texto (sin impacto en montos)"));
  c->addWidget(corrected_);
  correctedError_ = makeSiiErrorLine(correctedBox);
  c->addWidget(correctedError_);
  d->addWidget(correctedBox);
  detailError_ = makeSiiErrorLine(detail_);
  detailError_->setObjectName(QStringLiteral("CreditNoteDetailError"));
  d->addWidget(detailError_);
  d->addStretch(1);
  holdInSiiModalScroll(scroll, detail_);
  pages_->addWidget(scroll);

  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(24, 12, 24, 20);
  left_ = ncButton(QStringLiteral("Cancelar"), "text", this);
  left_->setObjectName(QStringLiteral("CreditNoteLeft"));
  right_ = ncButton(QStringLiteral("Continuar"), "filled", this);
  right_->setObjectName(QStringLiteral("CreditNoteRight"));
  // Each step puts its own action here, the last one issuing the note: a double click
  // takes one step.
  markOncePerIntent(right_);
  footer->addStretch(1);
  footer->addWidget(left_);
  footer->addWidget(right_);
  outer->addLayout(footer);
  // Going back keeps the document, the operation and the typed quantities; only the search page
  // closes the dialog from here.
  connect(left_, &QPushButton::clicked, this, [this] {
    if (step_ == 0) Q_EMIT closeRequested();
    else goTo(step_ - 1);
  });
  // The conditions repeat what refresh uses to enable the button, so a step is not taken without
  // the data it builds on.
  connect(right_, &QPushButton::clicked, this, [this] {
    if (step_ == 0 && found_) goTo(1);
    else if (step_ == 1 && operation_) goTo(2);
    else if (step_ == 2) confirmDetail();
  });
  // With nothing found yet, this hides the summary and disables the button that leads on.
  refresh();
  code_->setFocus();
}

CreditNoteModal::~CreditNoteModal() = default;

// Returns null when no card stands for the given operation.
QPushButton* CreditNoteModal::operationCard(NcOperationType type) const {
  for (QPushButton* card : cards_)
    if (card->property("operation").toInt() == static_cast<int>(type)) return card;
  return nullptr;
}

// Compares with the accessible name, so the label has to be given in full, including the asterisk
// of a required field; null when none matches.
FormTextField* CreditNoteModal::field(const QString& label) const {
  for (FormTextField* f : fields_)
    if (f->lineEdit()->accessibleName() == label) return f;
  return nullptr;
}

QList<QLineEdit*> CreditNoteModal::returnFields() const { return returnFields_; }

void CreditNoteModal::goTo(int step) {
  step_ = step;
  // The detail has to exist before focusStep looks for a field in it, and it is built again on
  // each entry because the operation may have changed since.
  if (step_ == 2) buildDetail();
  refresh();
  focusStep();
}

// Puts the keyboard where the step needs input next: the code or the button on the search page,
// the chosen or else the first card, and in the detail whatever is still missing.
void CreditNoteModal::focusStep() {
  QWidget* target = right_;
  if (step_ == 0) {
    target = found_ ? static_cast<QWidget*>(right_) : code_;
  } else if (step_ == 1) {
    target = cards_.isEmpty() ? static_cast<QWidget*>(right_) : cards_.first();
    for (QPushButton* card : cards_)
      if (card->isChecked()) target = card;
  } else {
    target = nullptr;
    // Looks only at the two required receptor fields. With the RUT filled and the name blank, the
    // name gets the focus; with both filled, the search moves on to the first return quantity or
    // the corrected text.
    for (int i = 0; i < 2 && !target; ++i)
      if (fields_[i]->text().trimmed().isEmpty()) target = fields_[i]->lineEdit();
    if (!target && operation_ == NcOperationType::devolucion && !returnFields_.isEmpty()) target = returnFields_.first();
    if (!target && operation_ == NcOperationType::correccion) target = corrected_;
    if (!target) target = right_;
  }
  if (target && target->isEnabled()) target->setFocus(Qt::OtherFocusReason);
}

void CreditNoteModal::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The focus set in the constructor was given before the window was visible, so the step's target
  // is chosen again now.
  focusStep();
}

// Handles the Enter of the main keys and of the keypad alike, and accepts it so that it does not
// travel on to the dialog around this widget.
void CreditNoteModal::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  submitStep();
}

void CreditNoteModal::submitStep() {
  switch (step_) {
    case 0:
      // The first Enter searches and the next one goes on. While a search is running, runSearch
      // returns without starting another.
      if (found_) goTo(1);
      else runSearch();
      break;
    case 1:
      // Enter on a card chooses it.
      for (QPushButton* card : cards_)
        if (card == focusWidget()) selectOperation(static_cast<NcOperationType>(card->property("operation").toInt()));
      // selectOperation has just run refresh, so the button's state already reflects the card
      // chosen above; a refused operation keeps the cashier on this step with its reason.
      if (operation_ && right_->isEnabled()) goTo(2);
      break;
    default:
      confirmDetail();
      break;
  }
}

// Sets the widgets from the members alone, so it can be called after any change to them and in any
// step.
void CreditNoteModal::refresh() {
  pages_->setCurrentIndex(step_);
  // The code is locked once a document is found, so the code on show always belongs to it;
  // resetSearch unlocks it.
  code_->setEnabled(!found_);
  search_->setBusy(searching_);
  search_->setEnabled(!searching_ && !found_);
  summary_->setVisible(found_.has_value());
  if (found_) {
    QStringList lines{creditNoteFoundKind(found_->dteCode), QStringLiteral("Folio ") + QString::number(found_->folio)};
    if (!found_->receptorRazonSocial.isEmpty()) lines << found_->receptorRazonSocial;
    // The total and the credited amount are held in different units, as their names say, hence the
    // two formatting functions.
    lines << QStringLiteral("Total: ") + formatCLP(found_->totalCents);
    if (prior_.annulled) lines << QStringLiteral("Ya anulado con una nota de crédito");
    else if (prior_.creditedPesos > 0) lines << QStringLiteral("Ya acreditado: ") + formatCLPFromPesos(prior_.creditedPesos);
    summaryText_->setText(lines.join(QLatin1Char('\n')));
  }
  // A refusal needs both a document and an operation. It is worked out on each refresh and not
  // stored, so it cannot outlive a change of either.
  const std::optional<QString> refused =
      found_ && operation_ ? creditRefusal(*found_, prior_, *operation_) : std::optional<QString>();
  setSiiErrorLine(operationError_, refused);
  for (QPushButton* card : cards_)
    card->setChecked(operation_ && card->property("operation").toInt() == static_cast<int>(*operation_));
  left_->setText(step_ == 0 ? QStringLiteral("Cancelar") : QStringLiteral("Atrás"));
  // The last step stays enabled even with missing input, because confirmDetail is what marks the
  // fields at fault.
  right_->setEnabled(step_ == 0 ? found_.has_value() : step_ == 1 ? operation_.has_value() && !refused : true);
}

// Ignored while a search runs or a document is already held, so Enter and the button cannot start
// two searches at once.
void CreditNoteModal::runSearch() {
  if (searching_ || found_) return;
  const QString code = code_->text().trimmed();
  // Checked before the flag is set, so a malformed code leaves the page as it was and sends no
  // request.
  if (!isInternalCode(code)) {
    setSiiErrorLine(searchError_, QStringLiteral("Ingresa el código de 16 dígitos."));
    return;
  }
  searching_ = true;
  setSiiErrorLine(searchError_, std::nullopt);
  refresh();
  QFuture<std::optional<DteLookupResult>> answer;
  try {
    // The largest code of 16 digits, 9999999999999999, is far below the limit of a 64-bit integer,
    // about 9.2 times 10 to the 18th, so the conversion cannot overflow.
    answer = lookup_->find(code.toLongLong());
  } catch (...) {
    answer = failedFuture<std::optional<DteLookupResult>>(std::current_exception());
  }
  onUi(
      answer, this,
      [this](const std::optional<DteLookupResult>& result) {
        // An empty answer is a normal outcome and is told apart from a failed request, which goes
        // to searchFailed.
        if (!result) {
          searching_ = false;
          setSiiErrorLine(searchError_, QStringLiteral("No se encontró ningún documento con ese código."));
          refresh();
          code_->selectAll();  // a new scan replaces the code
          return;
        }
        // A lookup without a source of held notes still works; prior credits are then taken from
        // the document's own answer.
        if (!lookup_->heldCreditNotes) {
          takeFound(*result, priorCreditsOf(*result, {}));
          return;
        }
        // The page stays busy through this second read. If it fails, the whole search fails, so no
        // document is offered without the credits held here. The document is copied into the
        // callback because the reference ends with this one.
        onUi(
            lookup_->heldCreditNotes(), this,
            [this, found = *result](const QList<HeldCreditNote>& held) { takeFound(found, priorCreditsOf(found, held)); },
            [this](const Failure& failure) { searchFailed(failure); });
      },
      [this](const Failure& failure) { searchFailed(failure); });
}

// Stores the document together with its prior credits, since the refusals and the returnable
// quantities depend on both.
void CreditNoteModal::takeFound(const DteLookupResult& result, PriorCredits prior) {
  searching_ = false;
  found_ = result;
  prior_ = std::move(prior);
  // Same order as kNcFieldLabels, one value for each of the five fields; a field added there needs
  // its value here, or the loop below reads past the end.
  const QString values[] = {result.receptorRut, result.receptorRazonSocial, result.receptorGiro,
                            result.receptorDireccion, result.receptorComuna};
  for (int i = 0; i < fields_.size(); ++i) fields_[i]->setText(values[i]);
  // The city has no field of its own, so it is kept aside and goes into the draft unchanged.
  ciudad_ = result.receptorCiudad;
  // Has to come before the focus below: this is what enables the button, and a disabled widget
  // cannot take the focus.
  refresh();
  // The document's own receptor is no change of the cashier's.
  discardStartsHere(this);
  right_->setFocus(Qt::OtherFocusReason);  // on to the next step
}

// Leaves found_ empty and selects the code, so the cashier can retry with Enter or overwrite it
// with a new scan.
void CreditNoteModal::searchFailed(const Failure& failure) {
  searching_ = false;
  setSiiErrorLine(searchError_, failure.is<SiiException>() ? failure.message()
                                                           : QStringLiteral("Error inesperado al buscar el documento."));
  refresh();
  code_->setFocus(Qt::OtherFocusReason);
  code_->selectAll();
}

// Forgets everything tied to the old document, including the operation and the typed quantities,
// which are indexed by its lines. The receptor fields are left alone because the next takeFound
// overwrites them.
void CreditNoteModal::resetSearch() {
  step_ = 0;
  found_.reset();
  prior_ = PriorCredits();
  operation_.reset();
  returnTexts_.clear();
  code_->clear();
  setSiiErrorLine(searchError_, std::nullopt);
  // Unlocks the code field, which was disabled while a document was held, so that it can take the
  // focus.
  refresh();
  code_->setFocus();
}

void CreditNoteModal::selectOperation(NcOperationType type) {
  operation_ = type;
  // Makes one empty text for each line the first time a return is chosen, so three lines give
  // three texts. Changing to another operation and back finds the list filled and keeps what was
  // typed.
  if (type == NcOperationType::devolucion && returnTexts_.isEmpty() && found_) {
    for (qsizetype i = 0; i < found_->detalle.size(); ++i) returnTexts_ << QString();
  }
  refresh();
}

// Rebuilds the rows for the current operation. The quantities survive because they live in
// returnTexts_ and not in the widgets.
void CreditNoteModal::buildDetail() {
  clearSiiLayout(detailLayout_);
  // Both lists point at widgets of the rows just cleared, so they are emptied along with them and
  // filled again below.
  returnFields_.clear();
  returnRows_.clear();
  setSiiErrorLine(detailError_, std::nullopt);
  // The hint applies only to a document that came without a RUT, whatever its kind.
  detail_->findChild<QLabel*>(QStringLiteral("CreditNoteBoletaHint"))
      ->setVisible(found_ && found_->receptorRut.isEmpty());
  detail_->findChild<QWidget*>(QStringLiteral("CreditNoteCorrectedBox"))
      ->setVisible(operation_ == NcOperationType::correccion);
  if (!found_ || !operation_) return;
  QWidget* parent = detailLayout_->parentWidget();
  if (*operation_ == NcOperationType::anulacion) {
    detailLayout_->addWidget(ncText(QStringLiteral("Se anula el documento completo: el detalle es idéntico al original."),
                                    AppTextStyles::bodyMedium(), parent, true));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    // Serves both as the grid row and as the index of the document line to convert, so it has to
    // advance once per line.
    int row = 0;
    for (const DteReferenceDetalleDto& line : found_->detalle) {
      const FacturaDetalle converted = toFacturaDetalle(*found_, row);
      grid->addWidget(ncText(line.nombre + (converted.exento ? QStringLiteral(" (exento)") : QString()),
                             AppTextStyles::bodyMedium(), parent), row, 0);
      grid->addWidget(makeSiiLabel(decimalCommaText(line.cantidad), AppTextStyles::bodyMedium().tabular(), parent), row, 1,
                      Qt::AlignRight);
      grid->addWidget(makeSiiLabel(QStringLiteral("$") + formatThousands(converted.montoPesos()),
                                   AppTextStyles::bodyMedium().tabular(), parent),
                      row, 2, Qt::AlignRight);
      ++row;
    }
    grid->setColumnStretch(0, 1);
    auto* holder = new QWidget(parent);
    holder->setLayout(grid);
    detailLayout_->addWidget(holder);
  } else if (*operation_ == NcOperationType::devolucion) {
    detailLayout_->addWidget(ncText(QStringLiteral("Indica cuánto se devuelve de cada línea (deja en 0 lo que no aplica)."),
                                    AppTextStyles::bodyMedium(), parent, true));
    for (int i = 0; i < found_->detalle.size(); ++i) {
      const DteReferenceDetalleDto& line = found_->detalle[i];
      auto* row = new QWidget(parent);
      auto* h = new QHBoxLayout(row);
      h->setContentsMargins(0, 0, 0, 0);
      auto* names = new QVBoxLayout;
      names->addWidget(ncText(line.nombre, AppTextStyles::productName(), row));
      QString original = QStringLiteral("Original: ") + decimalCommaText(line.cantidad);
      // The list of returned quantities may be shorter than the detail, hence the check. For a
      // line of 5 with 2 returned, the original quantity is followed by the 2 already given back.
      if (i < prior_.returned.size() && prior_.returned[i] > 0)
        original += QStringLiteral(" · Ya devuelto: ") + decimalCommaText(prior_.returned[i]);
      names->addWidget(makeSiiLabel(original, AppTextStyles::productSub(), row, true));
      h->addLayout(names, 1);
      auto* qty = new FormTextField(QStringLiteral("A devolver"), {}, 1, row);
      qty->setFixedWidth(140);
      qty->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
      // Brings back what was typed on an earlier visit to this step.
      qty->setText(i < returnTexts_.size() ? returnTexts_[i] : QString());
      connect(qty->lineEdit(), &QLineEdit::textChanged, this, [this, i](const QString& text) {
        if (i < returnTexts_.size()) returnTexts_[i] = text;
      });
      // The two lists run in parallel: the edit gives the text and the focus, the form field shows
      // the error, and both share the index of the document line.
      returnFields_ << qty->lineEdit();
      returnRows_ << qty;
      h->addWidget(qty);
      detailLayout_->addWidget(row);
    }
  }
  // Rows made now would follow the footer in the Tab chain: the detail comes first,
  // then "Atrás" and "Continuar".
  QWidget* previous = operation_ == NcOperationType::correccion ? static_cast<QWidget*>(corrected_) : fields_.last()->lineEdit();
  // Chains each row to the one before it. With two return rows the order is Comuna, first
  // quantity, second quantity, Atrás, Continuar; without rows the loop adds nothing.
  for (QLineEdit* field : returnFields_) {
    QWidget::setTabOrder(previous, field);
    previous = field;
  }
  QWidget::setTabOrder(previous, left_);
  QWidget::setTabOrder(left_, right_);
}

// Checks all the inputs before it stops, so the cashier sees every error at once. Nothing is
// emitted until the fields are valid and a draft could be built.
void CreditNoteModal::confirmDetail() {
  if (!found_ || !operation_) return;
  setSiiErrorLine(detailError_, std::nullopt);
  bool valid = true;
  // Required, and a RUT whose check character fits its body: the tax authority refuses a
  // credit note to any other, after a folio has been leased for it.
  valid &= fields_[0]->showError(fields_[0]->text().trimmed().isEmpty()
                                     ? std::optional<QString>(QStringLiteral("El RUT es obligatorio"))
                                     : rutCheckError(fields_[0]->text()));
  valid &= fields_[1]->showError(fields_[1]->text().trimmed().isEmpty()
                                     ? std::optional<QString>(QStringLiteral("La razón social es obligatoria"))
                                     : std::nullopt);
  if (*operation_ == NcOperationType::devolucion) {
    for (int i = 0; i < returnFields_.size(); ++i) {
      // The limit for a line takes the prior credits into account, so the check covers what
      // earlier notes have already returned.
      valid &= returnRows_[i]->showError(returnQuantityError(returnFields_[i]->text(), quantityLeft(*found_, prior_, i)));
    }
  }
  if (*operation_ == NcOperationType::correccion) {
    // Spaces and line breaks alone count as no text.
    const bool empty = corrected_->toPlainText().trimmed().isEmpty();
    setSiiErrorLine(correctedError_, empty ? std::optional<QString>(QStringLiteral("Requerido")) : std::nullopt);
    valid &= !empty;
  }
  if (!valid) return;
  CreditNoteChoices choices;
  choices.found = *found_;
  choices.operation = *operation_;
  // The receptor goes in as it stands in the fields, so the cashier's edits win over the data that
  // came with the document.
  choices.rut = fields_[0]->text();
  choices.razonSocial = fields_[1]->text();
  choices.giro = fields_[2]->text();
  choices.direccion = fields_[3]->text();
  choices.comuna = fields_[4]->text();
  choices.ciudad = ciudad_;
  choices.correctedText = corrected_->toPlainText();
  // Indexed like the document's lines, and possibly filled from a return that was chosen earlier;
  // the operation travels with it in the same choices.
  choices.returnQuantities = returnTexts_;
  choices.orgId = orgId_;
  choices.prior = prior_;
  const CreditNoteOutcome outcome = buildCreditNoteDraft(choices);
  // Valid fields may still not make a draft; the reason then appears under the detail and the
  // modal stays open with the input intact.
  if (!outcome.draft) {
    setSiiErrorLine(detailError_, outcome.detailError);
    return;
  }
  Q_EMIT confirmed(*outcome.draft);
}

// The future gives the draft after a confirmation. The modal only emits signals and the dialog
// acts on them, so the widget does not depend on how it is presented.
Future<std::optional<FacturaDraft>> showCreditNoteModal(QWidget* context, Scope& scope, const QString& orgId) {
  auto* modal = new CreditNoteModal(scope, orgId);
  auto* dialog = new AppDialog(context, modal, kCreditNoteWidth);
  dialog->setObjectName(QStringLiteral("CreditNoteDialog"));
  QObject::connect(modal, &CreditNoteModal::closeRequested, dialog, [dialog] { dialog->dismiss(); });
  // The draft travels inside a QVariant, so the type stored here has to be the one
  // presentForResult asks for. With the dialog as context, the connection ends when the dialog
  // does.
  QObject::connect(modal, &CreditNoteModal::confirmed, dialog,
                   [dialog](const FacturaDraft& draft) { dialog->finishWith(QVariant::fromValue(draft)); });
  return presentForResult<FacturaDraft>(dialog);
}

}  // namespace morvia
