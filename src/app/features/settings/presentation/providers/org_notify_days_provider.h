#pragma once
// The organisation's default notice, in days before a commitment falls due, for the
// commitments that set none: the local parameters row's value (3 while the row is
// missing). It follows the row, so a preferences save or a parameters pull shows at once
// instead of a value kept from the first read.
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "core/providers/stream.h"

#include <memory>

namespace morvia {

namespace db {
class AppDatabase;
}

class OrgNotifyDaysNotifier : public Notifier<AsyncValue<qint64>> {
 public:
  explicit OrgNotifyDaysNotifier(std::shared_ptr<db::AppDatabase> database);

 private:
  std::shared_ptr<db::AppDatabase> database_;
  Subscription watch_;
};

extern const Provider<OrgNotifyDaysNotifier> orgNotifyDaysProvider;

}  // namespace morvia
