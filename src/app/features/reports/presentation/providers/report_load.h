#pragma once
// One report on screen: fetched for the current scope when created, again whenever the
// scope changes and when refreshed. Each fetch has a generation number and only the
// answer of the latest one is kept, so a slow answer for an earlier scope never
// replaces a newer one.
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "core/providers/on_ui.h"
#include "core/session/session_provider.h"
#include "features/reports/data/report_exception.h"
#include "features/reports/presentation/providers/sales_scope_notifier.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QPointer>

#include <functional>
#include <memory>

namespace morvia {

// The organisation of the session; none while the stored session is still being read.
// Empty when there is no session or it names no organisation.
std::optional<QString> sessionOrgId(const SessionNotifier& session);

template <class T>
class ReportLoad : public Notifier<AsyncValue<T>> {
 public:
  using Fetch = std::function<Future<T>(const SalesScope&)>;
  enum class OnScopeChange { ShowSpinner, KeepShown };

  ReportLoad(std::shared_ptr<SalesScopeNotifier> scope, std::shared_ptr<SessionNotifier> session, Fetch fetch,
             OnScopeChange onScope = OnScopeChange::KeepShown)
      : Notifier<AsyncValue<T>>(AsyncValue<T>::loading()),
        scope_(std::move(scope)),
        session_(std::move(session)),
        fetch_(std::move(fetch)),
        onScope_(onScope) {
    QObject::connect(scope_.get(), &NotifierBase::changed, this, [this] {
      if (inLoad_ || scope_->state() == lastScope_) return;
      load(onScope_ == OnScopeChange::KeepShown);
    });
    // Another organisation's figures are never shown as this one's.
    QObject::connect(session_.get(), &NotifierBase::changed, this, [this] {
      if (waitingForSession_) load(true);
      else if (sessionOrgId(*session_) != loadedOrg_) load(false);
    });
    load(true);
  }

  // Fetches again; the earlier figures (or failure) stay shown until the answer comes
  // when `keepShown`, otherwise the state is a bare loading one.
  void load(bool keepShown = true) {
    // Working out today's days again may publish a new scope: that is this very load.
    inLoad_ = true;
    lastScope_ = scope_->forLoad();
    inLoad_ = false;
    const int generation = ++generation_;
    this->setState(keepShown ? this->state().toLoading() : AsyncValue<T>::loading());
    const auto org = sessionOrgId(*session_);
    waitingForSession_ = !org.has_value();
    if (waitingForSession_) return;
    loadedOrg_ = *org;
    if (org->isEmpty()) {
      this->setState(AsyncValue<T>::error(noOrganisationFailure()));
      return;
    }
    onUi(
        fetch_(lastScope_), this,
        [this, generation](const T& value) {
          if (generation == generation_) this->setState(AsyncValue<T>::data(value));
        },
        [this, generation](const Failure& failure) {
          if (generation == generation_) this->setState(AsyncValue<T>::error(failure, this->state().valueOrNull()));
        });
  }

  // Whether a fetch for this load is still out.
  bool isFetching() const { return this->state().isLoading(); }
  const SalesScope& scope() const { return lastScope_; }

 private:
  std::shared_ptr<SalesScopeNotifier> scope_;
  std::shared_ptr<SessionNotifier> session_;
  Fetch fetch_;
  OnScopeChange onScope_;
  SalesScope lastScope_;
  int generation_ = 0;
  bool waitingForSession_ = false;
  bool inLoad_ = false;
  QString loadedOrg_;
};

}  // namespace morvia
