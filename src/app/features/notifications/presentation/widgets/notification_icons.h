#pragma once
// Line icons of the bell, the drawer and the groups page, drawn with the kit's renderer.
#include "features/notifications/domain/notification_entities.h"

#include <QtGui/QColor>
#include <QtGui/QPixmap>

namespace morvia {

enum class NotifIcon {
  bell,
  bellRinging,
  bellOff,
  shieldCheck,
  ticket,
  storageBox,
  calendarOff,
  cloudOff,
  checkCircle,
  doubleCheck,
  close,
  chevron,
  add,
  trash,
};

QPixmap notifIconPixmap(NotifIcon icon, const QColor& color, int size, qreal devicePixelRatio = 1.0);
NotifIcon notifIconFor(NotificationKindIcon kind);

}  // namespace morvia
