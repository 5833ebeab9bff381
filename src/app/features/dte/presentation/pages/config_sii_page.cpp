/*
 * Builds the settings tab from a taxes card, a certificate card and the production folio section,
 * stacked in one scrolling column. Each card holds its own notifier: user actions go to the
 * notifier, and its `changed` signal brings the outcome back through render(). The page builds the
 * cards first and starts their loads from the event loop afterwards. The taxes card keeps typed
 * text apart from the loaded settings and compares the two on save, while the certificate card
 * rebuilds its body at every change. Dialog answers arrive later, so their callbacks hold the card
 * through a QPointer.
 */
#include "features/dte/presentation/pages/config_sii_page.h"

#include "core/widgets/app_calendar.h"
#include "core/widgets/server_text.h"
#include "core/providers/core_providers.h"
#include "core/providers/on_ui.h"
#include "core/session/session_provider.h"
#include "core/theme/app_theme.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/overlays.h"
#include "core/widgets/small_views.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/initial_focus.h"
#include "features/dte/presentation/providers/sii_cert_notifier.h"
#include "features/dte/presentation/widgets/sii_folios_section.h"
#include "features/dte/presentation/widgets/sii_upload_dialogs.h"
#include "features/dte/presentation/widgets/sii_widgets_support.h"
#include "features/settings/presentation/providers/settings_notifier.h"
#include "features/settings/presentation/widgets/settings_module_scaffold.h"
#include "features/settings/presentation/widgets/settings_save_button.h"
#include "features/settings/presentation/widgets/settings_state_view.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace morvia {

