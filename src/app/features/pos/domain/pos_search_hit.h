#pragma once
// One result of the counter's search window: a product or a service.
#include "domain/catalog_entities.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <variant>

namespace morvia {

struct ProductHit {
  ProductEntity product;
  friend bool operator==(const ProductHit&, const ProductHit&) = default;
};

struct ServiceHit {
  ServiceEntity service;
  friend bool operator==(const ServiceHit&, const ServiceHit&) = default;
};

struct PosSearchHit {
  std::variant<ProductHit, ServiceHit> hit;

  bool isProduct() const { return std::holds_alternative<ProductHit>(hit); }
  const ProductEntity* product() const;
  const ServiceEntity* service() const;
  const QString& name() const;
  friend bool operator==(const PosSearchHit&, const PosSearchHit&) = default;
};

// Product hits then service hits, reordered so that those whose folded name holds every
// folded word of `query` come first, then by folded name (code-unit order); equal names
// keep their order (products before services, each in the order given).
// The lists are taken by value so that a caller done with them can move them in.
QList<PosSearchHit> mergeSearchHits(QList<ProductEntity> products, const QString& query,
                                    QList<ServiceEntity> services);

}  // namespace morvia
