/*
 * Records what arrived of a purchase order: quantities, costs, sale prices, the destination
 * location and the supplier invoice. Loading runs in a chain: the order, then its products'
 * catalogue values, then the store and its price list. Only the end of that chain fills the page's
 * fields and draws the form. What the user types is kept in those fields rather than in the
 * widgets, so the form can be torn down and rebuilt at will. Submitting checks the input, asks for
 * confirmation and hands the save to the notifier, whose state changes then close the page or show
 * the error. The store's locations load on their own and redraw just their part.
 */
#include "features/purchases/presentation/pages/purchase_reception_page.h"

#include "core/providers/core_providers.h"
#include "core/providers/future_steps.h"
#include "core/providers/on_ui.h"
#include "core/theme/app_theme.h"
#include "core/utils/checked_money.h"
#include "core/utils/money.h"
#include "core/utils/number_text.h"
#include "core/utils/peso_input.h"
#include "core/widgets/focus_rules.h"
#include "core/widgets/form_scroll_area.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/clp_price_field.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/number_field.h"
#include "core/widgets/once_per_intent.h"
#include "core/widgets/overlays.h"
#include "core/widgets/small_views.h"
#include "core/widgets/snack_bar.h"
#include "features/catalog/presentation/providers/catalog_providers.h"
#include "features/catalog/presentation/providers/product_lookups.h"
#include "features/device/presentation/providers/org_stores_provider.h"
#include "features/price_lists/data/price_list_grpc_datasource.h"
#include "features/price_lists/presentation/providers/price_list_providers.h"
#include "features/purchases/presentation/providers/purchase_providers.h"
#include "features/purchases/presentation/widgets/purchase_dialogs.h"
#include "features/purchases/presentation/widgets/purchase_form_widgets.h"
#include "features/purchases/presentation/widgets/purchases_list_frame.h"
#include "features/stock/presentation/providers/stock_providers.h"

#include <QtCore/QHash>
#include <QtCore/QPromise>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// Cost and general price in cents, and the tax rate as a percentage. The zeros matter: looking up
// a product that could not be read gives a default-built value, so its line starts with cost,
// price and rate at 0.
struct CatalogValues {
  qint64 costCents = 0;
  qint64 priceCents = 0;
  double rate = 0;
};

// Empties a layout, nested layouts included. Widgets go through deleteLater because the caller is
// often a click handler of a button inside this same layout, which must outlive its own signal. A
// nested layout is itself the item, so once its contents are cleared the delete below frees it.
void clearBox(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    if (QLayout* l = item->layout()) clearBox(l);
    delete item;
  }
}

QLabel* pill(const QString& text, const QColor& background, const QColor& color, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; border-radius: 8px; padding: 2px 8px; font-size: 12px; }")
                       .arg(background.name(), color.name()));
  return l;
}

// An unknown location type falls back to the pin, so a new type from the server still gets an
// icon.
PurchaseIcon locationIcon(const QString& type) {
  if (type == QLatin1String("warehouse")) return PurchaseIcon::warehouse;
  if (type == QLatin1String("floor")) return PurchaseIcon::shop;
  if (type == QLatin1String("cold")) return PurchaseIcon::fridge;
  if (type == QLatin1String("display")) return PurchaseIcon::eye;
  return PurchaseIcon::pin;
}

// Reads each product of the order through the catalogue; a missing or failed product
// gets no values.
void readCatalogValues(Scope& scope, QObject* context, const QStringList& ids,
                       std::function<void(QHash<QString, CatalogValues>)> done) {
  auto values = std::make_shared<QHash<QString, CatalogValues>>();
  // The count starts at the full number of ids, so lookups that answer at once inside the loop
  // cannot reach zero early. With three ids of which two are already loaded, it goes 3, 2, 1
  // during the loop and reaches 0 when the third answers.
  auto left = std::make_shared<int>(int(ids.size()));
  // Without ids no lookup would ever bring the count to zero, so the empty answer is given here.
  if (ids.isEmpty()) {
    done({});
    return;
  }
  // Each lookup loads once; dropping it afterwards makes the next reception read the
  // catalogue again (after this one may have changed costs and prices).
  Scope* owner = &scope;
  // Queued, so the lookups are dropped after the current change signal and done() have returned,
  // not while a notifier is still emitting. If the context is destroyed first, Qt discards the
  // call.
  auto release = [owner, ids, context] {
    QMetaObject::invokeMethod(
        context, [owner, ids] {
          for (const QString& id : ids) owner->invalidate(productByIdProvider, id);
        },
        Qt::QueuedConnection);
  };
  for (const QString& id : ids) {
    auto lookup = scope.read(productByIdProvider, id);
    // Returns false while the lookup is still loading and true once it has been counted. A failed
    // or missing product is counted too, just without values, so one bad product cannot hold up
    // the reception. The captured lookup keeps the notifier alive until then.
    auto settle = [values, left, done, id, lookup, release]() {
      const auto& s = lookup->state();
      if (s.isLoading()) return false;
      if (s.hasValue() && s.value()) {
        const ProductEntity& p = *s.value();
        // An exempt product gets rate 0 whatever rate its record carries.
        values->insert(id, CatalogValues{p.costCents, p.unitPriceCents, p.isTaxExempt ? 0 : p.taxRatePct});
      }
      if (--*left == 0) {
        release();
        done(*values);
      }
      return true;
    };
    // Tried once before connecting, because a lookup that is already loaded may send no further
    // change. Otherwise the guard owns the connection: deleting it disconnects the handler and
    // lets go of the lookup held there, and as a child of the context it also goes away with the
    // page.
    if (!settle()) {
      auto* guard = new QObject(context);
      QObject::connect(lookup.get(), &NotifierBase::changed, guard, [settle, guard] {
        if (settle()) guard->deleteLater();
      });
    }
  }
}

}  // namespace

// Gives a short Spanish date whatever the system language: day 5 of month 3 in 2030 reads "5 mar
// 2030". The date must be valid, since month() is 0 for a null QDate and the table is indexed with
// month - 1.
QString shortInvoiceDate(const QDate& date) {
  static const char* const kMonths[] = {"ene", "feb", "mar", "abr", "may", "jun",
                                        "jul", "ago", "sep", "oct", "nov", "dic"};
  return QStringLiteral("%1 %2 %3").arg(date.day()).arg(QLatin1String(kMonths[date.month() - 1])).arg(date.year());
}

