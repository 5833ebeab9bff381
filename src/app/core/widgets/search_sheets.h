#pragma once
// The product, customer and activity-code search sheets, and the functions that open
// them in a draggable bottom sheet and give back the chosen row.
//
// Overlapping searches: each search carries a number, and a result that arrives after
// a newer search has started is dropped, so an older query's rows never replace a
// newer one's.
#include "core/providers/clock.h"
#include "core/providers/scope.h"
#include "domain/lookup_sources.h"
#include "core/widgets/search_sheet_base.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QSet>

#include <memory>
#include <optional>

namespace morvia {

class ProductSearchSheet : public SearchSheetBase {
  Q_OBJECT
 public:
  static constexpr int kDebounceMs = 350;

  ProductSearchSheet(std::shared_ptr<ProductPickerSource> source, std::shared_ptr<Clock> clock, QString orgId,
                     QSet<QString> excludeIds = {}, bool excludePacks = false, QWidget* parent = nullptr);
  QString query() const { return query_; }

 private:
  void setQuery(const QString& query);
  void render(const QList<ProductEntity>& products);

  std::shared_ptr<ProductPickerSource> source_;
  std::shared_ptr<Clock> clock_;
  QString orgId_;
  QSet<QString> excludeIds_;
  bool excludePacks_;
  QString query_;
  int generation_ = 0;
};

class CustomerSearchSheet : public SearchSheetBase {
  Q_OBJECT
 public:
  static constexpr int kDebounceMs = 350;

  CustomerSearchSheet(std::shared_ptr<CustomerPickerSource> source, std::shared_ptr<Clock> clock, QString orgId,
                      QWidget* parent = nullptr);
  QString query() const { return query_; }
  // The subtitle of a row: the RUT, and for a company with a giro "  ·  " and the giro.
  static QString subtitleFor(const CustomerEntity& customer);

 private:
  void setQuery(const QString& query);

  std::shared_ptr<CustomerPickerSource> source_;
  std::shared_ptr<Clock> clock_;
  QString orgId_;
  QString query_;
  int generation_ = 0;
};

class ActecoSearchSheet : public SearchSheetBase {
  Q_OBJECT
 public:
  explicit ActecoSearchSheet(std::shared_ptr<ActecoCatalog> catalog, QWidget* parent = nullptr);
  QString query() const { return query_; }
  // The rows of the catalogue that match a query already trimmed and upper-cased.
  static QList<ActecoEntity> filter(const QList<ActecoEntity>& catalog, const QString& query);

 private:
  void render();

  std::shared_ptr<ActecoCatalog> catalog_;
  std::optional<QList<ActecoEntity>> rows_;
  QString query_;
};

// Open the sheets over `context`'s window; the future gives the chosen row, or none
// when the sheet is dismissed. The forms with a scope read the sources from it.
Future<std::optional<ProductEntity>> openProductPicker(QWidget* context, std::shared_ptr<ProductPickerSource> source,
                                                        std::shared_ptr<Clock> clock, const QString& orgId,
                                                        const QSet<QString>& excludeIds = {},
                                                        bool excludePacks = false);
Future<std::optional<ProductEntity>> openProductPicker(QWidget* context, Scope& scope, const QString& orgId,
                                                        const QSet<QString>& excludeIds = {},
                                                        bool excludePacks = false);
Future<std::optional<CustomerEntity>> openCustomerPicker(QWidget* context, std::shared_ptr<CustomerPickerSource> source,
                                                          std::shared_ptr<Clock> clock, const QString& orgId);
Future<std::optional<CustomerEntity>> openCustomerPicker(QWidget* context, Scope& scope, const QString& orgId);
Future<std::optional<ActecoEntity>> openActecoPicker(QWidget* context, std::shared_ptr<ActecoCatalog> catalog);
Future<std::optional<ActecoEntity>> openActecoPicker(QWidget* context, Scope& scope);

}  // namespace morvia
