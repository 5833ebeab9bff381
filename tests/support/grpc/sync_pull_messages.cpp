/*
 * Builds product messages with predictable contents for a pull answer. syncProducts calls
 * syncProduct once per index, so the same arguments give the same answer.
 */
#include "grpc/sync_pull_messages.h"

#include <cstdio>

namespace morvia::test {

product::ProductItem syncProduct(const std::string& id, const std::string& updatedAt, const std::string& orgId,
                                 int number) {
  product::ProductItem p;
  p.set_id(id);
  p.set_org_id(orgId);
  p.set_sku("SKU-" + std::to_string(number));
  p.set_name("Producto " + std::to_string(number));
  // Number 7 gives SKU-7 and 100007; the net price and tax rate stay the same for every number.
  p.set_unit_price_cents(100000 + number);
  p.set_net_price_cents(84034);
  p.set_tax_rate_pct(19);
  p.set_active(true);
  p.set_updated_at(updatedAt);
  auto* category = p.mutable_category();
  category->set_name("Abarrotes");
  category->set_path("Abarrotes / Harinas");
  category->set_slug("abarrotes-harinas");
  p.set_category_id("cat-1");
  return p;
}

product::ListProductsResponse syncProducts(int count, const std::string& orgId) {
  product::ListProductsResponse answer;
  for (int i = 0; i < count; ++i) {
    char when[40];
    // Index 86399 gives day 01 at 23:59:59 and 86400 gives day 02 at 00:00:00. The day returns to
    // 01 after 28 days, so times rise only below index 2419200.
    std::snprintf(when, sizeof when, "2025-03-%02dT%02d:%02d:%02d.000123Z", 1 + (i / 86400) % 28, (i / 3600) % 24,
                  (i / 60) % 60, i % 60);
    *answer.add_products() = syncProduct("p-" + std::to_string(i), when, orgId, i);
  }
  answer.set_total(count);
  answer.set_page_size(count);
  return answer;
}

}  // namespace morvia::test
