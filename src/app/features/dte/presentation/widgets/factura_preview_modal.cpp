/*
 * Shows a factura or credit note draft for checking, sends it on request, and once it is issued
 * offers to print or download it. One status value drives the screen: each change is followed by a
 * redraw of the outcome text and a rebuilt footer, and the rebuild emits the signal from which the
 * surrounding dialog learns whether it may be dismissed. Sending stores the row id, folio and
 * signed XML that the later steps rely on, so printing and downloading do nothing while there is
 * no XML. Service results come back through handlers tied to the widget. When the dialog closes
 * with a document still pending, the opening function asks the emission service to withdraw it.
 */
#include "features/dte/presentation/widgets/factura_preview_modal.h"

#include "core/diagnostics/app_logger.h"
#include "core/providers/core_providers.h"
#include "core/providers/future_steps.h"
#include "core/providers/on_ui.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/overlays.h"
#include "core/widgets/small_views.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/once_per_intent.h"
#include "features/dte/domain/dte_services.h"
#include "features/dte/domain/factura_preview_figures.h"
#include "features/dte/presentation/widgets/factura_print_providers.h"
#include "features/dte/presentation/widgets/sii_widgets_support.h"
#include "features/dte/presentation/widgets/waiting_facturas_panel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

constexpr int kPreviewMaxWidth = 560;

// Vertical centring is added to whatever alignment is passed, so callers give only the horizontal
// part, such as Qt::AlignRight for amounts.
QLabel* previewText(const QString& text, const TextStyle& style, QWidget* parent, bool muted = false,
                    Qt::Alignment align = Qt::AlignLeft) {
  auto* label = makeSiiLabel(text, style, parent, muted);
  label->setAlignment(align | Qt::AlignVCenter);
  return label;
}

QPushButton* previewButton(const QString& text, const char* variant, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setProperty("variant", variant);
  // With auto-default off, a focused button does not itself claim Enter as a click, so the key can
  // reach keyPressEvent, which decides by status.
  b->setAutoDefault(false);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

}  // namespace

