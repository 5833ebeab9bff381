#pragma once
// The promotions fixture for widget tests: a router for the page bar, the theme applied,
// and a few listed promotions.
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/widgets/modal_overlay.h"
#include "promotions_fixture.h"

#include <QtWidgets/QApplication>

namespace morvia::test {

class PromotionsPagesFixture : public PromotionsFixture {
 protected:
  void SetUp() override {
    PromotionsFixture::SetUp();
    applyAppTheme(AppTheme::light());
  }
  void TearDown() override {
    for (ModalOverlay* overlay : ModalOverlay::openOverlays()) overlay->dismiss();
    flushEvents();
    PromotionsFixture::TearDown();
  }
  // No categories on the server unless a test says otherwise.
  void replyNoCategories() { server.reply(kListCategories, category::ListCategoriesResponse()); }

  AppRouter router{[] { return RedirectInputs{}; }};
};

inline promotion::PromotionItem withPriority(promotion::PromotionItem item, int priority, bool exclusive) {
  item.set_priority(priority);
  item.set_exclusive(exclusive);
  return item;
}

}  // namespace morvia::test
