#pragma once
// The state of the counter's search window, apart from its widget: the typed text
// becomes the query 350 ms after the last keystroke (at once on Enter or clear), the
// results belong to one key (organisation, query, what it sells, store) and an answer
// for a key no longer shown is dropped. Enter picks the highlighted row or the only
// result; the arrows move the highlight. The results follow the catalogue: after a
// change of products, services or prices the same query runs again, so the window
// shows what the cart would charge.
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "core/providers/stream.h"
#include "features/pos/domain/pos_search_hit.h"
#include "features/pos/presentation/providers/pos_search_source.h"
#include "platform/clock.h"
#include "platform/future.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;

namespace morvia {

class SessionNotifier;
class OrgSellingSettingsNotifier;

struct ProductSearchView {
  QString query;                                // the trimmed text whose results are shown
  int highlight = -1;                           // -1: no row
  AsyncValue<QList<PosSearchHit>> results = AsyncValue<QList<PosSearchHit>>::loading();
  bool typingPending = false;                   // a typed change waits to become the query
  friend bool operator==(const ProductSearchView&, const ProductSearchView&) = default;
};

// What a key did in the window: whether it was consumed, the result it picked (the
// window then closes with it), whether it asks to close without a result, and, after an
// arrow moved the highlight, which edge the row is kept visible at.
struct SearchKeyOutcome {
  enum class ScrollEdge { none, top, bottom };
  bool handled = false;
  std::optional<PosSearchHit> pick;
  bool dismiss = false;
  ScrollEdge scroll = ScrollEdge::none;
};

class ProductSearchState : public Notifier<ProductSearchView> {
 public:
  static constexpr qint64 kDebounceMs = 350;
  using Search = std::function<Future<QList<PosSearchHit>>(const PosSearchKey&, QObject* context)>;
  // A stream with one event now and one after every change of what the search reads.
  using Changes = std::function<Stream<qint64>()>;
  // Takes results that left the state, once the state's listeners have let go of them
  // too, to free them off this thread: thousands of hits cost the UI thread more to free
  // than a frame. Without it they are freed here.
  using Release = std::function<void(QList<PosSearchHit>)>;

  // Starts the search of the trimmed initial text at once.
  ProductSearchState(Search search, std::shared_ptr<Clock> clock, std::shared_ptr<SessionNotifier> session,
                     std::shared_ptr<OrgSellingSettingsNotifier> selling, const QString& initialText,
                     const QString& storeId, Changes changes = {}, Release release = {});
  ~ProductSearchState() override;

  // Every change of the field's text.
  void onSearch(const QString& text);
  // The field's clear button: the empty query at once.
  void onClear();
  // A key the focused field did not consume.
  SearchKeyOutcome onInputKey(const QKeyEvent& event);
  // The window went away: the pending keystroke and any late answer are dropped.
  void close();

  const PosSearchKey& key() const { return key_; }
  // The list Enter and the arrows work on: the shown results, empty while searching or
  // after a failure.
  QList<PosSearchHit> currentResults() const;

 private:
  PosSearchKey keyFor(const QString& query) const;
  void show(const PosSearchKey& next);
  void setQuery(const QString& text);
  void rekey();
  // A new search; `refresh`: the same key again after a catalogue change, keeping the
  // results on show (and the highlight where it still fits) until the answer.
  void startSearch(bool refresh = false);
  void publish(const std::function<void(ProductSearchView&)>& change);

  Search search_;
  Release release_;
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<SessionNotifier> session_;
  std::shared_ptr<OrgSellingSettingsNotifier> selling_;
  QString fieldText_;
  QString storeId_;
  PosSearchKey key_;
  TimerHandle debounce_;
  bool debouncing_ = false;
  bool closed_ = false;
  int serial_ = 0;  // the search whose answer may still be shown
  Subscription changes_;
  bool seenFirstChange_ = false;
};

}  // namespace morvia