// The services are read from the scope once, here. Sending, printing and downloading use these
// members later, so the modal keeps no reference to the scope.
FacturaPreviewModal::FacturaPreviewModal(Scope& scope, FacturaDraft draft, QWidget* parent)
    : QWidget(parent),
      draft_(std::move(draft)),
      emission_(scope.read(facturaEmissionServiceProvider)),
      folios_(scope.read(folioOrchestratorProvider)),
      printer_(scope.read(facturaPrintServiceProvider)),
      clock_(scope.read(clockProvider)) {
  setObjectName(QStringLiteral("FacturaPreviewModal"));
  setMinimumWidth(kPreviewMaxWidth - 48);
  const AppTheme theme = AppTheme::of(parent);
  // Type 61 selects the credit note title; every other type is titled as a factura.
  const bool creditNote = draft_.tipoDte == 61;

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  // Header.
  auto* header = new QHBoxLayout;
  header->setContentsMargins(24, 20, 16, 8);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  titles->addWidget(previewText(creditNote ? QStringLiteral("Revisar Nota de Crédito") : QStringLiteral("Revisar Factura"),
                                AppTextStyles::headerTitle(), this));
  titles->addWidget(previewText(facturaPreviewDocLabel(draft_.tipoDte), AppTextStyles::productSub(), this, true));
  header->addLayout(titles, 1);
  closeIcon_ = makeSiiCloseButton(QStringLiteral("FacturaPreviewClose"), this);
  connect(closeIcon_, &QPushButton::clicked, this, &FacturaPreviewModal::closeRequested);
  header->addWidget(closeIcon_, 0, Qt::AlignTop);
  outer->addLayout(header);

  // Body.
  auto* scroll = makeSiiModalScroll(QStringLiteral("FacturaPreviewScroll"), this);
  // Created without a parent: it is filled first and handed to the scroll area by
  // holdInSiiModalScroll further down.
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(24, 8, 24, 8);
  column->setSpacing(8);

  column->addWidget(new SectionLabel(QStringLiteral("Receptor")));
  column->addWidget(previewText(draft_.razonSocial, AppTextStyles::productName(), body));
  column->addWidget(previewText(draft_.rut, AppTextStyles::bodyMedium(), body));
  if (!draft_.giro.isEmpty()) column->addWidget(previewText(draft_.giro, AppTextStyles::bodyMedium(), body, true));
  // Empty address parts are dropped before joining, so no stray comma appears: "Calle 1", "" and
  // "Santiago" give "Calle 1, Santiago". With all three empty, no line is added.
  QStringList place;
  for (const QString& part : {draft_.direccion, draft_.comuna, draft_.ciudad})
    if (!part.isEmpty()) place << part;
  if (!place.isEmpty())
    column->addWidget(previewText(place.join(QStringLiteral(", ")), AppTextStyles::bodyMedium(), body, true));

  column->addSpacing(8);
  column->addWidget(new SectionLabel(QStringLiteral("Detalle")));
  auto* lines = new QGridLayout;
  lines->setHorizontalSpacing(12);
  lines->setVerticalSpacing(6);
  const TextStyle cell = AppTextStyles::bodyMedium().tabular();
  // One grid row per detail line: name, quantity, unit price and amount in columns 0 to 3. Sharing
  // one grid keeps the figures aligned across lines, and the name wraps so that a long one grows
  // downwards.
  for (int i = 0; i < draft_.detalle.size(); ++i) {
    const FacturaDetalle& line = draft_.detalle[i];
    auto* name = previewText(line.nombre + (line.exento ? QStringLiteral(" (exento)") : QString()), cell, body);
    name->setWordWrap(true);
    lines->addWidget(name, i, 0);
    lines->addWidget(previewText(facturaQuantityText(line), cell, body, false, Qt::AlignRight), i, 1);
    lines->addWidget(previewText(facturaUnitPriceText(line), cell, body, false, Qt::AlignRight), i, 2);
    lines->addWidget(previewText(formatCLPFromPesos(line.montoPesos()), cell, body, false, Qt::AlignRight), i, 3);
  }
  lines->setColumnStretch(0, 1);
  column->addLayout(lines);

  auto* divider = new QFrame(body);
  divider->setProperty("divider", true);
  divider->setFixedHeight(1);
  column->addSpacing(4);
  column->addWidget(divider);

  totals_ = new QWidget(body);
  totals_->setObjectName(QStringLiteral("FacturaPreviewTotals"));
  auto* totalsGrid = new QGridLayout(totals_);
  totalsGrid->setContentsMargins(0, 0, 0, 0);
  totalsGrid->setVerticalSpacing(4);
  const FacturaPreviewTotals totals = facturaPreviewTotals(draft_);
  int row = 0;
  // Takes the next free row through the captured counter, so a total that is left out leaves no
  // gap. A document with only exempt items gets "Neto exento" in row 0 and "Total" in row 1.
  // Amounts are in whole pesos.
  auto addTotal = [&](const QString& label, qint64 amount, bool bold) {
    const TextStyle style = bold ? AppTextStyles::price() : AppTextStyles::bodyMedium().tabular();
    auto* l = previewText(label, style, totals_);
    l->setObjectName(QStringLiteral("TotalLabel"));
    totalsGrid->addWidget(l, row, 0);
    auto* v = previewText(formatCLPFromPesos(amount), style, totals_, false, Qt::AlignRight);
    v->setObjectName(QStringLiteral("TotalValue"));
    totalsGrid->addWidget(v, row, 1);
    ++row;
  };
  // Partial totals appear only when positive, while the final total is shown even at zero.
  if (totals.netoAfecto > 0) addTotal(QStringLiteral("Neto afecto"), totals.netoAfecto, false);
  if (totals.netoExento > 0) addTotal(QStringLiteral("Neto exento"), totals.netoExento, false);
  if (totals.iva > 0) addTotal(QStringLiteral("IVA (19%)"), totals.iva, false);
  addTotal(QStringLiteral("Total"), totals.total, true);
  totalsGrid->setColumnStretch(0, 1);
  column->addWidget(totals_);

  column->addSpacing(4);
  column->addWidget(previewText(QStringLiteral("Forma de pago: ") + facturaPaymentLabel(draft_.fmaPago),
                                AppTextStyles::bodyMedium(), body));
  auto* note = previewText(QStringLiteral("Los montos son una estimación; el total definitivo lo calcula el motor de firma."),
                           AppTextStyles::productSub(), body, true);
  QFont italic = note->font();
  italic.setItalic(true);
  note->setFont(italic);
  note->setWordWrap(true);
  column->addWidget(note);

  column->addStretch(1);
  holdInSiiModalScroll(scroll, body);
  outer->addWidget(scroll, 1);

  // The outcome sits between the scrolling body and the footer, so that it shows
  // whole however long the document is.
  auto* outcomeRow = new QVBoxLayout;
  outcomeRow->setContentsMargins(24, 8, 24, 0);
  outcome_ = new QLabel(this);
  outcome_->setObjectName(QStringLiteral("FacturaPreviewOutcome"));
  // Plain text keeps markup characters in a service's error message from being interpreted as rich
  // text.
  outcome_->setTextFormat(Qt::PlainText);
  outcome_->setWordWrap(true);
  outcome_->hide();
  outcomeRow->addWidget(outcome_);
  outer->addLayout(outcomeRow);

  footer_ = new QHBoxLayout;
  footer_->setContentsMargins(24, 12, 24, 20);
  footer_->setSpacing(8);
  outer->addLayout(footer_);
  // Must come last, because it needs the close icon and the footer layout. The status signal
  // emitted by this first call reaches no listener, since nobody can connect before the
  // constructor returns.
  renderFooter();
}

