#pragma once
// The notifications drawer: the end drawer of the root frame, opened only by the bell.
// It lists the inbox's notices as tiles, marks them read and opens a notice's route.
// The root frame's handle (NotificationsPanel) opens and closes it.
#include "core/providers/scope.h"
#include "features/notifications/domain/notification_entities.h"
#include "features/notifications/presentation/widgets/activatable_frame.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace morvia {

class AppTheme;
class ModalOverlay;
class NotificationInboxNotifier;

struct SeverityColors {
  QColor color;
  QColor container;
  QColor onColor;
};
// Critical: error; warning: tertiary; info and none: primary.
SeverityColors severityColors(const AppTheme& theme, std::optional<NotificationSeverity> severity);

// The handle of the root frame's end drawer. The root view sets the frame; the bell
// opens the drawer through it and closeNotificationsPanel closes it.
class NotificationsPanel : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 420;

  // `canOpen` says whether a notice's route is one the user may open (none: every route).
  NotificationsPanel(std::shared_ptr<NotificationInboxNotifier> inbox, std::function<void(const QString&)> openRoute,
                     std::function<bool(const QString&)> canOpen = {});
  ~NotificationsPanel() override;

  void setRootFrame(QWidget* root) { root_ = root; }
  QWidget* rootFrame() const { return root_; }
  bool isOpen() const;
  // Opens the drawer over `frame` (the root frame when none is given).
  void open(QWidget* frame = nullptr);
  void close();
  // Pushes a notice's route on the root navigator.
  void openRoute(const QString& route) const;
  // Whether the user may open the route: a notice whose destination the role does not
  // open is a plain row, with no chevron, that only marks it read.
  bool canOpenRoute(const QString& route) const;
  ModalOverlay* overlay() const;
  class NotificationsDrawer* drawer() const;

  // The drawer's width for a window of that width.
  static int widthFor(int windowWidth) { return std::min(windowWidth, kMaxWidth); }

 Q_SIGNALS:
  void openChanged(bool open);

 private:
  std::shared_ptr<NotificationInboxNotifier> inbox_;
  std::function<void(const QString&)> openRoute_;
  std::function<bool(const QString&)> canOpen_;
  QPointer<QWidget> root_;
  QPointer<ModalOverlay> overlay_;
};

extern const Provider<NotificationsPanel> notificationsPanelProvider;

// Closes the drawer when it is open; otherwise closes the overlay around `context`, if any.
void closeNotificationsPanel(NotificationsPanel& panel, QWidget* context);

// One notice: a severity bar on the left, a tint while unread, the kind icon, the title
// and body, "Resuelto" once resolved and a chevron when it has a route.
class NotificationTile : public ActivatableFrame {
  Q_OBJECT
 public:
  // `opens`: its route, if any, is one the user may open (the chevron shows only then).
  NotificationTile(const AppNotification& notice, QWidget* parent = nullptr, bool opens = true);
  const AppNotification& notice() const { return notice_; }
  // At most this many lines of the title and of the body are shown.
  static constexpr int kTitleLines = 2;
  static constexpr int kBodyLines = 3;
  QLabel* titleLabel() const { return title_; }
  QLabel* bodyLabel() const { return body_; }
  bool showsChevron() const { return chevron_ != nullptr; }
  bool showsResolved() const { return resolved_ != nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppNotification notice_;
  QLabel* title_ = nullptr;
  QLabel* body_ = nullptr;
  QLabel* chevron_ = nullptr;
  QLabel* resolved_ = nullptr;
};

class NotificationsDrawer : public QWidget {
  Q_OBJECT
 public:
  enum class Shown { loading, failed, empty, list };

  NotificationsDrawer(std::shared_ptr<NotificationInboxNotifier> inbox, NotificationsPanel* panel,
                      QWidget* parent = nullptr);

  Shown shown() const { return shown_; }
  QLabel* unreadLabel() const { return unread_; }
  QToolButton* closeButton() const { return close_; }
  QPushButton* markAllButton() const { return markAll_; }
  QLabel* emptyTitle() const { return emptyTitle_; }
  QList<NotificationTile*> tiles() const;
  // What a tap on a tile does: mark it read, then close and open its route.
  void activate(const AppNotification& notice);
  // Pull-to-refresh: lists the inbox again (one at a time).
  void pullToRefresh();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();

  std::shared_ptr<NotificationInboxNotifier> inbox_;
  QPointer<NotificationsPanel> panel_;
  Shown shown_ = Shown::loading;
  QLabel* unread_ = nullptr;
  QToolButton* close_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QLabel* emptyIcon_ = nullptr;
  QLabel* emptyTitle_ = nullptr;
  QLabel* emptyDetail_ = nullptr;
  QScrollArea* list_ = nullptr;
  QVBoxLayout* listColumn_ = nullptr;
  QWidget* footer_ = nullptr;
  QPushButton* markAll_ = nullptr;
  bool pulling_ = false;
};

}  // namespace morvia
