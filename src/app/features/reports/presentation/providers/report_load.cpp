/*
 * Checks for loading before reading the session, so callers wait instead of reporting a missing
 * organisation.
 */
#include "features/reports/presentation/providers/report_load.h"

namespace morvia {

std::optional<QString> sessionOrgId(const SessionNotifier& session) {
  if (session.state().isLoading()) return std::nullopt;
  const auto s = session.session();
  return s ? s->orgId : QString();
}

}  // namespace morvia
