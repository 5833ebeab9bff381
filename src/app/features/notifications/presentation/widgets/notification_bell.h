#pragma once
// The bell of the title bar: the unread count as a badge in the colour of the most
// urgent notice, and a short shake when a new unread notice arrives. Pressing it opens
// the notifications drawer and refreshes the inbox.
#include "features/notifications/domain/notification_entities.h"

#include <QtCore/QSet>
#include <QtWidgets/QToolButton>

#include <functional>
#include <memory>

class QVariantAnimation;

namespace morvia {

class NotificationInboxNotifier;
class NotificationsPanel;

class NotificationBell : public QToolButton {
  Q_OBJECT
 public:
  static constexpr int kShakeMs = 900;

  // `reducedMotion` answers whether the platform asks for animations to be left out.
  NotificationBell(std::shared_ptr<NotificationInboxNotifier> inbox, std::shared_ptr<NotificationsPanel> panel,
                   std::function<bool()> reducedMotion, QWidget* parent = nullptr);

  // The rotation in radians at t in [0, 1]: three swings fading from 0.32 to 0.
  static double shakeAngle(double t);
  // Bhaskara's sine approximation, for any x.
  static double fastSin(double x);
  // "Notificaciones" with nothing unread; otherwise "3 avisos" / "1 aviso".
  static QString tooltipFor(int unreadCount);

  bool showsBadge() const { return unread_ > 0; }
  // The unread count, "99+" beyond 99.
  QString badgeText() const { return unread_ > 99 ? QStringLiteral("99+") : QString::number(unread_); }
  QVariantAnimation* shake() const { return shake_; }
  int shakesStarted() const { return shakes_; }

  QSize sizeHint() const override { return {40, 36}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void render();
  void onInbox(const NotificationInbox& inbox);
  void press();

  std::shared_ptr<NotificationInboxNotifier> inbox_;
  std::shared_ptr<NotificationsPanel> panel_;
  std::function<bool()> reducedMotion_;
  QVariantAnimation* shake_ = nullptr;
  QSet<QString> seenUnread_;
  bool hadValue_ = false;
  int unread_ = 0;
  std::optional<NotificationSeverity> top_;
  int shakes_ = 0;
};

}  // namespace morvia
