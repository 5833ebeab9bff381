#pragma once
// The summary of an order (the editor's "Resumen" step) and, for received and cancelled
// orders, the received form: ordered against received per line, with cost, sale price
// and margin, and the total at sale price.
#include "features/purchases/domain/reception_entry.h"

#include <QtWidgets/QWidget>

namespace morvia {

struct PurchaseSummaryView {
  bool showReceived = false;
  QList<ReceptionEntry> entries;
  QList<PurchaseItemInput> lines;
  QString supplierName;
  QString storeName;
  QDateTime orderedAt;
  std::optional<QDateTime> expectedAt;
  QString reference;
  QString notes;
};

// Sum of round(sale price × received quantity) over the entries (none counts 0).
qint64 receivedTotalAtSalePrice(const QList<ReceptionEntry>& entries);

class PurchaseStepConfirm : public QWidget {
  Q_OBJECT
 public:
  explicit PurchaseStepConfirm(const PurchaseSummaryView& view, QWidget* parent = nullptr);
  // The labels of the summary rows, in order.
  QStringList rowLabels() const { return rowLabels_; }

 private:
  QStringList rowLabels_;
};

}  // namespace morvia
