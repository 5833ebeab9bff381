/*
 * Lets a cashier attach a customer to a sale by RUT, by name or by creating one. Handlers change a
 * few state members (the customer, required, expanded, loading, the error) and then call render(),
 * which derives visibility, texts and icons from them; a change without a render() stays unseen.
 * The three ways in meet in choose(), which emits the choice, while the stored customer changes
 * only when the owner calls setCustomer(). Services are called through onUi(), with one callback
 * for the result and one for the failure. The name search is a sheet of its own that numbers its
 * searches to drop late answers.
 */
#include "core/widgets/customer_sale_field.h"

#include "core/widgets/icon_button.h"

#include "core/providers/core_providers.h"
#include "core/providers/on_ui.h"
#include "core/theme/app_theme.h"
#include "core/utils/rut.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/field_frame.h"
#include "core/providers/future_steps.h"
#include "core/widgets/overlays.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/initial_focus.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {


// Style sheet rules that select on a dynamic property are matched when a widget is polished, so a
// changed "muted" shows only after this round.
void repolish(QWidget* w) {
  w->style()->unpolish(w);
  w->style()->polish(w);
}

QPushButton* textButton(const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setProperty("variant", QStringLiteral("text"));
  // Inside a dialog an auto-default button can be clicked by Return, which in the RUT input must
  // start the lookup instead.
  b->setAutoDefault(false);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

}  // namespace

// ---- Name search -------------------------------------------------------------------

CustomerNameSearchSheet::CustomerNameSearchSheet(std::shared_ptr<CustomerLookupService> service,
                                                 std::shared_ptr<Clock> clock, QString orgId, QWidget* parent)
    : SearchSheetBase(QString(), QStringLiteral("Nombre o RUT…"), parent),
      service_(std::move(service)),
      clock_(std::move(clock)),
      orgId_(std::move(orgId)),
      debounce_(clock_.get(), this, kDebounceMs) {
  // The inner lambda reads the field when the delay ends, so the search uses the text in the box
  // at that moment, not the one that scheduled it.
  connect(searchField(), &SearchTextField::changed, this,
          [this] { debounce_.schedule([this] { search(searchField()->text().trimmed()); }); });
  // The field has already passed the empty text to `changed`, so the debounced search
  // with it still runs once more; the list does not wait for it.
  connect(searchField(), &SearchTextField::cleared, this, [this] { search(QString()); });
  // The list is requested before anything is typed. This counts as a search, so searchesStarted()
  // is already 1 after construction.
  search(QString());
}

void CustomerNameSearchSheet::search(const QString& text) {
  // Answers may arrive out of order. If search 2 answers after search 3 has started, its captured
  // 2 no longer equals generation_ and both callbacks ignore it, so neither old rows nor an old
  // error replace the newer state.
  const int generation = ++generation_;
  showLoading();
  onUi(
      attempt([&] { return service_->search(orgId_, text); }), this,
      [this, generation](const QList<CustomerEntity>& customers) {
        if (generation != generation_) return;
        QList<Row> rows;
        // The row carries the whole entity as its value, because the sheet's result is read back
        // as a CustomerEntity.
        for (const CustomerEntity& c : customers) rows.append(Row{c.name, c.rut, avatarLetter(c.name), QVariant::fromValue(c)});
        if (rows.isEmpty())
          showMessage(QStringLiteral("Sin resultados en este terminal"));
        else
          showRows(rows);
      },
      [this, generation](const Failure& failure) {
        if (generation == generation_) showMessage(QStringLiteral("Error al buscar clientes: ") + failure.message());
      });
}

Future<std::optional<CustomerEntity>> openCustomerNameSearch(QWidget* context,
                                                              std::shared_ptr<CustomerLookupService> service,
                                                              std::shared_ptr<Clock> clock, const QString& orgId) {
  // An exception while the sheet is being built becomes a failed future, so callers have a single
  // error path.
  try {
    auto* content = new CustomerNameSearchSheet(std::move(service), std::move(clock), orgId);
    content->setContentsMargins(0, 4, 0, 8);
    auto* sheet = new BottomSheet(context, content, SheetExtent{0.7, 0.4, 0.95});
    // The sheet is the connection's context object, so the connection ends with it and the
    // captured pointer is not used afterwards.
    QObject::connect(content, &SearchSheetBase::chosen, sheet, [sheet](const QVariant& v) { sheet->finishWith(v); });
    return presentForResult<CustomerEntity>(sheet);
  } catch (...) {
    return failedFuture<std::optional<CustomerEntity>>(Failure::from(std::current_exception()));
  }
}

