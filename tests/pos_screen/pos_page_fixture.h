#pragma once
// The selling screen in a window on the offscreen platform, over the suite's scope, with
// a router at "/pos" and a small catalogue.
#include "core/router/app_router.h"
#include "features/pos/presentation/pages/pos_page.h"
#include "platform/connectivity_service.h"
#include "pos_screen_fixture.h"

#include <QtWidgets/QWidget>

#include <memory>

namespace morvia::test {

class PosPageFixture : public PosScreenFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the page in a window of `size` and waits for the sale to be restored.
  PosPage& open(QSize size = QSize(1024, 700));
  PosNotifier& pos();
  // A catalogue of `count` products ("p1" ... with SKUs "SKU1" ...).
  void seedMany(int count);
  // Adds products through the code field, waiting for each.
  void addBySku(const QString& sku);

  std::unique_ptr<AppRouter> router;
  std::unique_ptr<QWidget> window;
  PosPage* page = nullptr;
};

}  // namespace morvia::test