namespace {

QString certDateText(const std::optional<QDate>& date) {
  return date ? date->toString(QStringLiteral("dd-MM-yyyy")) : QStringLiteral("—");
}

QString certValueOrDash(const QString& text) { return text.isEmpty() ? QStringLiteral("—") : text; }

// Without a session the organisation id is empty, and both cards are built with that empty id.
QString siiSessionOrgId(Scope& scope) {
  const auto session = scope.read(sessionProvider)->session();
  return session ? session->orgId : QString();
}

const QString kSiiInvalidNumber = QStringLiteral("Ingresa un número válido");

// The tax rate as typed, a decimal comma read as a point; none when it is not a number.
std::optional<double> siiTaxRateOf(const QString& text) {
  bool ok = false;
  const double value = QString(text.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The first matching problem wins: blank, then not a number, then out of range. Both ends count as
// valid, so 0 and 100 pass. No message means siiTaxRateOf() has a value for the same text, which
// save() relies on.
std::optional<QString> siiTaxRateError(const QString& text) {
  if (text.trimmed().isEmpty()) return QStringLiteral("Campo requerido");
  const auto value = siiTaxRateOf(text);
  if (!value) return kSiiInvalidNumber;
  if (*value < 0 || *value > 100) return QStringLiteral("El valor debe estar entre 0 y 100");
  return std::nullopt;
}

// The resolution number travels as a 32-bit integer: anything larger is not a number.
std::optional<int> siiResolutionNumberOf(const QString& text) {
  const QString trimmed = text.trimmed();
  // A blank field counts as 0 and is not an error.
  if (trimmed.isEmpty()) return 0;
  bool ok = false;
  const int value = trimmed.toInt(&ok);
  // "2147483648" is one above the largest int, so toInt clears `ok`; "-1" does parse and is
  // refused by the sign test.
  if (!ok || value < 0) return std::nullopt;
  return value;
}

// Empty instead of a dash, so that the field's "Opcional" placeholder shows when there is no date.
QString siiDisplayDate(const std::optional<QDate>& date) {
  return date ? date->toString(QStringLiteral("dd-MM-yyyy")) : QString();
}

// QLineEdit::setText moves the cursor to the end and drops the selection and undo history, so a
// field that already holds the text is left alone.
void setSiiTextIfDiffers(QLineEdit* edit, const QString& text) {
  if (edit->text() != text) edit->setText(text);
}

}  // namespace

Future<std::optional<QDate>> pickResolutionDate(QWidget* context, const QDate& initial) {
  return pickDate(context, {.initial = initial,
                            .first = QDate(2000, 1, 1),
                            .last = QDate(2100, 1, 1),
                            .acceptText = QStringLiteral("Aceptar"),
                            .objectName = QStringLiteral("ResolutionDate")});
}

SiiTaxesCard::SiiTaxesCard(Scope& scope, QString orgId, QWidget* parent)
    : QFrame(parent), notifier_(makeSettingsNotifier(scope)), clock_(scope.read(clockProvider)), orgId_(std::move(orgId)) {
  setObjectName(QStringLiteral("SiiTaxesCard"));
  setProperty("card", true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(16);
  // The callback repeats the load for this organisation. Its answer handler is empty because the
  // outcome reaches the card through the notifier's `changed` signal.
  stateView_ = std::make_unique<SettingsStateView>(
      this, column,
      [this] {
        onNotifierAnswer(notifier_->load(orgId_), this, [](const auto&...) {});
      },
      clock_.get());
  QWidget* form = stateView_->form();
  QVBoxLayout* formColumn = stateView_->formColumn();
  formColumn->addWidget(new SectionLabel(QStringLiteral("IMPUESTOS Y RESOLUCIÓN")));
  // One row per field: the label, then the outlined field with its error line below.
  auto addRow = [&](const QString& label, const QString& hint, QWidget* trailing) {
    auto* holder = new QWidget(form);
    auto* fieldColumn = new QVBoxLayout(holder);
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    fieldColumn->setSpacing(4);
    auto* frame = new FieldFrame(holder);
    // Never squeezed below their height when the page is short: the page scrolls instead.
    frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* edit = FieldFrame::embeddedLineEdit(frame);
    edit->setPlaceholderText(hint);
    frame->row()->addWidget(edit, 1);
    if (trailing) {
      // The trailing labels are created without a parent; from here on the frame owns them.
      trailing->setParent(frame);
      frame->row()->addWidget(trailing);
    }
    fieldColumn->addWidget(frame);
    auto* error = makeFieldError(holder);
    fieldColumn->addWidget(error);
    auto* row = new SettingRow(label, holder, form);
    // The label stays level with the field when an error line opens below it.
    row->layout()->setAlignment(row->label(), Qt::AlignTop);
    // Polishing applies the style sheet now, so that the size hint read below already includes its
    // font and padding.
    frame->ensurePolished();
    edit->ensurePolished();
    row->label()->setFixedHeight(frame->sizeHint().height());
    formColumn->addWidget(row);
    // frames_ and errors_ share one index, given by the order of the addRow calls: 0 tax rate, 1
    // branch, 2 date, 3 number. save() addresses rows 0 and 3 by number, so a row inserted before
    // them must change those calls as well.
    frames_.append(frame);
    errors_.append(error);
    return edit;
  };
  auto* percent = makeSiiLabel(QStringLiteral("%"), AppTextStyles::bodyMedium(), nullptr, true);
  taxRate_ = addRow(QStringLiteral("Impuestos"), QStringLiteral("19.00"), percent);
  taxRate_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  branch_ = addRow(QStringLiteral("SII Sucursal"), QStringLiteral("Opcional"), nullptr);
  auto* calendarIcon = new QLabel;
  date_ = addRow(QStringLiteral("Fecha Resolución"), QStringLiteral("Opcional"), calendarIcon);
  // The pixmap is drawn with the colour and pixel ratio of the moment, so it has to be painted
  // again when the theme changes.
  const auto paintCalendar = [calendarIcon] {
    calendarIcon->setPixmap(siiIconPixmap(SiiIcon::calendar, AppTheme::of(calendarIcon).colors.onSurfaceVariant, 20,
                                          calendarIcon->devicePixelRatioF()));
  };
  paintCalendar();
  redrawOnThemeChange(calendarIcon, paintCalendar);
  // Nothing can be typed here: the text only displays chosenDate_, which is the value save() uses.
  // The event filter opens the picker instead.
  date_->setReadOnly(true);
  date_->setCursor(Qt::PointingHandCursor);
  date_->installEventFilter(this);
  number_ = addRow(QStringLiteral("N° Resolución"), QStringLiteral("0 en certificación"), nullptr);
  number_->setInputMethodHints(Qt::ImhDigitsOnly);
  // The date field is left out because eventFilter() takes its Return key to open the picker.
  for (QLineEdit* edit : {taxRate_, branch_, number_})
    connect(edit, &QLineEdit::returnPressed, this, &SiiTaxesCard::save);
  save_ = stateView_->addSaveRow([this] { save(); });
  connect(notifier_.get(), &NotifierBase::changed, this, &SiiTaxesCard::render);
  // Shows the state the notifier already has; later states arrive through the connection above.
  render();
}

// Defined here because the header only forward-declares SettingsStateView, and the unique_ptr
// needs the complete type to delete it.
SiiTaxesCard::~SiiTaxesCard() = default;

// Makes the read-only date field act like a button: releasing the mouse, Return, Enter, Space or
// F4 opens the picker. Those events stop here, while others, such as Tab, go on to the field so
// that focus still moves normally.
bool SiiTaxesCard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == date_) {
    if (event->type() == QEvent::MouseButtonRelease) {
      chooseDate();
      return true;
    }
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_F4) {
        chooseDate();
        return true;
      }
    }
  }
  return QFrame::eventFilter(watched, event);
}

