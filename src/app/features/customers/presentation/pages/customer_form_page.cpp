/*
 * Builds the form that creates or edits a customer and sends it through a CustomerFormNotifier.
 * The constructor lays out the fields, fills them from the customer or the given RUT and starts
 * loading the cities. submit and confirmDelete hand an operation to the notifier; its progress and
 * outcome come back with the changed signal, on which render updates the page. A standalone page
 * also has a title bar and reacts to the outcome itself, while an embedded one leaves that to its
 * host. Whether customer_ is set decides between creating and editing throughout.
 */
#include "features/customers/presentation/pages/customer_form_page.h"

#include "core/providers/core_providers.h"
#include "core/providers/future_steps.h"
#include "core/providers/on_ui.h"
#include "core/theme/app_theme.h"
#include "core/utils/rut.h"
#include "core/widgets/server_text.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/form_row.h"
#include "core/widgets/form_scroll_area.h"
#include "core/widgets/pill_segmented_control.h"
#include "core/widgets/small_views.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/initial_focus.h"
#include "features/customers/data/city_list.h"
#include "features/customers/presentation/providers/customer_form_notifier.h"
#include "features/customers/presentation/providers/customer_form_rules.h"
#include "features/customers/presentation/providers/customer_providers.h"
#include "features/customers/presentation/widgets/customer_icons.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

const QString kPerson = QStringLiteral("person");
const QString kCompany = QStringLiteral("company");

// Its icon follows a theme switch: painted once, it kept the old theme's colour.
QToolButton* barButton(AppIcon icon, std::function<QColor(const AppTheme&)> color, const QString& tip,
                       QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setAutoRaise(true);
  b->setCursor(Qt::PointingHandCursor);
  setThemedIcon(b, icon, std::move(color), 22);
  b->setIconSize(QSize(22, 22));
  b->setToolTip(tip);
  b->setAccessibleName(tip);
  return b;
}

}  // namespace

CustomerFormDeps CustomerFormDeps::from(Scope& scope) {
  return {scope.read(createCustomerUseCaseProvider), scope.read(updateCustomerUseCaseProvider),
          scope.read(deleteCustomerUseCaseProvider), scope.read(citiesProvider), scope.read(clockProvider)};
}

// A new notifier for each call, so two open forms do not share progress or failures.
std::shared_ptr<CustomerFormNotifier> CustomerFormDeps::newNotifier() const {
  return std::make_shared<CustomerFormNotifier>(create, update, remove);
}

