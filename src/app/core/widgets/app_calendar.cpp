#include "core/widgets/app_calendar.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"

#include <QtGui/QTextCharFormat>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QToolButton>

namespace morvia {

namespace {

const char* const kCalendarPrevious = "<path d='M15 6l-6 6 6 6' stroke='C' fill='none' stroke-linecap='round' stroke-linejoin='round'/>";
const char* const kCalendarNext = "<path d='M9 6l6 6-6 6' stroke='C' fill='none' stroke-linecap='round' stroke-linejoin='round'/>";

void paintAppCalendar(QCalendarWidget* calendar) {
  const AppTheme theme = AppTheme::of(calendar);
  QTextCharFormat weekday;
  weekday.setForeground(theme.colors.onSurface);
  QTextCharFormat weekend;
  weekend.setForeground(theme.colors.error);
  for (const Qt::DayOfWeek day : {Qt::Monday, Qt::Tuesday, Qt::Wednesday, Qt::Thursday, Qt::Friday})
    calendar->setWeekdayTextFormat(day, weekday);
  for (const Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) calendar->setWeekdayTextFormat(day, weekend);
  QTextCharFormat header;
  header.setForeground(theme.colors.onSurfaceVariant);
  header.setFontWeight(600);
  calendar->setHeaderTextFormat(header);
  const qreal dpr = calendar->devicePixelRatioF();
  const QColor ink = theme.colors.onSurface;
  if (auto* previous = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")))
    previous->setIcon(QIcon(lineIconPixmap(QString::fromLatin1(kCalendarPrevious), ink, 20, dpr, 2.0)));
  if (auto* next = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")))
    next->setIcon(QIcon(lineIconPixmap(QString::fromLatin1(kCalendarNext), ink, 20, dpr, 2.0)));
}

}  // namespace

QCalendarWidget* makeAppCalendar(QWidget* parent) {
  auto* calendar = new QCalendarWidget(parent);
  calendar->setFirstDayOfWeek(Qt::Monday);
  calendar->setLocale(QLocale(QLocale::Spanish, QLocale::Chile));
  calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  calendar->setGridVisible(false);
  for (const char* name : {"qt_calendar_prevmonth", "qt_calendar_nextmonth"})
    if (auto* arrow = calendar->findChild<QToolButton*>(QString::fromLatin1(name))) arrow->setIconSize(QSize(20, 20));
  paintAppCalendar(calendar);
  redrawOnThemeChange(calendar, [calendar] { paintAppCalendar(calendar); });
  return calendar;
}

}  // namespace morvia
