// Screenshots of the bell in the title bar, the drawer, the groups page and the group
// editor at the two window sizes, light and dark, written to
// $MORVIA_TEST_TMP/notifications-screens for people to look at. The test checks only
// that every picture was written and is not blank.
#include "core/providers/platform_providers.h"
#include "core/widgets/window_title_bar.h"
#include "features/notifications/presentation/pages/notification_group_form_page.h"
#include "features/notifications/presentation/pages/notification_groups_page.h"
#include "features/notifications/presentation/providers/notification_inbox_notifier.h"
#include "features/notifications/presentation/widgets/notification_shell_parts.h"
#include "features/notifications/presentation/widgets/notifications_drawer.h"
#include "notifications_pages_fixture.h"
#include "screens/screen_capture.h"

#include <QtCore/QDir>
#include <QtCore/QSet>
#include <QtGui/QImage>

namespace morvia::test {
namespace {

// SetUp prepares one set of notices, groups, events and users, and all the pictures are taken from
// it. The data mixes states that look different: read and unread, resolved, an inactive user, a
// group without members.
class NotificationsScreensTest : public NotificationsPagesFixture {
 protected:
  void SetUp() override {
    NotificationsPagesFixture::SetUp();
    // An empty registry: no platform services are registered for these pictures.
    scope.overrideValue(platformRegistryProvider, std::make_shared<platform::PlatformRegistry>());
    // Of the three parts only the middle one is filled, with the bell, so the title bar is drawn
    // without the other two.
    scope.overrideValue(windowBarPartsProvider,
                        std::make_shared<WindowBarParts>(WindowBarParts{
                            nullptr, [this](QWidget* parent) { return makeNotificationBell(scope, parent); }, nullptr}));
    auto resolved = noticeItem("n4", "info", "Compromiso pagado", "", "2026-03-01T10:00:00Z", "commitment_due");
    resolved.set_resolved_at("2026-03-01T11:00:00Z");
    // The unread count of 2 agrees with the items: n1 and n2 have no read time, while n3 and the
    // resolved n4 do.
    replyInbox({noticeItem("n1", "critical", "Quedan 12 folios de boleta", "/settings/sii", "", "folios_low"),
                noticeItem("n2", "warning", "El certificado vence en 9 días", "/settings/sii", "", "cert_expiring"),
                noticeItem("n3", "info", "Stock bajo en 4 productos", "", "2026-03-02T08:00:00Z", "stock_low"), resolved},
               2, "critical");
    replyGroups({groupMessage("g1", "Dueños", {"u1", "u2"}, {"folios_low", "cert_expiring"}),
                 groupMessage("g2", "Bodega", {"u3"}, {"stock_low"}), groupMessage("g3", "Caja", {}, {})});
    replyEvents({{{"folios_low", "Folios por agotarse", "Quedan pocos folios para emitir"}},
                 {{"cert_expiring", "Certificado por vencer", "El certificado digital vence pronto"}},
                 {{"stock_low", "Stock bajo", "Productos bajo el mínimo"}},
                 {{"commitment_due", "Pagos por vencer", "Compromisos que vencen esta semana"}}});
    replyUsers({{"u1", "Ana María Pérez", "Dueña", true}, {"u2", "Beto Soto", "Administrador", true},
                {"u3", "Carla Díaz", "Bodega", false}});
    // Signing in comes after the replies are set, because it is what makes the inbox load; the
    // wait then makes sure the first picture of the bell already has its count.
    signIn();
    ASSERT_TRUE(waitUntil([&] { return scope.read(notificationInboxProvider)->state().hasValue(); }));
    folder = QDir(qEnvironmentVariable("MORVIA_TEST_TMP", QDir::tempPath())).filePath(QStringLiteral("notifications-screens"));
    QDir().mkpath(folder);
  }

  // The window with whatever overlay is open over it, as the user sees it.
  void shoot(QWidget* window, const QString& name) {
    // Several rounds, since handling one batch of events can post another, as when a layout change
    // leads to a repaint.
    for (int i = 0; i < 5; ++i) flushEvents();
    const QImage image = grabWithOverlays(window);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    // An assertion in a helper leaves only the helper: the test goes on with the next picture, so
    // one run reports each picture that fails.
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    QSet<QRgb> colours;
    // Every seventh pixel in both directions is enough to tell a drawn page from a blank one: an
    // image of 1024 by 700 pixels gives 147 by 100 samples. More than 8 different colours must
    // turn up among them.
    for (int y = 0; y < image.height(); y += 7)
      for (int x = 0; x < image.width(); x += 7) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 8) << name.toStdString() << " looks blank";
  }

  QString folder;
};

// Two themes, two sizes and five views give twenty pictures. Widgets are built anew in each round,
// after the theme has been applied, and gone before the next one.
TEST_F(NotificationsScreensTest, BellDrawerAndGroupsInBothThemesAndSizes) {
  for (const bool dark : {false, true}) {
    applyAppTheme(dark ? AppTheme::dark() : AppTheme::light());
    const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
    for (const QSize size : {QSize(1024, 700), QSize(1440, 900)}) {
      // Makes names such as "bell-1024x700-light", so no picture overwrites another.
      const QString suffix = QStringLiteral("-%1x%2-%3").arg(size.width()).arg(size.height()).arg(mode);
      {
        auto frame = std::make_unique<QWidget>();
        frame->setObjectName(QStringLiteral("AppScaffold"));
        auto* column = new QVBoxLayout(frame.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(new WindowTitleBar(scope));
        column->addStretch(1);
        frame->resize(size);
        frame->show();
        // The panel has to know the frame before open() is called, as the drawer is shown over it.
        scope.read(notificationsPanelProvider)->setRootFrame(frame.get());
        shoot(frame.get(), QStringLiteral("bell") + suffix);
        scope.read(notificationsPanelProvider)->open();
        ASSERT_TRUE(waitUntil([&] {
          // The drawer is looked up on each pass and may still be null; the picture waits until it
          // shows its list.
          auto* d = scope.read(notificationsPanelProvider)->drawer();
          return d && d->shown() == NotificationsDrawer::Shown::list;
        }));
        shoot(frame.get(), QStringLiteral("drawer") + suffix);
        // Closed while the frame still exists, since the frame is destroyed at the end of this
        // block.
        scope.read(notificationsPanelProvider)->close();
        flushEvents();
      }
      {
        auto* page = new NotificationGroupsPage(scope, router);
        QWidget* window = host(page, size.width(), size.height());
        ASSERT_TRUE(waitUntil([&] { return page->shown() == NotificationGroupsPage::Shown::list; }));
        shoot(window, QStringLiteral("groups") + suffix);
        page->openEditor(page->cards()[1]->group());
        shoot(window, QStringLiteral("group-editor") + suffix);
        // The editor is dismissed before the confirmation opens, otherwise both would be in the
        // next picture.
        for (ModalOverlay* overlay : ModalOverlay::openOverlays()) overlay->dismiss();
        flushEvents();
        // What it answers is not what this test reads.
        (void)confirmDeleteNotificationGroup(window, page->cards()[1]->group().name);
        shoot(window, QStringLiteral("group-delete-confirm") + suffix);
        for (ModalOverlay* overlay : ModalOverlay::openOverlays()) overlay->dismiss();
        flushEvents();
        windows.clear();
      }
    }
  }
}

}  // namespace
}  // namespace morvia::test
