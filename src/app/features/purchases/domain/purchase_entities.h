#pragma once
// Purchase orders as the screens hold them. Orders live on the server only; these are
// the values read from it and the lines the editor and the reception send back.
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace morvia {

// An order or delivery date. `serverText` keeps the server's own text while the value is
// the one read, so a save does not cut digits that QDateTime cannot hold (microseconds).
struct PurchaseInstant {
  QDateTime at;
  QString serverText;

  static PurchaseInstant of(const QDateTime& at) { return PurchaseInstant{at, {}}; }
  friend bool operator==(const PurchaseInstant&, const PurchaseInstant&) = default;
};

namespace purchase_status {
inline const QString kDraft = QStringLiteral("draft");
inline const QString kPending = QStringLiteral("pending");
inline const QString kPartial = QStringLiteral("partial");
inline const QString kReceived = QStringLiteral("received");
inline const QString kCancelled = QStringLiteral("cancelled");
}  // namespace purchase_status

// "Borrador", "Pendiente", "Parcial", "Recibida", "Cancelada"; any other status (a word
// of a newer server, "open") reads "Otro estado", never the server's English word.
QString purchaseStatusLabel(const QString& status);
// Stock has been moved into the store: "partial" or "received".
bool purchaseMovedStock(const QString& status);
// Waiting for goods and so offering "Recibir": "pending" or "partial".
bool purchaseAwaitsGoods(const QString& status);
// No more edits: "received" or "cancelled".
bool purchaseIsReadOnly(const QString& status);

struct PurchaseSummaryEntity {
  QString id;
  QString storeId;
  QString storeName;
  QString supplierId;
  QString supplierName;
  QString purchaseNumber;
  QString status;
  qint64 totalCents = 0;
  int itemCount = 0;
  PurchaseInstant orderedAt;
  std::optional<PurchaseInstant> expectedAt;
  std::optional<QString> notes;
  std::optional<QString> reference;
  std::optional<QDate> invoiceDueDate;
  qint64 invoiceAmountCents = 0;

  QString statusLabel() const { return purchaseStatusLabel(status); }
  friend bool operator==(const PurchaseSummaryEntity&, const PurchaseSummaryEntity&) = default;
};

struct PurchaseItemEntity {
  QString productId;
  QString productName;
  QString productSku;
  double qtyOrdered = 0;
  double qtyReceived = 0;
  std::optional<QString> weightUnit;
  std::optional<qint64> costCents;
  std::optional<qint64> suggestedPriceCents;
  qint64 listPriceCents = 0;
  friend bool operator==(const PurchaseItemEntity&, const PurchaseItemEntity&) = default;
};

struct PurchaseDetailEntity {
  PurchaseSummaryEntity summary;
  QList<PurchaseItemEntity> items;
  friend bool operator==(const PurchaseDetailEntity&, const PurchaseDetailEntity&) = default;
};

// One line as the editor and the reception hold and send it.
struct PurchaseItemInput {
  QString productId;
  QString productName;  // shown, not sent
  QString productSku;   // shown, not sent
  double qtyOrdered = 0;
  std::optional<double> qtyReceived;
  std::optional<QString> weightUnit;
  std::optional<qint64> costCents;
  std::optional<qint64> suggestedPriceCents;
  qint64 listPriceCents = 0;  // 0 leaves the store's list alone
  std::optional<QString> locationId;

  // The line of a loaded order, as it goes back unchanged.
  static PurchaseItemInput fromItem(const PurchaseItemEntity& item);
  friend bool operator==(const PurchaseItemInput&, const PurchaseItemInput&) = default;
};

struct PurchaseListResult {
  QList<PurchaseSummaryEntity> purchases;
  int total = 0;
};

// The header of a new order.
struct NewPurchase {
  QString storeId;
  QString supplierId;
  QString createdBy;
  PurchaseInstant orderedAt;
  std::optional<PurchaseInstant> expectedAt;
  std::optional<QString> notes;
  QList<PurchaseItemInput> items;
  std::optional<QString> reference;
};

// A whole order as an update sends it: header, every line and the invoice fields.
struct PurchaseUpdate {
  QString id;
  QString storeId;
  QString supplierId;
  QString status;
  PurchaseInstant orderedAt;
  std::optional<PurchaseInstant> expectedAt;
  std::optional<QString> notes;
  QList<PurchaseItemInput> items;
  std::optional<QString> reference;
  std::optional<QDate> invoiceDueDate;
  qint64 invoiceAmountCents = 0;
};

// The wire text of an order date: the server's own text while unchanged, else UTC
// ISO-8601 with milliseconds (microseconds when the value has any) and "Z".
QString purchaseInstantText(const PurchaseInstant& instant);
QString purchaseInstantText(const std::optional<PurchaseInstant>& instant);
// A supplier-invoice date as "yyyy-MM-dd" from its own calendar fields; empty for none.
QString invoiceDateText(const std::optional<QDate>& date);
// The empty text and an unreadable one read as none; a date alone is that day.
std::optional<QDate> parseInvoiceDate(const QString& text);

}  // namespace morvia
