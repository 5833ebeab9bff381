#pragma once
// The stock movements of this terminal's store as the server records them, filtered by
// text, movement type and a range of days, and the entry of a manual adjustment.
#include "core/widgets/search_sheet_base.h"

#include <QtCore/QDate>
#include <QtCore/QMap>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace morvia {

class AppRouter;
class Scope;
class SearchTextField;
class StockListBody;
class MovementsListNotifier;
class MovementTypesNotifier;
struct StockMovementEntity;

// "dd/MM/yyyy  HH:mm" of a movement's time, in local time.
QString movementTimeText(const QDateTime& at);

class StockMovementsPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSearchDebounceMs = 350;

  StockMovementsPage(Scope& scope, AppRouter& router, QWidget* parent = nullptr);

  void load();
  void setMovementType(const QString& code);
  void setDateRange(const std::optional<std::pair<QDate, QDate>>& range);
  void openAdjustment();

 private:
  void renderList();
  void renderChips();
  QWidget* tileFor(const StockMovementEntity& movement);

  Scope& scope_;
  std::shared_ptr<MovementsListNotifier> list_;
  std::shared_ptr<MovementTypesNotifier> types_;
  QString orgId_;
  QString storeId_;
  QString type_;
  std::optional<std::pair<QDate, QDate>> range_;
  QMap<QString, QString> units_;
  std::shared_ptr<Clock> clock_;
  Debouncer debounce_;
  SearchTextField* field_ = nullptr;
  QPushButton* dateChip_ = nullptr;
  QPushButton* typeChip_ = nullptr;
  StockListBody* body_ = nullptr;
};

}  // namespace morvia
