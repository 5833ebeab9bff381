#pragma once
// The write half of a catalogue form: one write at a time, loading while it runs, then
// success, deleted or the failure's text. The form calls reset() after showing a failure.
#include "core/providers/notifier.h"
#include "core/providers/future_steps.h"
#include "core/providers/on_ui.h"
#include "features/catalog/presentation/providers/catalog_states.h"

#include <QtCore/QFuture>

namespace morvia {

template <class FamilyException>
class CatalogFormNotifier : public Notifier<CatalogFormState> {
 public:
  void reset() { setState({}); }

 protected:
  // `write` is started only after loading is published, so a write that throws at
  // once still ends in a failure state.
  // A create or update: `write` gives the saved entity, which the form does not need.
  template <class Start>
  void runSave(Start write) {
    run([this, write] { return thenOnUi(write(), this, [](const auto&) {}); }, CatalogFormState::Kind::success,
        QStringLiteral("Error inesperado. Intenta de nuevo."));
  }

  template <class Start>
  void run(Start write, CatalogFormState::Kind done, const QString& unexpected) {
    setState({CatalogFormState::Kind::loading, {}});
    const int generation = ++generation_;
    auto finished = [this, generation, done] {
      if (generation == generation_) setState({done, {}});
    };
    auto failed = [this, generation, unexpected](const Failure& failure) {
      if (generation == generation_)
        setState({CatalogFormState::Kind::failure, catalogFailureText<FamilyException>(failure, unexpected)});
    };
    QFuture<void> ended;
    try {
      ended = write();
    } catch (...) {
      failed(Failure::from(std::current_exception()));
      return;
    }
    onUi(ended, this, finished, failed);
  }

 private:
  int generation_ = 0;
};

}  // namespace morvia
