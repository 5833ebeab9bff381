/*
 * Runs the settings screen: loads the organisation, its settings and its stores together, saves
 * changes, and copies the emitter's data into the local database. Store changes and saves work
 * only on a loaded state; they mark it as saving, call the server, then apply the answer to the
 * state as it is by then. The organisation and the settings are two separate server calls, so a
 * save can succeed by half, and the state records which part was refused. The local copy is
 * written from what the server has confirmed or, for an unchanged part, from the values already
 * held.
 */
#include "features/settings/presentation/providers/settings_notifier.h"

#include "core/providers/clock.h"
#include "core/providers/core_providers.h"
#include "core/providers/future_steps.h"
#include "core/utils/rut.h"
#include "database/app_database.h"
#include "database/daos/tax_document_daos.h"
#include "database/database_providers.h"
#include "features/settings/data/settings_exception.h"
#include "features/settings/data/settings_repository_impl.h"
#include "features/settings/presentation/providers/settings_join.h"

#include <utility>

namespace morvia {

namespace {

// Only a SettingsException carries a text meant for the user; any other failure shows the caller's
// general sentence instead of its technical message.
QString settingsFailureText(const Failure& failure, const QString& otherwise) {
  return failure.is<SettingsException>() ? failure.message() : otherwise;
}

}  // namespace

SettingsNotifier::SettingsNotifier(GetOrganization getOrganization, UpdateOrganization updateOrganization,
                                   GetOrgSettings getOrgSettings, UpdateOrgSettings updateOrgSettings,
                                   ListStores listStores, StoreUseCases stores, std::shared_ptr<db::AppDatabase> database,
                                   std::shared_ptr<Clock> clock, QObject* parent)
    : Notifier<SettingsState>(SettingsLoading{}, parent),
      getOrganization_(std::move(getOrganization)),
      updateOrganization_(std::move(updateOrganization)),
      getOrgSettings_(std::move(getOrgSettings)),
      updateOrgSettings_(std::move(updateOrgSettings)),
      listStores_(std::move(listStores)),
      stores_(std::move(stores)),
      database_(std::move(database)),
      clock_(std::move(clock)) {}

// The argument is not used, since the server picks the organisation from the session. Until the
// answers arrive the state is not a loaded one, so saves and store changes requested meanwhile
// return without sending anything.
Future<void> SettingsNotifier::load(const QString&) {
  setState(SettingsLoading{});
  const int generation = ++loadGeneration_;
  // All three calls start before any is awaited. The join finishes only when the last has ended,
  // so an early failure is shown after the slowest call.
  auto all = settingsAllOnUi(this, attempt([&] { return getOrganization_.call(); }),
                             attempt([&] { return getOrgSettings_.call(); }), attempt([&] { return listStores_.call(); }));
  return thenOnUi(
      all, this,
      [this, generation](std::tuple<OrgEntity, OrgSettingsEntity, QList<StoreEntity>> answer) -> Future<void> {
        // A newer load has begun: this answer must touch neither the state nor the local row.
        if (generation != loadGeneration_) return readyFuture();
        auto& [org, settings, stores] = answer;
        // Raised before setState, so a listener reacting to the state already sees the new number.
        // Only a load and a complete save raise it; store changes and refused saves do not.
        ++valuesRevision_;
        setState(SettingsLoaded{.org = org, .settings = settings, .stores = stores, .isSaving = false,
                                .saveError = std::nullopt, .saved = false});
        return mirrorEmisorLocal(org, settings);
      },
      [this, generation](const Failure& failure) {
        if (generation != loadGeneration_) return;
        setState(SettingsFailure{settingsFailureText(failure, QStringLiteral("Error inesperado al cargar configuración."))});
      });
}

// Marks the state as saving and clears the outcome of the previous save. The caller must have
// checked that the state is loaded, because the pointer is dereferenced without a test.
void SettingsNotifier::startSaving() {
  SettingsLoaded saving = *loaded();
  saving.isSaving = true;
  saving.saved = false;
  saving.saveError.reset();
  saving.refusedPart.reset();
  saving.refusal.clear();
  saving.partlySaved = false;
  setState(saving);
}

// Shared ending of the three store operations: apply changes the store list with the server's
// answer, and the future tells whether the write succeeded. A failure leaves the list as it was
// and puts the text in saveError.
template <class T>
Future<bool> SettingsNotifier::storeWrite(QFuture<T> call, std::function<void(QList<StoreEntity>&, const T&)> apply,
                                           const QString& unexpected) {
  return thenOnUi(
      call, this,
      [this, apply](T answer) {
        const SettingsLoaded* now = loaded();
        // The server has done the write even though a reload has replaced the loaded state, so the
        // caller still gets true.
        if (!now) return true;
        // Copied from the state as it is now, not as it was when the call began, so changes
        // published in between are kept.
        SettingsLoaded done = *now;
        apply(done.stores, answer);
        done.isSaving = false;
        done.saved = true;
        setState(done);
        return true;
      },
      [this, unexpected](const Failure& failure) {
        if (const SettingsLoaded* now = loaded()) {
          SettingsLoaded failed = *now;
          failed.isSaving = false;
          failed.saveError = settingsFailureText(failure, unexpected);
          setState(failed);
        }
        return false;
      });
}

Future<bool> SettingsNotifier::createStore(const StoreEntity& store) {
  if (!loaded()) return readyFuture(false);
  startSaving();
  return storeWrite<StoreEntity>(
      attempt([&] { return stores_.create.call(store); }),
      [](QList<StoreEntity>& stores, const StoreEntity& created) { stores.append(created); },
      QStringLiteral("Error inesperado al crear la sucursal."));
}

Future<bool> SettingsNotifier::saveStore(const StoreEntity& store) {
  if (!loaded()) return readyFuture(false);
  startSaving();
  return storeWrite<StoreEntity>(
      attempt([&] { return stores_.update.call(store); }),
      [](QList<StoreEntity>& stores, const StoreEntity& stored) {
        // Matched by the id in the answer; if no store in the list has it, the list stays as it
        // is.
        for (StoreEntity& s : stores)
          if (s.id == stored.id) s = stored;
      },
      QStringLiteral("Error inesperado al guardar la sucursal."));
}

Future<bool> SettingsNotifier::deleteStore(const QString& id) {
  if (!loaded()) return readyFuture(false);
  startSaving();
  // A delete answers with nothing, while storeWrite passes a value to apply, so success is turned
  // into true. The list change ignores it and uses the captured id.
  auto call = thenOnUi(attempt([&] { return stores_.remove.call(id); }), this, [] { return true; });
  return storeWrite<bool>(
      call, [id](QList<StoreEntity>& stores, const bool&) { stores.removeIf([&](const StoreEntity& s) { return s.id == id; }); },
      QStringLiteral("Error inesperado al eliminar la sucursal."));
}

QString SettingsNotifier::partlySavedMessage(const QString& refusal) {
  return QStringLiteral("Se guardaron el nombre, el RUT y el logo de la empresa; no se guardaron los demás datos: ") +
         refusal;
}

// Sends the organisation first and the settings after it, each only when needed. With only the
// name changed, just the organisation goes out; with only the email changed, just the settings;
// with both changed, both in that order.
Future<void> SettingsNotifier::save(const OrgEntity& org, const OrgSettingsEntity& settings) {
  const SettingsLoaded* before = loaded();
  if (!before) return readyFuture();
  const bool sendOrg = org != before->org;
  // A save that changes nothing still sends the settings, so the local row is written.
  const bool sendSettings = settings != before->settings || !sendOrg;
  // Copied before startSaving, because before points into the state that startSaving replaces. The
  // failure path needs these values for the local row.
  const OrgSettingsEntity loadedSettings = before->settings;
  startSaving();
  // What the server has stored so far in this save.
  auto storedOrg = std::make_shared<std::optional<OrgEntity>>();
  Future<OrgEntity> orgStep =
      sendOrg ? Future<OrgEntity>(attempt([&] { return updateOrganization_.call(org); })) : readyFuture(org);
  // Waiting for the organisation's answer means that a refusal there leaves the settings unsent.
  // storedOrg is shared with the last step, which reads from it how far the save got.
  auto settingsStep = thenOnUi(
      orgStep, this, [this, sendOrg, sendSettings, storedOrg, settings](OrgEntity answer) -> Future<OrgSettingsEntity> {
        if (sendOrg) *storedOrg = answer;
        // Unchanged settings count as their own answer, so the final step is the same for every
        // combination.
        if (!sendSettings) return readyFuture(settings);
        return attempt([&] { return updateOrgSettings_.call(settings); });
      });
  return thenOnUi(
      settingsStep, this,
      [this, storedOrg, org](OrgSettingsEntity storedSettings) -> Future<void> {
        // Empty when the organisation was not sent; the argument then equals the loaded one.
        const OrgEntity newOrg = storedOrg->value_or(org);
        if (const SettingsLoaded* now = loaded()) {
          SettingsLoaded done = *now;
          done.isSaving = false;
          done.org = newOrg;
          done.settings = storedSettings;
          done.saved = true;
          ++valuesRevision_;
          setState(done);
        }
        return mirrorEmisorLocal(newOrg, storedSettings);
      },
      [this, sendOrg, storedOrg, loadedSettings](const Failure& failure) -> Future<void> {
        const SettingsLoaded* now = loaded();
        if (!now) return readyFuture();
        SettingsLoaded failed = *now;
        failed.isSaving = false;
        failed.refusal = settingsFailureText(failure, QStringLiteral("Error inesperado al guardar."));
        // Sent but never stored means the organisation was refused. In every other case the
        // settings call was the one that failed.
        const bool orgRefused = sendOrg && !*storedOrg;
        failed.refusedPart = orgRefused ? SettingsSavePart::organization : SettingsSavePart::settings;
        // Both parts sent and the settings refused: partlySaved is true and saveError names what
        // was kept before giving the reason. Organisation refused: partlySaved is false and
        // saveError is the reason alone.
        failed.partlySaved = storedOrg->has_value();
        failed.saveError = failed.partlySaved ? partlySavedMessage(failed.refusal) : failed.refusal;
        // The server stored nothing in this save, so the local row already matches it and is not
        // written.
        if (!*storedOrg) {
          setState(failed);
          return readyFuture();
        }
        // The server holds the new organisation with the settings it had: so do the state
        // (the fields keep what was typed) and the local row.
        failed.org = **storedOrg;
        setState(failed);
        return mirrorEmisorLocal(**storedOrg, loadedSettings);
      });
}

// Builds the local emitter row, with the RUT from the organisation and the rest from the settings.
// A failed write is reported and then recovered, so it does not turn a successful load or save
// into a failure.
Future<void> SettingsNotifier::mirrorEmisorLocal(const OrgEntity& org, const OrgSettingsEntity& settings) {
  // Only the columns the settings own: the tax rate and the resolution arrive through
  // the configuration pull, the certificate through the tax documents.
  db::SiiEmisorConfigCompanion row;
  row.orgId = settings.orgId;
  row.rutEmisor = normalizeRut(org.taxId);
  row.razonSocial = settings.razonSocial;
  row.giroEmis = settings.actecoDesc;
  row.actecoCode = settings.actecoCode;
  row.dirOrigen = settings.dirOrigen;
  row.cmnaOrigen = settings.cmnaOrigen;
  row.ciudadOrigen = settings.ciudadOrigen;
  row.cdgSiiSucur = settings.cdgSiiSucur;
  row.fono = settings.fono;
  row.email = settings.email;
  // An absent value leaves the field unassigned instead of writing a default the server never
  // gave.
  if (settings.sells) row.sells = orgSellsName(*settings.sells);
  if (settings.posLayout) row.posLayout = posLayoutName(*settings.posLayout);
  row.scaleEncoding = scaleEncodingName(settings.scaleEncoding);
  row.updatedAt = clock_->now();
  // A failed mirror is written again by the next load, save or configuration pull.
  return recoverOnUi(attempt([&] { return database_->siiEmisorConfigDao().upsert(row); }), this,
                     reportFailure(QStringLiteral("[Ajustes] copia local de los datos del emisor")));
}

// Builds every use case over the one repository read here, so all the notifier's calls share it.
std::shared_ptr<SettingsNotifier> makeSettingsNotifier(Scope& scope) {
  auto repository = scope.read(settingsRepositoryProvider);
  return std::make_shared<SettingsNotifier>(GetOrganization{repository}, UpdateOrganization{repository},
                                            GetOrgSettings{repository}, UpdateOrgSettings{repository},
                                            ListStores{repository},
                                            StoreUseCases{CreateStore{repository}, UpdateStore{repository},
                                                          DeleteStore{repository}},
                                            scope.read(db::appDatabaseProvider), scope.read(clockProvider));
}

}  // namespace morvia
