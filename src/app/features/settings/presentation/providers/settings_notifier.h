#pragma once
// The organisation and its settings for the settings pages: loaded from the server,
// saved back, and after each load or save mirrored into the organisation's local
// emitter row, so that selling, printing and the tax documents (which read only that
// row) see the server's values without waiting for the next synchronisation.
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "features/settings/domain/settings_repository.h"
#include "platform/future.h"

#include <QtCore/QFuture>

#include <functional>

#include <memory>
#include <optional>
#include <variant>

namespace morvia {

class Clock;
namespace db {
class AppDatabase;
}

// The store writes of the settings pages.
struct StoreUseCases {
  CreateStore create;
  UpdateStore update;
  DeleteStore remove;
};

struct SettingsLoading {
  friend bool operator==(const SettingsLoading&, const SettingsLoading&) = default;
};

struct SettingsFailure {
  QString message;
  friend bool operator==(const SettingsFailure&, const SettingsFailure&) = default;
};

// The two calls of a save: the organisation (name, RUT, logo), then its settings.
enum class SettingsSavePart { organization, settings };

struct SettingsLoaded {
  OrgEntity org;
  OrgSettingsEntity settings;
  QList<StoreEntity> stores;
  bool isSaving = false;
  std::optional<QString> saveError;  // the message of the last failed save
  bool saved = false;                // a save succeeded; cleared when the next one starts
  // The call the last failed save stopped at, and the server's own message (what the
  // page matches to the field to mend). Cleared when the next save starts.
  std::optional<SettingsSavePart> refusedPart;
  QString refusal;
  // The organisation's call of the last failed save went through before its settings
  // were refused: the organisation is stored (`org` holds what the server kept), the
  // settings are not.
  bool partlySaved = false;
  friend bool operator==(const SettingsLoaded&, const SettingsLoaded&) = default;
};

using SettingsState = std::variant<SettingsLoading, SettingsFailure, SettingsLoaded>;

class SettingsNotifier : public Notifier<SettingsState> {
 public:
  SettingsNotifier(GetOrganization getOrganization, UpdateOrganization updateOrganization,
                   GetOrgSettings getOrgSettings, UpdateOrgSettings updateOrgSettings, ListStores listStores,
                   StoreUseCases stores, std::shared_ptr<db::AppDatabase> database, std::shared_ptr<Clock> clock,
                   QObject* parent = nullptr);

  // Loads the organisation, its settings and its stores (asked at once), then mirrors
  // the first two.
  // Never fails: the outcome is in the state. The organisation id is not sent (the
  // server answers for the session's organisation).
  Future<void> load(const QString& orgId);
  // Stores both on the server; only while loaded. Never fails: success or the save error
  // is in the state, and what the server stored is mirrored. The organisation goes
  // first, and only when it differs from the loaded one: its call is the likelier to be
  // refused (the server checks the RUT), so a refusal there leaves nothing half saved,
  // and a page that does not edit it (taxes, peripherals) is never held up by it. The
  // settings follow; when they are refused after the organisation went through, the
  // save error says what was stored and what was not.
  Future<void> save(const OrgEntity& org, const OrgSettingsEntity& settings);

  // The save error when the organisation was stored and its settings were refused.
  static QString partlySavedMessage(const QString& refusal);

  // The store writes, only while loaded (otherwise they answer false and send
  // nothing). Each answers true when the server took the change and then updates the
  // loaded store list: a new store goes to the end, a changed one replaces every store
  // of its id, a deleted id leaves the list. A refusal sets the save error.
  Future<bool> createStore(const StoreEntity& store);
  Future<bool> saveStore(const StoreEntity& store);
  Future<bool> deleteStore(const QString& id);

  const SettingsLoaded* loaded() const { return std::get_if<SettingsLoaded>(&state()); }

  // Grows each time the loaded values come from the server (a load, a successful
  // save), not when a save starts or fails. A form copies the loaded values into its
  // fields only when this changed since it last did, so what the user typed survives a
  // failed save.
  int valuesRevision() const { return valuesRevision_; }

 private:
  template <class T>
  [[nodiscard]] Future<bool> storeWrite(QFuture<T> call, std::function<void(QList<StoreEntity>&, const T&)> apply,
                                         const QString& unexpected);
  void startSaving();
  [[nodiscard]] Future<void> mirrorEmisorLocal(const OrgEntity& org, const OrgSettingsEntity& settings);

  GetOrganization getOrganization_;
  UpdateOrganization updateOrganization_;
  GetOrgSettings getOrgSettings_;
  UpdateOrgSettings updateOrgSettings_;
  ListStores listStores_;
  StoreUseCases stores_;
  std::shared_ptr<db::AppDatabase> database_;
  std::shared_ptr<Clock> clock_;
  int loadGeneration_ = 0;  // an answer to an older load is dropped
  int valuesRevision_ = 0;
};

// One notifier per screen that shows it; it goes when the screen goes, so each page
// that shows it loads it again when it opens.
std::shared_ptr<SettingsNotifier> makeSettingsNotifier(Scope& scope);

}  // namespace morvia