// Builds the fixed frame (title bar, body, bottom bar) once; rebuild() later replaces only what is
// inside the body. The notifier may be shared with the caller, and its state then reaches both.
PurchaseReceptionPage::PurchaseReceptionPage(Scope& scope, const PurchaseSummaryEntity& purchase,
                                             std::shared_ptr<PurchaseFormNotifier> notifier, QWidget* parent)
    : QWidget(parent),
      scope_(scope),
      clock_(scope.read(clockProvider)),
      purchase_(purchase),
      notifier_(std::move(notifier)) {
  setObjectName(QStringLiteral("PurchaseReceptionPage"));
  // Without a notifier from the caller the page makes its own through the provider's factory.
  if (!notifier_) notifier_ = (*scope.read(purchaseFormNotifierProvider))();
  locations_ = scope.read(storeLocationsProvider, purchase_.storeId);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 8);
  outer->setSpacing(0);
  const DialogTitleBar bar = makeDialogTitleBar(QStringLiteral("Recibir ") + purchase_.purchaseNumber, this);
  connect(bar.close, &QToolButton::clicked, this, [this] { Q_EMIT finished(false); });
  outer->addWidget(bar.bar);
  auto* content = new QWidget(this);
  body_ = new QVBoxLayout(content);
  body_->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(content, 1);
  bottomBar_ = new QWidget(this);
  auto* row = new QHBoxLayout(bottomBar_);
  row->setContentsMargins(16, 8, 16, 8);
  row->addStretch(1);
  cancel_ = new QPushButton(QStringLiteral("Cancelar"), bottomBar_);
  cancel_->setProperty("variant", QStringLiteral("outlined"));
  cancel_->setAutoDefault(false);
  connect(cancel_, &QPushButton::clicked, this, [this] { Q_EMIT finished(false); });
  confirm_ = new BusyButton(QStringLiteral("Confirmar recepción"), QStringLiteral("filled"), PurchaseIcon::check, bottomBar_);
  markOncePerIntent(confirm_);
  confirm_->setObjectName(QStringLiteral("ConfirmReception"));
  connect(confirm_, &QPushButton::clicked, this, &PurchaseReceptionPage::submit);
  row->addWidget(cancel_);
  row->addWidget(confirm_);
  outer->addWidget(bottomBar_);
  // Connected before load() is queued, so no outcome or location answer that follows is missed.
  connect(notifier_.get(), &NotifierBase::changed, this, &PurchaseReceptionPage::onOutcome);
  connect(locations_.get(), &NotifierBase::changed, this, &PurchaseReceptionPage::renderLocations);
  rebuild();
  // Runs from the event loop, after the constructor has returned. The rebuild above only gives the
  // body something to show until then.
  QMetaObject::invokeMethod(this, &PurchaseReceptionPage::load, Qt::QueuedConnection);
}

// Starts or restarts the whole chain; "Reintentar" comes here too. Entries, invoice fields and due
// date are replaced together in the last step, so the form is never drawn from a half-read order.
void PurchaseReceptionPage::load() {
  view_ = View::loading;
  errorText_.clear();
  rebuild();
  // Each load takes a new number and every asynchronous step compares it before touching the page.
  // If load 1 is still waiting when a retry starts load 2, the late answer of load 1 sees 1
  // against 2 and stops.
  const int generation = ++loadGeneration_;
  const auto fail = [this, generation](const Failure& failure) {
    if (generation != loadGeneration_) return;
    errorText_ = QStringLiteral("No se pudo cargar la orden. ") + failure.message();
    view_ = View::failure;
    rebuild();
  };
  onUi(
      notifier_->loadDetail(purchase_.id), this,
      [this, generation, fail](const PurchaseDetailEntity& detail) {
        if (generation != loadGeneration_) return;
        // One id per order line. A product on two lines is listed twice and counted twice, and its
        // values simply land on the same key.
        QStringList ids;
        for (const PurchaseItemEntity& item : detail.items) ids << item.productId;
        readCatalogValues(scope_, this, ids, [this, generation, detail](QHash<QString, CatalogValues> catalog) {
          if (generation != loadGeneration_) return;
          // The store's price list: any failure leaves no list prices.
          auto finish = [this, generation, detail, catalog](std::optional<PriceListEntity> list, bool listFailed) {
            if (generation != loadGeneration_) return;
            detail_ = detail;
            listPriceFailed_ = listFailed;
            // Once the order has moved stock, its lines already carry received quantities and the
            // entries start from those; before that they are prepared as a first reception.
            const bool moved = purchaseMovedStock(detail.summary.status);
            entries_.clear();
            for (const PurchaseItemEntity& item : detail.items) {
              const CatalogValues v = catalog.value(item.productId);
              ReceptionEntry e = moved ? ReceptionEntry::fromEntity(item, v.costCents, v.priceCents)
                                       : ReceptionEntry::forFirstReception(item, v.costCents, v.priceCents);
              if (list) {
                for (const PriceListEntryEntity& entry : list->entries) {
                  // Services are skipped before comparing ids, so a service in the list cannot
                  // lend its price to a product with the same id.
                  if (entry.ref.isService || entry.ref.id != item.productId) continue;
                  e.attachListPrice(ReceptionListPrice{list->name, list->includeTax, v.rate, entry.unitPriceCents,
                                                       entry.netPriceCents});
                }
              }
              // A store that sells by a list we could not read: its general price stays as
              // it is rather than taking the price meant for the list.
              if (listFailed) e.salePriceText.clear();
              entries_ << e;
            }
            // The stored invoice data seeds the form, so receiving an order again starts from what
            // was declared before.
            referenceText_ = detail.summary.reference.value_or(QString());
            dueDate_ = detail.summary.invoiceDueDate;
            // A stored amount of 0 means that none was declared, so the seed is then built without
            // a figure.
            invoiceSeed_ = detail.summary.invoiceAmountCents > 0 ? SeededPesos(detail.summary.invoiceAmountCents)
                                                                 : SeededPesos();
            amountText_ = invoiceSeed_.text();
            view_ = View::loaded;
            rebuild();
          };
          auto stores = scope_.read(orgStoresProvider);
          stores->ensureLoaded();
          // Same pattern as the product lookups: returns false while the stores are loading, true
          // once the list question is settled one way or the other.
          auto withStores = [this, finish, stores, storeId = detail.summary.storeId]() {
            const auto& s = stores->state();
            if (s.isLoading()) return false;
            QString listId;
            // An error counts as a failure only when there is no value to fall back on; stores
            // read earlier are still used after a failed refresh.
            bool storesFailed = s.hasError() && !s.hasValue();
            if (s.hasValue()) {
              for (const StoreEntity& st : s.value()) {
                if (st.id == storeId) listId = st.priceListId;
              }
            }
            if (storesFailed) {
              finish(std::nullopt, true);
            } else if (listId.isEmpty()) {
              // No list is not a failure: the store sells at the general price, and the price
              // field stays editable. A store that is not among those read ends here too.
              finish(std::nullopt, false);
            } else {
              // A list that exists but cannot be read finishes with the failed flag, which empties
              // the sale prices and locks their fields for this reception.
              onUi(
                  attempt([&] { return scope_.read(priceListGrpcDatasourceProvider)->getPriceList(listId); }), this,
                  [finish](const PriceListEntity& list) { finish(list, false); },
                  [finish](const Failure&) { finish(std::nullopt, true); });
            }
            return true;
          };
          if (!withStores()) {
            // The stores may already be loaded, so the step is tried first and waits on a guard
            // only if needed. Deleting the guard ends the wait, so later changes to the stores do
            // not fill the form again over what the user has typed.
            auto* guard = new QObject(this);
            connect(stores.get(), &NotifierBase::changed, guard, [withStores, guard] {
              if (withStores()) guard->deleteLater();
            });
          }
        });
      },
      fail);
}