// customer_ is set from the parameter first and clientType_ is then derived from the member,
// because the parameter has been moved from. This holds only while the class declares customer_
// before clientType_, as members are initialised in order of declaration.
CustomerFormPage::CustomerFormPage(const CustomerFormDeps& deps, std::shared_ptr<CustomerFormNotifier> notifier,
                                   std::optional<CustomerEntity> customer, bool standalone,
                                   std::optional<QString> initialRut, QWidget* parent)
    : QWidget(parent),
      notifier_(std::move(notifier)),
      cities_(deps.cities),
      clock_(deps.clock),
      customer_(std::move(customer)),
      standalone_(standalone),
      clientType_(customer_ ? customer_->clientType : kPerson) {
  setObjectName(QStringLiteral("CustomerFormPage"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  if (standalone_) {
    outer->addWidget(buildTitleBar());
    // Room for the dialog's rounded bottom corners.
    outer->setContentsMargins(0, 0, 0, 20);
  }

  auto* scroll = new FormScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* canvas = new QWidget;
  canvas->setAutoFillBackground(false);
  auto* canvasColumn = new QVBoxLayout(canvas);
  canvasColumn->setContentsMargins(20, 12, 20, 24);
  canvasColumn->addWidget(new DesktopConstrained(buildFields(), kMaxColumnWidth, canvas));
  canvasColumn->addStretch(1);
  scroll->setWidget(canvas);
  outer->addWidget(scroll, 1);

  // Start values, set once.
  const CustomerEntity start = customer_.value_or(CustomerEntity{});
  // An existing customer's own RUT wins; initialRut counts only for a new one.
  rut_->setText(customer_ ? start.rut : initialRut.value_or(QString()));
  name_->setText(start.name);
  giro_->setText(start.giro.value_or(QString()));
  phone_->setText(start.phone.value_or(QString()));
  email_->setText(start.email.value_or(QString()));
  note_->setText(start.note.value_or(QString()));
  commune_->setText(start.commune.value_or(QString()));
  street_->setText(start.streetAddress.value_or(QString()));
  reference_->setText(start.reference.value_or(QString()));
  // The tags are edited as one text: VIP and mayorista show as "VIP, mayorista", and submit hands
  // that text over unsplit.
  tags_->setText(start.tags.join(QStringLiteral(", ")));
  facebook_->setText(start.facebook.value_or(QString()));
  twitter_->setText(start.twitter.value_or(QString()));
  // Set before loadCities, which selects the entry with this code and adds one if the list lacks
  // it.
  cityCode_ = start.cityCode.value_or(QString());
  if (active_) active_->setChecked(start.active);
  // Needs the fields to exist: it sets the name's label and shows or hides the giro for the
  // starting type.
  setClientType(clientType_);

  // The signal reports later changes only, so render is also called once below to show the state
  // at the start.
  connect(notifier_.get(), &NotifierBase::changed, this, &CustomerFormPage::render);
  loadCities();
  render();
}

QWidget* CustomerFormPage::buildTitleBar() {
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("AppBar"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 8, 12, 8);
  row->setSpacing(8);
  close_ = barButton(AppIcon::close, [](const AppTheme& t) { return t.colors.onSurface; }, QStringLiteral("Cerrar"), bar);
  connect(close_, &QToolButton::clicked, this, &CustomerFormPage::closeRequested);
  row->addWidget(close_);
  title_ = new QLabel(customer_ ? QStringLiteral("Editar cliente") : QStringLiteral("Nuevo cliente"), bar);
  title_->setProperty("role", QStringLiteral("headerTitle"));
  row->addWidget(title_, 1);
  // A customer not yet created cannot be deleted, so the button is made only when editing, and
  // render checks delete_ for null.
  if (customer_) {
    delete_ = barButton(AppIcon::trash, [](const AppTheme& t) { return t.colors.error; }, QStringLiteral("Eliminar"), bar);
    markDestructive(delete_);
    connect(delete_, &QToolButton::clicked, this, &CustomerFormPage::confirmDelete);
    row->addWidget(delete_);
  }
  return bar;
}

// Creates the widgets empty; the constructor fills them afterwards. The checks set here belong to
// the fields on which submit calls validate(); the others, such as the phone, are not validated by
// the page.
QWidget* CustomerFormPage::buildFields() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  column->addWidget(new SectionLabel(QStringLiteral("Tipo de cliente"), false, box));
  type_ = new PillSegmentedControl(
      {{kPerson, QStringLiteral("Persona"), std::nullopt}, {kCompany, QStringLiteral("Empresa"), std::nullopt}},
      clientType_, box);
  connect(type_, &PillSegmentedControl::changed, this,
          [this](const QVariant& value) { setClientType(value.toString()); });
  column->addWidget(type_, 0, Qt::AlignLeft);

  rut_ = new FormTextField(QStringLiteral("RUT *"), QStringLiteral("Ej: ") + QLatin1String(kCompanyRutExample), 1, box);
  rut_->setCheck(&customer_form::rutError);
  column->addWidget(rut_);
  name_ = new FormTextField(QStringLiteral("Nombre *"), {}, 1, box);
  name_->setCheck(&customer_form::nameError);
  column->addWidget(name_);
  giro_ = new FormTextField(QStringLiteral("Giro *"), {}, 1, box);
  giro_->setCheck(&customer_form::giroError);
  column->addWidget(giro_);

  auto* contact = new QHBoxLayout;
  contact->setSpacing(12);
  phone_ = new FormTextField(QStringLiteral("Fono"), {}, 1, box);
  phone_->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  email_ = new FormTextField(QStringLiteral("Email"), {}, 1, box);
  email_->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  email_->setCheck(&customer_form::emailError);
  contact->addWidget(phone_, 1, Qt::AlignTop);
  contact->addWidget(email_, 1, Qt::AlignTop);
  column->addLayout(contact);
  note_ = new FormTextField(QStringLiteral("Nota"), {}, 2, box);
  column->addWidget(note_);

  column->addSpacing(4);
  column->addWidget(new SectionLabel(QStringLiteral("Dirección"), false, box));
  cityBox_ = new QWidget(box);
  auto* cityColumn = new QVBoxLayout(cityBox_);
  cityColumn->setContentsMargins(0, 0, 0, 0);
  cityColumn->setSpacing(4);
  cityColumn->addWidget(makeFieldLabel(QStringLiteral("Ciudad"), cityBox_));
  city_ = new QComboBox(cityBox_);
  city_->setFocusPolicy(Qt::StrongFocus);
  fitServerChoices(city_);
  city_->setPlaceholderText(QStringLiteral("Selecciona una ciudad"));
  // activated fires only for a choice made by the user. The setCurrentIndex in loadCities does not
  // trigger it, so filling the list leaves cityCode_ as it was.
  connect(city_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) cityCode_ = city_->itemData(index).toString();
  });
  cityColumn->addWidget(city_);
  column->addWidget(cityBox_);
  cityProgress_ = new QProgressBar(box);
  cityProgress_->setRange(0, 0);
  cityProgress_->setTextVisible(false);
  cityProgress_->setFixedHeight(3);
  column->addWidget(cityProgress_);
  commune_ = new FormTextField(QStringLiteral("Comuna"), {}, 1, box);
  column->addWidget(commune_);
  street_ = new FormTextField(QStringLiteral("Calle y Número"), {}, 1, box);
  column->addWidget(street_);
  reference_ = new FormTextField(QStringLiteral("Dpto./Ofi./Casa"), {}, 1, box);
  column->addWidget(reference_);

  column->addSpacing(4);
  column->addWidget(new SectionLabel(QStringLiteral("Segmento"), false, box));
  tags_ = new FormTextField(QStringLiteral("Segmentos"), {}, 1, box);
  tags_->setHelp(
      QStringLiteral("Separados por coma. Las promociones para clientes VIP o mayoristas se aplican por acá."));
  column->addWidget(tags_);

  column->addSpacing(4);
  column->addWidget(new SectionLabel(QStringLiteral("Redes Sociales"), false, box));
  facebook_ = new FormTextField(QStringLiteral("Facebook"), {}, 1, box);
  column->addWidget(facebook_);
  twitter_ = new FormTextField(QStringLiteral("X (Twitter)"), {}, 1, box);
  column->addWidget(twitter_);

  if (customer_) {
    auto* row = new QWidget(box);
    auto* rowColumn = new QVBoxLayout(row);
    rowColumn->setContentsMargins(0, 4, 0, 4);
    rowColumn->setSpacing(2);
    active_ = new QCheckBox(QStringLiteral("Cliente activo"), row);
    active_->setCursor(Qt::PointingHandCursor);
    rowColumn->addWidget(active_);
    auto* sub = new QLabel(QStringLiteral("Los clientes inactivos no aparecen en el listado"), row);
    sub->setProperty("muted", true);
    sub->setWordWrap(true);
    sub->setContentsMargins(26, 0, 0, 0);
    rowColumn->addWidget(sub);
    column->addWidget(row);
  }

  column->addSpacing(8);
  submit_ = new QPushButton(customer_ ? QStringLiteral("Guardar cambios") : QStringLiteral("Crear cliente"), box);
  submit_->setProperty("variant", QStringLiteral("filled"));
  // Inside a dialog an auto-default button is clicked by Enter; without this line, Enter in a text
  // field could save the form.
  submit_->setAutoDefault(false);
  submit_->setCursor(Qt::PointingHandCursor);
  submit_->setMinimumHeight(48);
  // The layout centres the busy indicator on the button, in the place where render blanks the
  // text.
  auto* inButton = new QHBoxLayout(submit_);
  inButton->setContentsMargins(0, 0, 0, 0);
  busy_ = new BusyIndicator(20, 2.5, submit_);
  inButton->addWidget(busy_, 0, Qt::AlignCenter);
  busy_->hide();
  connect(submit_, &QPushButton::clicked, this, &CustomerFormPage::submit);
  column->addWidget(submit_);
  return box;
}

