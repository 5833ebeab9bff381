#pragma once
// The stock tab of a product's detail: how much this terminal's store holds, the
// low-stock threshold, transfers between the store's locations, each location's stock
// and the latest movements. A pack shows its availability instead.
#include "domain/catalog_entities.h"
#include "features/stock/domain/stock_entities.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace morvia {

class AppRouter;
class ProductStockNotifier;
class ProductMovementsNotifier;
class Scope;

class ProductStockTab : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QString productId;
    QString stockUnit;
    bool manageStock = false;  // thresholds and transfers
    // The product itself: "Ingresar ajuste" of a product without stock opens the
    // adjustment sheet with it already chosen.
    std::optional<ProductEntity> product;
  };
  ProductStockTab(Scope& scope, AppRouter& router, Options options, QWidget* parent = nullptr);
  ~ProductStockTab() override;

  // Asks for the stock and the movements again, keeping what is shown and where it is
  // scrolled until the answers replace it (the page's refresh: F5, Ctrl+R, "Actualizar").
  void reload();
  // Whether a threshold or a transfer's quantity is typed and not sent.
  bool hasDraft() const;

  QLineEdit* thresholdField() const { return threshold_; }
  QLineEdit* quantityField() const { return quantity_; }
  QPushButton* saveThresholdButton() const { return saveThreshold_; }
  QPushButton* transferButton() const { return transfer_; }
  void chooseOrigin(const QString& code);
  void chooseDestination(const QString& code);
  // The adjustment sheet over the tab, the product chosen; a saved adjustment reloads the tab.
  void openAdjustment();

 private:
  void render();
  void renderMovements();
  QWidget* movementRow(const StockMovementEntity& movement, QWidget* parent) const;
  // The named control of the tab that has the keyboard, and giving it back to that
  // control once the tab is built again (a rebuild deletes every control).
  QString focusedPart() const;
  void giveKeyboardBack(const QString& part);
  // Shows the tab again with a refusal under `field`.
  void refuse(const QString& field);
  void watchMovements();
  QWidget* headline(const StockItemEntity& item);
  QWidget* thresholdCard(const StockItemEntity& item);
  QWidget* transferCard(const StockItemEntity& item);
  void saveThreshold();
  void sendTransfer();
  void syncButtons();
  // Takes the fields' texts into the kept entries before a redraw replaces the fields.
  void captureEntries();

  Scope& scope_;
  AppRouter& router_;
  Options options_;
  std::shared_ptr<ProductStockNotifier> notifier_;
  std::shared_ptr<ProductMovementsNotifier> movements_;
  QVBoxLayout* column_ = nullptr;
  QVBoxLayout* movementRows_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  // The history last shown, kept on screen while a refresh fetches it again.
  std::optional<QList<StockMovementEntity>> lastMovements_;

  // What the user entered, kept across redraws.
  QString thresholdText_;
  std::optional<int64_t> thresholdWritten_;
  QString thresholdError_;
  bool saving_ = false;
  std::optional<QString> origin_;
  std::optional<QString> destination_;
  QString quantityText_;
  QString transferError_;
  bool transferring_ = false;
  // The control that sent the request being answered (threshold or transfer).
  QString sentFrom_;

  QLineEdit* threshold_ = nullptr;
  QLineEdit* quantity_ = nullptr;
  QPushButton* saveThreshold_ = nullptr;
  QPushButton* transfer_ = nullptr;
};

}  // namespace morvia