// Finds a button by the "label" property given to it in renderFooter, not by its visible text; the
// busy send button is found as "Enviando…". Returns null when the current status has no such
// button. A result is good only until the next footer rebuild, which replaces them all.
QPushButton* FacturaPreviewModal::footerButton(const QString& text) const {
  for (QPushButton* b : footerButtons_) {
    if (b->property("label").toString() == text) return b;
  }
  return nullptr;
}

void FacturaPreviewModal::renderOutcome() {
  const AppTheme theme = AppTheme::of(this);
  if (status_ == Status::error) {
    // The pending notice is appended only when a row id is held. With an empty message, a row id
    // and type 61, the text is "Error desconocido al firmar." followed on the next line by the
    // credit note notice.
    QString text = error_.isEmpty() ? QStringLiteral("Error desconocido al firmar.") : error_;
    // The document waits here, pending, until the cashier retries or gives it up.
    if (rowId_)
      text += draft_.tipoDte == 61 ? QStringLiteral("\nLa nota de crédito quedó pendiente: Reintentar la emite, Cancelar la retira.")
                                   : QStringLiteral("\nLa factura quedó pendiente: Reintentar la emite, Cancelar la retira.");
    outcome_->setText(text);
    outcome_->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; border-radius: 12px; padding: 12px; }")
                                .arg(theme.colors.errorContainer.name(), theme.colors.onErrorContainer.name()));
    outcome_->show();
  } else if (status_ == Status::success) {
    outcome_->setText(QStringLiteral("✓ ") + facturaPreviewDocLabel(draft_.tipoDte) + QStringLiteral(" folio ") +
                      QString::number(folio_) + QStringLiteral(" emitida y guardada."));
    outcome_->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; border-radius: 12px; padding: 12px; }")
                                .arg(theme.colors.primaryContainer.name(), theme.colors.onPrimaryContainer.name()));
    outcome_->show();
  } else {
    // Idle and sending both land here, which is how a retry removes the previous error from view.
    outcome_->hide();
  }
}

void FacturaPreviewModal::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Button order matters: the last one is the main action, "Enviar" or "Reintentar" before issuing
  // and "Cerrar" afterwards, so the keyboard starts there.
  if (!footerButtons_.isEmpty()) footerButtons_.last()->setFocus(Qt::OtherFocusReason);
}

