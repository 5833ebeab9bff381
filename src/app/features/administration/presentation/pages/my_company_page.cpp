/*
 * Loads the organisation and its settings into one form and writes both back with one save. The
 * constructor builds the widgets, connects the notifiers and queues the first load; after that,
 * each change of the settings notifier runs render(), which refills the fields when the values
 * revision has moved. save() checks the input, overwrites the edited members in copies of the
 * loaded entities and hands them to the notifier, whose outcome returns through render(). The logo
 * takes its own path: pickAvatar() uploads the file at once, but its path joins the organisation
 * in save().
 */
#include "features/administration/presentation/pages/my_company_page.h"
#include "core/providers/on_ui.h"

#include "core/providers/core_providers.h"
#include "core/session/session_provider.h"
#include "core/theme/app_theme.h"
#include "core/utils/rut.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/focus_rules.h"
#include "core/widgets/initial_focus.h"
#include "core/widgets/picker_fields.h"
#include "core/widgets/product_image.h"
#include "core/widgets/small_views.h"
#include "core/widgets/snack_bar.h"
#include "features/catalog/presentation/providers/catalog_providers.h"
#include "features/catalog/presentation/providers/image_upload_notifier.h"
#include "features/settings/presentation/providers/current_org_provider.h"
#include "features/settings/presentation/providers/settings_notifier.h"
#include "features/settings/presentation/widgets/settings_module_scaffold.h"
#include "features/settings/presentation/widgets/settings_save_button.h"
#include "features/settings/presentation/widgets/settings_state_view.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

constexpr int kAvatarSize = 96;

// One "@" with text before it and a dot with text on both sides after it; blank passes.
std::optional<QString> emailError(const QString& text) {
  const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
  if (text.isEmpty() || pattern.match(text).hasMatch()) return std::nullopt;
  return QStringLiteral("Email inválido");
}

// The search ignores case but not accents, which is why callers list both "razón social" and
// "razon social". The words are read as UTF-8 so that the accented ones compare correctly.
bool mentions(const QString& text, std::initializer_list<const char*> words) {
  for (const char* word : words)
    if (text.contains(QString::fromUtf8(word), Qt::CaseInsensitive)) return true;
  return false;
}

}  // namespace

