#include "features/pos/presentation/providers/product_search_state.h"

#include "core/providers/on_ui.h"
#include "core/session/session_provider.h"
#include "features/pos/domain/pos_shortcuts.h"
#include "features/settings/presentation/providers/org_selling_settings_provider.h"

#include <QtGui/QKeyEvent>

namespace morvia {

using Results = AsyncValue<QList<PosSearchHit>>;

ProductSearchState::ProductSearchState(Search search, std::shared_ptr<Clock> clock,
                                       std::shared_ptr<SessionNotifier> session,
                                       std::shared_ptr<OrgSellingSettingsNotifier> selling,
                                       const QString& initialText, const QString& storeId, Changes changes,
                                       Release release)
    : search_(std::move(search)),
      release_(std::move(release)),
      clock_(std::move(clock)),
      session_(std::move(session)),
      selling_(std::move(selling)),
      fieldText_(initialText),
      storeId_(storeId) {
  connect(session_.get(), &NotifierBase::changed, this, &ProductSearchState::rekey);
  connect(selling_.get(), &NotifierBase::changed, this, &ProductSearchState::rekey);
  key_ = keyFor(initialText.trimmed());
  publish([&](ProductSearchView& v) { v.query = key_.search; });
  startSearch();
  if (changes) {
    changes_ = changes().listen(this, [this](qint64) {
      // The first event is the catalogue as the search above reads it.
      if (std::exchange(seenFirstChange_, true) && !closed_ && !debouncing_) startSearch(true);
    });
  }
}

ProductSearchState::~ProductSearchState() { debounce_.cancel(); }

void ProductSearchState::publish(const std::function<void(ProductSearchView&)>& change) {
  QList<PosSearchHit> leaving = currentResults();
  {
    ProductSearchView next = state();
    change(next);
    next.typingPending = debouncing_;
    setState(std::move(next));
  }
  // Listeners have shown the new state by now and let go of the old results.
  if (release_ && !leaving.isEmpty() && leaving.constData() != currentResults().constData())
    release_(std::move(leaving));
}

QList<PosSearchHit> ProductSearchState::currentResults() const {
  const Results& r = state().results;
  return r.kind() == Results::Kind::Data ? r.value() : QList<PosSearchHit>{};
}

void ProductSearchState::onSearch(const QString& text) {
  if (closed_) return;
  fieldText_ = text;
  debounce_.cancel();
  debouncing_ = true;
  debounce_ = clock_->after(kDebounceMs, this, [this] {
    debouncing_ = false;
    if (!closed_) setQuery(fieldText_);
  });
  publish([](ProductSearchView&) {});
}

void ProductSearchState::onClear() {
  if (closed_) return;
  fieldText_.clear();
  debounce_.cancel();
  debouncing_ = false;
  setQuery(QString());
}

PosSearchKey ProductSearchState::keyFor(const QString& query) const {
  const auto current = session_->session();
  return PosSearchKey{current ? current->orgId : QString(), query, selling_->state().sells, storeId_};
}

void ProductSearchState::show(const PosSearchKey& next) {
  // The same key keeps its results; one whose search failed is asked again.
  if (next == key_ && !state().results.hasError()) return;
  key_ = next;
  startSearch();
}

void ProductSearchState::setQuery(const QString& text) {
  const QString query = text.trimmed();
  publish([&](ProductSearchView& v) {
    v.query = query;
    v.highlight = -1;
  });
  show(keyFor(query));
}

// The key follows the session's organisation and the selling choice too; a key that
// changes starts its own search, and the old key's results go with it.
void ProductSearchState::rekey() {
  if (!closed_) show(keyFor(key_.search));
}

void ProductSearchState::startSearch(bool refresh) {
  const int serial = ++serial_;
  // The search is asked for before the old results are let go: the database worker
  // finds the new hits first and frees the old ones after.
  QFuture<QList<PosSearchHit>> answer;
  try {
    answer = search_(key_, this);
  } catch (...) {
    answer = failedFuture<QList<PosSearchHit>>(std::current_exception());
  }
  if (!refresh) {
    publish([](ProductSearchView& v) {
      v.results = Results::loading();
      v.highlight = -1;
    });
  }
  onUi(
      answer, this,
      [this, serial](const QList<PosSearchHit>& hits) {
        if (serial != serial_ || closed_) return;
        publish([&](ProductSearchView& v) {
          v.results = Results::data(hits);
          if (v.highlight >= hits.size()) v.highlight = -1;
        });
      },
      [this, serial, refresh](const Failure& failure) {
        // A refresh that fails keeps the results on show.
        if (serial != serial_ || closed_ || refresh) return;
        publish([&](ProductSearchView& v) { v.results = Results::error(failure); });
      });
}

SearchKeyOutcome ProductSearchState::onInputKey(const QKeyEvent& event) {
  SearchKeyOutcome out;
  const int key = event.key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    out.handled = true;  // every Enter event is consumed; only a fresh key-down acts
    if (closed_ || event.type() != QEvent::KeyPress || event.isAutoRepeat()) return out;
    if (debouncing_) {
      debounce_.cancel();
      debouncing_ = false;
      setQuery(fieldText_);
      return out;
    }
    // Enter after a failed search tries it again, as the window says.
    if (state().results.hasError()) {
      startSearch();
      return out;
    }
    const QList<PosSearchHit> results = currentResults();
    const int h = state().highlight;
    if (h >= 0 && h < results.size()) out.pick = results.at(h);
    else if (h == -1 && results.size() == 1) out.pick = results.first();
    return out;
  }
  if (key == Qt::Key_Up || key == Qt::Key_Down) {
    out.handled = true;
    const int old = state().highlight;
    const auto next = searchHighlightFor(event, static_cast<int>(currentResults().size()), old);
    if (!next || *next == old || closed_) return out;
    publish([&](ProductSearchView& v) { v.highlight = *next; });
    out.scroll = key == Qt::Key_Down ? SearchKeyOutcome::ScrollEdge::bottom : SearchKeyOutcome::ScrollEdge::top;
    return out;
  }
  if (key == Qt::Key_Escape) {
    out.handled = true;
    out.dismiss = event.type() == QEvent::KeyPress;
    return out;
  }
  return out;
}

void ProductSearchState::close() {
  closed_ = true;
  changes_.cancel();
  debounce_.cancel();
  debouncing_ = false;
  ++serial_;  // a late answer no longer has a key on show
}

}  // namespace morvia
