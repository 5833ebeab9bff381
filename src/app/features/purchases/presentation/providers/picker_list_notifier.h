#pragma once
// A list a picker offers (stores, suppliers): fetched on first use and kept, fetched
// again after a failure when it is asked for once more, and on reload() after a write
// that changes it. Only the newest fetch is published.
#include "core/providers/latest_load_notifier.h"
#include "platform/future.h"

#include <QtCore/QList>

namespace morvia {

template <class T>
class PickerListNotifier : public LatestLoadNotifier<QList<T>> {
 public:
  using Fetch = std::function<Future<QList<T>>()>;
  explicit PickerListNotifier(Fetch fetch) : fetch_(std::move(fetch)) {}

  // Starts the first fetch, or a new one when the last one failed; else keeps the list.
  void ensureLoaded() {
    const auto& s = this->state();
    if (started_ && !s.hasError()) return;
    reload();
  }
  // After a write that changes the list: fetches again only when it was asked for.
  void reloadIfStarted() {
    if (started_) reload();
  }
  // Fetches again, keeping the list shown meanwhile.
  void reload() {
    started_ = true;
    this->load(fetch_, this->state().hasError() ? AsyncValue<QList<T>>::loading() : this->state().toLoading());
  }

 private:
  Fetch fetch_;
  bool started_ = false;
};

}  // namespace morvia
