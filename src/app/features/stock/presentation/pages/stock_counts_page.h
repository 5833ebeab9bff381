#pragma once
// The stock counts of this terminal's store: the shortcut to the open count or the
// sheet that starts a new one, and one card per count that opens it.
#include "features/stock/domain/stock_entities.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace morvia {

class AppRouter;
class OpenStockCountNotifier;
class Scope;
class StockCountsNotifier;
class StockListBody;
class StoreLocationsNotifier;
class StockRepository;

class StockCountsPage : public QWidget {
  Q_OBJECT
 public:
  StockCountsPage(Scope& scope, AppRouter& router, QWidget* parent = nullptr);
  ~StockCountsPage() override;

  // "Continuar inventario" with an open count, else "Nuevo inventario".
  QString primaryLabel() const;
  void runPrimary();
  void refresh();

 private:
  void watch();
  void render();
  void openCount(const QString& id);
  QWidget* cardFor(const StockCountEntity& count);

  Scope& scope_;
  AppRouter& router_;
  QString storeId_;
  std::shared_ptr<StockCountsNotifier> counts_;
  std::shared_ptr<OpenStockCountNotifier> open_;
  StockListBody* body_ = nullptr;
  QList<QPushButton*> primaryButtons_;
};

// The sheet that starts a count over the store's ticked locations; hands `done` the new
// count's id, or an empty id for "Cancelar".
class TickList;

class NewCountSheet : public QWidget {
  Q_OBJECT
 public:
  NewCountSheet(Scope& scope, const QString& storeId, std::function<void(const QString&)> done,
                QWidget* parent = nullptr);

  QPushButton* startButton() const { return start_; }
  QLineEdit* notesField() const { return notes_; }
  // The boxes of the locations on screen (a page of them at a time).
  QList<QCheckBox*> boxes() const;
  QString noteTitle() const;

 private:
  void render();
  void renderNote();
  void create();

  std::shared_ptr<StockRepository> repository_;
  std::shared_ptr<StoreLocationsNotifier> locations_;
  QString storeId_;
  std::function<void(const QString&)> created_;
  QSet<QString> ticked_;
  bool ticksSet_ = false;
  bool busy_ = false;
  QVBoxLayout* column_ = nullptr;
  QVBoxLayout* boxesColumn_ = nullptr;
  QWidget* note_ = nullptr;
  QLabel* noteTitle_ = nullptr;
  QLabel* noteText_ = nullptr;
  QLabel* error_ = nullptr;
  QLineEdit* notes_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* start_ = nullptr;
  TickList* ticks_ = nullptr;
};

// Opens the sheet over `context`; gives the new count's id, or none when dismissed.
[[nodiscard]] Future<std::optional<QString>> openNewCountSheet(Scope& scope, QWidget* context, const QString& storeId);

}  // namespace morvia