// Redraws the body for the current view. The widget pointers are reset first because clearBox()
// has just scheduled their widgets for deletion, and other methods test them for null to learn
// whether the form is there. Typed text survives because the edits copy it into entries_,
// referenceText_ and amountText_ as it changes.
void PurchaseReceptionPage::rebuild() {
  clearBox(body_);
  locationHost_ = nullptr;
  locationBox_ = nullptr;
  reference_ = amount_ = nullptr;
  dueButton_ = suggestion_ = nullptr;
  error_ = listNotice_ = nullptr;
  // These lists run parallel to entries_: position i in each belongs to line i. They are emptied
  // here and filled again in the same order by buildLoaded().
  qtyEdits_.clear();
  costEdits_.clear();
  priceEdits_.clear();
  rowChips_.clear();
  rowNotes_.clear();
  rowReceivedNow_.clear();
  // Nothing can be confirmed until the order has loaded; in the other views the title bar's button
  // is the way out.
  bottomBar_->setVisible(view_ == View::loaded);
  if (view_ == View::loading) {
    body_->addWidget(new BusyIndicator(40, 4), 1, Qt::AlignCenter);
    return;
  }
  if (view_ == View::failure) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    auto* icon = new QLabel(box);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(purchaseIconPixmap(PurchaseIcon::warning, AppTheme::of(this).colors.error, 56, devicePixelRatioF()));
    column->addWidget(icon);
    error_ = new QLabel(errorText_, box);
    error_->setWordWrap(true);
    error_->setAlignment(Qt::AlignCenter);
    column->addWidget(error_);
    auto* retry = new QPushButton(QStringLiteral("Reintentar"), box);
    retry->setObjectName(QStringLiteral("RetryLoad"));
    retry->setProperty("variant", QStringLiteral("outlined"));
    retry->setIcon(purchaseIcon(PurchaseIcon::refresh, AppTheme::of(this).colors.primary, 18));
    connect(retry, &QPushButton::clicked, this, &PurchaseReceptionPage::load);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(2);
    body_->addWidget(box, 1);
    return;
  }
  buildLoaded();
}