// ---- The field ---------------------------------------------------------------------

CustomerSaleFieldSources::CustomerSaleFieldSources(Scope& scope)
    : lookupService(scope, customerLookupServiceProvider),
      createSheet(scope, customerCreateSheetProvider),
      clock(scope, clockProvider) {}

CustomerSaleField::CustomerSaleField(Scope& scope, QString orgId, QWidget* parent)
    : CustomerSaleField(CustomerSaleFieldSources(scope), std::move(orgId), parent) {}

CustomerSaleField::CustomerSaleField(const CustomerSaleFieldSources& sources, QString orgId, QWidget* parent)
    : QWidget(parent),
      lookupService_(sources.lookupService),
      createSheet_(sources.createSheet),
      clock_(sources.clock),
      orgId_(std::move(orgId)) {
  // Widgets are built once here and then only shown, hidden or refilled. The render() that ends
  // the constructor sets the first state: no customer and not expanded, so just the header with
  // "Agregar".
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  icon_ = new QLabel(this);
  icon_->setFixedSize(20, 20);
  auto* names = new QVBoxLayout;
  names->setSpacing(0);
  title_ = new QLabel(this);
  title_->setTextFormat(Qt::PlainText);
  // The name's length must not set the field's minimum width: a long name is cut off in the label,
  // and render() puts it whole in the tool tip.
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  rutLabel_ = new QLabel(this);
  rutLabel_->setTextFormat(Qt::PlainText);
  rutLabel_->setProperty("muted", true);
  rutLabel_->setFont(AppTextStyles::productSub().font());
  names->addWidget(title_);
  names->addWidget(rutLabel_);
  add_ = textButton(QStringLiteral("Agregar"), this);
  remove_ = new QToolButton(this);
  remove_->setAutoRaise(true);
  remove_->setIconSize(QSize(20, 20));
  remove_->setToolTip(QStringLiteral("Quitar cliente"));
  remove_->setAccessibleName(QStringLiteral("Quitar cliente"));
  markDestructive(remove_);
  header->addWidget(icon_);
  header->addLayout(names, 1);
  header->addWidget(add_);
  header->addWidget(remove_);
  column->addLayout(header);

  inputBox_ = new QWidget(this);
  auto* inputColumn = new QVBoxLayout(inputBox_);
  inputColumn->setContentsMargins(0, 0, 0, 0);
  inputColumn->setSpacing(4);
  inputColumn->addWidget(makeFieldLabel(QStringLiteral("RUT"), inputBox_));
  auto* inputRow = new QHBoxLayout;
  inputRow->setSpacing(8);
  rut_ = new QLineEdit(inputBox_);
  rut_->setProperty("dense", true);
  rut_->setPlaceholderText(QStringLiteral("Ej: ") + QLatin1String(kPersonRutExample));
  rut_->setAccessibleName(QStringLiteral("RUT"));
  lookup_ = makeFilledIconButton(QIcon(), QStringLiteral("Buscar"), inputBox_);
  busy_ = new BusyIndicator(18, 2, inputBox_);
  // Stands in for the lookup button while loading, at a fixed icon button size so that the RUT
  // input beside it does not change width.
  busyBox_ = new QWidget(inputBox_);
  busyBox_->setFixedSize(kIconButtonSize, kIconButtonSize);
  auto* busyLayout = new QVBoxLayout(busyBox_);
  busyLayout->setContentsMargins(0, 0, 0, 0);
  busyLayout->addWidget(busy_, 0, Qt::AlignCenter);
  inputRow->addWidget(rut_, 1);
  inputRow->addWidget(lookup_);
  inputRow->addWidget(busyBox_);
  busyBox_->setVisible(false);
  inputColumn->addLayout(inputRow);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(4);
  byName_ = textButton(QStringLiteral("Buscar por nombre"), inputBox_);
  none_ = textButton(QStringLiteral("Sin cliente"), inputBox_);
  buttons->addWidget(byName_);
  buttons->addWidget(none_);
  buttons->addStretch(1);
  inputColumn->addLayout(buttons);
  column->addWidget(inputBox_);

  errorLabel_ = makeFieldError(this);
  requiredLabel_ = makeFieldError(this);
  column->addWidget(errorLabel_);
  column->addWidget(requiredLabel_);

  connect(add_, &QPushButton::clicked, this, [this] {
    expanded_ = true;
    render();
    // The input has only just been made visible, so the focus waits for the next turn of the event
    // loop, and visibility is checked again because the state may have changed by then.
    QTimer::singleShot(0, this, [this] {
      if (rut_->isVisible()) rut_->setFocus(Qt::OtherFocusReason);
    });
  });
  connect(remove_, &QToolButton::clicked, this, [this] { choose(std::nullopt); });
  connect(rut_, &QLineEdit::returnPressed, this, &CustomerSaleField::lookup);
  connect(lookup_, &QPushButton::clicked, this, &CustomerSaleField::lookup);
  connect(byName_, &QPushButton::clicked, this, &CustomerSaleField::searchByName);
  // Closes the input without emitting: it is open only while no customer is chosen, so the owner
  // has nothing new to learn.
  connect(none_, &QPushButton::clicked, this, [this] {
    expanded_ = false;
    error_.clear();
    render();
  });
  render();
}

