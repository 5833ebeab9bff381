/*
 * Binds the page name that the feature map gives "/catalog/:id" to a factory, which builds the
 * page from the opening scope, its router and the matched id.
 */
#include "features/product_detail/product_detail_registration.h"

#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "features/product_detail/presentation/pages/product_detail_page.h"

namespace morvia {

void registerProductDetailFeature(Scope&, PageRegistry& pages) {
  pages.add(QStringLiteral("ProductDetailLoader"), [](Scope& s, const RouteMatch& m) {
    return new ProductDetailLoader(s, *s.read(routerProvider), m.param(QStringLiteral("id")));
  });
}

}  // namespace morvia