// Draws the form from the page's fields. Each edit gets its text before its signal is connected,
// so filling the form does not run the handlers; that order matters for the lines, whose handlers
// need labels that are added further down.
void PurchaseReceptionPage::buildLoaded() {
  const AppTheme theme = AppTheme::of(this);
  auto* scroll = new FormScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  auto* canvas = new QWidget;
  canvas->setAutoFillBackground(false);
  auto* canvasColumn = new QVBoxLayout(canvas);
  canvasColumn->setContentsMargins(16, 12, 16, 16);
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  // Supplier banner.
  auto* banner = new QFrame(box);
  banner->setStyleSheet(QStringLiteral("QFrame { background-color: %1; border-radius: 12px; }").arg(theme.textFieldFill().name()));
  auto* bannerRow = new QHBoxLayout(banner);
  auto* truck = new QLabel(banner);
  truck->setPixmap(purchaseIconPixmap(PurchaseIcon::truck, theme.colors.primary, 22, devicePixelRatioF()));
  bannerRow->addWidget(truck);
  bannerRow->addWidget(elidedLine(detail_->summary.supplierName, banner), 1);
  bannerRow->addWidget(new QLabel(detail_->summary.statusLabel(), banner));
  column->addWidget(banner);

  // An empty holder that renderLocations() fills at the end, and again whenever the locations
  // change, without touching the rest of the form.
  locationHost_ = new QWidget(box);
  new QVBoxLayout(locationHost_);
  locationHost_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(locationHost_);

  // Supplier invoice.
  auto* heading = new QLabel(QStringLiteral("Factura del proveedor"), box);
  heading->setStyleSheet(QStringLiteral("QLabel { font-weight: 600; }"));
  column->addWidget(heading);
  auto* help = new QLabel(QStringLiteral("Opcional. Si registras la fecha de pago, la factura aparece en Compromisos."), box);
  help->setProperty("muted", true);
  help->setWordWrap(true);
  column->addWidget(help);
  column->addWidget(makeFieldLabel(QStringLiteral("N° Factura proveedor"), box));
  reference_ = new QLineEdit(referenceText_, box);
  reference_->setObjectName(QStringLiteral("InvoiceReference"));
  reference_->setMaxLength(100);
  // Invoice numbers are kept in capitals. setText() moves the cursor to the end, so its position
  // is saved and put back to allow typing in the middle. The signal is textEdited, which setText()
  // does not emit, so the handler does not call itself.
  connect(reference_, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int pos = reference_->cursorPosition();
    referenceText_ = t.toUpper();
    reference_->setText(referenceText_);
    reference_->setCursorPosition(pos);
  });
  column->addWidget(reference_);
  auto* invoiceRow = new QHBoxLayout;
  auto* amountField = new ClpPriceField(ClpPriceField::Options{.label = QStringLiteral("Monto factura")}, box);
  amount_ = amountField->lineEdit();
  amount_->setObjectName(QStringLiteral("InvoiceAmount"));
  amount_->setText(amountText_);
  // textChanged rather than textEdited, so the amount written by the suggestion button also
  // reaches amountText_.
  connect(amount_, &QLineEdit::textChanged, this, [this](const QString& t) { amountText_ = t; });
  invoiceRow->addWidget(amountField, 1);
  auto* dueColumn = new QVBoxLayout;
  dueColumn->addWidget(makeFieldLabel(QStringLiteral("Fecha de pago"), box));
  auto* dueRow = new QHBoxLayout;
  dueButton_ = new QPushButton(dueDate_ ? shortInvoiceDate(*dueDate_) : QStringLiteral("Sin plazo"), box);
  dueButton_->setObjectName(QStringLiteral("InvoiceDueDate"));
  dueButton_->setProperty("variant", QStringLiteral("outlined"));
  dueButton_->setIcon(purchaseIcon(PurchaseIcon::calendar, theme.colors.primary, 18));
  connect(dueButton_, &QPushButton::clicked, this, [this] {
    const QDate today = clock_->now().date();
    // The picker opens on the chosen date, or 30 days from today without one, with bounds of 365
    // days back and 1095 days ahead. Closing it without a date changes nothing; removing a date
    // goes through the clear button.
    onAnswer(
        pickPurchaseDate(this, dueDate_.value_or(today.addDays(30)), today.addDays(-365), today.addDays(1095),
                         QStringLiteral("Fecha de pago de la factura")),
        this,
        [this](const std::optional<QDate>& picked) {
          if (picked) setDueDate(picked);
        });
  });
  dueRow->addWidget(dueButton_, 1);
  // The clear button exists only while there is a date, which is why setDueDate() rebuilds the
  // form instead of just changing the button's text.
  if (dueDate_) {
    QToolButton* clear = purchaseBarButton(
        PurchaseIcon::close, [](const AppTheme& t) { return t.colors.onSurfaceVariant; }, QStringLiteral("Quitar fecha"), box);
    connect(clear, &QToolButton::clicked, this, [this] { setDueDate(std::nullopt); });
    dueRow->addWidget(clear);
  }
  dueColumn->addLayout(dueRow);
  invoiceRow->addLayout(dueColumn, 1);
  column->addLayout(invoiceRow);
  suggestion_ = new QPushButton(box);
  suggestion_->setObjectName(QStringLiteral("UseSuggestedAmount"));
  suggestion_->setProperty("variant", QStringLiteral("text"));
  connect(suggestion_, &QPushButton::clicked, this, [this] { amount_->setText(pesoDisplayText(suggestedInvoicePesos())); });
  column->addWidget(suggestion_, 0, Qt::AlignLeft);

  if (listPriceFailed_) {
    listNotice_ = new QLabel(QStringLiteral("No se pudo leer la lista de precios de la sucursal: el precio de venta no se "
                                            "cambia en esta recepción."),
                             box);
    listNotice_->setObjectName(QStringLiteral("ListPriceUnread"));
    listNotice_->setWordWrap(true);
    listNotice_->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; border-radius: 10px; padding: 8px; }")
                                   .arg(theme.colors.errorContainer.name(), theme.colors.onErrorContainer.name()));
    column->addWidget(listNotice_);
  }

  auto* itemsHeading = new QLabel(QStringLiteral("Productos recibidos"), box);
  itemsHeading->setStyleSheet(QStringLiteral("QLabel { font-weight: 600; color: %1; }").arg(theme.colors.primary.name()));
  column->addWidget(itemsHeading);
  for (int i = 0; i < entries_.size(); ++i) {
    // This reference is only for building the row. The handlers below capture the index instead,
    // because entries_ is refilled by a later load and a stored reference would dangle.
    ReceptionEntry& e = entries_[i];
    auto* row = new QFrame(box);
    row->setProperty("card", true);
    auto* rc = new QVBoxLayout(row);
    rc->setContentsMargins(12, 10, 12, 10);
    auto* top = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    QLabel* name = elidedLine(e.productName, row);
    name->setStyleSheet(QStringLiteral("QLabel { font-weight: 700; }"));
    names->addWidget(name);
    auto* sku = new QLabel(e.productSku, row);
    sku->setProperty("muted", true);
    names->addWidget(sku);
    top->addLayout(names, 1);
    auto* chips = new QWidget(row);
    new QHBoxLayout(chips);
    chips->layout()->setContentsMargins(0, 0, 0, 0);
    rowChips_ << chips;
    top->addWidget(chips);
    rc->addLayout(top);
    // A product with its own price in the store's list can update either that price or the general
    // one. Lines without a list price show no choice.
    if (e.listPrice) {
      auto* targets = new QHBoxLayout;
      auto* toList = new QPushButton(QStringLiteral("Lista ") + e.listPrice->listName, row);
      auto* toGeneral = new QPushButton(QStringLiteral("General"), row);
      for (QPushButton* b : {toList, toGeneral}) {
        b->setCheckable(true);
        b->setProperty("chip", true);
        targets->addWidget(b);
      }
      toList->setChecked(e.listTarget);
      toGeneral->setChecked(!e.listTarget);
      // The rebuild swaps the price field's text, label and placeholder for the new target. It
      // also sets the checks again from listTarget, so clicking the target already chosen does not
      // leave it unchecked.
      connect(toList, &QPushButton::clicked, this, [this, i] {
        entries_[i].listTarget = true;
        rebuild();
      });
      connect(toGeneral, &QPushButton::clicked, this, [this, i] {
        entries_[i].listTarget = false;
        rebuild();
      });
      targets->addStretch(1);
      rc->addLayout(targets);
      auto* charges = new QLabel(QStringLiteral("Esta sucursal cobra ") + formatCLP(e.listPrice->unitPriceCents) +
                                     QStringLiteral(" (lista) · general ") + formatCLP(e.currentSalePriceCents),
                                 row);
      charges->setProperty("muted", true);
      rc->addWidget(charges);
    }
    auto* fields = new QHBoxLayout;
    // Each column from the top: the quantity's column is a line taller (what arrives
    // now), and the others' labels stay on its label's line.
    const auto field = [&](const QString& label, QLineEdit* edit) {
      // The column holds the label at position 0, the edit at 1 and the stretch last. It is
      // returned so that the quantity can insert its extra line at position 2, between the edit
      // and the stretch.
      auto* c = new QVBoxLayout;
      c->addWidget(makeFieldLabel(label, row));
      c->addWidget(edit);
      c->addStretch(1);
      fields->addLayout(c, 1);
      return c;
    };
    auto* qty = new QLineEdit(e.qtyText, row);
    qty->setObjectName(QStringLiteral("ReceivedQuantity"));
    qty->setAlignment(Qt::AlignCenter);
    qty->setFixedWidth(90);
    // A weighed line takes decimals ("1,5" kg); a line of units takes whole counts, and a
    // typed "1,5" stays as typed, refused under the field, never read as 15.
    new NumberField(qty, e.weighed() ? NumberField::Kind::Quantity : NumberField::Kind::Count);
    // The entry keeps the text exactly as typed, readable or not; renderRow() shows the problem,
    // if there is one, and submit() decides whether it may pass.
    connect(qty, &QLineEdit::textChanged, this, [this, i](const QString& t) {
      entries_[i].qtyText = t;
      renderRow(i);
      renderSuggestion();
    });
    // The field is the total received so far, this reception included, as the order
    // keeps it; what arrives now and what stays pending read under it as it is typed.
    QVBoxLayout* qtyColumn = field(QStringLiteral("Total recibido") +
              (e.weightUnit ? QStringLiteral(" (") + *e.weightUnit + QLatin1Char(')') : QString()),
          qty);
    auto* receivedNow = new QLabel(row);
    receivedNow->setObjectName(QStringLiteral("ReceivedNow"));
    receivedNow->setTextFormat(Qt::PlainText);
    receivedNow->setWordWrap(false);
    applyTextStyle(receivedNow, AppTextStyles::productSub());
    qtyColumn->insertWidget(2, receivedNow);
    rowReceivedNow_ << receivedNow;
    qtyEdits_ << qty;
    auto* cost = new QLineEdit(e.costText, row);
    cost->setObjectName(QStringLiteral("ReceivedCost"));
    cost->setAlignment(Qt::AlignCenter);
    cost->setValidator(new ClpPriceFormatter(kMaxPesoDigits, cost));
    connect(cost, &QLineEdit::textChanged, this, [this, i](const QString& t) {
      entries_[i].costText = t;
      renderRow(i);
      renderSuggestion();
    });
    field(QStringLiteral("Costo"), cost);
    costEdits_ << cost;
    // One field serves both targets, and toList() decides here and in its handler which text it
    // stands for. The two agree because changing the target rebuilds the row.
    const bool list = e.toList();
    auto* price = new QLineEdit(list ? e.listPriceText.value_or(QString()) : e.salePriceText, row);
    price->setObjectName(QStringLiteral("ReceivedPrice"));
    price->setAlignment(Qt::AlignCenter);
    price->setValidator(new ClpPriceFormatter(kMaxPesoDigits, price));
    // The price in force shows as a placeholder, so an empty field still tells what is charged
    // now.
    price->setPlaceholderText(list ? pesoDisplayText(centsToPesos(e.listPrice->storedCents()))
                                   : pesoDisplayText(centsToPesos(e.currentSalePriceCents)));
    // Goes with the emptied sale price in load(): when the store's list could not be read, no
    // price can be typed here.
    price->setEnabled(!listPriceFailed_);
    connect(price, &QLineEdit::textChanged, this, [this, i](const QString& t) {
      ReceptionEntry& entry = entries_[i];
      if (entry.toList()) {
        entry.listPriceText = t;
      } else {
        entry.salePriceText = t;
      }
      renderRow(i);
    });
    // The label names what the figure is: "P. venta" without a list, "P. venta general" when the
    // general price is the target, "P. venta lista" for a list with tax included and "Neto lista"
    // for one that stores net prices.
    field(!e.listPrice ? QStringLiteral("P. venta")
                       : !list ? QStringLiteral("P. venta general")
                               : (e.listPrice->pricesIncludeTax ? QStringLiteral("P. venta lista") : QStringLiteral("Neto lista")),
          price);
    priceEdits_ << price;
    rc->addLayout(fields);
    auto* notes = new QLabel(row);
    notes->setWordWrap(true);
    notes->setAlignment(Qt::AlignRight);
    applyTextStyle(notes, AppTextStyles::productSub());
    rowNotes_ << notes;
    rc->addWidget(notes);
    column->addWidget(row);
    // Comes last in the row, because renderRow() writes to the labels just added to rowChips_,
    // rowReceivedNow_ and rowNotes_.
    renderRow(i);
  }
  canvasColumn->addWidget(new DesktopConstrained(box, 560, canvas));
  canvasColumn->addStretch(1);
  scroll->setWidget(canvas);
  body_->addWidget(scroll, 1);
  renderLocations();
  renderSuggestion();
}

