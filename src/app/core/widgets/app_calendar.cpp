/*
 * Builds the themed month calendar, the dialog around it and the typed date field that opens that
 * dialog. The field passes its current date and range to the dialog, then writes the chosen day
 * back into its editor, which holds the only copy of the value. Key presses reach the field's
 * event filter before the editor, which is where the calendar shortcuts and the alternative
 * separators are handled. Colours and icons are set once when a widget is built and again through
 * a theme-change callback.
 */
#include "core/widgets/app_calendar.h"

#include "core/providers/on_ui.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/overlays.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QTextCharFormat>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace morvia {

namespace {

const char* const kCalendarPrevious = "<path d='M15 6l-6 6 6 6' stroke='C' fill='none' stroke-linecap='round' stroke-linejoin='round'/>";
const char* const kCalendarNext = "<path d='M9 6l6 6-6 6' stroke='C' fill='none' stroke-linecap='round' stroke-linejoin='round'/>";
const char* const kCalendarIcon =
    "<rect x='4' y='5' width='16' height='15' rx='2' stroke='C' fill='none'/>"
    "<path d='M4 10h16M8 3v4M16 3v4' stroke='C' fill='none' stroke-linecap='round'/>";
// The Chilean way of writing a day, as typed and as shown.
const char* const kDayFormat = "dd-MM-yyyy";

QPushButton* dialogButton(const QString& text, const char* variant, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setProperty("variant", QString::fromLatin1(variant));
  // With auto-default on, a button inside a Qt dialog can take a Return pressed elsewhere; in the
  // calendar that key has to activate the focused day.
  b->setAutoDefault(false);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

// Text formats and icon pixmaps hold fixed colours, so a theme switch does not reach them by
// itself. This runs at creation and on each switch, reading the theme afresh, and has to stay
// repeatable: it replaces formats and icons and adds nothing.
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
  // The arrows are Qt's own child buttons, reachable only by their internal object names. If a Qt
  // release renames them the lookup gives null, and the calendar keeps Qt's default arrows instead
  // of failing.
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

Future<std::optional<QDate>> pickDate(QWidget* context, const DatePickOptions& options) {
  auto* content = new QWidget;
  // Set before the children are built, because the calendar and accept button derive their names
  // from it: "DatePicker" gives "DatePickerCalendar" and "DatePickerAccept".
  content->setObjectName(options.objectName.isEmpty() ? QStringLiteral("DatePicker") : options.objectName);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 20, 20, 16);
  column->setSpacing(12);
  if (!options.title.isEmpty()) {
    auto* heading = new QLabel(options.title, content);
    heading->setObjectName(QStringLiteral("DatePickerTitle"));
    heading->setProperty("role", QStringLiteral("headerTitle"));
    column->addWidget(heading);
  }
  if (!options.help.isEmpty()) {
    auto* help = new QLabel(options.help, content);
    help->setProperty("muted", true);
    help->setWordWrap(true);
    column->addWidget(help);
  }
  auto* calendar = makeAppCalendar(content);
  calendar->setObjectName(content->objectName() + QStringLiteral("Calendar"));
  calendar->setDateRange(options.first, options.last);
  // An invalid initial date starts at the first allowed day, and a valid one is moved to the
  // nearer end if outside the range. std::clamp needs first to be no later than last, so callers
  // have to pass an ordered range.
  const QDate initial = options.initial.isValid() ? options.initial : options.first;
  calendar->setSelectedDate(std::clamp(initial, options.first, options.last));
  column->addWidget(calendar);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = dialogButton(QStringLiteral("Cancelar"), "text", content);
  auto* accept = dialogButton(options.acceptText, "filled", content);
  accept->setObjectName(content->objectName() + QStringLiteral("Accept"));
  buttons->addWidget(cancel);
  buttons->addWidget(accept);
  column->addLayout(buttons);
  auto* dialog = new AppDialog(context, content, 400);
  dialog->setObjectName(content->objectName());
  QObject::connect(cancel, &QPushButton::clicked, dialog, &ModalOverlay::dismiss);
  // The day is read when the button is pressed, not when the dialog is built, so it is the latest
  // selection. The variant has to hold a QDate, the type in which the result is read back below.
  QObject::connect(accept, &QPushButton::clicked, dialog,
                   [dialog, calendar] { dialog->finishWith(QVariant(calendar->selectedDate())); });
  QObject::connect(calendar, &QCalendarWidget::activated, dialog,
                   [dialog](QDate day) { dialog->finishWith(QVariant(day)); });
  calendar->setFocus();
  return presentForResult<QDate>(dialog);
}

// The range limits typed dates and is also what the calendar dialog offers later, so there is no
// second copy of the limits to keep in step.
DateField::DateField(QDate value, QDate first, QDate last, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DateField"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  edit_ = new QDateEdit(this);
  edit_->setDisplayFormat(QString::fromLatin1(kDayFormat));
  edit_->setCalendarPopup(false);
  edit_->setButtonSymbols(QAbstractSpinBox::NoButtons);
  edit_->setDateRange(first, last);
  edit_->setDate(value);
  edit_->installEventFilter(this);
  row->addWidget(edit_, 1);
  button_ = new QToolButton(this);
  button_->setObjectName(QStringLiteral("DateFieldCalendar"));
  button_->setToolTip(QStringLiteral("Elegir en el calendario"));
  button_->setAccessibleName(QStringLiteral("Elegir en el calendario"));
  button_->setCursor(Qt::PointingHandCursor);
  button_->setIconSize(QSize(20, 20));
  button_->setAutoRaise(true);
  // The colour is drawn into the pixmap, so the same function runs now and again after a theme
  // change.
  const auto paint = [this] {
    button_->setIcon(QIcon(lineIconPixmap(QString::fromLatin1(kCalendarIcon), AppTheme::of(this).colors.onSurfaceVariant,
                                          20, devicePixelRatioF(), 1.8)));
  };
  paint();
  redrawOnThemeChange(button_, paint);
  row->addWidget(button_);
  // Focus given to the field as a whole, for example by a form or a label's buddy, lands in the
  // editor.
  setFocusProxy(edit_);
  connect(button_, &QToolButton::clicked, this, &DateField::openCalendar);
}

QDate DateField::date() const { return edit_->date(); }

void DateField::setDate(QDate date) { edit_->setDate(date); }

void DateField::openCalendar() {
  if (picking_) return;  // one dialog per field: a second press waits for the first
  picking_ = true;
  // The dialog gets the editor's own limits, so a picked day always fits the field.
  onAnswer(pickDate(this, {.initial = edit_->date(),
                           .first = edit_->minimumDate(),
                           .last = edit_->maximumDate(),
                           .title = title_}),
           this, [this](const std::optional<QDate>& day) {
             // This is the only place that clears the flag, and it does so for a dismissed dialog
             // too; otherwise the calendar could not be opened again. Without a day the old date
             // stays, and in both cases focus returns to the editor for further typing.
             picking_ = false;
             if (day) edit_->setDate(*day);
             edit_->setFocus(Qt::OtherFocusReason);
           });
}

// Returning true keeps a key from the editor. That is done for the two calendar shortcuts, for a
// separator that is already in place and for one replaced by a dash; other keys go on to Qt's
// normal editing.
bool DateField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier)) {
      openCalendar();
      return true;
    }
    // A date typed whole ("01-03-2026", "1/3/2026"): Qt's field moves on by itself once
    // a day or month has its two digits, and a separator typed after that would be read
    // in the next part; it is dropped there. Elsewhere a "/" or "." moves on as "-" does.
    const QString typed = key->text();
    if (typed == QStringLiteral("-") || typed == QStringLiteral("/") || typed == QStringLiteral(".")) {
      const auto* line = edit_->findChild<QLineEdit*>();
      const int at = line ? line->cursorPosition() : 0;
      // After "05" the editor has already moved past the dash, so the typed separator is swallowed
      // here. After a single "5" the character before the cursor is the digit, and the separator
      // goes on to end the day.
      if (line && at > 0 && line->text().at(at - 1) == QLatin1Char('-')) return true;
      if (typed != QStringLiteral("-")) {
        // The editor's format knows only dashes, so "/" and "." are sent again as one. That event
        // passes through this same filter, but its text is "-", so it skips this branch and
        // reaches the editor instead of looping.
        QKeyEvent dash(QEvent::KeyPress, Qt::Key_Minus, key->modifiers(), QStringLiteral("-"));
        QCoreApplication::sendEvent(edit_, &dash);
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace morvia
