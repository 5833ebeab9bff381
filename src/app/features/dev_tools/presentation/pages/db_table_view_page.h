#pragma once
// One table of the local database ("/dev/db/table"): its first rows in a grid; a click
// on a row opens the row's edit sheet.
#include <QtWidgets/QWidget>

#include <memory>

class QLabel;
class QTableWidget;

namespace morvia {

class AppRouter;
class DbInspector;
class LoadStack;
class Scope;
template <class T>
class CachedLoad;
struct DbTablePage;

class DbTableViewPage : public QWidget {
  Q_OBJECT
 public:
  DbTableViewPage(Scope& scope, AppRouter& router, const QString& table, QWidget* parent = nullptr);

  QTableWidget* grid() const { return grid_; }
  QLabel* header() const { return header_; }
  // Opens the edit sheet of the row at `index` of the rows shown.
  void openRow(int index);

 private:
  void render();

  QString table_;
  std::shared_ptr<DbInspector> inspector_;
  std::shared_ptr<CachedLoad<DbTablePage>> rows_;
  LoadStack* body_ = nullptr;
  QLabel* header_ = nullptr;
  QTableWidget* grid_ = nullptr;
};

}  // namespace morvia
