#pragma once
// The organisation-wide selling preferences while the preferences page is open: what the
// business sells and the counter layout (organisation settings), and the blind cash
// count, the open-cash requirement, the default notice days of commitments and the folios
// per block (the organisation's parameters). Nothing reaches the server or the local
// database before `save`.
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "database/daos/parameters_dao.h"
#include "features/settings/domain/settings_repository.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace morvia {

class OrgSellsWriter;
class ParametersGrpcDatasource;
class PosLayoutWriter;
namespace db {
class AppDatabase;
}

struct PreferencesState {
  bool loading = true;
  bool saving = false;
  std::optional<QString> loadError;
  bool blindCashCount = true;
  bool requireOpenShift = false;
  qint64 commitmentNotifyDaysBefore = 3;
  qint64 defaultLeaseSize = 100;
  // The settings last read from or written to the server; none before the first load.
  std::optional<OrgSettingsEntity> base;
  OrgSells sells = OrgSells::products;
  PosLayout posLayout = PosLayout::cafe;
  friend bool operator==(const PreferencesState&, const PreferencesState&) = default;
};

// What a save left stored. The steps run in order and stop at the first failure; what
// was stored before it stays stored.
struct PreferencesSaveOutcome {
  bool saved = false;  // everything that changed is stored
  QString message;     // for the page: success, nothing stored, or which part was not stored
  friend bool operator==(const PreferencesSaveOutcome&, const PreferencesSaveOutcome&) = default;
};

class PreferencesNotifier : public Notifier<PreferencesState> {
 public:
  PreferencesNotifier(std::shared_ptr<ParametersGrpcDatasource> parameters, GetOrgSettings getOrgSettings,
                      std::shared_ptr<OrgSellsWriter> sellsWriter, std::shared_ptr<PosLayoutWriter> layoutWriter,
                      std::shared_ptr<db::AppDatabase> database);

  // Reads the parameters and the settings together. Never fails: a failure sets the
  // load error and keeps the working values.
  Future<void> load();

  void setSells(OrgSells sells);
  void setPosLayout(PosLayout layout);
  void setBlindCashCount(bool on);
  void setRequireOpenShift(bool on);
  void setCommitmentNotifyDaysBefore(qint64 days);
  void setDefaultLeaseSize(qint64 size);

  // Stores the parameters, then, when they differ from the loaded settings, the sells
  // and the layout over the settings read again from the server, so a change made on
  // another terminal since the page loaded is not overwritten. Never fails. Ignored
  // (answers an empty outcome) while a save runs.
  Future<PreferencesSaveOutcome> save(const QString& orgId);

 private:
  void update(const std::function<void(PreferencesState&)>& change);

  std::shared_ptr<ParametersGrpcDatasource> parameters_;
  GetOrgSettings getOrgSettings_;
  std::shared_ptr<OrgSellsWriter> sellsWriter_;
  std::shared_ptr<PosLayoutWriter> layoutWriter_;
  std::shared_ptr<db::AppDatabase> database_;
  int loadGeneration_ = 0;
};

// One per page that shows the preferences; it goes with the page.
std::shared_ptr<PreferencesNotifier> makePreferencesNotifier(Scope& scope);

}  // namespace morvia
