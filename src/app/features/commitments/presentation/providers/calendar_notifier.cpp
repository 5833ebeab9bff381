#include "features/commitments/presentation/providers/calendar_notifier.h"

#include "core/providers/core_providers.h"
#include "core/providers/on_ui.h"
#include "features/commitments/data/commitment_grpc_datasource.h"
#include "features/commitments/domain/calendar_logic.h"
#include "features/commitments/domain/commitment_exception.h"

namespace morvia {

QString noOrganisationMessage() { return QStringLiteral("Sin organización activa."); }

CalendarNotifier::CalendarNotifier(std::shared_ptr<CommitmentGrpcDatasource> datasource, std::shared_ptr<Clock> clock)
    : Notifier(CalendarState::loading()), datasource_(std::move(datasource)), clock_(std::move(clock)) {
  month_ = firstOfMonth(today());
}

QDate CalendarNotifier::today() const { return clock_->now().toLocalTime().date(); }

void CalendarNotifier::load(const QString& orgId) {
  month_ = firstOfMonth(month_);
  setState(CalendarState::loading());
  fetch(orgId);
}

void CalendarNotifier::showMonth(const QString& orgId, QDate date) {
  month_ = firstOfMonth(date);
  if (state().kind == CalendarState::Kind::loaded) {
    setState(CalendarState::loaded({}, month_, true));
  } else {
    setState(CalendarState::loading());
  }
  fetch(orgId);
}

void CalendarNotifier::refresh(const QString& orgId) { fetch(orgId); }

void CalendarNotifier::fetch(const QString& orgId) {
  // Only the newest request counts: an answer overtaken by a later month, filter or
  // refresh is dropped, whatever order the answers arrive in.
  const quint64 generation = ++generation_;
  if (orgId.isEmpty()) {
    setState(CalendarState::error(noOrganisationMessage(), false));
    return;
  }
  const QDate month = month_;
  const auto [from, to] = monthGridWindow(month);
  onUi(
      datasource_->listCalendarEntries(from, to), this,
      [this, month, generation](const QList<CalendarEntryEntity>& entries) {
        if (generation != generation_) return;
        setState(CalendarState::loaded(entries, month));
      },
      [this, month, generation](const Failure& failure) {
        if (generation != generation_) return;
        // A failure outside the commitment family (an unreadable answer) still ends the
        // spinner: it shows its own message with the retry button.
        setState(CalendarState::error(failure.message(), failure.callFailure() == CallFailure::Unavailable));
      });
}

const Provider<CalendarNotifier> calendarProvider{
    [](Scope& scope) {
      return std::make_shared<CalendarNotifier>(scope.read(commitmentGrpcDatasourceProvider), scope.read(clockProvider));
    },
    "calendarProvider"};

}  // namespace morvia
