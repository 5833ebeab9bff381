#pragma once
// The state values of the catalogue's notifiers, and the one rule by which a failure
// becomes the text they show: the feature's own exception by its message, anything
// else by the caller's fixed text (and a line in the log, since it was not foreseen).
#include "core/diagnostics/app_logger.h"
#include "core/providers/failure.h"
#include "features/catalog/domain/catalog_records.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <variant>

namespace morvia {

template <class FamilyException>
QString catalogFailureText(const Failure& failure, const QString& unexpected) {
  if (failure.is<FamilyException>()) return failure.message();
  AppLogger::warn(QStringLiteral("catalog"), unexpected + QStringLiteral(" ") + failure.message() +
                                                 QStringLiteral(" ") + failure.detail());
  return unexpected;
}

// ---- the catalogue page's products

struct CatalogLoading {
  friend bool operator==(const CatalogLoading&, const CatalogLoading&) = default;
};
struct CatalogLoaded {
  QList<ProductEntity> products;  // in the order the pages were loaded
  int total = 0;                  // matches in all
  QString search;                 // the text that produced the list
  int page = 1;                   // the last page loaded
  bool hasMore = false;           // fewer loaded than `total`
  bool loadingMore = false;
  friend bool operator==(const CatalogLoaded&, const CatalogLoaded&) = default;
};
struct CatalogFailure {
  QString message;
  friend bool operator==(const CatalogFailure&, const CatalogFailure&) = default;
};
using CatalogState = std::variant<CatalogLoading, CatalogLoaded, CatalogFailure>;

// ---- categories list

struct CategoriesLoading {
  friend bool operator==(const CategoriesLoading&, const CategoriesLoading&) = default;
};
struct CategoriesLoaded {
  QList<CategoryNode> roots;
  QList<CategoryEntity> categories;   // flat, exactly as the server listed them
  std::optional<QString> selectedId;  // the parent chosen for the next new category
  friend bool operator==(const CategoriesLoaded&, const CategoriesLoaded&) = default;
};
struct CategoriesFailure {
  QString message;
  friend bool operator==(const CategoriesFailure&, const CategoriesFailure&) = default;
};
using CategoriesState = std::variant<CategoriesLoading, CategoriesLoaded, CategoriesFailure>;

// ---- services list

struct ServiceListLoading {
  friend bool operator==(const ServiceListLoading&, const ServiceListLoading&) = default;
};
struct ServiceListLoaded {
  QList<ServiceEntity> services;  // the rows read so far, from the first
  int total = 0;                  // every service the search matches
  QString search;  // the text that produced this list
  bool loadingMore = false;
  bool hasMore() const { return services.size() < total; }
  friend bool operator==(const ServiceListLoaded&, const ServiceListLoaded&) = default;
};
struct ServiceListFailure {
  QString message;
  friend bool operator==(const ServiceListFailure&, const ServiceListFailure&) = default;
};
using ServiceListState = std::variant<ServiceListLoading, ServiceListLoaded, ServiceListFailure>;

// ---- the category and service forms: idle, then loading, then an outcome

struct CatalogFormState {
  enum class Kind { idle, loading, success, failure, deleted };
  Kind kind = Kind::idle;
  QString message;  // failure
  friend bool operator==(const CatalogFormState&, const CatalogFormState&) = default;
};
using CategoryFormState = CatalogFormState;
using ServiceFormState = CatalogFormState;

}  // namespace morvia