void FacturaPreviewModal::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
    QWidget::keyPressEvent(event);
    return;
  }
  // Enter is accepted even while sending, when it does nothing, so that it does not travel on to
  // the parent widget.
  event->accept();
  // This calls send() without going through the button, so the status check inside send() is what
  // stops a second Enter from sending again.
  if (status_ == Status::idle || status_ == Status::error) send();
  else if (status_ == Status::success) Q_EMIT closeRequested();
}

// Rebuilds the whole footer from the status and the two busy flags, so callers must set those
// first. Old buttons go through deleteLater because this often runs inside the click handler of
// one of them, and destroying the sender during its own signal would crash.
void FacturaPreviewModal::renderFooter() {
  for (QPushButton* b : footerButtons_) b->deleteLater();
  // The list is emptied before the signal below, so no listener can find a button that is about to
  // go. takeAt hands over the layout item; deleting it frees the item or stretch, not the button
  // it held.
  footerButtons_.clear();
  while (QLayoutItem* item = footer_->takeAt(0)) delete item;
  closeIcon_->setEnabled(status_ != Status::sending);
  // Emitted on every rebuild, including those where only printing or downloading changed, so
  // listeners must read status() and tolerate repeats.
  Q_EMIT statusChanged();
  const AppTheme theme = AppTheme::of(this);
  // Registers a button under its lookup label and places it. The order of these calls is both the
  // order on screen and the order showEvent relies on.
  auto add = [this](QPushButton* b, const QString& label) {
    b->setProperty("label", label);
    // Four buttons share the dialog's width once the document is issued; two keep the
    // kit's room around their text.
    if (status_ == Status::success)
      b->setStyleSheet(QStringLiteral("QPushButton { padding-left: 12px; padding-right: 12px; }"));
    footerButtons_.append(b);
    footer_->addWidget(b);
    return b;
  };
  footer_->addStretch(1);
  switch (status_) {
    case Status::idle:
    case Status::error: {
      auto* cancel = add(previewButton(QStringLiteral("Cancelar"), "text", this), QStringLiteral("Cancelar"));
      connect(cancel, &QPushButton::clicked, this, &FacturaPreviewModal::closeRequested);
      const QString main = status_ == Status::idle ? QStringLiteral("Enviar") : QStringLiteral("Reintentar");
      auto* send = add(previewButton(main, "filled", this), main);
      markOncePerIntent(send);
      connect(send, &QPushButton::clicked, this, &FacturaPreviewModal::send);
      send->setFocus(Qt::OtherFocusReason);
      break;
    }
    case Status::sending: {
      auto* cancel = add(previewButton(QStringLiteral("Cancelar"), "text", this), QStringLiteral("Cancelar"));
      // Nothing may close the dialog while the outcome is unknown, so Cancelar stays visible but
      // disabled, like the close icon.
      cancel->setEnabled(false);
      auto* busy = new SiiBusyButton(QStringLiteral("Enviar"), QStringLiteral("Enviando…"), "filled", this);
      add(busy, QStringLiteral("Enviando…"));
      busy->setBusy(true);
      break;
    }
    case Status::success: {
      auto* mail = add(previewButton(QStringLiteral("Enviar por correo"), "text", this), QStringLiteral("Enviar por correo"));
      mail->setIcon(appIcon(AppIcon::notifications, theme.colors.primary, 18));
      // Sends nothing yet: the click only shows a notice.
      connect(mail, &QPushButton::clicked, this, [this] {
        SnackBar::show(this, QStringLiteral("Envío por correo próximamente"), std::nullopt, clock_.get());
      });
      auto* download = new SiiBusyButton(QStringLiteral("Descargar"), QStringLiteral("Descargar"), "outlined", this);
      download->setIdleIcon(SiiIcon::document, theme.colors.primary);
      add(download, QStringLiteral("Descargar"));
      // The buttons are new after each rebuild, so their busy state has to be restored from the
      // flags. If a download starts while printing runs, the footer is rebuilt and "Imprimir" must
      // show as busy again.
      download->setBusy(downloading_);
      connect(download, &QPushButton::clicked, this, &FacturaPreviewModal::download);
      auto* print = new SiiBusyButton(QStringLiteral("Imprimir"), QStringLiteral("Imprimir"), "outlined", this);
      print->setIdleIcon(SiiIcon::ticket, theme.colors.primary);
      add(print, QStringLiteral("Imprimir"));
      print->setBusy(printing_);
      connect(print, &QPushButton::clicked, this, &FacturaPreviewModal::print);
      auto* close = add(previewButton(QStringLiteral("Cerrar"), "filled", this), QStringLiteral("Cerrar"));
      connect(close, &QPushButton::clicked, this, &FacturaPreviewModal::closeRequested);
      close->setFocus(Qt::OtherFocusReason);
      break;
    }
  }
}