// Refreshes what is derived from a line's text: the line under the quantity, the chips and the
// notes. It runs on each keystroke and leaves the edits alone, so cursor and focus stay put.
void PurchaseReceptionPage::renderRow(int index) {
  if (index >= rowChips_.size()) return;
  const AppTheme theme = AppTheme::of(this);
  const ReceptionEntry& e = entries_[index];
  // Under the quantity: what it means now, or why it cannot be read.
  const auto qtyProblem = e.qtyProblem();
  QLabel* now = rowReceivedNow_[index];
  now->setText(qtyProblem ? *qtyProblem : e.receivedNowText());
  // A problem text may run long and wraps; the usual short line stays on one row, as it was built.
  now->setWordWrap(qtyProblem.has_value());
  applyTextStyle(now, qtyProblem ? AppTextStyles::productSub().withColor(theme.colors.error) : AppTextStyles::productSub());
  QLayout* chips = rowChips_[index]->layout();
  clearBox(chips);
  chips->addWidget(pill(QStringLiteral("Pedido: ") + e.fmt(e.qtyOrdered), theme.textFieldFill(), theme.colors.onSurfaceVariant,
                        rowChips_[index]));
  if (e.alreadyReceived > 0) {
    chips->addWidget(pill(QStringLiteral("Ya recibido: ") + e.fmt(e.alreadyReceived), theme.colors.secondaryContainer,
                          theme.colors.onSecondaryContainer, rowChips_[index]));
  }
  if (e.pending() > 0) {
    QLabel* p = pill(QStringLiteral("Pendiente: ") + e.fmt(e.pending()), theme.colors.errorContainer,
                     theme.colors.onErrorContainer, rowChips_[index]);
    p->setObjectName(QStringLiteral("PendingChip"));
    chips->addWidget(p);
  }
  QStringList notes;
  if (const auto problem = e.amountProblem()) {
    // The notes are joined as rich text, so the message is escaped before it goes between the
    // tags.
    notes << QStringLiteral("<span style='color:%1'>%2</span>").arg(theme.colors.error.name(), problem->toHtmlEscaped());
  }
  // The loss warning takes the place of the margin; the two are not shown together.
  if (e.sellsBelowCost()) {
    notes << QStringLiteral("<span style='color:%1'>Costo igual o mayor al precio de venta: se vendería a pérdida</span>")
                 .arg(theme.colors.error.name());
  } else if (const auto margin = e.marginPct()) {
    // Both amounts are dereferenced here, which relies on marginPct() giving a value only when
    // cost and sale price can both be read.
    notes << QStringLiteral("<span style='color:%1'>Margen %2%&nbsp; · &nbsp;%3 por unidad</span>")
                 .arg(theme.colors.primary.name(), oneDecimalCommaText(*margin),
                      formatCLP(*e.salePriceCents() - *e.costCents()));
  }
  if (e.listPriceChanged()) {
    // Both values go into a single arg() call, so a list name that contains "%2" is not taken for
    // a placeholder.
    QString text = QStringLiteral("Actualiza en la lista \"%1\": %2")
                       .arg(e.listPrice->listName,
                            e.listPrice->pricesIncludeTax ? QStringLiteral("precio") : QStringLiteral("neto"));
    // Prices are in cents, so 100 is one peso. A stored price of 50 cents is under a peso and gets
    // no "antes" figure.
    if (e.listPrice->storedCents() >= 100) text += QStringLiteral(" (antes %1)").arg(formatCLP(e.listPrice->storedCents()));
    // A net list stores the price without tax, so the figure with IVA is added to show what the
    // customer would pay.
    if (const auto gross = e.salePriceCents(); gross && !e.listPrice->pricesIncludeTax) {
      text += QStringLiteral(" · con IVA %1").arg(formatCLP(*gross));
    }
    // The list name is free text and is escaped with the rest of the line, since the label renders
    // HTML.
    notes << text.toHtmlEscaped();
  }
  if (e.salePriceChanged() || e.costChanged()) {
    // Price and cost share one note, so a line that changes both reads as "precio … · costo …"
    // after a single heading.
    QStringList parts;
    if (e.salePriceChanged()) {
      parts << (e.currentSalePriceCents >= 100 ? QStringLiteral("precio (antes %1)").arg(formatCLP(e.currentSalePriceCents))
                                               : QStringLiteral("precio"));
    }
    if (e.costChanged()) {
      parts << (e.currentCostCents >= 100 ? QStringLiteral("costo (antes %1)").arg(formatCLP(e.currentCostCents))
                                          : QStringLiteral("costo"));
    }
    notes << QStringLiteral("Actualiza en el catálogo: ") + parts.join(QStringLiteral(" · "));
  }
  rowNotes_[index]->setText(notes.join(QStringLiteral("<br>")));
  // Hidden when empty, so the row does not keep a blank line for it.
  rowNotes_[index]->setVisible(!notes.isEmpty());
}

