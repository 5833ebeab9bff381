#pragma once
// What the layout audit shows its pages: the project's loopback server and the local
// database filled as a busy shop's would be (long names, three levels of categories, a
// product sold by weight, several of everything), answering with nothing at all, or
// failing every call.
#include "core/providers/scope.h"

#include <QtCore/QStringList>

#include <atomic>
#include <memory>

namespace morvia {
class ClientChannel;
}

namespace morvia::test {

class GrpcTestServer;

enum class AuditData { loaded, empty, failing };

// Answers every call on `server` with the sample data, or with empty answers while
// `data` is empty.
void answerAuditCalls(GrpcTestServer& server, const std::atomic<AuditData>& data);

// The channel of the pages: the server's, or none while `data` is failing, so that every
// call fails at once as with the server out of reach. With `made`, it counts the calls it
// gives the server's channel to, as they are made (one on its way is not at the server
// yet).
std::shared_ptr<ClientChannel> auditChannel(const GrpcTestServer& server, const std::atomic<AuditData>& data,
                                            std::atomic<qint64>* made = nullptr);

// Puts the sample rows in the local database of `scope` (organisation "org-1"), or takes
// them out again.
void putAuditRows(Scope& scope);
void removeAuditRows(Scope& scope);

// Enrols the terminal in the sample store, so the pages kept by store (stock, counts,
// movements) show their data.
void enrolAuditTerminal(Scope& scope);

// The pages of the audit: every route's location, with sample ids ("audit-1") where the
// route has one, but the sign-in and enrolment pages (never shown to a signed-in user of
// an enrolled terminal: the redirect takes them home).
QStringList auditPageLocations();

}  // namespace morvia::test