void FacturaPreviewModal::send() {
  // Only idle and error may start a send. A repeated request while sending, or after the document
  // is issued, is dropped here.
  if (status_ != Status::idle && status_ != Status::error) return;
  status_ = Status::sending;
  error_.clear();
  renderOutcome();
  renderFooter();
  // A throw from the call itself is turned into a failed future, so both kinds of failure reach
  // the same handler. Otherwise the status would stay at sending, with every way out disabled.
  QFuture<FacturaEmissionResult> result;
  try {
    result = emission_->emitHeld(draft_, rowId_);
  } catch (...) {
    result = failedFuture<FacturaEmissionResult>(std::current_exception());
  }
  // Bound to this dialog: after it closed, nothing changes and no folio is recharged.
  onUi(
      result, this,
      [this](const FacturaEmissionResult& r) {
        // Kept before looking at success, because renderOutcome uses it for the pending notice and
        // the next attempt passes it to emitHeld. A result without an id leaves the earlier one in
        // place, so a retry still refers to the same held document.
        if (r.rowId) rowId_ = r.rowId;
        if (r.success) {
          status_ = Status::success;
          folio_ = r.folio.value_or(0);
          // A missing XML becomes an empty string, which print() and download() treat as nothing
          // to produce.
          dteXml_ = r.dteXml.value_or(QString());
          // The invoice is issued either way: a recharge that fails is logged (also after
          // this dialog has closed), and the next emission tries again.
          runUnawaited(attempt([&] { return folios_->maybeRecharge(draft_.tipoDte); }), QCoreApplication::instance(),
                       QStringLiteral("[FacturaPreviewModal] recarga de folios"), {});
        } else {
          status_ = Status::error;
          error_ = r.message;
        }
        renderOutcome();
        renderFooter();
      },
      [this](const Failure& failure) {
        // The row id is left untouched here, so a document held by an earlier attempt is still the
        // one retried or withdrawn.
        status_ = Status::error;
        error_ = failure.message();
        renderOutcome();
        renderFooter();
      });
}

// Only a FacturaPrintException is shown to the cashier; any other failure goes to the log, and the
// sole visible change is the button leaving its busy state.
void FacturaPreviewModal::showPdfFailure(const Failure& failure) {
  if (failure.is<FacturaPrintException>()) {
    SnackBar::show(this, QStringLiteral("No se pudo generar el PDF: ") + failure.message(), SnackBarKind::error,
                   std::nullopt, clock_.get());
  } else {
    AppLogger::error(QStringLiteral("FacturaPreviewModal"), failure.message(), failure.detail());
  }
}

void FacturaPreviewModal::print() {
  if (dteXml_.isEmpty() || printing_) return;
  // Set before the rebuild, which reads it to draw the button as busy, and cleared in both
  // handlers, since a flag left on would block printing until the dialog closes.
  printing_ = true;
  renderFooter();
  QFuture<void> done;
  try {
    done = printer_->printDte(dteXml_);
  } catch (...) {
    done = failedFuture<void>(std::current_exception());
  }
  onUi(
      done, this,
      [this] {
        printing_ = false;
        renderFooter();
      },
      [this](const Failure& failure) {
        printing_ = false;
        renderFooter();
        showPdfFailure(failure);
      });
}