qint64 PurchaseReceptionPage::suggestedInvoicePesos() const { return centsToPesos(suggestedInvoiceCents()); }

void PurchaseReceptionPage::renderSuggestion() {
  // There is no button while the order is loading or has failed to load.
  if (!suggestion_) return;
  // The button writes the figure it shows: both are these whole pesos.
  const qint64 pesos = suggestedInvoicePesos();
  suggestion_->setText(QStringLiteral("Usar el costo recibido: ") + formatCLPFromPesos(pesos));
  // With nothing received, or no cost, there is no figure worth offering.
  suggestion_->setVisible(pesos > 0);
}

// Shows one of four things: a progress bar, an error with a retry, a notice when no active
// location exists, or the selector. It runs on every change of the locations, which may come
// before the order has loaded; then there is no holder yet, and buildLoaded() calls it again
// later.
void PurchaseReceptionPage::renderLocations() {
  if (!locationHost_) return;
  const AppTheme theme = AppTheme::of(this);
  QLayout* column = locationHost_->layout();
  clearBox(column);
  // The selector has just been scheduled for deletion; only the last branch makes a new one, and
  // focusWhereItMends() relies on null to mean that there is none.
  locationBox_ = nullptr;
  const auto& s = locations_->state();
  if (s.isLoading()) {
    auto* bar = new QProgressBar(locationHost_);
    // A range of 0 to 0 makes Qt show a moving bar without a percentage.
    bar->setRange(0, 0);
    bar->setFixedHeight(3);
    bar->setTextVisible(false);
    column->addWidget(bar);
    return;
  }
  if (s.hasError()) {
    auto* panel = new QFrame(locationHost_);
    panel->setStyleSheet(QStringLiteral("QFrame { background-color: %1; border-radius: 10px; } QLabel { color: %2; }")
                             .arg(theme.colors.errorContainer.name(), theme.colors.onErrorContainer.name()));
    auto* row = new QHBoxLayout(panel);
    auto* text = new QLabel(QStringLiteral("No se pudieron cargar las ubicaciones de la sucursal."), panel);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    auto* retry = new QPushButton(QStringLiteral("Reintentar"), panel);
    retry->setProperty("variant", QStringLiteral("text"));
    connect(retry, &QPushButton::clicked, this, [this] {
      // Invalidating comes before reading, so that the read does not return the failed lookup. The
      // new notifier needs its own connection, as the old one was tied to the previous object, and
      // the direct call draws the state it already has.
      invalidateStoreLocations(scope_, purchase_.storeId);
      locations_ = scope_.read(storeLocationsProvider, purchase_.storeId);
      connect(locations_.get(), &NotifierBase::changed, this, &PurchaseReceptionPage::renderLocations);
      renderLocations();
    });
    row->addWidget(retry);
    column->addWidget(panel);
    return;
  }
  QList<LocationEntity> active;
  for (const LocationEntity& l : s.value()) {
    // Inactive locations are not offered as a destination; a store that has only those gets the
    // notice below.
    if (l.active) active << l;
  }
  if (active.isEmpty()) {
    auto* panel = new QFrame(locationHost_);
    panel->setObjectName(QStringLiteral("NoLocationsNotice"));
    panel->setStyleSheet(QStringLiteral("QFrame#NoLocationsNotice { background-color: %1; border-radius: 12px; }")
                             .arg(theme.textFieldFill().name()));
    auto* c = new QVBoxLayout(panel);
    auto* title = new QLabel(QStringLiteral("Esta sucursal no tiene ubicaciones"), panel);
    title->setStyleSheet(QStringLiteral("QLabel { font-weight: 700; }"));
    c->addWidget(title);
    auto* text = new QLabel(QStringLiteral("Una ubicación es el área donde queda guardado el stock: bodega, vitrina, "
                                           "refrigerado. Hace falta al menos una para registrar lo que llegó."),
                            panel);
    text->setWordWrap(true);
    c->addWidget(text);
    auto* create = new BusyButton(QStringLiteral("Crear \"Bodega\""), QStringLiteral("outlined"), PurchaseIcon::add, panel);
    create->setObjectName(QStringLiteral("CreateDefaultLocation"));
    connect(create, &QPushButton::clicked, this, [this, create] {
      create->setEnabled(false);
      create->setBusy(true);
      // A rebuild, such as one after picking a date, can delete this button while the request is
      // under way, so the failure handler checks the pointer first. Success needs no button: the
      // whole section is drawn again.
      QPointer<BusyButton> button = create;
      onUi(
          createDefaultLocation(scope_, purchase_.storeId), this,
          [this](const LocationEntity&) {
            // The new location is not chosen for the user. The list is read again and the selector
            // appears with it.
            invalidateStoreLocations(scope_, purchase_.storeId);
            locations_ = scope_.read(storeLocationsProvider, purchase_.storeId);
            connect(locations_.get(), &NotifierBase::changed, this, &PurchaseReceptionPage::renderLocations);
            renderLocations();
          },
          [this, button](const Failure& failure) {
            if (button) {
              button->setEnabled(true);
              button->setBusy(false);
            }
            SnackBar::show(this, QStringLiteral("No se pudo crear la ubicación: ") + failure.message(), SnackBarKind::error);
          });
    });
    c->addWidget(create, 0, Qt::AlignLeft);
    auto* after = new QLabel(QStringLiteral("Después podés agregar más en Configuración → Sucursales."), panel);
    after->setProperty("muted", true);
    c->addWidget(after);
    column->addWidget(panel);
    return;
  }
  column->addWidget(makeFieldLabel(QStringLiteral("Ubicación de destino *"), locationHost_));
  locationBox_ = new QComboBox(locationHost_);
  locationBox_->setObjectName(QStringLiteral("LocationBox"));
  // Nothing chosen reads as the stock pickers' placeholder, not as a blank first choice.
  locationBox_->setPlaceholderText(QStringLiteral("Seleccionar"));
  int current = -1;
  for (const LocationEntity& l : active) {
    locationBox_->addItem(purchaseIcon(locationIcon(l.type), theme.colors.onSurfaceVariant),
                          l.name + QStringLiteral("  ·  ") + l.code, l.id);
    // The choice lives in locationId_, so it is found again after each redraw; count() - 1 is the
    // position of the item just added.
    if (locationId_ == l.id) current = locationBox_->count() - 1;
  }
  // Also set when it is -1, which leaves the box on its placeholder until the user picks a
  // location.
  locationBox_->setCurrentIndex(current);
  // activated fires on the user's choice and not on setCurrentIndex(), so redrawing the box does
  // not write to locationId_.
  connect(locationBox_, &QComboBox::activated, this,
          [this](int index) { setLocation(locationBox_->itemData(index).toString()); });
  column->addWidget(locationBox_);
  auto* hint = new QLabel(QStringLiteral("Dónde queda guardado lo que llegó"), locationHost_);
  hint->setProperty("muted", true);
  column->addWidget(hint);
}

