#pragma once
// Whether the developer tools are unlocked: false at start, true once the server has
// accepted the developer-tools password. Never stored.
//
// The unlock belongs to whoever was signed in when it was given: the tools edit any row
// of the local database and reset the terminal, so they lock again when that session
// ends or another user (or the same user in another organisation) takes its place.
// Whoever signs in next finds them closed, whatever that user's role.
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "core/session/session_provider.h"

#include <QtCore/QObject>

#include <memory>
#include <optional>

namespace morvia {

class DevToolsUnlockedNotifier : public Notifier<bool> {
 public:
  explicit DevToolsUnlockedNotifier(std::shared_ptr<SessionNotifier> session = nullptr)
      : Notifier<bool>(false), session_(std::move(session)) {
    if (session_)
      QObject::connect(session_.get(), &NotifierBase::changed, this, [this] {
        if (state() && holderNow() != holder_) lock();
      });
  }
  bool isUnlocked() const { return state(); }
  // For the user signed in now (or for nobody, until someone signs in).
  void unlock() {
    holder_ = holderNow();
    setState(true);
  }
  void lock() {
    holder_.reset();
    setState(false);
  }

 private:
  // Who is signed in: the organisation and the user, or none.
  std::optional<QString> holderNow() const {
    const auto s = session_ ? session_->session() : std::nullopt;
    if (!s) return std::nullopt;
    return s->orgId + QLatin1Char('\n') + s->userId;
  }

  std::shared_ptr<SessionNotifier> session_;
  std::optional<QString> holder_;
};

inline const Provider<DevToolsUnlockedNotifier> devToolsUnlockedProvider{
    [](Scope& s) { return std::make_shared<DevToolsUnlockedNotifier>(s.read(sessionProvider)); },
    "devToolsUnlockedProvider"};

}  // namespace morvia