MyCompanyPage::MyCompanyPage(Scope& scope, AppRouter& router, QWidget* parent)
    : QWidget(parent),
      notifier_(makeSettingsNotifier(scope)),
      currentOrg_(scope.read(currentOrgProvider)),
      upload_(std::make_shared<ImageUploadNotifier>(scope.read(mediaStorageServiceProvider), QStringLiteral("org_avatars"))),
      images_(scope.read(productImageSourceProvider)),
      picker_(scope.read(imageFilePickerProvider)),
      clock_(scope.read(clockProvider)) {
  setObjectName(QStringLiteral("MyCompanyPage"));
  // What was typed is never left by Escape or a menu entry without asking; the values
  // the server gave (a load, a successful save) are the starting point.
  watchPageForDiscard(this);
  // The organisation is fixed when the page is built. Without a session the id stays empty, and
  // the loads below still run with it.
  const auto session = scope.read(sessionProvider)->session();
  orgId_ = session ? session->orgId : QString();

  AdminScrollPage page = makeAdminScrollPage();
  QFrame* card = makeAdminCard();
  auto* cardColumn = new QVBoxLayout(card);
  cardColumn->setContentsMargins(24, 20, 24, 20);
  cardColumn->setSpacing(12);
  stateView_ = std::make_unique<SettingsStateView>(
      card, cardColumn,
      [this] {
        // Loads again for the same organisation. The answer handler is empty because render()
        // reads the result from the notifier's state.
        onNotifierAnswer(notifier_->load(orgId_), this, [](const auto&...) {});
      },
      clock_.get());
  // The form and its column come from the state view, so it has to exist before any field is
  // added.
  QWidget* form = stateView_->form();
  QVBoxLayout* column = stateView_->formColumn();

  avatarHolder_ = new QWidget(form);
  avatarHolder_->setObjectName(QStringLiteral("CompanyAvatar"));
  avatarHolder_->setFixedSize(kAvatarSize, kAvatarSize);
  avatarHolder_->setCursor(Qt::PointingHandCursor);
  avatarHolder_->setToolTip(QStringLiteral("Cambiar logo"));
  // A plain widget has no click signal, so its mouse releases are caught in eventFilter().
  avatarHolder_->installEventFilter(this);
  auto* stack = new QStackedLayout(avatarHolder_);
  // StackAll lets the logo and the spinner be visible together; the default mode would show one
  // page at a time.
  stack->setStackingMode(QStackedLayout::StackAll);
  auto* spinnerBox = new QWidget(avatarHolder_);
  auto* spinnerRow = new QHBoxLayout(spinnerBox);
  spinnerRow->addWidget(new BusyIndicator(32, 3, spinnerBox), 0, Qt::AlignCenter);
  avatarSpinner_ = spinnerBox;
  stack->addWidget(spinnerBox);
  column->addWidget(avatarHolder_, 0, Qt::AlignLeft);

  column->addWidget(new SectionLabel(QStringLiteral("IDENTIDAD"), false, form));
  // The Field enumerators index rows_, and field(int) takes the same numbers, so a new row needs
  // its enumerator before fieldCount.
  rows_[name] = addAdminTextRow(form, column, QStringLiteral("Nombre"), QStringLiteral("Mi empresa"));
  rows_[razonSocial] = addAdminTextRow(form, column, QStringLiteral("Razón Social"), QStringLiteral("Mi Empresa SpA"));
  rows_[rut] = addAdminTextRow(form, column, QStringLiteral("RUT"), QString::fromLatin1(kCompanyRutExample));
  acteco_ = new ActecoPickerField(scope, form);
  column->addWidget(new SettingRow(QStringLiteral("Giro"), acteco_, form));
  // The field displays the description alone. The code is kept here beside it, because save()
  // cannot recover it from the text.
  connect(acteco_, &ActecoPickerField::actecoChosen, this, [this](const QString& code, const QString& description) {
    actecoCode_ = code;
    actecoDesc_ = description;
    acteco_->setText(description);
  });
  // Both halves are dropped together, so a code never stays behind without its description; save()
  // then writes two empty strings.
  connect(acteco_, &PickerField::clearRequested, this, [this] {
    actecoCode_.reset();
    actecoDesc_.reset();
    acteco_->setText(QString());
  });
  column->addWidget(new SectionLabel(QStringLiteral("CASA MATRIZ"), false, form));
  rows_[address] = addAdminTextRow(form, column, QStringLiteral("Dirección"), QStringLiteral("Av. Siempre Viva 123"));
  rows_[city] = addAdminTextRow(form, column, QStringLiteral("Ciudad"), QStringLiteral("Santiago"));
  rows_[commune] = addAdminTextRow(form, column, QStringLiteral("Comuna"), QStringLiteral("Santiago"));
  rows_[phone] = addAdminTextRow(form, column, QStringLiteral("Fono"), QStringLiteral("+56 9 1234 5678"));
  rows_[phone].edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  rows_[email] = addAdminTextRow(form, column, QStringLiteral("Email"), QStringLiteral("contacto@miempresa.cl"));
  rows_[email].edit->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  save_ = stateView_->addSaveRow([this] { save(); });
  page.column->addWidget(card);
  page.column->addStretch(1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new SettingsModuleScaffold(router, SettingsTab::compania, page.scroll, {}, this));

  connect(notifier_.get(), &NotifierBase::changed, this, &MyCompanyPage::render);
  // The logo is redrawn on each upload change, which also turns the spinner on and off. An error
  // is announced once uploading is false, so an old one is not repeated while a new attempt runs.
  connect(upload_.get(), &NotifierBase::changed, this, [this] {
    renderAvatar();
    if (!upload_->state().error.isEmpty() && !upload_->state().uploading)
      SnackBar::show(this, upload_->state().error, SnackBarKind::error, std::nullopt, clock_.get());
  });
  // Shows the notifier's present state before the first load is asked for.
  render();
  QPointer<MyCompanyPage> self(this);
  // The load starts from the event loop, once the constructor has returned. The page is the
  // timer's context, so a page destroyed before then starts nothing.
  QTimer::singleShot(0, this, [self] {
    if (self) onNotifierAnswer(self->notifier_->load(self->orgId_), self, [](const auto&...) {});
  });
}

// Defined here because the header only declares SettingsStateView, and its unique_ptr needs the
// complete type to delete it.
MyCompanyPage::~MyCompanyPage() = default;