// Runs at every notifier change, so it must not assume new values. Example: the fields were filled
// at revision 3 and a failed save fires `changed` with the revision still 3; the function returns
// early and the typed text stays. At revision 4 the fields are filled again.
void SiiTaxesCard::render() {
  const SettingsLoaded* loaded = stateView_->show(notifier_->state());
  if (!loaded) return;
  // Only new values from the server (a load, a successful save) replace the fields: a
  // save that starts or fails leaves what the user typed.
  if (filledRevision_ == notifier_->valuesRevision()) return;
  filledRevision_ = notifier_->valuesRevision();
  fillFields(loaded->settings);
}

SettingsErrorView* SiiTaxesCard::errorView() const { return stateView_->errorView(); }

QWidget* SiiTaxesCard::loadingView() const { return stateView_->loadingView(); }

QWidget* SiiTaxesCard::form() const { return stateView_->form(); }

void SiiTaxesCard::fillFields(const OrgSettingsEntity& settings) {
  // Two decimals with a point, so 19 is shown as "19.00", the same form as the placeholder.
  setSiiTextIfDiffers(taxRate_, QString::number(settings.taxRatePct, 'f', 2));
  setSiiTextIfDiffers(branch_, settings.cdgSiiSucur);
  // An empty or unreadable ISO date gives an invalid QDate, which is kept as no choice and shows
  // as a blank field.
  const QDate date = QDate::fromString(settings.fchResol, Qt::ISODate);
  chosenDate_ = date.isValid() ? std::optional<QDate>(date) : std::nullopt;
  setSiiTextIfDiffers(date_, siiDisplayDate(chosenDate_));
  setSiiTextIfDiffers(number_, QString::number(settings.nroResol));
}

// Sets or clears the error of one row and returns true when there is none, so save() can use the
// result directly as the row's validity.
bool SiiTaxesCard::showFieldError(int index, const std::optional<QString>& message) {
  frames_[index]->setError(message.has_value());
  setFieldError(errors_[index], message.value_or(QString()));
  return !message;
}

void SiiTaxesCard::chooseDate() {
  QPointer<SiiTaxesCard> self(this);
  onAnswer(
      pickResolutionDate(this, chosenDate_.value_or(clock_->now().date())), this,
      [self](const std::optional<QDate>& picked) {
        // A cancelled picker gives no date and leaves the earlier choice in place.
        if (!self || !picked) return;
        self->chosenDate_ = *picked;
        self->date_->setText(siiDisplayDate(picked));
      });
}

// Validates the fields, lays them over a copy of the loaded settings and sends the result only if
// it differs. Needs loaded settings; before that a call does nothing.
void SiiTaxesCard::save() {
  const SettingsLoaded* loaded = notifier_->loaded();
  // Return in a field and the save button both lead here, so a second press while a save is
  // running is dropped.
  if (!loaded || loaded->isSaving) return;
  bool valid = showFieldError(0, siiTaxRateError(taxRate_->text()));
  const auto number = siiResolutionNumberOf(number_->text());
  // The call stands left of && on purpose: with `valid` first, a bad tax rate would skip it and
  // leave the number's error line out of date.
  valid = showFieldError(3, number ? std::nullopt : std::optional<QString>(kSiiInvalidNumber)) && valid;
  if (!valid) return;
  // Starts from the loaded settings so that the values this card does not show go back unchanged.
  OrgSettingsEntity settings = loaded->settings;
  settings.taxRatePct = *siiTaxRateOf(taxRate_->text());
  settings.cdgSiiSucur = branch_->text().trimmed();
  // Stored as ISO text: 5 March 2026 is sent as "2026-03-05" although the field shows
  // "05-03-2026".
  settings.fchResol = chosenDate_ ? chosenDate_->toString(Qt::ISODate) : QString();
  settings.nroResol = *number;
  // What the server already holds is not sent again (a Return that reaches a field after
  // a sheet over the page closed, a second press): nothing to store, nothing written.
  if (settings == loaded->settings) {
    SnackBar::show(this, QStringLiteral("No hay cambios que guardar."), std::nullopt, clock_.get());
    return;
  }
  // The handler is empty because progress, success and failure all show through render().
  onNotifierAnswer(notifier_->save(loaded->org, settings), this, [](const auto&...) {});
}

