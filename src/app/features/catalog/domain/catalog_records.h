#pragma once
// The catalogue's own values beside the shared entities of domain/catalog_entities.h:
// brands, the listing records of products and services, and the category tree.
#include "domain/catalog_entities.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <algorithm>
#include <optional>

namespace morvia {

struct BrandEntity {
  QString id;
  QString orgId;
  QString name;
  std::optional<QString> imagePath;  // absent rather than empty
  bool active = true;
  std::optional<QDateTime> updatedAt;
  friend bool operator==(const BrandEntity&, const BrandEntity&) = default;
};

// What the brand picker gives back: a brand, or none when the user chose to have none.
// Closing the picker gives no result at all (an absent BrandPickerResult).
struct BrandPickerResult {
  std::optional<BrandEntity> brand;
  friend bool operator==(const BrandPickerResult&, const BrandPickerResult&) = default;
};

// One page of products (or all of them) with the number of matches in all.
struct ProductListing {
  int pageSize = 0;
  QList<ProductEntity> products;
  int total = 0;
  friend bool operator==(const ProductListing&, const ProductListing&) = default;
};

struct ServiceListing {
  int pageSize = 0;
  QList<ServiceEntity> services;
  int total = 0;
  friend bool operator==(const ServiceListing&, const ServiceListing&) = default;
};

// One category and its children, for the tree.
struct CategoryNode {
  CategoryEntity category;
  QList<CategoryNode> children;
  // Spelled out: a defaulted comparison cannot see through a list of its own type.
  friend bool operator==(const CategoryNode& a, const CategoryNode& b) {
    return a.category == b.category &&
           std::equal(a.children.begin(), a.children.end(), b.children.begin(), b.children.end());
  }
};

}  // namespace morvia