QString MyCompanyPage::shownAvatarPath() const {
  // A finished upload keeps winning over the loaded path, even when later values arrive. With no
  // upload and nothing loaded the path is empty.
  if (upload_->state().path) return *upload_->state().path;
  const SettingsLoaded* loaded = notifier_->loaded();
  return loaded ? loaded->org.avatarPath : QString();
}

void MyCompanyPage::renderAvatar() {
  avatarSpinner_->setVisible(upload_->state().uploading);
  const QString path = shownAvatarPath();
  // An unchanged path keeps the widget, so spinner changes do not rebuild the logo. Testing
  // avatarImage_ forces the first build, when the path and avatarShown_ may both be empty.
  if (avatarImage_ && path == avatarShown_) return;
  avatarShown_ = path;
  // Deleting the old image also takes it out of the stacked layout, so images do not pile up; on
  // the first call the pointer is null and this does nothing.
  delete avatarImage_;
  ProductImage::Options options;
  options.imagePath = path;
  options.size = kAvatarSize;
  options.iconSize = 36;
  options.icon = AppIcon::work;
  avatarImage_ = new ProductImage(options, path.isEmpty() ? nullptr : images_, avatarHolder_);
  auto* stack = static_cast<QStackedLayout*>(avatarHolder_->layout());
  stack->insertWidget(0, avatarImage_);
  // A newly created child lies above its siblings, so the spinner has to be brought back over the
  // image.
  avatarSpinner_->raise();
}

void MyCompanyPage::render() {
  const SettingsLoaded* loaded = stateView_->show(notifier_->state());
  // Without loaded values there is nothing to fill in, and the state view already shows what
  // applies.
  if (!loaded) return;
  // The home shows the new name and logo, also when only the organisation was stored.
  if (loaded->saved || loaded->partlySaved) currentOrg_->invalidate();
  renderAvatar();
  // The refusal can stay in the state through several renders, and marking it each time would pull
  // the keyboard back to the field. The flag lets it act once per save: a refusal sets it, the
  // next save clears it, and a second refusal marks its field again.
  if (loaded->isSaving) refusalShown_ = false;
  if (loaded->refusedPart && !refusalShown_) {
    refusalShown_ = true;
    markRefusedField(*loaded);
  }
  // The loaded values replace the fields only when they came from the server (a load, a
  // successful save), so a save that starts or fails keeps what the user typed.
  if (shownRevision_ == notifier_->valuesRevision()) return;
  shownRevision_ = notifier_->valuesRevision();
  rows_[name].setTextIfDiffers(loaded->org.name);
  rows_[rut].setTextIfDiffers(loaded->org.taxId);
  rows_[razonSocial].setTextIfDiffers(loaded->settings.razonSocial);
  rows_[address].setTextIfDiffers(loaded->settings.dirOrigen);
  rows_[city].setTextIfDiffers(loaded->settings.ciudadOrigen);
  rows_[commune].setTextIfDiffers(loaded->settings.cmnaOrigen);
  rows_[phone].setTextIfDiffers(loaded->settings.fono);
  rows_[email].setTextIfDiffers(loaded->settings.email);
  // No value and an empty string mean the same here: the comparison reads a missing value as
  // empty, and orNone turns empty loaded text back into no value.
  auto orNone = [](const QString& text) { return text.isEmpty() ? std::nullopt : std::optional<QString>(text); };
  if (actecoCode_.value_or(QString()) != loaded->settings.actecoCode ||
      actecoDesc_.value_or(QString()) != loaded->settings.actecoDesc) {
    actecoCode_ = orNone(loaded->settings.actecoCode);
    actecoDesc_ = orNone(loaded->settings.actecoDesc);
  }
  acteco_->setText(actecoDesc_.value_or(QString()));
  // This comes after the last field is filled, so the loaded values are the starting point and not
  // an edit.
  restartPageEdits(this);
}