// Emits nothing, so an owner may call it from its customerChanged handler without starting a loop.
// The expanded state and the error stay as they were.
void CustomerSaleField::setCustomer(const std::optional<CustomerEntity>& customer) {
  customer_ = customer;
  render();
}

void CustomerSaleField::setRequired(bool required) {
  // Only the change from optional to required opens the input. Repeating setRequired(true) does
  // not reopen it, and setRequired(false) does not close it.
  if (required && !required_ && !customer_) expanded_ = true;
  required_ = required;
  render();
}

void CustomerSaleField::setRequiredMessage(const QString& message) {
  requiredMessage_ = message;
  render();
}

void CustomerSaleField::openAndFocus() {
  if (customer_) return;
  if (!expanded_) {
    expanded_ = true;
    render();
  }
  // A customer may be set before the timer fires, hence the second check. isVisibleTo(this) asks
  // whether the input is shown within the field, even if the field itself is not on screen yet.
  QTimer::singleShot(0, this, [this] {
    if (!customer_ && rut_->isVisibleTo(this)) rut_->setFocus(Qt::OtherFocusReason);
  });
}

bool CustomerSaleField::isEditing() const { return rut_->hasFocus(); }

QString CustomerSaleField::requirementText() const {
  if (!required_) return QString();
  if (!customer_) return requiredMessage_;
  if (!isValidRut(customer_->rut)) return QString::fromUtf8(kInvalidRutMessage);
  return QString();
}

QStringList CustomerSaleField::messages() const {
  QStringList result;
  if (!error_.isEmpty()) result << error_;
  if (const QString required = requirementText(); !required.isEmpty()) result << required;
  return result;
}

void CustomerSaleField::lookup() {
  // Return and the button both lead here. Unlike name searches, lookups carry no number, so this
  // flag alone keeps two from overlapping; both callbacks must reset it or the input stays
  // disabled.
  if (loading_) return;
  const QString text = rut_->text().trimmed();
  if (text.isEmpty()) {
    error_ = QString::fromUtf8(kEmptyRutMessage);
    render();
    return;
  }
  loading_ = true;
  error_.clear();
  render();
  // get() is called inside the attempt so that an unbound service ends in the failure callback
  // like a failed lookup.
  onUi(
      attempt([&] { return lookupService_.get()->findByRut(orgId_, text); }),
      this,
      [this, text](const CustomerLookup& outcome) {
        loading_ = false;
        switch (outcome.kind) {
          case CustomerLookup::Kind::found:
            choose(outcome.customer);
            return;
          // render() first ends the loading state, then the create form opens with the RUT as it
          // was when the lookup began. Returning here skips the focus call below, which would
          // compete with the form.
          case CustomerLookup::Kind::notFound:
            render();
            createWithRut(normalizeRut(text));
            return;
          case CustomerLookup::Kind::offline:
            error_ = QString::fromUtf8(kOfflineMessage);
            break;
          case CustomerLookup::Kind::invalidCheckDigit:
            error_ = QString::fromUtf8(kInvalidCheckDigitMessage);
            break;
        }
        // The order matters: render() enables the input again, and a disabled widget does not take
        // the focus.
        render();
        rut_->setFocus(Qt::OtherFocusReason);
      },
      [this](const Failure& failure) {
        loading_ = false;
        error_ = QStringLiteral("No se pudo buscar el cliente: ") + failure.message();
        render();
        rut_->setFocus(Qt::OtherFocusReason);
      });
}