Future<bool> confirmDeactivateCertificate(QWidget* context) {
  return confirmDestructive(
      context, {.title = QStringLiteral("Desactivar certificado"),
                .text = QStringLiteral("¿Seguro que deseas desactivar el certificado? Dejará de usarse para la "
                                       "emisión de documentos y deberás cargar uno nuevo."),
                .confirmText = QStringLiteral("Desactivar"),
                .width = 420,
                .dialogName = QStringLiteral("ConfirmDeactivateCertificate"),
                .confirmName = QStringLiteral("ConfirmDeactivateYes")});
}

SiiCertificateCard::SiiCertificateCard(Scope& scope, QString orgId, QWidget* parent)
    : QFrame(parent),
      notifier_(makeSiiCertNotifier(scope)),
      picker_(scope.read(siiFilePickerProvider)),
      clock_(scope.read(clockProvider)),
      orgId_(std::move(orgId)) {
  setObjectName(QStringLiteral("SiiCertificateCard"));
  setProperty("card", true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(16);
  column->addWidget(new SectionLabel(QStringLiteral("CERTIFICADO")));
  body_ = new SiiCardBody(this);
  column->addWidget(body_);
  connect(notifier_.get(), &NotifierBase::changed, this, &SiiCertificateCard::render);
  // The first draw uses the notifier's present state; the page starts the load afterwards.
  render();
}

SiiCertificateCard::~SiiCertificateCard() = default;

QWidget* SiiCertificateCard::body() const { return body_; }

// Rebuilds the whole body from the notifier's state: loading, failure, no certificate, or the
// certificate with its details. Widgets inside the body do not survive a change, so nothing
// outside may hold on to them.
void SiiCertificateCard::render() {
  // Both buttons live in the body that is cleared next. Resetting the pointers first means the
  // accessors return null, not a stale button, in states that do not create one.
  upload_ = nullptr;
  deactivate_ = nullptr;
  body_->clear();
  const AppTheme theme = AppTheme::of(this);
  const SiiCertState& state = notifier_->state();
  if (std::holds_alternative<SiiCertLoading>(state)) {
    body_->showLoading();
    return;
  }
  if (const auto* failure = std::get_if<SiiCertFailure>(&state)) {
    body_->showFailure(failure->message, QStringLiteral("SiiCert"), [this] {
      onNotifierAnswer(notifier_->load(orgId_), this, [](const auto&...) {});
    });
    return;
  }
  // The other two states have returned by now. A further alternative added to SiiCertState needs
  // its own branch above, or std::get throws.
  const auto& loaded = std::get<SiiCertLoaded>(state);
  // Created before the branch because both layouts use it: under the upload button without a
  // certificate, under the deactivate button with one.
  auto* error = makeSiiErrorLine(body_);
  error->setObjectName(QStringLiteral("SiiCertActionError"));
  setSiiErrorLine(error, loaded.actionError);
  if (!loaded.cert) {
    auto* none = makeSiiLabel(QStringLiteral("No hay un certificado digital activo."), AppTextStyles::bodyMedium(), body_,
                              true);
    none->setObjectName(QStringLiteral("SiiCertNone"));
    body_->column()->addWidget(none);
    upload_ = new SiiBusyButton(QStringLiteral("Cargar Certificado"), QStringLiteral("Procesando…"), "filled", body_);
    upload_->setObjectName(QStringLiteral("SiiUploadCertButton"));
    upload_->setIdleIcon(SiiIcon::upload, theme.colors.onPrimary);
    // The button is new after each change, so its busy look has to be taken from the state again.
    upload_->setBusy(loaded.isUploading);
    connect(upload_, &QPushButton::clicked, this, &SiiCertificateCard::upload);
    body_->column()->addWidget(upload_, 0, Qt::AlignLeft);
    body_->column()->addWidget(error);
    return;
  }
  const SiiCertEntity& cert = *loaded.cert;
  auto* row = new QHBoxLayout;
  row->setSpacing(16);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(8);
  const QList<std::pair<QString, QString>> rows{
      {QStringLiteral("Titular"), certValueOrDash(cert.holderName)},
      {QStringLiteral("RUT"), certValueOrDash(cert.holderRut)},
      {QStringLiteral("Fecha Activación"), certDateText(cert.validFrom)},
      {QStringLiteral("Fecha Vencimiento"), certDateText(cert.validUntil)},
  };
  for (int i = 0; i < rows.size(); ++i) {
    auto* label = makeSiiLabel(rows[i].first, AppTextStyles::bodyMedium(), body_, true);
    label->setFixedWidth(140);
    grid->addWidget(label, i, 0);
    auto* value = makeSiiLabel(QString(), AppTextStyles::productName(), body_);
    setServerText(value, rows[i].second);
    value->setObjectName(QStringLiteral("SiiCertValue%1").arg(i));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(value, i, 1);
  }
  // The labels keep their fixed 140 pixels and the values take the remaining width.
  grid->setColumnStretch(1, 1);
  row->addLayout(grid, 1);
  auto* side = new QVBoxLayout;
  deactivate_ = new SiiBusyButton(QStringLiteral("Desactivar"), QStringLiteral("Desactivando…"), "outlined", body_);
  deactivate_->setObjectName(QStringLiteral("SiiDeactivateCertButton"));
  markDestructive(deactivate_);
  deactivate_->setIdleIcon(SiiIcon::block, theme.colors.error);
  deactivate_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(theme.colors.error.name()));
  deactivate_->setBusy(loaded.isDeactivating);
  connect(deactivate_, &QPushButton::clicked, this, &SiiCertificateCard::deactivate);
  side->addWidget(deactivate_, 0, Qt::AlignRight);
  error->setAlignment(Qt::AlignRight);
  side->addWidget(error);
  side->addStretch(1);
  row->addLayout(side);
  body_->column()->addLayout(row);
  if (loaded.terminalProblem) {
    // Valid on the server is not enough: this terminal signs with its own stored copy.
    auto* problem = makeSiiErrorLine(body_);
    problem->setObjectName(QStringLiteral("SiiCertTerminalProblem"));
    problem->setWordWrap(true);
    setSiiErrorLine(problem, QStringLiteral("No se puede usar en este terminal. ") + *loaded.terminalProblem);
    body_->column()->addWidget(problem);
  }
}

