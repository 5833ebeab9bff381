/*
 * Holds the rules for purchase statuses and the conversions of order and invoice dates to and from
 * text. Order dates are moments in time and may carry the server's own text; invoice dates are
 * calendar days and are handled without a time zone where possible. The functions keep no state,
 * so they can be called from the mapping threads.
 */
#include "features/purchases/domain/purchase_entities.h"

#include "core/utils/server_time.h"

namespace morvia {

QString purchaseStatusLabel(const QString& status) {
  if (status == purchase_status::kDraft) return QStringLiteral("Borrador");
  if (status == purchase_status::kPending) return QStringLiteral("Pendiente");
  if (status == purchase_status::kPartial) return QStringLiteral("Parcial");
  if (status == purchase_status::kReceived) return QStringLiteral("Recibida");
  if (status == purchase_status::kCancelled) return QStringLiteral("Cancelada");
  return QStringLiteral("Otro estado");
}

// "partial" counts here and in purchaseAwaitsGoods: some goods are in and more are expected.
bool purchaseMovedStock(const QString& status) {
  return status == purchase_status::kPartial || status == purchase_status::kReceived;
}

bool purchaseAwaitsGoods(const QString& status) {
  return status == purchase_status::kPending || status == purchase_status::kPartial;
}

bool purchaseIsReadOnly(const QString& status) {
  return status == purchase_status::kReceived || status == purchase_status::kCancelled;
}

// The location is left unset, because a loaded item carries none.
PurchaseItemInput PurchaseItemInput::fromItem(const PurchaseItemEntity& item) {
  PurchaseItemInput line;
  line.productId = item.productId;
  line.productName = item.productName;
  line.productSku = item.productSku;
  line.qtyOrdered = item.qtyOrdered;
  line.qtyReceived = item.qtyReceived;
  line.weightUnit = item.weightUnit;
  line.costCents = item.costCents;
  line.suggestedPriceCents = item.suggestedPriceCents;
  line.listPriceCents = item.listPriceCents;
  return line;
}

QString purchaseInstantText(const PurchaseInstant& instant) {
  // The kept text wins over the date, so code that changes `at` must also clear serverText, as
  // PurchaseInstant::of does; otherwise the old date is sent.
  if (!instant.serverText.isEmpty()) return instant.serverText;
  return toServerTime(instant.at);
}

QString purchaseInstantText(const std::optional<PurchaseInstant>& instant) {
  return instant ? purchaseInstantText(*instant) : QString();
}

QString invoiceDateText(const std::optional<QDate>& date) {
  if (!date || !date->isValid()) return {};
  // Padding with zeros turns 9 March 2026 into "2026-03-09".
  return QStringLiteral("%1-%2-%3")
      .arg(date->year(), 4, 10, QLatin1Char('0'))
      .arg(date->month(), 2, 10, QLatin1Char('0'))
      .arg(date->day(), 2, 10, QLatin1Char('0'));
}

std::optional<QDate> parseInvoiceDate(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  // The calendar reading comes first so that a plain day is not converted between time zones,
  // which could move it to the day before or after.
  const QDate plain = QDate::fromString(text, Qt::ISODate);
  if (plain.isValid()) return plain;
  const QDateTime at = fromServerTime(text);
  if (!at.isValid()) return std::nullopt;
  return at.date();
}

}  // namespace morvia
