/*
 * Shows the list of services and the form that creates, edits or deletes one of them. Neither
 * widget keeps a result of its own: user actions call a notifier read from the scope, and the
 * notifier's `changed` signal leads back to `render()`, which redraws from the new state. A
 * finished form emits closeRequested, its dialog closes, and the page then asks for the list again
 * with the search last loaded. The organisation's selling settings feed both: the form takes its
 * tax rate from them, and the page shows its notice according to what the business sells.
 */
#include "features/catalog/presentation/pages/services_page.h"
#include "core/widgets/growing_text_box.h"
#include "core/utils/number_text.h"

#include "core/providers/future_steps.h"
#include "core/providers/on_ui.h"
#include "core/providers/scope.h"
#include "core/session/session_provider.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/utils/checked_money.h"
#include "core/utils/money.h"
#include "core/utils/peso_input.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/form_row.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/clp_price_field.h"
#include "core/widgets/number_field.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/server_text.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/list_state_view.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/overlays.h"
#include "core/widgets/picker_fields.h"
#include "core/widgets/pill_segmented_control.h"
#include "core/widgets/price_notes.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/small_views.h"
#include "core/widgets/snack_bar.h"
#include "features/catalog/data/catalog_grpc_datasources.h"
#include "features/catalog/presentation/providers/catalog_providers.h"
#include "features/catalog/presentation/providers/service_notifiers.h"
#include "features/catalog/presentation/widgets/catalog_form_parts.h"
#include "features/catalog/presentation/widgets/category_picker.h"
#include "features/catalog/presentation/widgets/product_cards.h"
#include "features/catalog/presentation/widgets/products_module_scaffold.h"
#include "features/price_lists/presentation/widgets/item_prices_tab.h"
#include "features/settings/data/org_selling_writers.h"
#include "features/settings/presentation/providers/org_selling_settings_provider.h"
#include "platform/ready_future.h"

#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <utility>

