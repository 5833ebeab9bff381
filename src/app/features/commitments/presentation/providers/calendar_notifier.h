#pragma once
// The commitments calendar's state for the life of the application: the month shown
// (so a revisit starts from the month chosen last) and what the server listed for its
// six-week grid. Only the outcome for the month still shown counts: an answer or a
// failure for a month the user has left is dropped.
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "features/commitments/domain/commitment_entities.h"

#include <memory>

namespace morvia {

class Clock;
class CommitmentGrpcDatasource;

struct CalendarState {
  enum class Kind { loading, loaded, error };
  Kind kind = Kind::loading;
  QList<CalendarEntryEntity> entries;  // loaded: server order
  QDate month;                         // loaded: the 1st of the month shown
  bool switching = false;              // loaded: another month is being fetched
  QString message;                     // error
  bool offline = false;                // error

  static CalendarState loading() { return {}; }
  static CalendarState loaded(QList<CalendarEntryEntity> entries, QDate month, bool switching = false) {
    return {Kind::loaded, std::move(entries), month, switching, {}, false};
  }
  static CalendarState error(QString message, bool offline) { return {Kind::error, {}, {}, false, std::move(message), offline}; }
  friend bool operator==(const CalendarState&, const CalendarState&) = default;
};

// Shown when the session names no organisation (calendar and payables).
QString noOrganisationMessage();

class CalendarNotifier : public Notifier<CalendarState> {
 public:
  CalendarNotifier(std::shared_ptr<CommitmentGrpcDatasource> datasource, std::shared_ptr<Clock> clock);

  QDate month() const { return month_; }
  QDate today() const;

  // Loading, then the shown month fetched again.
  void load(const QString& orgId);
  // Moves to the month of `date` and fetches it; a loaded view keeps its layout (no
  // entries, switching) while it arrives.
  void showMonth(const QString& orgId, QDate date);
  // Fetches the shown month again, keeping what is on screen until the answer.
  void refresh(const QString& orgId);

 private:
  void fetch(const QString& orgId);

  std::shared_ptr<CommitmentGrpcDatasource> datasource_;
  quint64 generation_ = 0;
  std::shared_ptr<Clock> clock_;
  QDate month_;
};

extern const Provider<CalendarNotifier> calendarProvider;

}  // namespace morvia
