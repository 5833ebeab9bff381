#pragma once
// The item panel of the price-list editor: the list's own prices or the whole
// catalogue, a search, a selection with bulk actions, and an editable row per item shown,
// a page of rows at a time ("Cargar más" for the next): a list of 100,000 prices builds
// the rows of the pages shown, not one per entry. A typed price becomes an edit of the
// draft when its field loses the keyboard, so what is typed lives in the draft whatever
// page it was typed on; nothing reaches the server here.
#include "core/providers/async_value.h"
#include "features/price_lists/domain/price_list_api.h"
#include "features/price_lists/domain/price_list_draft.h"
#include "features/price_lists/presentation/widgets/price_list_row.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
namespace morvia {

class Clock;
class PagedRowList;
class PillSegmentedControl;
class PriceListEditorNotifier;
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
  // The row widget of an item, if it is on a page shown (a row of that page still due is
  // built now).
  PriceListRow* rowFor(const PriceItemRef& ref) const;
  // A price field left with a text it refuses, kept while its row is rebuilt: the first
  // one shown, its item's name and the reader's words; none when every field reads.
  struct RefusedPrice {
    PriceItemRef ref;
    QString itemName;
    QString text;
  };
  std::optional<RefusedPrice> firstRefusedPrice() const;
  // The keyboard to the first refused field, brought into view when it is shown.
  void focusRefusedPrice();
  // The paged list that holds the rows.
  PagedRowList* rowList() const { return list_; }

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
  // What a row shows of an item under the current draft.
  PriceListRowData rowData(const PriceRowItem& item) const;
  PriceListRow* buildRow(const PriceRowItem& item, QWidget* parent);
  // A price still in the field of a row on screen becomes an edit of the draft before the
  // rows are replaced by others.
  void commitTypedPrice();
  const PriceListEditorState* editorState() const;
  void toggle(const PriceItemRef& ref, bool on);
  void select(const PriceItemRef& ref, bool on);

  std::shared_ptr<PriceListEditorNotifier> notifier_;
  std::shared_ptr<PriceListCatalog> catalog_;
  std::shared_ptr<Clock> clock_;
  std::unique_ptr<TimerHandle> debounce_;
  Mode mode_ = Mode::own;
  QString query_;
  QList<PriceItemRef> selection_;
  QSet<PriceItemRef> selected_;  // the same items, to look up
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
  PagedRowList* list_ = nullptr;
  QLabel* empty_ = nullptr;
  QPushButton* addFromCatalog_ = nullptr;
  QWidget* busy_ = nullptr;
  // The items the list shows (in order), with the mode and query they were found for, and
  // the rows built of them so far by key.
  QList<PriceItemRef> shownRefs_;
  Mode shownMode_ = Mode::own;
  QString shownQuery_;
  bool listSet_ = false;
  QHash<QString, QPointer<PriceListRow>> rows_;
  // By item key: the refused texts typed, in the order they were left.
  QList<RefusedPrice> refused_;
  // Renders asked for while one runs (a price committed as its row goes) run after it.
  bool rendering_ = false;
  bool renderAgain_ = false;
};

}  // namespace morvia