namespace morvia {

namespace {
QColor serviceMutedTone(const AppTheme& theme) { return theme.colors.onSurfaceVariant; }
}  // namespace

// Joins the parts that exist: an hourly service in a category reads as price, " / hora", a dot and
// the category path, while a fixed one without category is the price alone.
QString serviceCardPrice(const ServiceEntity& service) {
  QString text = formatCLP(service.unitPriceCents);
  if (service.pricingMode == QLatin1String("hourly")) text += QStringLiteral(" / hora");
  if (service.category) text += QStringLiteral("  ·  ") + service.category->path;
  return text;
}

// ---- form

ServiceFormPage::ServiceFormPage(Scope& scope, std::optional<ServiceEntity> service, QWidget* parent)
    : QWidget(parent), scope_(scope), notifier_(scope.read(serviceFormNotifierProvider)), service_(std::move(service)) {
  // The order matters below: the widgets are built first, then filled from service_, then
  // setPricingMode() and setCategory() bring labels and visibility in line with the values, and
  // render() is connected last, when the widgets it touches exist.
  setObjectName(QStringLiteral("ServiceFormPage"));
  std::optional<FormDeletion> deletion;
  // A new service has no id to remove, so it gets no deletion. The callback reads service_->id
  // only when it runs, and it exists only when service_ does.
  if (service_)
    deletion = FormDeletion{QStringLiteral("servicio"), service_->name,
                            QStringLiteral("El servicio quedará inactivo y no aparecerá en el POS."),
                            QStringLiteral("ConfirmDeleteService"), [this] { notifier_->remove(service_->id); }};
  const FormColumn form =
      makeFormFrame(this, service_ ? QStringLiteral("Editar servicio") : QStringLiteral("Nuevo servicio"), deletion,
                    &delete_);
  QWidget* content = form.content;
  QVBoxLayout* column = form.column;
  auto name = makeFormTextField(QStringLiteral("Nombre *"), {}, "ServiceName", content);
  name_ = name->lineEdit();
  nameRow_ = name;
  column->addWidget(name);
  column->addWidget(makeFieldLabel(QStringLiteral("Descripción"), content));
  // Two lines at least and as tall as the description: the dialog scrolls, not the box.
  description_ = new GrowingTextBox(content);
  description_->setObjectName(QStringLiteral("ServiceDescription"));
  column->addWidget(description_);
  category_ = new PickerField(QStringLiteral("Categoría"), AppIcon::tune, QStringLiteral("Sin categoría"), content);
  category_->setObjectName(QStringLiteral("CategoryField"));
  connect(category_, &PickerField::activated, this, &ServiceFormPage::openCategoryPicker);
  // Clearing goes through setCategory() too, so the stored id and the text in the field change
  // together.
  connect(category_, &PickerField::clearRequested, this, [this] { setCategory(std::nullopt, QString()); });
  column->addWidget(category_);
  modeControl_ = new PillSegmentedControl({{QStringLiteral("fixed"), QStringLiteral("Precio fijo"), {}},
                                           {QStringLiteral("hourly"), QStringLiteral("Por hora"), {}}},
                                          QStringLiteral("fixed"), content);
  modeControl_->setObjectName(QStringLiteral("PricingMode"));
  connect(modeControl_, &PillSegmentedControl::changed, this, [this](const QVariant& v) { setPricingMode(v.toString()); });
  column->addWidget(modeControl_, 0, Qt::AlignLeft);
  auto minHours = makeFormTextField(QStringLiteral("Mínimo de horas cobradas"), {}, "MinHours", content);
  // The same row is kept under two types: minHoursBox_ to show or hide it, minHoursRow_ to put an
  // error on it.
  minHoursBox_ = minHours;
  minHours_ = minHours->lineEdit();
  minHoursRow_ = minHours;
  minHoursNumber_ = new NumberField(minHours_, NumberField::Kind::Decimal);
  minHours_->setPlaceholderText(QStringLiteral("Vacío = sin mínimo"));
  column->addWidget(minHoursBox_);
  priceLabel_ = makeFieldLabel(QStringLiteral("Precio (pesos) *"), content);
  column->addWidget(priceLabel_);
  price_ = new ClpPriceField(ClpPriceField::Options{}, content);
  price_->setObjectName(QStringLiteral("PriceField"));
  column->addWidget(price_);
  priceError_ = makeFieldError(content);
  priceError_->setObjectName(QStringLiteral("PriceError"));
  column->addWidget(priceError_);
  // Starts with the default rate of taxRate_; the organisation's own rate replaces it at the end
  // of the constructor.
  netNote_ = new NetPriceNote(price_->lineEdit(), taxRate_, false, content);
  column->addWidget(netNote_);
  // List prices belong to a stored service, since the note is looked up by its id.
  if (service_) column->addWidget(new ListPricesNote(scope, PriceItemRef::service(service_->id), content));
  // A new service has no active switch, so active_ stays null and both submit() and render() test
  // it before use.
  if (service_) {
    auto* box = new QVBoxLayout;
    active_ = makeFormSwitch(QStringLiteral("Servicio activo"), QStringLiteral("Los servicios inactivos no aparecen en el POS"),
                             "Active", box, content);
    column->addLayout(box);
  }
  submit_ = new QPushButton(service_ ? QStringLiteral("Guardar cambios") : QStringLiteral("Crear servicio"), content);
  submit_->setObjectName(QStringLiteral("SubmitService"));
  submit_->setProperty("variant", QStringLiteral("filled"));
  // In a QDialog, Qt makes push buttons auto-default, and Enter in a text field would then press
  // this one and save.
  submit_->setAutoDefault(false);
  connect(submit_, &QPushButton::clicked, this, &ServiceFormPage::submit);
  column->addWidget(submit_);
  column->addStretch(1);

  if (service_) {
    name_->setText(service_->name);
    description_->setPlainText(service_->description.value_or(QString()));
    // The seed remembers the stored cents beside the text it gives the field. submit() reads the
    // price back through the same seed, so an untouched price returns the stored amount.
    priceSeed_ = SeededPesos(service_->unitPriceCents);
    price_->lineEdit()->setText(priceSeed_.text());
    // No stored minimum leaves the field empty, which submit() reads as "no minimum" again.
    if (service_->minDurationHours) {
      const double h = *service_->minDurationHours;
      minHoursNumber_->setValue(h);
    }
    active_->setChecked(service_->active);
    // Any stored mode other than "hourly" becomes "fixed", so mode_ always matches one of the two
    // choices of the control.
    mode_ = service_->pricingMode == QLatin1String("hourly") ? QStringLiteral("hourly") : QStringLiteral("fixed");
    // An empty stored id counts as no category, so the code below only has to ask whether
    // categoryId_ is set.
    if (service_->categoryId && !service_->categoryId->isEmpty()) categoryId_ = service_->categoryId;
  }
  // Called for a new service as well: it is what first hides the minimum hours row and picks the
  // price label.
  setPricingMode(mode_);
  setCategory(categoryId_, QString());
  // The form starts from the category id alone, so the path to display has to be found in the
  // category list. Until the answer arrives the field shows a blank value.
  if (categoryId_) {
    const QString id = *categoryId_;
    auto source = scope.read(categoryGrpcDatasourceProvider);
    onUi(
        attempt([&] { return source->listCategories(); }), this,
        [this, id](const QList<CategoryEntity>& all) {
          // The user may pick or clear the category while the list is being read, so the path is
          // applied only if the chosen id is still the one that was asked for.
          for (const auto& c : all)
            if (c.id == id && categoryId_ == id) setCategory(id, c.path);
        },
        [this, id](const Failure&) {
          // Without the list the id itself is shown, which still tells the user that a category is
          // set.
          if (categoryId_ == id) setCategory(id, id);
        });
  }
  const auto settings = scope.read(orgSellingSettingsProvider);
  // Read once, when the form opens, so submit() splits the price with the same rate the net note
  // displays.
  taxRate_ = settings->state().taxRatePct;
  netNote_->setTaxRate(taxRate_);
  connect(notifier_.get(), &NotifierBase::changed, this, &ServiceFormPage::render);
}

// Invalidates the scope's form notifier together with the form. Its state may have ended as
// success or deleted, and render() closes a form on either.
ServiceFormPage::~ServiceFormPage() { scope_.invalidate(serviceFormNotifierProvider); }

QLineEdit* ServiceFormPage::priceField() const { return price_->lineEdit(); }

// Does nothing while a save is running, so the mode cannot change under it. Switching to fixed
// only hides the minimum hours: the typed text stays for a switch back, and submit() ignores it
// meanwhile.
void ServiceFormPage::setPricingMode(const QString& mode) {
  if (notifier_->state().kind == CatalogFormState::Kind::loading) return;
  mode_ = mode;
  modeControl_->setSelected(mode);
  minHoursBox_->setVisible(mode == QLatin1String("hourly"));
  priceLabel_->setText(mode == QLatin1String("hourly") ? QStringLiteral("Precio por hora *")
                                                       : QStringLiteral("Precio (pesos) *"));
}

// Three cases: no id empties the field, an id with a label shows the label, and an id whose label
// is not known yet shows a single space, so the field does not look as if no category were chosen.
void ServiceFormPage::setCategory(const std::optional<QString>& id, const QString& label) {
  categoryId_ = id;
  category_->setValueText(id ? (label.isEmpty() ? QStringLiteral(" ") : label) : QString());
}

// The picker answers later, when the form may already be gone, hence the guarded pointer. An
// answer without a result removes the category.
void ServiceFormPage::openCategoryPicker() {
  QPointer<ServiceFormPage> self(this);
  showCategoryPicker(scope_, this, [self](std::optional<CategoryPickerResult> r) {
    if (!self) return;
    if (r)
      self->setCategory(r->id, r->path);
    else
      self->setCategory(std::nullopt, QString());
  });
}

// Checks name, price and minimum hours before it gives up, so all the errors appear at once.
// Nothing is sent unless the three are accepted; the outcome comes back through render().
void ServiceFormPage::submit() {
  const QString name = name_->text().trimmed();
  nameRow_->setError(name.isEmpty() ? QStringLiteral("El nombre es obligatorio") : QString());
  const QString priceText = price_->lineEdit()->text().trimmed();
  // What the peso reader cannot read keeps its message under the field.
  const std::optional<int64_t> grossCents = priceText.isEmpty() ? std::nullopt : priceSeed_.cents(priceText);
  price_->validate();
  // This message covers only the empty price. Both an empty and an unreadable one leave grossCents
  // unset, which stops the save further down.
  const QString priceError = priceText.isEmpty() ? QStringLiteral("El precio de venta es obligatorio") : QString();
  setFieldError(priceError_, priceError);
  // A minimum the field cannot read is refused, never sent as "no minimum".
  const bool hourly = mode_ == QLatin1String("hourly");
  const std::optional<double> minHours = hourly ? minHoursNumber_->value() : std::nullopt;
  // A missing value can mean an empty field or one that could not be read; the error text tells
  // them apart, and only the second blocks the save.
  QString minHoursError = hourly ? minHoursNumber_->errorText() : QString();
  // Zero is refused as well as negative numbers: having no minimum is expressed by an empty field.
  if (minHours && *minHours <= 0) minHoursError = QStringLiteral("Valor inválido");
  minHoursRow_->setError(minHoursError);
  if (name.isEmpty() || !grossCents || !minHoursError.isEmpty()) return;
  ServiceFields fields;
  fields.name = name;
  const QString description = description_->toPlainText().trimmed();
  // A description of blanks only is left unset instead of being saved as an empty text.
  if (!description.isEmpty()) fields.description = description;
  fields.categoryId = categoryId_;
  fields.pricingMode = mode_;
  fields.minDurationHours = minHours;
  fields.unitPriceCents = *grossCents;
  // A price kept as stored keeps its stored net; a typed one is split in whole pesos.
  fields.netPriceCents = service_ && *grossCents == service_->unitPriceCents
                             ? service_->netPriceCents
                             : *pesosToCents(splitGrossPrice(centsToPesos(*grossCents), taxRate_).net);
  // Without the switch, that is for a new service, the service is created active.
  fields.active = active_ ? active_->isChecked() : true;
  // A missing id asks for a new service; a present one updates the service being edited.
  notifier_->save(service_ ? std::optional<QString>(service_->id) : std::nullopt, fields);
}

// Works on a copy of the state, so the failure message stays valid and the branches stay
// consistent even though reset() changes the notifier. Any state but loading enables the fields
// again, so after a failure the user can correct and retry.
void ServiceFormPage::render() {
  const auto state = notifier_->state();
  const bool busy = state.kind == CatalogFormState::Kind::loading;
  for (QWidget* w : std::initializer_list<QWidget*>{name_, description_, category_, minHours_, submit_}) w->setEnabled(!busy);
  price_->setEnabled(!busy);
  if (active_) active_->setEnabled(!busy);
  if (delete_) delete_->setEnabled(!busy);
  submit_->setText(busy ? QStringLiteral("…") : (service_ ? QStringLiteral("Guardar cambios") : QStringLiteral("Crear servicio")));
  if (state.kind == CatalogFormState::Kind::success || state.kind == CatalogFormState::Kind::deleted) {
    Q_EMIT closeRequested();
  } else if (state.kind == CatalogFormState::Kind::failure) {
    SnackBar::show(this, state.message, SnackBarKind::error);
    // Clears the failure once it has been shown, so a later change does not report it again.
    notifier_->reset();
  }
}

void openServiceFormDialog(Scope& scope, QWidget* context, std::optional<ServiceEntity> service,
                           std::function<void()> closed) {
  // The form only asks to be closed; the dialog does the closing. Using the dialog as the
  // connection's context drops the connection when the dialog is destroyed.
  auto* form = new ServiceFormPage(scope, std::move(service));
  form->setMaximumHeight(780);
  auto* dialog = openFormDialog(context, form, 620, std::move(closed), QStringLiteral("ServiceFormDialog"));
  QObject::connect(form, &ServiceFormPage::closeRequested, dialog, [dialog] { dialog->finishWith(true); });
}

// ---- page

ServicesPage::ServicesPage(Scope& scope, AppRouter& router, QWidget* parent)
    : QWidget(parent),
      scope_(scope),
      notifier_(scope.read(serviceListNotifierProvider)),
      session_(scope.read(sessionProvider)) {
  setObjectName(QStringLiteral("ServicesPage"));
  auto* bodyHost = new QWidget;
  auto* column = new QVBoxLayout(bodyHost);
  column->setContentsMargins(16, 8, 16, 0);
  column->setSpacing(8);

  notice_ = new QFrame(bodyHost);
  notice_->setObjectName(QStringLiteral("PosSkipsServicesNotice"));
  notice_->setProperty("card", true);
  auto* noticeRow = new QHBoxLayout(notice_);
  noticeRow->setContentsMargins(12, 8, 8, 8);
  auto* noticeText = new QLabel(
      QStringLiteral("El punto de venta no busca servicios: el negocio está configurado para vender solo productos."),
      notice_);
  noticeText->setWordWrap(true);
  applyTextStyle(noticeText, AppTextStyles::bodyMedium());
  // The icon is drawn: the circled letter is missing from the interface font.
  auto* noticeIcon = new QLabel(notice_);
  noticeIcon->setObjectName(QStringLiteral("PosSkipsServicesIcon"));
  // The colour and the screen's pixel ratio are baked into the pixmap, so it has to be painted
  // again whenever the theme changes.
  const auto paintNoticeIcon = [noticeIcon] {
    noticeIcon->setPixmap(
        iconPixmap(AppIcon::info, AppTheme::of(noticeIcon).colors.onSurfaceVariant, 18, noticeIcon->devicePixelRatioF()));
  };
  paintNoticeIcon();
  redrawOnThemeChange(noticeIcon, paintNoticeIcon);
  noticeRow->addWidget(noticeIcon);
  noticeRow->addWidget(noticeText, 1);
  sellBoth_ = new QPushButton(QStringLiteral("Vender también servicios"), notice_);
  sellBoth_->setObjectName(QStringLiteral("SellBoth"));
  sellBoth_->setProperty("variant", QStringLiteral("text"));
  sellBoth_->setAutoDefault(false);
  connect(sellBoth_, &QPushButton::clicked, this, &ServicesPage::sellBoth);
  noticeRow->addWidget(sellBoth_);
  column->addWidget(notice_);

  search_ = new SearchTextField(QStringLiteral("Buscar por nombre…"), false, bodyHost);
  search_->setObjectName(QStringLiteral("ServiceSearch"));
  connect(search_, &SearchTextField::changed, this, [this](const QString& t) { notifier_->search(orgId(), t); });
  column->addWidget(search_);
  total_ = new QLabel(bodyHost);
  total_->setObjectName(QStringLiteral("ServiceTotal"));
  applyTextStyle(total_, AppTextStyles::productSub());
  setThemedTextColor(total_, serviceMutedTone);
  column->addWidget(total_);

  list_ = new PagedRowList;
  list_->setObjectName(QStringLiteral("ServiceList"));
  // The floating button's room comes after "Cargar más", not between it and the rows.
  list_->column()->setContentsMargins(0, 0, 0, 8);
  list_->setEndPadding(88);
  list_->column()->setSpacing(8);
  body_ = new ListStateView(list_, QString(), [this] { notifier_->load(orgId()); }, bodyHost);
  // The list's "Cargar más" shows rows in hand; the next ones are read behind it.
  connect(list_->moreButton(), &QPushButton::clicked, this, &ServicesPage::loadAhead);
  column->addWidget(body_, 1);

  // One action serves both places: the buttons of the app bar and the floating button run the same
  // callback.
  const ListPrimaryAction primary{QStringLiteral("Nuevo servicio"), [this] { openForm(std::nullopt); }};
  // A refresh asks the shown search again without passing through loading.
  auto* refresh = refreshAction(this, [this] { notifier_->refresh(orgId(), search_->text()); });
  auto* frame = new ProductsModuleScaffold(router, ProductsTab::servicios, new DesktopConstrained(bodyHost),
                                           QList<QWidget*>{refresh} + primary.appBarActions(this), this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(frame);
  primary.fab(this)->setObjectName(QStringLiteral("NewServiceFab"));

  // The signals report only later changes, so each render function is also called once here to
  // draw the current state. The list itself is not requested until the page is first shown.
  const auto settings = scope.read(orgSellingSettingsProvider);
  connect(settings.get(), &NotifierBase::changed, this, &ServicesPage::renderNotice);
  connect(notifier_.get(), &NotifierBase::changed, this, &ServicesPage::render);
  renderNotice();
  render();
}

// Empty when there is no session. sellBoth() checks for that; the list calls pass it on to the
// notifier as it is.
QString ServicesPage::orgId() const {
  const auto s = session_->session();
  return s ? s->orgId : QString();
}

// Loads on the first show only: a page that is built but never shown requests nothing, and coming
// back to it keeps the rows and the search.
void ServicesPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (loaded_) return;
  loaded_ = true;
  notifier_->load(orgId());
}

void ServicesPage::renderNotice() {
  notice_->setVisible(scope_.read(orgSellingSettingsProvider)->state().sells == OrgSells::products);
  sellBoth_->setEnabled(!busy_);
}

// Saves that the business sells both products and services. busy_ blocks a second press until the
// answer, and both outcomes must clear it or the button would stay disabled.
void ServicesPage::sellBoth() {
  const QString org = orgId();
  if (org.isEmpty() || busy_) return;
  busy_ = true;
  renderNotice();
  auto writer = scope_.read(orgSellsWriterProvider);
  onUi(
      attempt([&] { return writer->save(org, OrgSells::both); }), this,
      [this](const OrgSettingsEntity&) {
        busy_ = false;
        renderNotice();
      },
      [this](const Failure&) {
        busy_ = false;
        renderNotice();
        SnackBar::show(this, QStringLiteral("No se pudo cambiar. Revisa la conexión."), SnackBarKind::error);
      });
}

// Without a service the form creates one. The list is refreshed however the dialog closed, because
// the callback does not say whether anything was saved. If the list is not loaded at that moment,
// the refresh runs with an empty search.
void ServicesPage::openForm(std::optional<ServiceEntity> service) {
  QPointer<ServicesPage> self(this);
  openServiceFormDialog(scope_, this, std::move(service), [self] {
    if (!self) return;
    const auto* loaded = std::get_if<ServiceListLoaded>(&self->notifier_->state());
    self->notifier_->refresh(self->orgId(), loaded ? loaded->search : QString());
  });
}

QWidget* ServicesPage::card(const ServiceEntity& s) {
    // The card keeps its own copy of the service, because the reference belongs to a list that a
    // later state can replace before the tap.
    auto* card = new TappableCard([this, copy = s] { openForm(copy); }, list_->rowsWidget());
    card->setObjectName(QStringLiteral("ServiceCard"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    auto* icon = new QLabel(QStringLiteral("🛠"), card);
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    auto* nameRow = new QHBoxLayout;
    // The name and the category path come from the catalogue as stored: one line each,
    // cut to the card's width, so "INACTIVO" and the chevron stay in view.
    QLabel* name = serverLine(s.name, card);
    name->setObjectName(QStringLiteral("ServiceName"));
    applyTextStyle(name, AppTextStyles::productName());
    if (!s.active) setThemedTextColor(name, serviceMutedTone);
    nameRow->addWidget(name, 1);
    if (!s.active) nameRow->addWidget(new QLabel(QStringLiteral("INACTIVO"), card));
    texts->addLayout(nameRow);
    QLabel* price = serverLine(serviceCardPrice(s), card);
    price->setObjectName(QStringLiteral("ServicePrice"));
    applyTextStyle(price, AppTextStyles::productSub());
    setThemedTextColor(price, serviceMutedTone);
    texts->addWidget(price);
    row->addLayout(texts, 1);
    row->addWidget(new QLabel(QStringLiteral("›"), card));
    return card;
}

// Suppose kPageSize is 20 and 40 services have been read: with 20 rows shown, 20 + 20 is not above
// 40 and nothing is read; with 40 shown, 60 is, and the next ones are requested. Outside the
// loaded state it does nothing.
void ServicesPage::loadAhead() {
  const auto* loaded = std::get_if<ServiceListLoaded>(&notifier_->state());
  // The rows of the list's next page are read once the user reaches the last page read.
  if (loaded && loaded->hasMore() && list_->shownRows() + PagedRowList::kPageSize > loaded->services.size())
    notifier_->loadMore(orgId());
}

void ServicesPage::render() {
  const auto& state = notifier_->state();
  const auto* loaded = std::get_if<ServiceListLoaded>(&state);
  // Must run before the early returns, so every render records whether it saw a read in progress.
  // afterMore is then true only when the render just before this one did, and a loading or failure
  // state resets it.
  const bool afterMore = std::exchange(wasLoadingMore_, loaded && loaded->loadingMore);
  total_->setVisible(loaded != nullptr);
  if (std::holds_alternative<ServiceListLoading>(state)) {
    body_->showLoading();
    return;
  }
  if (const auto* failure = std::get_if<ServiceListFailure>(&state)) {
    body_->showFailure(failure->message);
    return;
  }
  // Loading and failure have returned by now, so loaded is taken as set from here on.
  total_->setText(countText(loaded->total, QStringLiteral("servicio"), QStringLiteral("servicios")));
  // An empty answer to a search offers to clear it; an empty catalogue invites the user to create
  // the first service. Either one replaces the rows on screen, so the next rows to arrive are laid
  // out afresh, not appended.
  if (loaded->services.isEmpty()) {
    if (!loaded->search.isEmpty())
      body_->showEmpty(ListStateMessage{{}, {}, QStringLiteral("Sin resultados para esta búsqueda."), {},
                                        QStringLiteral("Limpiar búsqueda"), [this] { search_->clearSearch(); }});
    else
      body_->showEmpty(ListStateMessage{{}, {}, QStringLiteral("Aún no hay servicios.\nCrea el primero."), {}, {}, {}});
    return;
  }
  // Rows read since the last render at the end of the same list ("Cargar más" reads
  // the next ones ahead of the user): the rows on screen stay, the new ones wait behind
  // the list's own "Cargar más".
  if (loaded->loadingMore) return;
  // The row builder holds its own copy of the list, since the rows behind "Cargar más" may be
  // built after the notifier's state has moved on.
  const auto rowFor = [this, services = loaded->services](int index) -> QWidget* { return card(services.at(index)); };
  if (afterMore && body_->shown() == ListStateView::Shown::loaded && shownSearch_ == loaded->search) {
    // With 40 rows listed and 60 now read, the list learns of 60 while the number on screen stays
    // as it was. If the count did not grow, the list is left untouched.
    if (loaded->services.size() > listed_) {
      listed_ = loaded->services.size();
      list_->updateRows(int(listed_), rowFor, {}, list_->shownRows());
    }
    return;
  }
  // The same search answered again (a refresh, a saved form) keeps the list's place.
  const bool samePlace = body_->shown() == ListStateView::Shown::loaded && shownSearch_ == loaded->search;
  // Set only after samePlace has been worked out, otherwise every search would look like the one
  // on screen. Before the first rows shownSearch_ holds nothing, which differs even from an empty
  // search, so the first list starts at the top.
  shownSearch_ = loaded->search;
  listed_ = loaded->services.size();
  list_->setRows(int(listed_), rowFor, samePlace);
  body_->showLoaded();
}

}  // namespace morvia