// Follows the same pattern as print() with its own flag, so the two can run at once. The file name
// is built from the document type and folio, which are known only after a successful send.
void FacturaPreviewModal::download() {
  if (dteXml_.isEmpty() || downloading_) return;
  downloading_ = true;
  renderFooter();
  QFuture<bool> saved;
  try {
    saved = printer_->downloadDte(dteXml_, facturaPdfFileName(draft_.tipoDte, folio_));
  } catch (...) {
    saved = failedFuture<bool>(std::current_exception());
  }
  onUi(
      saved, this,
      [this](bool written) {
        downloading_ = false;
        renderFooter();
        // A false result is neither success nor error: the button returns to normal and no message
        // appears.
        if (written) SnackBar::show(this, QStringLiteral("Factura descargada."), std::nullopt, clock_.get());
      },
      [this](const Failure& failure) {
        downloading_ = false;
        renderFooter();
        showPdfFailure(failure);
      });
}

Future<void> showFacturaPreviewModal(QWidget* context, Scope& scope, const FacturaDraft& draft) {
  auto* modal = new FacturaPreviewModal(scope, draft);
  auto* dialog = new AppDialog(context, modal, kPreviewMaxWidth);
  dialog->setObjectName(QStringLiteral("FacturaPreviewDialog"));
  QObject::connect(modal, &FacturaPreviewModal::closeRequested, dialog, [dialog] { dialog->dismiss(); });
  // While it is being sent the outcome is not known yet: nothing closes it then.
  QObject::connect(modal, &FacturaPreviewModal::statusChanged, dialog, [dialog, modal] {
    dialog->setDismissible(modal->status() != FacturaPreviewModal::Status::sending);
  });
  // Closed after a failed send: the document the cashier gave up is never issued later.
  std::shared_ptr<FacturaEmissionService> emission = scope.read(facturaEmissionServiceProvider);
  // The close handler holds its own shared pointers to the service and the clock, so the
  // withdrawal does not depend on the modal or the scope outliving the dialog.
  std::shared_ptr<Clock> clock = scope.read(clockProvider);
  // The host widget may be destroyed while the dialog is open or the withdrawal runs, so it is
  // held weakly and checked before each notice.
  QPointer<QWidget> host(context);
  const int tipo = draft.tipoDte;
  QObject::connect(dialog, &ModalOverlay::closedWith, dialog, [modal, emission, clock, host, tipo] {
    // Read at closing time, not when connecting, because the id appears only during sending. The
    // modal must therefore still exist when closedWith fires. Without a pending id there is
    // nothing to withdraw.
    const std::optional<QString> rowId = modal->pendingRowId();
    if (!rowId) return;
    // If the host is already gone, the application object stands in as the context, so a failed
    // withdrawal is still logged even though no notice can be shown.
    QObject* guard = host ? static_cast<QObject*>(host.data()) : QCoreApplication::instance();
    onUi(
        emission->withdraw(*rowId), guard,
        [host, clock, tipo](const FacturaWithdrawal& w) {
          if (!host) return;
          SnackBar::show(host, facturaWithdrawalText(tipo, w), w.withdrawn ? SnackBarKind::neutral : SnackBarKind::warning,
                         std::nullopt, clock.get());
        },
        [host, clock](const Failure& failure) {
          AppLogger::error(QStringLiteral("FacturaPreviewModal"), failure.message(), failure.detail());
          if (host)
            SnackBar::show(host, QStringLiteral("No se pudo retirar el documento pendiente: ") + failure.message(),
                           SnackBarKind::error, std::nullopt, clock.get());
        });
  });
  // The dialog's value is discarded: the caller learns that the preview ended, not whether the
  // document was issued. The withdrawal is not chained to this future, so it may still be running
  // when the future completes.
  return presentForResult<bool>(dialog).then([](const std::optional<bool>&) {});
}

}  // namespace morvia