// The server's refusal names what it refused: that field shows the message and takes the
// keyboard. A refusal that names no field (the server unreachable) leaves the keyboard
// on "Guardar", to try again.
void MyCompanyPage::markRefusedField(const SettingsLoaded& loaded) {
  const QString& refusal = loaded.refusal;
  std::optional<Field> field;
  // Requires refusedPart to hold a value, as render() checks. The part decides which words are
  // looked for, and the first match wins: an organisation refusal naming both "RUT" and "nombre"
  // marks the RUT.
  if (*loaded.refusedPart == SettingsSavePart::organization) {
    if (mentions(refusal, {"RUT"})) field = rut;
    else if (mentions(refusal, {"nombre"})) field = name;
  } else if (mentions(refusal, {"razón social", "razon social"})) {
    field = razonSocial;
  } else if (mentions(refusal, {"email", "correo"})) {
    // Email is tested before the address because "dirección" can belong to either: "Dirección de
    // email inválida" marks the email field.
    field = email;
  } else if (mentions(refusal, {"fono", "teléfono", "telefono"})) {
    field = phone;
  } else if (mentions(refusal, {"comuna"})) {
    field = commune;
  } else if (mentions(refusal, {"ciudad"})) {
    field = city;
  } else if (mentions(refusal, {"dirección", "direccion"})) {
    field = address;
  }
  if (!field) {
    // The message (in the snack bar) names no field: the keyboard, lent out while the
    // disabled "Guardar" worked, comes back to it, so the next key tries again rather
    // than going nowhere. A field the user went to meanwhile keeps it.
    QWidget* focused = QApplication::focusWidget();
    if (save_->isEnabled() && save_->isVisible() && !(focused && isAncestorOf(focused) && isTextField(focused)))
      save_->setFocus(Qt::OtherFocusReason);
    return;
  }
  rows_[*field].showError(refusal);
  // The keyboard waited elsewhere while "Guardar" worked (a field of its own, which the
  // kit's refusal leaves alone): it goes to the field to mend, and stays there.
  FocusRules::keepWhereItIs();
  focusFieldInError(rows_[*field].edit);
}

void MyCompanyPage::save() {
  const SettingsLoaded* loaded = notifier_->loaded();
  // The entities to send are copies of the loaded ones, so nothing can be saved before a load; a
  // running save is not started twice.
  if (!loaded || loaded->isSaving) return;
  // Everything that can be checked here is checked before the first call, so the server
  // is not left holding half a save for a mistake the page could see.
  const bool nameOk = rows_[name].requireText();
  // An empty RUT stops at requireText(), so its message is not replaced by the format check's.
  const bool rutOk = rows_[rut].requireText() && rows_[rut].showError(rutCheckError(rows_[rut].trimmed()));
  const bool emailOk = rows_[email].showError(emailError(rows_[email].trimmed()));
  // These fields have no check of their own; clearing them removes a refusal left by an earlier
  // save.
  for (Field f : {razonSocial, address, city, commune, phone}) rows_[f].showError(std::nullopt);
  // The three results are gathered before this test, so one press marks all the faulty fields
  // instead of the first.
  if (!nameOk || !rutOk || !emailOk) return;
  // Starting from the loaded entities keeps the values of members this form does not show.
  OrgEntity org = loaded->org;
  // Without an upload in this visit, the loaded logo path goes back unchanged.
  if (upload_->state().path) org.avatarPath = *upload_->state().path;
  org.name = rows_[name].trimmed();
  org.taxId = rows_[rut].trimmed();
  OrgSettingsEntity settings = loaded->settings;
  settings.razonSocial = rows_[razonSocial].trimmed();
  settings.dirOrigen = rows_[address].trimmed();
  settings.ciudadOrigen = rows_[city].trimmed();
  settings.cmnaOrigen = rows_[commune].trimmed();
  settings.fono = rows_[phone].trimmed();
  settings.email = rows_[email].trimmed();
  settings.actecoCode = actecoCode_.value_or(QString());
  settings.actecoDesc = actecoDesc_.value_or(QString());
  // The outcome, refusal included, is handled in render(), so the answer itself is ignored.
  onNotifierAnswer(notifier_->save(org, settings), this, [](const auto&...) {});
}

void MyCompanyPage::pickAvatar() {
  // One upload at a time: clicks on the logo are ignored while one runs.
  if (upload_->state().uploading) return;
  std::optional<QString> file;
  try {
    // The picker may throw when it cannot open; that is reported here and leaves the current logo
    // as it was.
    file = (*picker_)(this);
  } catch (const std::exception& e) {
    SnackBar::show(this, QStringLiteral("No se pudo abrir el selector de imágenes: ") + QString::fromUtf8(e.what()),
                   SnackBarKind::error);
    return;
  }
  // A cancelled choice, given as no value or an empty path, starts no upload. Upload errors arrive
  // later through the notifier's change signal.
  if (file && !file->isEmpty()) upload_->upload(*file);
}

// Returning true ends the event here after a left release on the logo; everything else gets the
// default handling.
bool MyCompanyPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == avatarHolder_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    pickAvatar();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace morvia