void CustomerFormPage::setClientType(const QString& type) {
  clientType_ = type;
  const bool company = type == kCompany;
  type_->setSelected(type);
  name_->setLabel(company ? QStringLiteral("Razón social *") : QStringLiteral("Nombre *"));
  // Hiding keeps the text: after a switch from company to person the giro typed before is still in
  // the field, and submit still puts it in the input along with the new type.
  giro_->setVisible(company);
}

// The combo box stays hidden until the cities are in it. Entries are appended without clearing, so
// one call per page is the rule: a second would list the cities twice.
void CustomerFormPage::loadCities() {
  cityBox_->hide();
  cityProgress_->show();
  onUi(
      attempt([&] { return cities_->cities(); }), this,
      [this](const QList<CityEntity>& cities) {
        cityProgress_->hide();
        for (const CityEntity& c : cities) city_->addItem(serverChoice(c.name), c.code);
        // A code missing from this terminal's list is shown as it is, so saving keeps it.
        if (!cityCode_.isEmpty() && city_->findData(cityCode_) < 0) city_->addItem(cityCode_, cityCode_);
        // With no code findData gives -1, and index -1 shows the placeholder instead of a city.
        // With a code the entry is there by now, from the list or just added.
        city_->setCurrentIndex(city_->findData(cityCode_));
        cityBox_->show();
      },
      [this](const Failure&) { cityProgress_->hide(); });
}

