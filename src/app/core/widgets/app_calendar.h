#pragma once
// The program's month calendar, for every date picker: Monday first, Spanish names, no
// week numbers, weekends and headers in the theme's colours (Qt paints weekends pure red
// on any background) and arrows drawn like the rest of the program's icons, following a
// theme switch.
class QCalendarWidget;
class QWidget;

namespace morvia {

QCalendarWidget* makeAppCalendar(QWidget* parent);

}  // namespace morvia
