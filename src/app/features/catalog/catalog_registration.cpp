#include "features/catalog/catalog_registration.h"

#include "core/providers/scope.h"
#include "core/router/app_router.h"
#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "core/widgets/discard_guard.h"
#include "domain/lookup_sources.h"
#include "features/catalog/data/cached_product_images.h"
#include "features/catalog/presentation/pages/catalog_page.h"
#include "features/catalog/presentation/pages/categories_page.h"
#include "features/catalog/presentation/pages/product_form_page.h"
#include "features/catalog/presentation/pages/services_page.h"
#include "features/catalog/presentation/providers/catalog_providers.h"
#include "features/catalog/presentation/providers/product_lookups.h"
#include "features/catalog/presentation/widgets/catalog_form_parts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// The service route reached without its service (typed or restored location).
QWidget* missingServicePage(AppRouter& router) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("MissingServicePage"));
  auto* column = new QVBoxLayout(page);
  column->addWidget(makeFormTitleBar(QStringLiteral("Servicio"), nullptr, nullptr, page));
  column->addStretch(1);
  auto* text = new QLabel(QStringLiteral("Servicio no encontrado."), page);
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text);
  auto* back = new QPushButton(QStringLiteral("Volver"), page);
  back->setProperty("variant", QStringLiteral("outlined"));
  QObject::connect(back, &QPushButton::clicked, page, [&router] { router.pop(); });
  column->addWidget(back, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return page;
}

}  // namespace

void registerCatalogFeature(Scope& scope, PageRegistry& pages) {
  scope.overrideFactory(productPickerSourceProvider, Provider<ProductPickerSource>::Factory([](Scope& s) {
                          return std::shared_ptr<ProductPickerSource>(s.read(catalogProductPickerProvider));
                        }));
  scope.overrideFactory(productImageSourceProvider, Provider<ProductImageSource>::Factory([](Scope& s) {
                          return std::shared_ptr<ProductImageSource>(s.read(catalogProductImagesProvider));
                        }));
  pages.add(QStringLiteral("CatalogPage"),
            [](Scope& s, const RouteMatch&) { return new CatalogPage(s, *s.read(routerProvider)); });
  // A new product as a page of its own; it leaves its route once saved. What was typed
  // is never left by Escape or ← without asking.
  pages.add(QStringLiteral("ProductFormPage"), [](Scope& s, const RouteMatch&) {
    auto* form = new ProductFormPage(s, std::nullopt, true);
    watchPageForDiscard(form);
    std::weak_ptr<AppRouter> router = s.read(routerProvider);
    QObject::connect(form, &ProductFormPage::closeRequested, form, [router] {
      const auto r = router.lock();
      if (!r) return;
      if (r->canPop()) r->pop();
      else r->go(QStringLiteral("/catalog"));
    });
    return form;
  });
  pages.add(QStringLiteral("ServicesPage"),
            [](Scope& s, const RouteMatch&) { return new ServicesPage(s, *s.read(routerProvider)); });
  // A new service, or the one the navigation carries; either page leaves its route once
  // saved or deleted.
  const auto serviceForm = [](Scope& s, std::optional<ServiceEntity> service) {
    auto* form = new ServiceFormPage(s, std::move(service));
    watchPageForDiscard(form);
    AppRouter* router = s.read(routerProvider).get();
    QObject::connect(form, &ServiceFormPage::closeRequested, form, [router] { router->pop(); });
    return form;
  };
  pages.add(QStringLiteral("ServiceFormPage"),
            [serviceForm](Scope& s, const RouteMatch&) { return serviceForm(s, std::nullopt); });
  pages.add(QStringLiteral("ServiceFormPage.edit"), [serviceForm](Scope& s, const RouteMatch& match) -> QWidget* {
    // Without the service it was pushed with, there is nothing to edit: a blank form
    // here would create a second service instead.
    if (!match.extra.canConvert<ServiceEntity>()) return missingServicePage(*s.read(routerProvider));
    return serviceForm(s, match.extra.value<ServiceEntity>());
  });
  pages.add(QStringLiteral("CategoriesPage"),
            [](Scope& s, const RouteMatch&) { return new CategoriesPage(s, s.read(routerProvider).get()); });
}

}  // namespace morvia
