/*
 * Holds the preferences being edited as one working state: a load fills it, the setters change it
 * in memory, and a save stores a snapshot of it. The load joins two reads and replaces both the
 * working values and the base settings. The save chains its steps, parameters first, then the
 * sells and the layout where they differ from the base, and each settings write renews that base.
 * A run record shared by the steps lets the last handler turn a failure into a message.
 */
#include "features/administration/presentation/providers/preferences_notifier.h"

#include "core/providers/future_steps.h"
#include "database/app_database.h"
#include "database/database_providers.h"
#include "features/settings/data/org_selling_writers.h"
#include "features/settings/data/reference_grpc_datasources.h"
#include "features/settings/data/settings_repository_impl.h"
#include "features/settings/presentation/providers/settings_join.h"
#include "platform/ready_future.h"

#include <QtCore/QStringList>

#include <tuple>

namespace morvia {

namespace {

const char* const kLoadFailed = "No se pudieron cargar las preferencias.";

// The parts of a save, in the order they are stored.
enum class PreferencesStep { parameters, sells, posLayout };

// Shared by the continuations of one save, which outlive the call itself. The step is set before
// its request starts, so after a failure it names the step that failed.
struct SaveRun {
  PreferencesStep step = PreferencesStep::parameters;
  bool sellsChanged = false;
  bool layoutChanged = false;
};

// With sells and layout both changed, a failure at the sells step names both, joined with " y ";
// one at the layout step names only the layout, as changed sells are stored by then. The list is
// never empty, because a step is entered only when its flag is set.
PreferencesSaveOutcome outcomeOfFailure(const SaveRun& run) {
  if (run.step == PreferencesStep::parameters)
    return {false, QStringLiteral("No se pudieron guardar. Revisa la conexión.")};
  QStringList missing;
  if (run.step == PreferencesStep::sells && run.sellsChanged) missing << QStringLiteral("qué vende el negocio");
  if (run.layoutChanged) missing << QStringLiteral("el diseño del punto de venta");
  return {false, QStringLiteral("Se guardó solo una parte: falta %1. Revisa la conexión.")
                     .arg(missing.join(QStringLiteral(" y ")))};
}

}  // namespace

PreferencesNotifier::PreferencesNotifier(std::shared_ptr<ParametersGrpcDatasource> parameters,
                                         GetOrgSettings getOrgSettings, std::shared_ptr<OrgSellsWriter> sellsWriter,
                                         std::shared_ptr<PosLayoutWriter> layoutWriter,
                                         std::shared_ptr<db::AppDatabase> database)
    : parameters_(std::move(parameters)),
      getOrgSettings_(std::move(getOrgSettings)),
      sellsWriter_(std::move(sellsWriter)),
      layoutWriter_(std::move(layoutWriter)),
      database_(std::move(database)) {}

// Edits a copy and hands it over in a single `setState`, so fields changed together never appear
// half updated.
void PreferencesNotifier::update(const std::function<void(PreferencesState&)>& change) {
  PreferencesState next = state();
  change(next);
  setState(std::move(next));
}

Future<void> PreferencesNotifier::load() {
  update([](PreferencesState& s) {
    s.loading = true;
    s.loadError.reset();
  });
  // An answer with an older number is dropped in both handlers. With loads 1 and 2 running, the
  // answer to 1 leaves the state alone, `loading` included, since load 2 clears it.
  const int generation = ++loadGeneration_;
  auto both = settingsAllOnUi(this, attempt([this] { return parameters_->getParameters(); }),
                              attempt([this] { return getOrgSettings_.call(); }));
  return thenOnUi(
      both, this,
      [this, generation](const std::tuple<db::RemoteParameters, OrgSettingsEntity>& answer) {
        if (generation != loadGeneration_) return;
        const auto& [values, settings] = answer;
        update([&](PreferencesState& s) {
          s.base = settings;
          // The page needs a concrete choice, so an unknown value shows as products or cafe while
          // `base` keeps the none. The next save therefore writes the shown choice even if nobody
          // touched it.
          s.sells = settings.sells.value_or(OrgSells::products);
          s.posLayout = settings.posLayout.value_or(PosLayout::cafe);
          s.blindCashCount = values.blindCashCount;
          s.requireOpenShift = values.requireOpenShift;
          s.commitmentNotifyDaysBefore = values.commitmentNotifyDaysBefore;
          s.defaultLeaseSize = values.defaultLeaseSize;
          s.loading = false;
        });
      },
      [this, generation](const Failure&) {
        if (generation != loadGeneration_) return;
        update([](PreferencesState& s) {
          s.loadError = QString::fromUtf8(kLoadFailed);
          s.loading = false;
        });
      });
}

// The setters leave `base` alone: `save` finds changes by comparison, so switching a choice and
// back again counts as unchanged.
void PreferencesNotifier::setSells(OrgSells sells) { update([&](PreferencesState& s) { s.sells = sells; }); }
void PreferencesNotifier::setPosLayout(PosLayout layout) { update([&](PreferencesState& s) { s.posLayout = layout; }); }
void PreferencesNotifier::setBlindCashCount(bool on) { update([&](PreferencesState& s) { s.blindCashCount = on; }); }
void PreferencesNotifier::setRequireOpenShift(bool on) { update([&](PreferencesState& s) { s.requireOpenShift = on; }); }
void PreferencesNotifier::setCommitmentNotifyDaysBefore(qint64 days) {
  update([&](PreferencesState& s) { s.commitmentNotifyDaysBefore = days; });
}
void PreferencesNotifier::setDefaultLeaseSize(qint64 size) {
  update([&](PreferencesState& s) { s.defaultLeaseSize = size; });
}

Future<PreferencesSaveOutcome> PreferencesNotifier::save(const QString& orgId) {
  if (state().saving) return readyFuture(PreferencesSaveOutcome{});
  update([](PreferencesState& s) { s.saving = true; });
  // Fixes what this save sends; a setter called while it runs changes the state but not the values
  // under way.
  const PreferencesState at = state();
  auto run = std::make_shared<SaveRun>();
  // A base of none (an unknown value on the server) differs from every choice.
  run->sellsChanged = at.base && at.base->sells != at.sells;
  // Without a base, when no load has succeeded, both flags stay false and neither settings writer
  // is called.
  run->layoutChanged = at.base && at.base->posLayout != at.posLayout;
  db::RemoteParameters values;
  values.blindCashCount = at.blindCashCount;
  values.commitmentNotifyDaysBefore = at.commitmentNotifyDaysBefore;
  values.defaultLeaseSize = at.defaultLeaseSize;
  values.requireOpenShift = at.requireOpenShift;

  // Moves the base to what the server answered. If the sells are stored and the layout then fails,
  // a retry finds the sells equal and writes only the parameters and the layout.
  auto stored = [this](const OrgSettingsEntity& settings) {
    update([&](PreferencesState& s) { s.base = settings; });
    return settings;
  };
  QFuture<void> parameters = thenOnUi(attempt([&] { return parameters_->updateParameters(values); }), this,
                                      [this](const db::RemoteParameters& answer) {
                                        // The local table takes the server's answer, not the
                                        // values sent, and the settings steps wait for this write.
                                        return database_->parametersDao().replaceFromRemote(answer);
                                      });
  // The sells writer reads the server's settings itself; the layout goes over what the
  // sells write answered, or over settings read again when the sells did not change.
  QFuture<void> settings = thenOnUi(parameters, this, [this, run, orgId, at, stored]() -> Future<void> {
    if (!run->sellsChanged && !run->layoutChanged) return readyFuture();
    run->step = run->sellsChanged ? PreferencesStep::sells : PreferencesStep::posLayout;
    QFuture<OrgSettingsEntity> fresh =
        run->sellsChanged ? thenOnUi(attempt([&] { return sellsWriter_->save(orgId, at.sells); }), this, stored)
                          : attempt([this] { return getOrgSettings_.call(); });
    return thenOnUi(fresh, this, [this, run, orgId, at, stored](const OrgSettingsEntity& base) -> Future<void> {
      if (!run->layoutChanged) return readyFuture();
      run->step = PreferencesStep::posLayout;
      return thenOnUi(attempt([&] { return layoutWriter_->save(orgId, at.posLayout, base); }), this,
                      [stored](const OrgSettingsEntity& answer) { stored(answer); });
    });
  });
  return thenOnUi(
      settings, this,
      [this] {
        // Both handlers must clear the flag, or each later save would return the empty outcome at
        // once.
        update([](PreferencesState& s) { s.saving = false; });
        return PreferencesSaveOutcome{true, QStringLiteral("Preferencias guardadas.")};
      },
      [this, run](const Failure&) {
        update([](PreferencesState& s) { s.saving = false; });
        return outcomeOfFailure(*run);
      });
}

std::shared_ptr<PreferencesNotifier> makePreferencesNotifier(Scope& scope) {
  return std::make_shared<PreferencesNotifier>(scope.read(parametersGrpcDatasourceProvider),
                                               *scope.read(getOrgSettingsProvider), scope.read(orgSellsWriterProvider),
                                               scope.read(posLayoutWriterProvider), scope.read(db::appDatabaseProvider));
}

}  // namespace morvia
