#pragma once
#include "platform/future.h"
// A sheet listing items by label with a search field over them, for the categories and
// services the promotion form offers. Clicking a row closes the sheet with that item.
// Given the items, it filters them; given a search, it shows what the search answers for
// each query (the first rows of a list of any size, read where the list lives).
#include <QtCore/QFuture>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QListWidget;

namespace morvia {

class SearchTextField;

struct SheetItem {
  QString id;
  QString label;
};

class SearchableListSheet : public QWidget {
  Q_OBJECT
 public:
  // The items a query finds (a bounded first page of them).
  using Search = std::function<Future<QList<SheetItem>>(const QString& query)>;

  SearchableListSheet(const QString& title, const QString& emptyText, QList<SheetItem> items,
                      QWidget* parent = nullptr);
  // Asks `search` for every query typed, the empty one first; an answer to a query typed
  // over is dropped. `emptyText` shows when the empty query finds nothing.
  struct BySearch {};
  SearchableListSheet(const QString& title, const QString& emptyText, BySearch, Search search,
                      QWidget* parent = nullptr);

  // An item matches when its lower-cased label contains the trimmed, lower-cased query.
  static QList<SheetItem> filter(const QList<SheetItem>& items, const QString& query);

  SearchTextField* searchField() const { return field_; }
  QListWidget* list() const { return list_; }
  QString message() const;
  QStringList rowLabels() const;
  void chooseRow(int row);
  // An offered item by the index `chosen` gives.
  SheetItem offered(int index) const;

 Q_SIGNALS:
  void chosen(int index);  // into the offered items (a search's: its current answer)

 private:
  QLabel* buildFrame(const QString& title);
  void buildList();
  void render(const QString& query);
  void ask(const QString& query);

  QList<SheetItem> items_;
  Search search_;
  QString emptyText_;
  int generation_ = 0;
  QList<int> shown_;
  SearchTextField* field_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* message_ = nullptr;
};

// Opens the sheet over the context's window, sized to its content; gives the chosen
// item, or none when dismissed.
Future<std::optional<SheetItem>> pickFromList(QWidget* context, const QString& title, const QString& emptyText,
                                               const QList<SheetItem>& items);
// The same over a search asked for each query.
Future<std::optional<SheetItem>> pickFromSearch(QWidget* context, const QString& title, const QString& emptyText,
                                                SearchableListSheet::Search search);

}  // namespace morvia
