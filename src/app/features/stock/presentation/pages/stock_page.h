#pragma once
// How much there is in this terminal's store: three counters by stock class that double
// as filters, the stock per location, and the searchable list of the store's rows, each
// coloured by its level. A terminal without a store gets a notice instead.
#include "core/widgets/search_sheet_base.h"

#include <QtCore/QMap>
#include <QtWidgets/QWidget>

#include <memory>

class QLabel;
class QStackedWidget;
class QVBoxLayout;
class QHBoxLayout;
class QPushButton;

namespace morvia {

class AppRouter;
class Scope;
class SearchTextField;
class StockListBody;
struct StockStatsEntity;
template <class Query, class Item>
class StockQueryNotifier;
struct StockListQuery;
struct StockItemEntity;
class StockRepository;

class StockPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSearchDebounceMs = 400;

  // `filter` comes from the route's query ("low_stock" and the like; empty for all).
  StockPage(Scope& scope, AppRouter& router, QString filter, QWidget* parent = nullptr);

  QString stockFilter() const { return filter_; }
  // A counter tapped: its filter, or none when it was already the one applied.
  void onStockFilterChanged(const QString& value);
  void load();
  // The same query again (F5, Ctrl+R, the bar's button), keeping the list and its place.
  void refresh();

 private:
  void renderList();
  void renderStats(bool keepShown = false);
  QWidget* tileFor(const StockItemEntity& item);

  AppRouter* router_ = nullptr;  // a tile opens its product's detail
  std::shared_ptr<StockQueryNotifier<StockListQuery, StockItemEntity>> list_;
  std::shared_ptr<StockRepository> repository_;
  QString orgId_;
  QString storeId_;
  QString filter_;
  QString search_;
  QMap<QString, QString> units_;
  Debouncer debounce_;
  SearchTextField* field_ = nullptr;
  QWidget* dashboard_ = nullptr;
  QVBoxLayout* dashboardColumn_ = nullptr;
  StockListBody* body_ = nullptr;
  int statsGeneration_ = 0;
};

}  // namespace morvia
