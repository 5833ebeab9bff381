#pragma once
// The "Proveedores" section of the purchases module: search, the server's count and the
// first 50 suppliers as cards; a card or "Nuevo proveedor" opens the form in a dialog, and
// the list is asked again whenever that dialog closes.
#include "core/providers/scope.h"
#include "features/purchases/domain/supplier_entity.h"
#include "features/purchases/presentation/providers/supplier_notifiers.h"

#include <QtCore/QPointer>

#include <optional>
#include <utility>
#include <QtWidgets/QFrame>

namespace morvia {

class AppRouter;
class PurchasesListFrame;
class SupplierFormPage;

class SupplierCard : public QFrame {
  Q_OBJECT
 public:
  SupplierCard(const SupplierEntity& supplier, QWidget* parent = nullptr);
  const SupplierEntity& supplier() const { return supplier_; }
  QString subtitleText() const { return supplierSubtitle(supplier_); }
  bool showsInactivePill() const { return inactive_; }

 Q_SIGNALS:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  SupplierEntity supplier_;
  bool inactive_ = false;
};

class SuppliersPage : public QWidget {
  Q_OBJECT
 public:
  SuppliersPage(Scope& scope, AppRouter& router, QWidget* parent = nullptr);

  PurchasesListFrame* frame() const { return frame_; }
  QList<SupplierCard*> cards() const;
  SupplierFormPage* openForm() const { return form_.data(); }
  void openFormFor(const std::optional<SupplierEntity>& supplier);

 private:
  void render();
  void refreshWithCurrentSearch();

  std::shared_ptr<SupplierListNotifier> list_;
  SupplierFormNotifierFactory newForm_;
  PurchasesListFrame* frame_ = nullptr;
  std::optional<QString> shownSearch_;  // the search of the cards shown
  QPointer<SupplierFormPage> form_;
};

}  // namespace morvia
