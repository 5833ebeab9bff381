#pragma once
// The organisation's selling settings, following the session's organisation and its
// local emitter row: the defaults without an organisation or a row, then the row's
// values again after every change of it.
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "core/providers/stream.h"
#include "features/settings/domain/org_selling_settings.h"

#include <memory>

namespace morvia {

class SessionNotifier;
namespace db {
class AppDatabase;
}

class OrgSellingSettingsNotifier : public Notifier<OrgSellingSettings> {
 public:
  OrgSellingSettingsNotifier(std::shared_ptr<SessionNotifier> session, std::shared_ptr<db::AppDatabase> database);

 private:
  void follow();

  std::shared_ptr<SessionNotifier> session_;
  std::shared_ptr<db::AppDatabase> database_;
  QString orgId_;
  Subscription watch_;
};

// Read `taxRatePct`, `posLayout`, `sells` and `scaleEncoding` of its state.
extern const Provider<OrgSellingSettingsNotifier> orgSellingSettingsProvider;

}  // namespace morvia