// An empty id clears the choice, so locationId_ does not hold an empty string as if it were a
// location.
void PurchaseReceptionPage::setLocation(const QString& locationId) {
  if (locationId.isEmpty()) {
    locationId_.reset();
  } else {
    locationId_ = locationId;
  }
}

void PurchaseReceptionPage::setDueDate(const std::optional<QDate>& date) {
  dueDate_ = date;
  // In the other views there is no date field to redraw. A load that completes afterwards replaces
  // the date with the order's own.
  if (view_ == View::loaded) rebuild();
}

// Gives the name for the confirmation text, or nothing when no location is chosen, the list has no
// value, or the id is not in it.
std::optional<QString> PurchaseReceptionPage::locationName() const {
  const auto& s = locations_->state();
  if (!locationId_ || !s.hasValue()) return std::nullopt;
  for (const LocationEntity& l : s.value()) {
    if (l.id == *locationId_) return l.name;
  }
  return std::nullopt;
}

// The field may lie outside the visible part of the form, so it is scrolled into view as well as
// focused.
void PurchaseReceptionPage::giveKeyboard(QWidget* field) {
  field->setFocus(Qt::OtherFocusReason);
  scrollIntoView(field);
}

void PurchaseReceptionPage::focusWhereItMends() {
  // What a refusal names is mended where the keyboard goes, every time: the location (or
  // the button that creates one), else the first line's amount that does not read, else
  // (nothing arrives) the first quantity.
  if (!locationId_ || locationId_->isEmpty()) {
    // The create button has no member of its own and is found by its object name. While the
    // locations are loading or have failed neither control exists, and the focus stays where it
    // is.
    QWidget* mend = locationBox_ ? static_cast<QWidget*>(locationBox_)
                                 : findChild<QWidget*>(QStringLiteral("CreateDefaultLocation"));
    if (mend) giveKeyboard(mend);
    return;
  }
  for (int i = 0; i < entries_.size() && i < qtyEdits_.size(); ++i) {
    if (!entries_[i].qtyProblem()) continue;
    giveKeyboard(qtyEdits_[i]);
    return;
  }
  for (int i = 0; i < entries_.size() && i < costEdits_.size() && i < priceEdits_.size(); ++i) {
    if (!entries_[i].amountProblem()) continue;
    // The entry reports one problem for cost and price together. The cost is read again to tell
    // them apart: if it reads well, the fault lies in the price.
    giveKeyboard(readPesos(entries_[i].costText).problem.isEmpty() ? priceEdits_[i] : costEdits_[i]);
    return;
  }
  // Nothing arrives yet: what arrives is typed in the first line's quantity.
  if (!qtyEdits_.isEmpty()) giveKeyboard(qtyEdits_.first());
}

