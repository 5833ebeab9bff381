#pragma once
// The organisation of the signed-in user for the whole process: it waits for the
// session; with a session whose organisation id is not empty it asks the server and
// gives the organisation, otherwise nothing. It is asked again when the session
// changes and when `invalidate` is called (a retry, or after the company was saved).
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "features/settings/domain/settings_repository.h"

#include <memory>
#include <optional>

namespace morvia {

class SessionNotifier;

using CurrentOrgState = AsyncValue<std::optional<OrgEntity>>;

class CurrentOrgNotifier : public Notifier<CurrentOrgState> {
 public:
  CurrentOrgNotifier(std::shared_ptr<SessionNotifier> session, GetOrganization getOrganization,
                     QObject* parent = nullptr);

  // Throws the known organisation away and asks for it again.
  void invalidate();

 private:
  void follow(bool force);

  std::shared_ptr<SessionNotifier> session_;
  GetOrganization getOrganization_;
  QString askedFor_;     // the session (organisation and token) the last request was for
  int generation_ = 0;   // an answer for an older request is dropped
};

std::shared_ptr<CurrentOrgNotifier> makeCurrentOrgNotifier(Scope& scope);
inline const Provider<CurrentOrgNotifier> currentOrgProvider{makeCurrentOrgNotifier, "currentOrgProvider"};

}  // namespace morvia
