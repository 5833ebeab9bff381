#pragma once
// The body shared by the search sheets: an optional title, the search field and the
// result area (a progress indicator, a centred text, or the list of rows). A row is
// chosen by a click or by Enter, and the sheet then emits `chosen` with its value.
// Enter typed before the rows of the typed text have come (the pause after typing, or
// the search still running) waits for them and picks their first row: a fast "pan" and
// Enter never picks a row of the list shown before.
#include "core/providers/clock.h"

#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QStackedWidget;

namespace morvia {

class SearchTextField;

// Debounces one action: each `schedule` cancels the pending one.
class Debouncer {
 public:
  Debouncer(Clock* clock, QObject* context, int delayMs) : clock_(clock), context_(context), delayMs_(delayMs) {}
  ~Debouncer() { cancel(); }
  void schedule(std::function<void()> action) {
    cancel();
    pending_ = clock_->after(delayMs_, context_, std::move(action));
  }
  void cancel() { pending_.cancel(); }

 private:
  Clock* clock_;
  QObject* context_;
  int delayMs_;
  TimerHandle pending_;
};

class SearchSheetBase : public QWidget {
  Q_OBJECT
 public:
  struct Row {
    QString title;
    QString subtitle;
    QString avatar;  // the letter in the round avatar; empty for no avatar
    QVariant value;
  };

  SearchSheetBase(const QString& title, const QString& hint, QWidget* parent = nullptr);

  SearchTextField* searchField() const { return field_; }
  QListWidget* list() const { return list_; }
  bool isLoading() const;
  // The centred text shown in place of the list, or empty.
  QString message() const;
  // The rows shown (titles, in order).
  QStringList rowTitles() const;
  // Chooses the row at `index` as a click would.
  void chooseRow(int index);

  // The avatar letter of a name: its first character upper-cased, "?" when empty.
  static QString avatarLetter(const QString& name);

 Q_SIGNALS:
  void chosen(const QVariant& value);

 protected:
  // In the search field, Up and Down move the highlighted row and Enter picks it.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showLoading();
  void showMessage(const QString& text);
  void showRows(const QList<Row>& rows);
  // Searches as the user types: `run` gets the trimmed text once typing pauses for
  // `delayMs`, and at once when the field is cleared or Enter is pressed before the pause.
  void searchAsTyped(Clock* clock, int delayMs, std::function<void(const QString&)> run);

 private:
  void searchNow();

  std::unique_ptr<Debouncer> debounce_;
  std::function<void(const QString&)> run_;
  bool typedSinceSearch_ = false;
  bool choosePending_ = false;
  SearchTextField* field_ = nullptr;
  QStackedWidget* area_ = nullptr;
  QLabel* message_ = nullptr;
  QListWidget* list_ = nullptr;
  bool chosen_ = false;
};


}  // namespace morvia