// The signal goes first, so an owner that answers it directly with setCustomer() has updated
// customer_ before the last render(). Passing none removes the customer: a required sale reopens
// the RUT input, an optional one goes back to "Agregar". The typed RUT is cleared only when a
// customer was chosen.
void CustomerSaleField::choose(const std::optional<CustomerEntity>& customer) {
  Q_EMIT customerChanged(customer);
  expanded_ = customer ? false : required_;
  error_.clear();
  if (customer) rut_->clear();
  render();
}

void CustomerSaleField::createWithRut(const QString& rut) {
  onUi(
      attempt([&] { return createSheet_.get()->open(this, rut); }),
      this,
      [this](const std::optional<CustomerEntity>& created) {
        // Dismissed without creating anyone: the typed RUT stays in the input for another try.
        if (!created) return;
        onUi(
            attempt([&] { return lookupService_.get()->cacheLocally(*created); }), this,
            [this, created] { choose(created); },
            [this, created](const Failure& failure) {
              // The customer exists on the server; the sale can carry it even though
              // this terminal could not keep a copy.
              choose(created);
              // Must follow choose(), which clears error_; set earlier, the message would be lost.
              error_ = QStringLiteral("El cliente se creó, pero no se pudo guardar en este terminal: ") + failure.message();
              render();
            });
      },
      [this](const Failure& failure) {
        error_ = failure.message();
        render();
      });
}

void CustomerSaleField::searchByName() {
  onUi(
      attempt([&] { return openCustomerNameSearch(this, lookupService_.get(), clock_.get(), orgId_); }), this,
      [this](const std::optional<CustomerEntity>& customer) {
        // None means the sheet was closed without a pick. Handing it to choose() would emit an
        // empty choice to the owner.
        if (customer) choose(customer);
      },
      [this](const Failure& failure) {
        error_ = failure.message();
        render();
      });
}

// Safe to repeat at any time, since it reads state and changes none. Without a customer either
// "Agregar" or the input box shows, depending on expanded_; with one, both hide and the remove
// button appears.
void CustomerSaleField::render() {
  const ColorScheme c = AppTheme::of(this).colors;
  const bool chosen = customer_.has_value();
  icon_->setPixmap(iconPixmap(AppIcon::person, c.onSurfaceVariant, 20, devicePixelRatioF()));
  add_->setIcon(appIcon(AppIcon::add, c.primary, 18));
  remove_->setIcon(appIcon(AppIcon::close, c.onSurfaceVariant, 20));
  lookup_->setIcon(appIcon(AppIcon::search, c.onPrimary, 20));
  if (chosen) {
    title_->setText(customer_->name);
    title_->setToolTip(customer_->name);
    title_->setFont(AppTextStyles::productName().font());
    rutLabel_->setText(customer_->rut);
  } else {
    title_->setText(QStringLiteral("Cliente"));
    title_->setToolTip(QString());
    title_->setFont(AppTextStyles::bodyMedium().font());
  }
  title_->setProperty("muted", !chosen);
  repolish(title_);
  rutLabel_->setVisible(chosen);
  add_->setVisible(!chosen && !expanded_);
  remove_->setVisible(chosen);
  // Taken before setVisible() so that the code below can tell an input that just appeared from one
  // already open, which must not pull the focus on each render. isHidden() tells the box's own
  // setting, whatever its parents' visibility.
  const bool inputWasHidden = inputBox_->isHidden();
  inputBox_->setVisible(!chosen && expanded_);
  rut_->setEnabled(!loading_);
  lookup_->setEnabled(!loading_);
  lookup_->setVisible(!loading_);
  busyBox_->setVisible(loading_);
  byName_->setEnabled(!loading_);
  none_->setEnabled(!loading_);
  // A required sale offers no way to close the input without a customer.
  none_->setVisible(!required_);
  setFieldError(errorLabel_, error_);
  setFieldError(requiredLabel_, requirementText());
  // The RUT input takes the focus when it appears.
  if (inputWasHidden && !inputBox_->isHidden() && isVisible())
    QTimer::singleShot(0, this, [this] {
      if (rut_->isVisible() && rut_->isEnabled()) rut_->setFocus(Qt::OtherFocusReason);
    });
}

void CustomerSaleField::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A field that first shows with the RUT input open puts the focus there.
  if (!shownOnce_ && !inputBox_->isHidden())
    QTimer::singleShot(0, this, [this] {
      if (rut_->isVisible() && rut_->isEnabled()) rut_->setFocus(Qt::OtherFocusReason);
    });
  // Later shows, such as restoring a minimized window, leave the focus where it is.
  shownOnce_ = true;
}

void CustomerSaleField::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The icons are drawn in theme colours, so a theme switch needs them made again.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) render();
}

}  // namespace morvia
