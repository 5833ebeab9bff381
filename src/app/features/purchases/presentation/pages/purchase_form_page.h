#pragma once
// The purchase order editor, in three steps ("Orden", "Productos", "Resumen"), shown in a
// dialog over the orders list, or as a page of its own at an order's address (which gives
// only the id: the title and the bar's actions follow once the order has loaded). Leaving "Productos" stores the order on the server (a new
// order is created there); "Guardar y salir" and "Guardar orden" save and close. Received
// and cancelled orders are only shown. An existing order is loaded first: until it has
// loaded nothing can be saved, cancelled, deleted or received, so a failed load never
// overwrites the stored order with an empty one.
#include "core/providers/scope.h"
#include "domain/catalog_entities.h"
#include "features/device/domain/entities/store_entity.h"
#include "features/purchases/domain/purchase_entities.h"
#include "features/purchases/domain/reception_entry.h"
#include "features/purchases/domain/supplier_entity.h"

#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace morvia {

class BusyButton;
class ProductPickerField;
class PurchaseFormNotifier;
template <class T>
class PickerListNotifier;

class PurchaseFormPage : public QWidget {
  Q_OBJECT
 public:
  enum class View { loading, loadFailure, editing, readOnly };

  PurchaseFormPage(Scope& scope, std::optional<PurchaseSummaryEntity> purchase, QWidget* parent = nullptr);
  ~PurchaseFormPage() override;

  View view() const { return view_; }
  int step() const { return step_; }
  QString status() const;
  bool isReadOnly() const { return purchaseIsReadOnly(status()); }
  bool canReceive() const;
  PurchaseFormNotifier* notifier() const { return notifier_.get(); }
  const QList<PurchaseItemInput>& lines() const { return lines_; }
  const std::optional<SupplierEntity>& supplier() const { return supplier_; }
  const std::optional<QString>& savedId() const { return savedId_; }

  QLabel* titleLabel() const { return title_; }
  QPushButton* receiveButton() const { return receive_; }
  QToolButton* moreButton() const { return more_; }
  QPushButton* backButton() const { return back_; }
  QPushButton* saveExitButton() const { return saveExit_; }
  BusyButton* primaryButton() const { return primary_; }
  QComboBox* supplierBox() const { return supplierBox_; }
  QLabel* supplierState() const { return supplierState_; }
  QLineEdit* quantityEdit() const { return quantity_; }
  QPushButton* addButton() const { return add_; }
  QList<QLineEdit*> lineQuantityEdits() const;
  QWidget* stepContent() const { return stepHost_; }
  QLabel* noticeLabel() const { return notice_; }

  // The controls' actions.
  void goNext();
  void goBack();
  void saveAndExit();
  void setPendingProduct(const std::optional<ProductEntity>& product);
  // Gives the keyboard to the product field of the products step, once it is shown.
  void focusProductPicker();
  void addPendingItem();
  void removeLine(int index);
  void setLineQuantity(int index, const QString& text);
  void confirmCancel();
  void confirmDelete();
  void openReception();
  void chooseSupplier(const SupplierEntity& supplier);
  void setDates(const PurchaseInstant& orderedAt, const std::optional<PurchaseInstant>& expectedAt);

  QSize sizeHint() const override { return {760, 880}; }

 Q_SIGNALS:
  void closeRequested();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // A new order starts at its supplier unless the user has begun elsewhere.
  void focusSupplierIfUntouched();

  void installBarActions();
  void loadDetail();
  void saveCurrentState(const std::optional<QString>& statusOverride = std::nullopt);
  void onOutcome();
  void showError(const QString& text);
  void rebuild();
  void renderButtons();
  QWidget* buildOrderStep();
  QWidget* buildProductsStep();
  QWidget* buildConfirmStep();
  QWidget* buildReadOnly();
  QWidget* buildStepIndicator();
  void refreshSupplierField();
  void pickDate(bool expected);

  Scope& scope_;
  std::optional<PurchaseSummaryEntity> purchase_;
  std::shared_ptr<PurchaseFormNotifier> notifier_;
  std::shared_ptr<PickerListNotifier<SupplierEntity>> suppliers_;
  QString orgId_;
  View view_ = View::editing;
  int step_ = 0;
  std::optional<StoreEntity> store_;
  std::optional<SupplierEntity> supplier_;
  PurchaseInstant orderedAt_;
  std::optional<PurchaseInstant> expectedAt_;
  QString notesText_;
  QList<PurchaseItemInput> lines_;
  std::optional<PurchaseDetailEntity> loaded_;
  std::optional<ProductEntity> pendingProduct_;
  QString quantityText_ = QStringLiteral("1");
  QString referenceText_;
  QList<ReceptionEntry> entries_;
  std::optional<QString> savedId_;
  std::optional<QString> lastServerStatus_;
  std::optional<int> pendingStep_;
  QString loadError_;

  QLabel* title_ = nullptr;
  QHBoxLayout* barRow_ = nullptr;
  QPushButton* receive_ = nullptr;
  QToolButton* more_ = nullptr;
  QVBoxLayout* body_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* stepHost_ = nullptr;
  QWidget* bottomBar_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* saveExit_ = nullptr;
  BusyButton* primary_ = nullptr;
  QComboBox* supplierBox_ = nullptr;
  QLabel* supplierState_ = nullptr;
  QLabel* supplierError_ = nullptr;
  QLineEdit* quantity_ = nullptr;
  QPushButton* add_ = nullptr;
  ProductPickerField* productPicker_ = nullptr;
  QLabel* notice_ = nullptr;
};

}  // namespace morvia
