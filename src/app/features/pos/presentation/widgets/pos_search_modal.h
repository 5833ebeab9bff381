#pragma once
// The counter's search window: a bottom sheet (85 % of the height, dragged between
// 50 % and 95 %) with a search field and the results of the local catalogue, or of the
// server when the local catalogue has nothing. The cashier picks one result with the
// mouse or the keyboard and the window closes with it; any other way of closing gives
// nothing.
#include "core/providers/scope.h"
#include "core/widgets/overlays.h"
#include "features/pos/domain/pos_search_hit.h"
#include "features/pos/presentation/providers/product_search_state.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVariantAnimation;

namespace morvia {

class Clock;
class OrgSellingSettingsNotifier;
class ProductImageSource;
class SearchTextField;
class SessionNotifier;

// What the window works with, taken once from the scope by whoever opens it.
struct PosSearchModalDeps {
  ProductSearchState::Search search;
  ProductSearchState::Changes changes;  // none: the results do not follow the catalogue
  ProductSearchState::Release release;  // none: results are freed on the UI thread
  std::shared_ptr<Clock> clock;
  std::shared_ptr<SessionNotifier> session;
  std::shared_ptr<OrgSellingSettingsNotifier> selling;
  std::shared_ptr<ProductImageSource> images;

  static PosSearchModalDeps from(Scope& scope);
};

class PosSearchModal : public QWidget {
  Q_OBJECT
 public:
  static constexpr SheetExtent kExtent{0.85, 0.5, 0.95};
  static constexpr int kScrollMs = 120;
  // Rows are made a batch at a time (the first batch more than fills the tallest sheet),
  // and the next batch when the list is scrolled near its end or the highlight moves
  // past the rows made: a search with thousands of results costs the UI thread one
  // batch, not one row per result.
  static constexpr int kRowBatch = 20;

  // `initialText`: the trimmed code-entry text; `storeId`: "" without a store.
  PosSearchModal(PosSearchModalDeps deps, const QString& initialText, const QString& storeId,
                 QWidget* parent = nullptr);
  ~PosSearchModal() override;

  SearchTextField* field() const { return field_; }
  ProductSearchState* searchState() const { return state_.get(); }
  // The hint of the field for what the organisation sells.
  QString hintText() const;
  // The result rows made so far (empty while searching, with no results or after a
  // failure); the first kRowBatch results, and more as the list is scrolled.
  QList<QWidget*> rows() const { return rows_; }
  QLabel* messageLabel() const { return message_; }
  bool isSpinning() const;
  int highlight() const;

  // Stops the pending search and drops late answers (the window is going away).
  void close();

 Q_SIGNALS:
  void picked(const PosSearchHit& hit);
  void dismissRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();
  void renderRows(const QList<PosSearchHit>& hits);
  // Makes rows for the next `count` results not shown yet.
  void appendRows(qsizetype count);
  void paintHighlight();
  void revealHighlight(bool atBottom);

  PosSearchModalDeps deps_;
  std::unique_ptr<ProductSearchState> state_;
  SearchTextField* field_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QWidget* spinner_ = nullptr;
  QLabel* message_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* list_ = nullptr;
  QList<QWidget*> rows_;
  QList<PosSearchHit> shown_;
  QVariantAnimation* scrollAnimation_ = nullptr;
};

// Opens the window over `context`'s window; the future gives the picked result, or
// none when the window closed without one.
Future<std::optional<PosSearchHit>> showPosSearchModal(QWidget* context, const PosSearchModalDeps& deps,
                                                       const QString& initialText, const QString& storeId);

}  // namespace morvia