void CustomerFormPage::submit() {
  bool valid = rut_->validate();
  // validate() stands before the && so that it runs even after an earlier failure. With a bad RUT
  // and an empty name both fields are checked in one go; the other way round, the name would be
  // skipped.
  valid = name_->validate() && valid;
  // A person's giro is hidden, and an error on it would block the save with nothing to see.
  if (clientType_ == kCompany) valid = giro_->validate() && valid;
  valid = email_->validate() && valid;
  if (!valid) return;
  const customer_form::Input input{.clientType = clientType_,
                                   .rut = rut_->text(),
                                   .name = name_->text(),
                                   .giro = giro_->text(),
                                   .phone = phone_->text(),
                                   .email = email_->text(),
                                   .note = note_->text(),
                                   .cityCode = cityCode_.isEmpty() ? std::nullopt : std::optional<QString>(cityCode_),
                                   .commune = commune_->text(),
                                   .streetAddress = street_->text(),
                                   .reference = reference_->text(),
                                   .tags = tags_->text(),
                                   .facebook = facebook_->text(),
                                   .twitter = twitter_->text()};
  // No id means a new customer, which has no checkbox and is passed as active. The outcome is not
  // handled here: it reaches the page through render.
  notifier_->save(customer_ ? std::optional<QString>(customer_->id) : std::nullopt, customer_form::fieldsFrom(input),
                  active_ ? active_->isChecked() : true);
}

void CustomerFormPage::confirmDelete() {
  if (!customer_) return;
  // Copied into the callback, which may run after this method has returned.
  const QString id = customer_->id;
  DestructiveConfirm ask;
  ask.title = QStringLiteral("Eliminar cliente");
  ask.text = QStringLiteral("¿Seguro que deseas eliminar \"") + customer_->name +
             QStringLiteral("\"?\nEl cliente quedará inactivo.");
  ask.confirmText = QStringLiteral("Eliminar");
  ask.dialogName = QStringLiteral("CustomerDeleteConfirm");
  ask.confirmName = QStringLiteral("CustomerDeleteConfirmButton");
  onAnswer(
      confirmDestructive(this, ask), this,
      [this, id](bool yes) {
        if (yes) notifier_->remove(id);
      });
}

// Called by the constructor and on every change of the notifier. The part up to the standalone
// check only follows the loading flag and can be repeated freely; the rest acts on an outcome.
void CustomerFormPage::render() {
  const CustomerFormState& s = notifier_->state();
  const bool loading = s.kind == CustomerFormState::Kind::loading;
  // Nothing can be edited or sent twice while a call runs. The close button is not in the list and
  // stays usable.
  for (QWidget* w : std::initializer_list<QWidget*>{type_, rut_, name_, giro_, phone_, email_, note_, city_, commune_,
                                                    street_, reference_, tags_, facebook_, twitter_})
    w->setEnabled(!loading);
  if (active_) active_->setEnabled(!loading);
  if (delete_) delete_->setEnabled(!loading);
  submit_->setEnabled(!loading);
  submit_->setText(loading ? QString()
                           : (customer_ ? QStringLiteral("Guardar cambios") : QStringLiteral("Crear cliente")));
  busy_->setVisible(loading);
  // An embedded page neither asks to be closed, nor shows a failure, nor resets the notifier; that
  // is left to whoever else holds the notifier.
  if (!standalone_) return;
  switch (s.kind) {
    case CustomerFormState::Kind::success:
    case CustomerFormState::Kind::deleted:
      // Both outcomes end the form. Returning at once leaves the page alone after its host has
      // been told to close it.
      Q_EMIT closeRequested();
      return;
    // The message decides the place: one with RUT in it, in capitals or not, goes to the field,
    // while "Cliente no encontrado." goes to the snack bar.
    case CustomerFormState::Kind::failure:
      // A refused RUT shows on its field, which takes the keyboard back.
      if (s.message.contains(QStringLiteral("RUT"), Qt::CaseInsensitive)) rut_->setError(s.message);
      else SnackBar::show(this, s.message, SnackBarKind::error, std::nullopt, clock_.get());
      // Comes last because s stands for the notifier's state and its message is read above.
      // Without the reset the failure would be shown again at the next render.
      notifier_->reset();
      return;
    case CustomerFormState::Kind::idle:
    case CustomerFormState::Kind::loading: return;
  }
}

// Qt sends a show event each time the page is shown again; the flag keeps later ones from taking
// the focus away from where the user left it.
void CustomerFormPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (focused_) return;
  focused_ = true;
  // Typing goes to the RUT, or to the name when the RUT came filled in.
  (rut_->text().isEmpty() ? rut_ : name_)->lineEdit()->setFocus(Qt::OtherFocusReason);
}

}  // namespace morvia
