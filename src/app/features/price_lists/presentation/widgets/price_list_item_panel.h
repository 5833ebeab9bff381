#pragma once
// The item panel of the price-list editor: the list's own prices or the whole
// catalogue, a search, a selection with bulk actions, and one editable row per item.
// A typed price becomes an edit of the draft; nothing reaches the server here.
#include "core/providers/async_value.h"
#include "features/price_lists/domain/price_list_api.h"
#include "features/price_lists/domain/price_list_draft.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace morvia {

class Clock;
class PillSegmentedControl;
class PriceListEditorNotifier;
class PriceListRow;
class PriceListTableHeader;
class SearchTextField;
class TimerHandle;

class PriceListItemPanel : public QWidget {
  Q_OBJECT
 public:
  enum class Mode { own, all };
  static constexpr int kSearchDebounceMs = 300;

  PriceListItemPanel(std::shared_ptr<PriceListEditorNotifier> notifier, std::shared_ptr<PriceListCatalog> catalog,
                     std::shared_ptr<Clock> clock, QWidget* parent = nullptr);
  ~PriceListItemPanel() override;

  void setWide(bool wide);
  void setMode(Mode mode);
  Mode mode() const { return mode_; }
  const QString& query() const { return query_; }
  const QList<PriceItemRef>& selection() const { return selection_; }
  // The rows the list shows now (loaded ones; empty while the search loads).
  QList<PriceRowItem> visibleRows() const;
  // The row widget of an item, if it is shown.
  PriceListRow* rowFor(const PriceItemRef& ref) const { return rows_.value(ref.key()); }

  SearchTextField* searchField() const { return search_; }
  PillSegmentedControl* modeSwitch() const { return modes_; }
  QCheckBox* selectAllBox() const { return selectAll_; }
  QPushButton* adjustButton() const { return adjust_; }
  QPushButton* revertButton() const { return revert_; }
  QLabel* selectionLabel() const { return selectedCount_; }
  QLabel* emptyLabel() const { return empty_; }

  // Selection operations of the toolbar (public for the tests).
  void selectAll(bool value);
  void removeSelected();
  void bulkAdjust();

  // Own rows kept by the query: each lower-cased word must be in the name or the
  // subtitle (either), in any order.
  static QList<PriceRowItem> filterOwn(const QList<PriceRowItem>& rows, const QString& query);

 private:
  void onSearchText(const QString& text);
  void startSearch();
  void makeModeSwitch(int ownCount);
  void render();
  void renderRows(const QList<PriceRowItem>& rows);
  const PriceListEditorState* editorState() const;
  void toggle(const PriceItemRef& ref, bool on);

  std::shared_ptr<PriceListEditorNotifier> notifier_;
  std::shared_ptr<PriceListCatalog> catalog_;
  std::shared_ptr<Clock> clock_;
  std::unique_ptr<TimerHandle> debounce_;
  Mode mode_ = Mode::own;
  QString query_;
  QList<PriceItemRef> selection_;
  bool wide_ = true;
  AsyncValue<QList<PriceRowItem>> searchResult_ = AsyncValue<QList<PriceRowItem>>::loading();
  QString searchedQuery_;
  bool searched_ = false;
  int searchGeneration_ = 0;
  int shownOwnCount_ = -1;

  PillSegmentedControl* modes_ = nullptr;
  SearchTextField* search_ = nullptr;
  QCheckBox* selectAll_ = nullptr;
  QWidget* band_ = nullptr;
  QLabel* selectedCount_ = nullptr;
  QPushButton* adjust_ = nullptr;
  QPushButton* revert_ = nullptr;
  PriceListTableHeader* header_ = nullptr;
  QWidget* toolbarRow_ = nullptr;
  QWidget* listArea_ = nullptr;
  QVBoxLayout* listColumn_ = nullptr;
  QLabel* empty_ = nullptr;
  QPushButton* addFromCatalog_ = nullptr;
  QWidget* busy_ = nullptr;
  QHash<QString, PriceListRow*> rows_;
};

}  // namespace morvia
