/*
 * Fills three pickers from their sources and opens each in a bottom sheet whose future carries the
 * choice. Products and customers ask their source again for a new text, while the activity codes
 * are loaded once and filtered in memory. For the first two, query_ stops a repeated text from
 * searching again and generation_ tells the current answer from a late one. A row holds its whole
 * entity in a QVariant, which passes through `chosen` to the sheet, so no second lookup is needed.
 * The openers turn an exception thrown while a sheet is being set up into a failed future.
 */
#include "core/widgets/search_sheets.h"

#include "core/providers/core_providers.h"
#include "core/providers/on_ui.h"
#include "core/utils/money.h"
#include "core/providers/future_steps.h"
#include "core/widgets/overlays.h"
#include "core/widgets/search_text_field.h"

namespace morvia {

namespace {

SheetExtent pickerExtent() { return SheetExtent{0.7, 0.4, 0.95}; }

// T must be the entity type the content's rows wrap with QVariant::fromValue, since the signal
// carries the choice untyped. The connection is made before the sheet is presented, so no choice
// can come too early for it.
template <class T>
Future<std::optional<T>> presentSheet(QWidget* context, SearchSheetBase* content) {
  content->setContentsMargins(0, 4, 0, 8);
  auto* sheet = new BottomSheet(context, content, pickerExtent());
  QObject::connect(content, &SearchSheetBase::chosen, sheet, [sheet](const QVariant& value) { sheet->finishWith(value); });
  return presentForResult<T>(sheet);
}

// Catches just what is thrown while `build` runs, such as by a scope read or a constructor.
// Failures of a later search go to the sheet's own message instead. Where a scope form calls a
// source form, the inner guard has already made a failed future and the outer one passes it on.
template <class T, class Build>
Future<std::optional<T>> openGuarded(Build&& build) {
  try {
    return build();
  } catch (...) {
    return failedFuture<std::optional<T>>(Failure::from(std::current_exception()));
  }
}

}  // namespace

// ---- Products ----------------------------------------------------------------------

ProductSearchSheet::ProductSearchSheet(std::shared_ptr<ProductPickerSource> source, std::shared_ptr<Clock> clock,
                                       QString orgId, QSet<QString> excludeIds, bool excludePacks, QWidget* parent)
    : SearchSheetBase(QStringLiteral("Buscar producto"), QStringLiteral("Nombre o SKU…"), parent),
      source_(std::move(source)),
      clock_(std::move(clock)),
      orgId_(std::move(orgId)),
      excludeIds_(std::move(excludeIds)),
      excludePacks_(excludePacks) {
  searchAsTyped(clock_.get(), kDebounceMs, [this](const QString& query) { setQuery(query); });
  // Searches with an empty text, so the sheet lists products before anything is typed.
  setQuery(QString());
}

void ProductSearchSheet::setQuery(const QString& query) {
  // query_ starts out empty, so without the generation test the constructor's empty query would
  // pass for a repeat and the sheet would stay on the busy page. Later on, "pan" followed by "pan
  // " searches once, as the text arrives trimmed.
  if (generation_ > 0 && query == query_) return;
  query_ = query;
  // The callbacks keep this number by value. If "pan" took 2 and "pant" takes 3, the answer to
  // "pan" compares 2 with 3 and is ignored.
  const int generation = ++generation_;
  showLoading();
  onUi(
      attempt([&] { return source_->productsForPicker(orgId_, query); }), this,
      [this, generation](const QList<ProductEntity>& products) {
        if (generation == generation_) render(products);
      },
      [this, generation](const Failure& failure) {
        // Failures are checked too, or a late error of an old query would cover the rows of the
        // newer one.
        if (generation == generation_) showMessage(QStringLiteral("Error al cargar productos: ") + failure.message());
      });
}

void ProductSearchSheet::render(const QList<ProductEntity>& products) {
  QList<Row> rows;
  for (const ProductEntity& p : products) {
    // Exclusions apply to what the source returned, as the source is not told of them. A search
    // whose matches are all excluded therefore ends in the "no results" message below.
    if (excludeIds_.contains(p.id) || (excludePacks_ && p.isPack)) continue;
    // The separator and price are added even to an empty SKU, so product rows have a subtitle and
    // the taller height.
    rows.append(Row{p.name, p.sku + QStringLiteral("  ·  ") + formatCLP(p.unitPriceCents), avatarLetter(p.name),
                    QVariant::fromValue(p)});
  }
  if (rows.isEmpty())
    showMessage(query_.isEmpty() ? QStringLiteral("Sin productos") : QStringLiteral("Sin resultados"));
  else
    showRows(rows);
}

// ---- Customers ---------------------------------------------------------------------

CustomerSearchSheet::CustomerSearchSheet(std::shared_ptr<CustomerPickerSource> source, std::shared_ptr<Clock> clock,
                                         QString orgId, QWidget* parent)
    : SearchSheetBase(QStringLiteral("Buscar cliente"), QStringLiteral("Nombre o RUT…"), parent),
      source_(std::move(source)),
      clock_(std::move(clock)),
      orgId_(std::move(orgId)) {
  searchAsTyped(clock_.get(), kDebounceMs, [this](const QString& query) { setQuery(query); });
  // As with products, the empty first query gets past the repeat test because generation_ is still
  // 0.
  setQuery(QString());
}

QString CustomerSearchSheet::subtitleFor(const CustomerEntity& customer) {
  QString subtitle = customer.rut;
  // giro is optional, so it is tested before being dereferenced; for a client of another type it
  // is left out even when set.
  if (customer.clientType == QLatin1String("company") && customer.giro) subtitle += QStringLiteral("  ·  ") + *customer.giro;
  return subtitle;
}

// Follows the same steps as the product search, with its own counter. No customer is filtered out
// here, so an empty list means the source found none, and the message depends on whether anything
// was typed.
void CustomerSearchSheet::setQuery(const QString& query) {
  if (generation_ > 0 && query == query_) return;
  query_ = query;
  const int generation = ++generation_;
  showLoading();
  onUi(
      attempt([&] { return source_->customersForPicker(orgId_, query); }), this,
      [this, generation](const QList<CustomerEntity>& customers) {
        // Leaves before touching the page, which by now belongs to a newer search.
        if (generation != generation_) return;
        QList<Row> rows;
        for (const CustomerEntity& c : customers)
          rows.append(Row{c.name, subtitleFor(c), avatarLetter(c.name), QVariant::fromValue(c)});
        if (rows.isEmpty())
          showMessage(query_.isEmpty() ? QStringLiteral("Sin clientes") : QStringLiteral("Sin resultados"));
        else
          showRows(rows);
      },
      [this, generation](const Failure& failure) {
        if (generation == generation_) showMessage(QStringLiteral("Error al cargar clientes: ") + failure.message());
      });
}

// ---- Activity codes ----------------------------------------------------------------

ActecoSearchSheet::ActecoSearchSheet(std::shared_ptr<ActecoCatalog> catalog, QWidget* parent)
    : SearchSheetBase(QStringLiteral("Buscar giro"), QStringLiteral("Nombre o código…"), parent),
      catalog_(std::move(catalog)) {
  // Runs at each edit without a pause, as it only filters rows in memory. The query is stored
  // trimmed and upper-cased, the form `filter` expects.
  connect(searchField(), &SearchTextField::changed, this, [this](const QString& text) {
    query_ = text.trimmed().toUpper();
    render();
  });
  connect(searchField(), &SearchTextField::cleared, this, [this] {
    query_.clear();
    render();
  });
  // Text typed during the load just updates query_, since render does nothing without rows; the
  // render after the load then applies it.
  showLoading();
  onUi(
      attempt([&] { return catalog_->all(); }), this,
      [this](const QList<ActecoEntity>& rows) {
        rows_ = rows;
        render();
      },
      [this](const Failure& failure) { showMessage(QStringLiteral("Error al cargar el catálogo: ") + failure.message()); });
}

// Descriptions are upper-cased for the comparison and codes are taken as they are. "PAN" finds
// "Panadería", but "PANADERIA" does not, because accents count. An empty query gives the whole
// catalogue in its order.
QList<ActecoEntity> ActecoSearchSheet::filter(const QList<ActecoEntity>& catalog, const QString& query) {
  if (query.isEmpty()) return catalog;
  QList<ActecoEntity> result;
  for (const ActecoEntity& a : catalog)
    if (a.description.toUpper().contains(query) || a.code.contains(query)) result.append(a);
  return result;
}

void ActecoSearchSheet::render() {
  // No value means the catalogue has not arrived or failed to load: the busy page or the error
  // stays up while the user types. An empty list is a different case, a load that brought nothing.
  if (!rows_) return;
  if (rows_->isEmpty()) {
    showMessage(QStringLiteral("Sin catálogo sincronizado"));
    return;
  }
  QList<Row> rows;
  // The empty avatar makes the delegate start the text at the left edge, with the code as the
  // subtitle.
  for (const ActecoEntity& a : filter(*rows_, query_)) rows.append(Row{a.description, a.code, QString(), QVariant::fromValue(a)});
  if (rows.isEmpty())
    showMessage(QStringLiteral("Sin resultados"));
  else
    showRows(rows);
}

// ---- Openers -----------------------------------------------------------------------

Future<std::optional<ProductEntity>> openProductPicker(QWidget* context, std::shared_ptr<ProductPickerSource> source,
                                                        std::shared_ptr<Clock> clock, const QString& orgId,
                                                        const QSet<QString>& excludeIds, bool excludePacks) {
  // Capturing by reference works because openGuarded calls the lambda once, before returning,
  // while the arguments are still alive.
  return openGuarded<ProductEntity>([&] {
    auto* content = new ProductSearchSheet(std::move(source), std::move(clock), orgId, excludeIds, excludePacks);
    return presentSheet<ProductEntity>(context, content);
  });
}

Future<std::optional<ProductEntity>> openProductPicker(QWidget* context, Scope& scope, const QString& orgId,
                                                        const QSet<QString>& excludeIds, bool excludePacks) {
  // The sources are read inside the guard, so a provider that throws gives the caller a failed
  // future instead of an exception.
  return openGuarded<ProductEntity>([&] {
    return openProductPicker(context, scope.read(productPickerSourceProvider), scope.read(clockProvider), orgId,
                             excludeIds, excludePacks);
  });
}

Future<std::optional<CustomerEntity>> openCustomerPicker(QWidget* context, std::shared_ptr<CustomerPickerSource> source,
                                                          std::shared_ptr<Clock> clock, const QString& orgId) {
  return openGuarded<CustomerEntity>([&] {
    // Made without a parent; presentSheet hands it to the bottom sheet.
    auto* content = new CustomerSearchSheet(std::move(source), std::move(clock), orgId);
    return presentSheet<CustomerEntity>(context, content);
  });
}

Future<std::optional<CustomerEntity>> openCustomerPicker(QWidget* context, Scope& scope, const QString& orgId) {
  return openGuarded<CustomerEntity>([&] {
    return openCustomerPicker(context, scope.read(customerPickerSourceProvider), scope.read(clockProvider), orgId);
  });
}

// Takes no clock, since this sheet has no pause to time.
Future<std::optional<ActecoEntity>> openActecoPicker(QWidget* context, std::shared_ptr<ActecoCatalog> catalog) {
  return openGuarded<ActecoEntity>([&] {
    auto* content = new ActecoSearchSheet(std::move(catalog));
    return presentSheet<ActecoEntity>(context, content);
  });
}

Future<std::optional<ActecoEntity>> openActecoPicker(QWidget* context, Scope& scope) {
  return openGuarded<ActecoEntity>([&] { return openActecoPicker(context, scope.read(actecoCatalogProvider)); });
}

}  // namespace morvia
