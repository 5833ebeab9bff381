/*
 * Mirrors the inbox state into a painted tool button. Each change of the inbox runs render(),
 * which copies the count and severity into unread_ and top_ for paintEvent() and hands a loaded
 * inbox to onInbox(), where the shake is decided. The animation only supplies a progress from 0 to
 * 1; paintEvent() turns it into an angle while the animation runs. press() goes the other way, to
 * the panel and then to the inbox.
 */
#include "features/notifications/presentation/widgets/notification_bell.h"
#include "core/utils/number_text.h"

#include "core/providers/on_ui.h"
#include "core/theme/app_theme.h"
#include "features/notifications/presentation/providers/notification_inbox_notifier.h"
#include "features/notifications/presentation/widgets/notification_icons.h"
#include "features/notifications/presentation/widgets/notifications_drawer.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>
#include <numbers>

namespace morvia {

namespace {
constexpr int kBellIconSize = 22;
}  // namespace

NotificationBell::NotificationBell(std::shared_ptr<NotificationInboxNotifier> inbox,
                                   std::shared_ptr<NotificationsPanel> panel, std::function<bool()> reducedMotion,
                                   QWidget* parent)
    : QToolButton(parent), inbox_(std::move(inbox)), panel_(std::move(panel)), reducedMotion_(std::move(reducedMotion)) {
  setObjectName(QStringLiteral("NotificationBell"));
  setAutoRaise(true);
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
  shake_ = new QVariantAnimation(this);
  shake_->setStartValue(0.0);
  shake_->setEndValue(1.0);
  shake_->setDuration(kShakeMs);
  // update() has several overloads, so the one without arguments has to be picked by type.
  connect(shake_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  connect(shake_, &QVariantAnimation::finished, this, qOverload<>(&QWidget::update));
  connect(this, &QToolButton::clicked, this, &NotificationBell::press);
  connect(inbox_.get(), &NotifierBase::changed, this, &NotificationBell::render);
  // The signal reports later changes only, so the state the inbox already has is drawn here. A
  // value present now becomes the baseline and causes no shake.
  render();
}

double NotificationBell::fastSin(double x) {
  constexpr double pi = std::numbers::pi;
  // Brings x into [0, 2π), then folds the upper half onto [0, π] with the sign turned, as the
  // formula holds only there. For x = -π/2, y becomes 3π/2, then π/2 with sign -1, and the result
  // is -1.
  double y = std::fmod(x, 2 * pi);
  if (y < 0) y += 2 * pi;
  double sign = 1;
  if (y > pi) {
    y -= pi;
    sign = -1;
  }
  return sign * 16 * y * (pi - y) / (5 * pi * pi - 4 * y * (pi - y));
}

double NotificationBell::shakeAngle(double t) {
  // The squared fade makes the first swing the widest: at t = 1/12 the sine is 1 and the fade
  // about 0.84, giving 0.27 radians or some 15 degrees. At t = 1 the fade is 0, so the bell ends
  // upright.
  const double fade = (1 - t) * (1 - t);
  return fade * 0.32 * fastSin(2 * std::numbers::pi * 3 * t);
}

QString NotificationBell::tooltipFor(int unreadCount) {
  if (unreadCount < 1) return QStringLiteral("Notificaciones");
  return countText(unreadCount, QStringLiteral("aviso"), QStringLiteral("avisos"));
}

void NotificationBell::render() {
  const auto& state = inbox_->state();
  const NotificationInbox inbox = state.hasValue() ? state.value() : NotificationInbox{};
  unread_ = inbox.unreadCount;
  top_ = inbox.topSeverity;
  setToolTip(tooltipFor(unread_));
  setAccessibleName(tooltipFor(unread_));
  // A state without a value is kept from onInbox(); an empty set would replace the ids seen, and
  // the next load would then shake for old notices.
  if (state.hasValue()) onInbox(state.value());
  update();
}

void NotificationBell::onInbox(const NotificationInbox& inbox) {
  QSet<QString> ids = inbox.unreadIds();
  // The first value only sets the baseline. After that one unseen id is enough: {a} to {a, b}
  // shakes, {a, b} to {a} does not.
  if (hadValue_) {
    bool fresh = false;
    for (const auto& id : ids)
      if (!seenUnread_.contains(id)) fresh = true;
    if (fresh && !(reducedMotion_ && reducedMotion_())) {
      ++shakes_;
      // start() does nothing on a running animation, so it is stopped first to begin again from 0.
      shake_->stop();
      shake_->start();
    }
  }
  hadValue_ = true;
  // Replaced even when no shake was played, so a notice that arrived under reduced motion does not
  // set one off later. An id that left the set and comes back counts as new.
  seenUnread_ = std::move(ids);
}

void NotificationBell::press() {
  if (!panel_) return;
  // With the drawer already open, a press neither opens a second one nor refreshes.
  if (panel_->isOpen()) return;
  QWidget* frame = panel_->rootFrame() ? panel_->rootFrame() : window();
  if (!frame) return;
  panel_->open(frame);
  // The inbox keeps what it shows when a refresh fails and passes nothing on.
  runUnawaited(inbox_->refresh(), this, QStringLiteral("[Avisos] no se pudo actualizar la bandeja"), {});
}

void NotificationBell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The title bar is dark in both modes: its colours come from the dark scheme.
  const AppTheme bar = AppTheme::dark();
  if (underMouse() || hasFocus()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, hasFocus() ? 46 : 24));
    painter.drawRoundedRect(rect().adjusted(2, 2, -2, -2), 8, 8);
  }
  const bool ringing = unread_ > 0;
  const SeverityColors colors = severityColors(bar, top_);
  const QColor iconColor = ringing ? colors.color : QColor(Qt::white);
  const QPixmap icon =
      notifIconPixmap(ringing ? NotifIcon::bellRinging : NotifIcon::bell, iconColor, kBellIconSize, devicePixelRatioF());
  const QPointF centre(width() / 2.0, height() / 2.0);
  painter.save();
  // The origin moves to the centre so that the icon turns about its own middle; restore() brings
  // back widget coordinates for the badge.
  painter.translate(centre);
  if (shake_->state() == QAbstractAnimation::Running)
    painter.rotate(shakeAngle(shake_->currentValue().toDouble()) * 180.0 / std::numbers::pi);
  painter.drawPixmap(QPointF(-kBellIconSize / 2.0, -kBellIconSize / 2.0), icon);
  painter.restore();
  if (!ringing) return;
  QFont font = painter.font();
  font.setPixelSize(10);
  font.setWeight(QFont::Bold);
  painter.setFont(font);
  const QString text = badgeText();
  const int textWidth = QFontMetrics(font).horizontalAdvance(text);
  const int badgeHeight = 16;
  const int badgeWidth = std::max(badgeHeight, textWidth + 8);
  // The badge starts 2 px right of the centre unless it would pass the right edge. At width 40, a
  // 16 px badge sits at min(23, 22) = 22, a 26 px one at min(13, 22) = 13.
  const QRectF badge(std::min(width() - badgeWidth - 1.0, centre.x() + 2.0), 1, badgeWidth, badgeHeight);
  painter.setPen(QPen(QColor(0x1A, 0x1A, 0x1A), 1.5));
  painter.setBrush(colors.color);
  painter.drawRoundedRect(badge, badgeHeight / 2.0, badgeHeight / 2.0);
  painter.setPen(colors.onColor);
  painter.drawText(badge, Qt::AlignCenter, text);
}

}  // namespace morvia
