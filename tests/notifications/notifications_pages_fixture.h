#pragma once
// The notifications fixture for widget tests: the theme applied, a router for the page
// bar, a host window, and the routes that notices open recorded.
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/widgets/modal_overlay.h"
#include "features/notifications/presentation/providers/notification_providers.h"
#include "notifications_fixture.h"
#include "screens/test_windows.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <memory>
#include <vector>

namespace morvia::test {

class NotificationsPagesFixture : public NotificationsFixture {
 protected:
  void SetUp() override {
    NotificationsFixture::SetUp();
    applyAppTheme(AppTheme::light());
    auto opened = openedRoutes;
    auto denied = deniedRoutes;
    scope.overrideValue(notificationRouteOpenerProvider,
                        std::make_shared<NotificationRouteOpener>(NotificationRouteOpener{
                            [opened](const QString& route) { opened->append(route); },
                            [denied](const QString& route) { return !denied->contains(route); }}));
  }
  void TearDown() override {
    for (ModalOverlay* overlay : ModalOverlay::openOverlays()) overlay->dismiss();
    flushEvents();
    windows.clear();
    flushEvents();
    NotificationsFixture::TearDown();
    applyAppTheme(AppTheme::light());
  }
  // A shown top-level window of that size holding `content`.
  QWidget* host(QWidget* content, int width, int height) {
    return windows.host(content, width, height);
  }
  template <class T>
  static T* openOverlayOf(const char* objectName = nullptr) {
    for (ModalOverlay* overlay : ModalOverlay::openOverlays()) {
      if (objectName && overlay->objectName() != QLatin1String(objectName)) continue;
      if (auto* content = qobject_cast<T*>(overlay->content())) return content;
    }
    return nullptr;
  }

  AppRouter router{[] { return RedirectInputs{}; }};
  std::shared_ptr<QStringList> openedRoutes = std::make_shared<QStringList>();
  // Routes the signed-in role may not open, as the router would answer.
  std::shared_ptr<QStringList> deniedRoutes = std::make_shared<QStringList>();
  TestWindows windows;
};

}  // namespace morvia::test
