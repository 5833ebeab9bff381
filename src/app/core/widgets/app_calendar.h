#pragma once
// The program's month calendar, for every date picker: Monday first, Spanish names, no
// week numbers, weekends and headers in the theme's colours (Qt paints weekends pure red
// on any background) and arrows drawn like the rest of the program's icons, following a
// theme switch. A date is chosen in one dialog (`pickDate`), and a date typed in a form
// goes in a `DateField`, whose button opens that dialog instead of Qt's own popup.
#include "platform/future.h"

#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <optional>

class QCalendarWidget;
class QDateEdit;
class QToolButton;

namespace morvia {

QCalendarWidget* makeAppCalendar(QWidget* parent);

// What the date dialog shows. `initial` is held inside [first, last].
struct DatePickOptions {
  QDate initial;
  QDate first;
  QDate last;
  QString title;  // a heading, or none
  QString help;   // a muted line above the calendar, or none
  QString acceptText = QStringLiteral("Listo");
  QString objectName;  // the dialog's, for tests and the layout audit; the calendar and
                       // the accept button take it with "Calendar" and "Accept" added
};

// A dialog with the calendar, "Cancelar" and the accept button: the day accepted, a day
// activated (double click, Return), or none when it was dismissed.
[[nodiscard]] Future<std::optional<QDate>> pickDate(QWidget* context, const DatePickOptions& options);

// A date typed in the Chilean form ("05-03-2026", day first; "5/3/2026" and "05032026"
// read alike) beside a button that opens `pickDate` on it (also Alt+Down or F4 in the
// field). The field keeps Qt's typed editing and its `dateChanged`; its spin arrows are
// gone.
class DateField : public QWidget {
  Q_OBJECT
 public:
  DateField(QDate value, QDate first, QDate last, QWidget* parent = nullptr);

  QDateEdit* edit() const { return edit_; }
  QToolButton* calendarButton() const { return button_; }
  QDate date() const;
  void setDate(QDate date);
  // The heading of the dialog the button opens (the field's label, usually).
  void setPickerTitle(const QString& title) { title_ = title; }
  void openCalendar();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QDateEdit* edit_ = nullptr;
  QToolButton* button_ = nullptr;
  QString title_;
  bool picking_ = false;
};

}  // namespace morvia