// Checks the reception, then the invoice amount, then asks for confirmation; nothing is saved
// before the answer. A call while a save is running is ignored, so the order is not sent twice.
void PurchaseReceptionPage::submit() {
  if (view_ != View::loaded || notifier_->state().isLoading()) return;
  if (const auto blocker = receptionBlocker(locationId_, entries_)) {
    SnackBar::show(this, *blocker);
    focusWhereItMends();
    return;
  }
  // An empty field declares no amount; a text that is not an amount stops here, its
  // message under the field, instead of going out as no amount.
  std::optional<qint64> invoiceCents = invoiceSeed_.cents(amountText_);
  // Only an empty or blank field becomes 0. A text that could not be read leaves invoiceCents
  // without a value and is refused just below.
  if (!invoiceCents && amountText_.trimmed().isEmpty()) invoiceCents = 0;
  if (!invoiceCents) {
    SnackBar::show(this, QStringLiteral("Monto factura: ") + readPesos(amountText_).problem, SnackBarKind::error);
    if (amount_) giveKeyboard(amount_);
    return;
  }
  // The checked amount is copied into the confirmation's handler, so what is saved is the figure
  // that was summarised.
  const qint64 amountCents = *invoiceCents;
  const ReceptionSummary summary = summarizeReception(entries_, locationName(), dueDate_, amountCents);
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("ConfirmReceptionBody"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  const AppTheme theme = AppTheme::of(this);
  for (const ConfirmationLine& line : confirmationLines(summary)) {
    using K = ConfirmationLine::Kind;
    auto* label = new QLabel(line.text, body);
    label->setWordWrap(true);
    label->setObjectName(QStringLiteral("ConfirmationLine"));
    // Sales below cost and corrections get the error colours, and short lines a milder tone. The
    // closing line is small and bold, and other kinds keep the plain style.
    if (line.kind == K::belowCost || line.kind == K::correction) {
      label->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; border-radius: 10px; padding: 8px; }")
                               .arg(theme.colors.errorContainer.name(), theme.colors.onErrorContainer.name()));
    } else if (line.kind == K::shortLines) {
      label->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; border-radius: 10px; padding: 8px; }")
                               .arg(theme.colors.secondaryContainer.name(), theme.colors.onSecondaryContainer.name()));
    } else if (line.kind == K::closing) {
      label->setStyleSheet(QStringLiteral("QLabel { font-size: 12px; font-weight: 700; color: %1; }")
                               .arg(theme.colors.onSurfaceVariant.name()));
    }
    column->addWidget(label);
  }
  onAnswer(
      confirmPurchaseStep(this, QStringLiteral("Confirmar recepción"), body, QStringLiteral("Volver"),
                          QStringLiteral("Confirmar"), false, QStringLiteral("ConfirmReceptionDialog")),
      this,
      [this, amountCents](bool yes) {
        if (!yes || !detail_) return;
        const auto& s = detail_->summary;
        PurchaseSave save;
        // What this page does not edit (store, supplier, dates, notes) is copied from the loaded
        // order, so the save carries it unchanged.
        save.id = purchase_.id;
        save.status = purchase_status::kReceived;
        save.storeId = s.storeId;
        save.supplierId = s.supplierId;
        save.orderedAt = s.orderedAt;
        save.expectedAt = s.expectedAt;
        save.notes = s.notes;
        const QString reference = referenceText_.trimmed();
        // A blank invoice number is left unset instead of being sent as an empty text.
        if (!reference.isEmpty()) save.reference = reference;
        // The dereference relies on receptionBlocker() having refused a reception without a
        // location before the dialog opened.
        save.items = receptionItems(detail_->items, entries_, *locationId_);
        save.invoiceDueDate = dueDate_;
        save.invoiceAmountCents = amountCents;
        notifier_->save(save);
      });
}

// Runs on every change of the notifier. While it is loading both buttons are disabled. After a
// failure the page stays open with all that was typed, ready for another attempt.
void PurchaseReceptionPage::onOutcome() {
  // A copy, because reset() below replaces the notifier's state while this method is still using
  // it.
  const PurchaseFormState s = notifier_->state();
  const bool busy = s.isLoading();
  confirm_->setEnabled(!busy);
  confirm_->setBusy(busy);
  cancel_->setEnabled(!busy);
  if (s.kind == PurchaseFormState::Kind::success) {
    // Reset before announcing the end, so that whoever shares the notifier does not find this
    // success still standing when the dialog closes.
    notifier_->reset();
    Q_EMIT finished(true);
  } else if (s.kind == PurchaseFormState::Kind::failure) {
    SnackBar::show(this, s.message, SnackBarKind::error);
    notifier_->reset();
  }
}

// Shows the page in a dialog and resolves to true only when the reception was saved. The notifier
// is optional, since the page makes its own for a null one.
Future<bool> openPurchaseReception(Scope& scope, QWidget* context, const PurchaseSummaryEntity& purchase,
                                    std::shared_ptr<PurchaseFormNotifier> notifier) {
  auto* page = new PurchaseReceptionPage(scope, purchase, std::move(notifier));
  // The dialog's theme is taken from the calling widget, since the page has no parent of its own
  // at this point.
  applyThemeTo(page, AppTheme::dialogPage(context));
  auto* dialog = new AppDialog(context, page, 640);
  // A stray click beside it keeps the reception; Escape, × and "Cancelar" close it, and
  // ask first once something was typed (the invoice number, a quantity).
  dialog->setScrimDismisses(false);
  QObject::connect(page, &PurchaseReceptionPage::finished, dialog, [dialog](bool saved) { dialog->finishWith(saved); });
  // A dialog closed without a result gives an empty optional, which becomes false, so the caller
  // sees a dismissal and "Cancelar" as the same answer.
  return presentForResult<bool>(dialog).then(QtFuture::Launch::Sync,
                                             [](const std::optional<bool>& saved) { return saved.value_or(false); });
}

}  // namespace morvia
