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

QList<PosSearchHit> mergeSearchHits(const QList<ProductEntity>& products, const QString& query,
                                    const QList<ServiceEntity>& services) {
  const QStringList words = searchWords(query);
  struct Entry {
    PosSearchHit hit;
    QString folded;
    bool full;
  };
  std::vector<Entry> entries;
  entries.reserve(static_cast<std::size_t>(products.size() + services.size()));
  auto add = [&](PosSearchHit hit) {
    QString folded = foldSearch(hit.name());
    const bool full = std::all_of(words.begin(), words.end(), [&](const QString& w) { return folded.contains(w); });
    entries.push_back({std::move(hit), std::move(folded), full});
  };
  for (const ProductEntity& p : products) add({ProductHit{p}});
  for (const ServiceEntity& s : services) add({ServiceHit{s}});
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.full != b.full) return a.full;
    return a.folded < b.folded;  // QString compares UTF-16 code units
  });
  QList<PosSearchHit> out;
  out.reserve(static_cast<qsizetype>(entries.size()));
  for (Entry& e : entries) out.push_back(std::move(e.hit));
  return out;
}

}  // namespace morvia
