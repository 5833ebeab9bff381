#pragma once
#include "platform/future.h"
// A sheet listing items by label with a search field over them, for the categories and
// services the promotion form offers. Clicking a row closes the sheet with that item.
#include <QtCore/QFuture>
#include <QtWidgets/QWidget>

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
  SearchableListSheet(const QString& title, const QString& emptyText, QList<SheetItem> items,
                      QWidget* parent = nullptr);

  // An item matches when its lower-cased label contains the trimmed, lower-cased query.
  static QList<SheetItem> filter(const QList<SheetItem>& items, const QString& query);

  SearchTextField* searchField() const { return field_; }
  QListWidget* list() const { return list_; }
  QString message() const;
  QStringList rowLabels() const;
  void chooseRow(int row);

 Q_SIGNALS:
  void chosen(int index);  // into the offered items

 private:
  void render(const QString& query);

  QList<SheetItem> items_;
  QList<int> shown_;
  SearchTextField* field_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* message_ = nullptr;
};

// Opens the sheet over the context's window, sized to its content; gives the chosen
// item, or none when dismissed.
Future<std::optional<SheetItem>> pickFromList(QWidget* context, const QString& title, const QString& emptyText,
                                               const QList<SheetItem>& items);

}  // namespace morvia
