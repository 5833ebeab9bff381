/*
 * Keeps the signed-in session in the preference store, one key per field, and holds a copy of its
 * token in memory. Loading, saving and clearing go through the store and tell setSnapshot which
 * token counts as stored; storedSessionToken answers from that copy alone, under a mutex, so other
 * threads can ask without touching the store. The copy has three states: unknown, which makes the
 * question throw, known to be absent, and a token. The first load is tried on construction.
 */
#include "core/session/session_local_datasource.h"

#include "core/providers/failure.h"
#include "platform/preferences_service.h"

namespace morvia {

namespace {
QString key(const char* name) { return QString::fromLatin1(name); }
}  // namespace

SessionLocalDatasource::SessionLocalDatasource(PreferencesAccess preferences) : preferences_(std::move(preferences)) {
  try {
    load();
  } catch (const Failure&) {
    // The snapshot stays unknown: calls fail until a load, save or clear succeeds.
  }
}

// A missing accessor and an accessor that returns null end in the same Failure, so the callers
// below can use the reference unchecked.
platform::PreferencesService& SessionLocalDatasource::store() const {
  platform::PreferencesService* preferences = preferences_ ? preferences_() : nullptr;
  if (!preferences) throw Failure(QStringLiteral("No se pudo leer la sesión guardada."));
  return *preferences;
}

std::optional<AuthSession> SessionLocalDatasource::load() {
  auto& prefs = store();
  const bool hasOrg = prefs.contains(key(session_keys::orgId));
  const QString orgId = prefs.string(key(session_keys::orgId));
  if (prefs.contains(key(session_keys::legacyOrgKey))) prefs.remove(key(session_keys::legacyOrgKey));
  const bool hasToken = prefs.contains(key(session_keys::token));
  const QString token = prefs.string(key(session_keys::token));
  const bool hasUser = prefs.contains(key(session_keys::userId));
  const QString userId = prefs.string(key(session_keys::userId));
  // Presence and content are tested apart: an empty organisation or user id is accepted as long as
  // its key exists, while an empty token means signed out.
  if (!hasOrg || !hasToken || token.isEmpty() || !hasUser) {
    setSnapshot(std::nullopt);
    return std::nullopt;
  }
  AuthSession session;
  session.orgId = orgId;
  session.sessionToken = token;
  session.userId = userId;
  session.name = prefs.string(key(session_keys::userName));
  session.email = prefs.string(key(session_keys::userEmail));
  session.role = prefs.string(key(session_keys::userRole));
  session.storeIds = prefs.value(key(session_keys::storeIds)).toStringList();
  session.modules = prefs.value(key(session_keys::modules)).toStringList();
  setSnapshot(token);
  return session;
}

void SessionLocalDatasource::save(const AuthSession& session) {
  auto& prefs = store();
  prefs.setValue(key(session_keys::orgId), session.orgId);
  prefs.setValue(key(session_keys::token), session.sessionToken);
  prefs.setValue(key(session_keys::userId), session.userId);
  prefs.setValue(key(session_keys::userName), session.name);
  prefs.setValue(key(session_keys::userEmail), session.email);
  prefs.setValue(key(session_keys::userRole), session.role);
  prefs.setValue(key(session_keys::storeIds), session.storeIds);
  prefs.setValue(key(session_keys::modules), session.modules);
  // A failed flush throws before the snapshot is touched, so calls go on with the token known
  // earlier.
  if (!prefs.flush()) throw Failure(QStringLiteral("No se pudo guardar la sesión."));
  // The snapshot follows what a load would now find.
  setSnapshot(session.sessionToken.isEmpty() ? std::nullopt : std::optional<QString>(session.sessionToken));
}

void SessionLocalDatasource::clear() {
  auto& prefs = store();
  // Other threads stop getting the token before the first key is removed.
  setSnapshot(std::nullopt);
  for (const char* name : {session_keys::orgId, session_keys::token, session_keys::legacyOrgKey, session_keys::userId,
                           session_keys::userName, session_keys::userEmail, session_keys::userRole,
                           session_keys::storeIds, session_keys::modules})
    prefs.remove(key(name));
  prefs.sync();
}

std::optional<QString> SessionLocalDatasource::storedSessionToken() const {
  // Flag and token are read under one lock, so a caller cannot see one updated without the other.
  std::lock_guard lock(mutex_);
  if (!snapshotKnown_) throw Failure(QStringLiteral("No se pudo leer la sesión guardada."));
  return token_;
}

void SessionLocalDatasource::setSnapshot(std::optional<QString> token) {
  std::lock_guard lock(mutex_);
  // From here on an empty token_ means signed out, no longer unknown.
  snapshotKnown_ = true;
  token_ = std::move(token);
}

}  // namespace morvia
