#pragma once
// Ticks over a list of any length (the stores of a price list, the locations of a count):
// a search field over the items' texts and a paged list of one check box per item shown,
// so a list of 100,000 stores costs a page of rows, and a name of any length one cut
// line. The ticks are kept by id, whatever the search shows.
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace morvia {

class PagedRowList;
class SearchTextField;

// A click on `name` (the one-line label beside a box that carries no text) ticks `box`,
// as a click on a box's own text would.
void ticksOnClick(QLabel* name, QCheckBox* box);

class TickList : public QWidget {
  Q_OBJECT
 public:
  struct Item {
    QString id;
    QString title;   // the name, as the server sent it
    QString detail;  // a line under it (a code, a kind), or empty
  };
  // More of a row, under its name, made as the row is built (a note that follows the tick).
  using RowExtra = std::function<void(const Item& item, QCheckBox* box, QVBoxLayout* column, QWidget* row)>;

  // `boxName` names every check box (a test or a walk finds them by it).
  TickList(QList<Item> items, QStringList ticked, const QString& hint, const QString& boxName,
           QWidget* parent = nullptr);
  // The rows already built are built again with it.
  void setRowExtra(RowExtra extra);
  // A tick list inside a form that scrolls as a whole: the rows have no scroll bar of
  // their own, the list is as tall as the page of rows it shows and its "Cargar más".
  void growWithRows();

  // The ticked ids: those given first, in their order, then each as it was ticked.
  QStringList ticked() const { return ticked_; }
  bool isTicked(const QString& id) const { return tickedSet_.contains(id); }
  // Ticks or unticks an item, shown or not.
  void setTicked(const QString& id, bool on);

  SearchTextField* searchField() const { return search_; }
  PagedRowList* list() const { return list_; }
  // The check boxes built, in the order shown.
  QList<QCheckBox*> boxes() const;
  // The items the search shows (indexes into the items).
  int shownCount() const { return int(shown_.size()); }

  // As tall as the rows shown ask, between a few rows and a page's worth: a sheet sized
  // by its content gives the list the room the window has, and squeezes it first when
  // the window is short.
  QSize sizeHint() const override;

 Q_SIGNALS:
  void toggled(const QString& id, bool on);

 private:
  // Shows the items whose title or detail holds every word of `query`, ignoring case and
  // accents.
  void show(const QString& query);
  QWidget* rowFor(int index);

  QList<Item> items_;
  // The folded texts the search reads, made once.
  QStringList folded_;
  QStringList ticked_;
  QSet<QString> tickedSet_;
  QList<int> shown_;
  RowExtra extra_;
  QString boxName_;
  SearchTextField* search_ = nullptr;
  QLabel* none_ = nullptr;
  PagedRowList* list_ = nullptr;
};

}  // namespace morvia