// Asks for the file and password, then hands them to the notifier with the organisation id. The
// card may be destroyed while the dialog or the upload is open, so each step tests the guarded
// pointer before using it.
void SiiCertificateCard::upload() {
  QPointer<SiiCertificateCard> self(this);
  onAnswer(
      UploadCertificateDialog::show(this, *picker_), this,
      [self](const std::optional<CertificateUploadInput>& input) {
        if (!self || !input) return;
        onNotifierAnswer(
            self->notifier_->uploadCertificate(input->bytes, input->fileName, self->orgId_, input->password), self,
            [self](bool registered) {
              // A false answer shows no message here; an action error held in the state is drawn
              // by render().
              if (self && registered)
                SnackBar::show(self, QStringLiteral("Certificado cargado correctamente"), std::nullopt,
                               self->clock_.get());
            });
      });
}

// Nothing is sent until the user confirms; a false answer ends it there. The card is checked again
// after the dialog and after the request.
void SiiCertificateCard::deactivate() {
  QPointer<SiiCertificateCard> self(this);
  onAnswer(
      confirmDeactivateCertificate(this), this,
      [self](bool yes) {
        if (!self || !yes) return;
        onNotifierAnswer(
            self->notifier_->deactivateCertificate(), self,
            [self](bool done) {
              if (self && done)
                SnackBar::show(self, QStringLiteral("Certificado desactivado"), std::nullopt, self->clock_.get());
            });
      });
}

ConfigSiiPage::ConfigSiiPage(Scope& scope, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ConfigSiiPage"));
  const QString orgId = siiSessionOrgId(scope);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(16);
  taxes_ = new SiiTaxesCard(scope, orgId, content);
  column->addWidget(taxes_);
  certificate_ = new SiiCertificateCard(scope, orgId, content);
  column->addWidget(certificate_);
  // This tab is fixed to the production ranges; the certification page builds the same section for
  // "development".
  folios_ = new SiiFoliosSection(scope, QStringLiteral("production"), content);
  column->addWidget(folios_);
  column->addStretch(1);
  scroll->setWidget(new DesktopConstrained(content, 800));
  outer->addWidget(scroll);
  // The timer fires after the constructor has returned, so the cards are held by guarded pointers
  // and tested before use. With the page as context, the timer does nothing once the page is
  // destroyed.
  QPointer<SiiTaxesCard> taxes(taxes_);
  QPointer<SiiCertificateCard> card(certificate_);
  // Neither load fails: each card shows its outcome from its notifier's state.
  QTimer::singleShot(0, this, [taxes, card, orgId] {
    if (taxes) onNotifierAnswer(taxes->notifier().load(orgId), taxes, [](const auto&...) {});
    if (card) onNotifierAnswer(card->notifier().load(orgId), card, [](const auto&...) {});
  });
}

}  // namespace morvia
