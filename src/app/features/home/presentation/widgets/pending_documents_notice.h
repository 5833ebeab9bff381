#pragma once
// The home's word on tax documents the cashier sent that are still pending (manual
// facturas, credit notes): a strip above the cards with how many there are and the way to
// the selling screen, where they are retried or withdrawn. Hidden while there is none, so
// a start with documents left pending says so where the day begins.
#include "core/providers/scope.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace morvia {

class PendingDocumentsNotifier;

class PendingDocumentsNotice : public QWidget {
  Q_OBJECT
 public:
  // `openSellingScreen`: "Ir al Punto de Venta", shown only when given (the user may open it).
  PendingDocumentsNotice(Scope& scope, std::function<void()> openSellingScreen, QWidget* parent = nullptr);

  int count() const;
  QLabel* text() const { return text_; }
  QPushButton* openButton() const { return open_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void render();

  std::shared_ptr<PendingDocumentsNotifier> pending_;
  QLabel* text_ = nullptr;
  QPushButton* open_ = nullptr;
};

}  // namespace morvia
