#include "features/pos/domain/pos_search_hit.h"

#include "core/utils/search_text.h"

#include <algorithm>

namespace morvia {

const ProductEntity* PosSearchHit::product() const {
  const auto* p = std::get_if<ProductHit>(&hit);
  return p ? &p->product : nullptr;
}

const ServiceEntity* PosSearchHit::service() const {
  const auto* s = std::get_if<ServiceHit>(&hit);
  return s ? &s->service : nullptr;
}

const QString& PosSearchHit::name() const {
  if (const auto* p = product()) return p->name;
  return service()->name;
}

QList<PosSearchHit> mergeSearchHits(QList<ProductEntity> products, const QString& query,
                                    QList<ServiceEntity> services) {
  const QStringList words = searchWords(query);
  // The order is decided on small keys, and each hit is moved once into its place: a
  // search at a large catalogue finds thousands of products, each a large value.
  struct Key {
    QString folded;
    bool full;
    qsizetype index;  // into the products, then on into the services
  };
  std::vector<Key> keys;
  keys.reserve(static_cast<std::size_t>(products.size() + services.size()));
  auto add = [&](const QString& name, qsizetype index) {
    QString folded = foldSearch(name);
    const bool full = std::all_of(words.begin(), words.end(), [&](const QString& w) { return folded.contains(w); });
    keys.push_back({std::move(folded), full, index});
  };
  for (qsizetype i = 0; i < products.size(); ++i) add(products.at(i).name, i);
  for (qsizetype i = 0; i < services.size(); ++i) add(services.at(i).name, products.size() + i);
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.full != b.full) return a.full;
    return a.folded < b.folded;  // QString compares UTF-16 code units
  });
  QList<PosSearchHit> out;
  out.reserve(static_cast<qsizetype>(keys.size()));
  for (const Key& k : keys) {
    if (k.index < products.size())
      out.push_back({ProductHit{std::move(products[k.index])}});
    else
      out.push_back({ServiceHit{std::move(services[k.index - products.size()])}});
  }
  return out;
}

}  // namespace morvia
