#pragma once
// The sales reports as the central server computes them from the sales of every
// terminal: plain values built only by the report client, and the few figures derived
// from them that several screens read. Money is in hundredths of a peso.
#include "features/cash/domain/cash_session_entity.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <optional>

namespace morvia {

struct SalesKpis {
  int64_t totalCents = 0;
  int saleCount = 0;
  int64_t avgTicketCents = 0;
  double units = 0;
  int64_t marginCents = 0;      // of the sold lines that have a cost
  int64_t marginBaseCents = 0;  // the sales amount of those lines

  // The share of the period's sales that has a cost, 0..100.
  double marginCoveragePct() const;
};

struct SeriesPointEntity {
  QString label;
  int64_t totalCents = 0;
};

struct HourBucketEntity {
  int hour = 0;
  bool isDayHour() const { return hour >= 0 && hour <= 23; }
  int64_t totalCents = 0;
  // "09:00".
  QString label() const;
};

struct PaymentBreakdownEntity {
  QString label;
  int64_t amountCents = 0;
  bool isCashEquivalent = false;
};

struct StoreBreakdownEntity {
  QString storeName;
  int64_t totalCents = 0;
  int saleCount = 0;
  int64_t previousTotalCents = 0;
  // The change against the comparison period in percent; none without a previous total.
  std::optional<double> deltaPctValue() const;
};

enum class SalesAlertKind { lowStockTop, idleStock, soldBelowCost, missingCost };
// The kind of a wire text, compared exactly; none for any other text.
std::optional<SalesAlertKind> salesAlertKindFrom(const QString& wire);

struct SalesAlertEntity {
  SalesAlertKind kind = SalesAlertKind::lowStockTop;
  int count = 0;
  int64_t amountCents = 0;
};

struct TopProductEntity {
  QString productId;
  QString name;
  QString sku;
  double units = 0;
  int64_t totalCents = 0;
  int64_t marginCents = 0;
  bool hasCost = false;
};

struct SalesSummaryEntity {
  SalesKpis current;
  SalesKpis previous;
  QString granularity;
  QList<SeriesPointEntity> series;
  QList<SeriesPointEntity> previousSeries;
  QList<HourBucketEntity> hours;
  QList<PaymentBreakdownEntity> payments;
  QList<TopProductEntity> topProducts;
  QList<StoreBreakdownEntity> stores;
  QList<SalesAlertEntity> alerts;

  // What the cash-equivalent payments add up to.
  int64_t cashExpectedCents() const;
};

struct SaleListItemEntity {
  QString id;
  QDateTime soldAt;  // local time
  int dteCode = 0;
  int folio = 0;
  int64_t totalCents = 0;
  int itemCount = 0;
  int64_t discountCents = 0;
  int64_t manualDiscountCents = 0;
  QString cashierName;
  QString storeName;
  QString siiStatus;
  QString docStatus;
  QStringList paymentMethods;
  QString customerName;
  QString customerRut;

  // "Boleta", "Factura", ... or "Sin documento".
  QString docLabel() const;
  // docLabel with " N° " and the folio when the sale has both a document type and a folio.
  QString documentTitle() const;
  bool hasCustomer() const { return !customerName.isEmpty(); }
  // The customer's name and RUT ("Ana Pérez  ·  12.345.678-5"); the name alone when the
  // server sent no RUT.
  QString customerLine() const;
  // "HH:mm" of the local sale time.
  QString timeLabel() const;
  // The local calendar day of the sale.
  QDate day() const { return soldAt.date(); }
};

struct SaleDetailDiscountEntity {
  QString label;
  int64_t amountCents = 0;
};

struct SaleDetailLineEntity {
  QString name;
  QString sku;
  bool isService = false;
  int quantity = 0;
  double weightQty = 0;
  QString weightUnit;
  int64_t unitPriceCents = 0;
  QString manualDiscountReason;
  int64_t lineTotalCents = 0;
  int64_t grossCents = 0;
  QList<SaleDetailDiscountEntity> discounts;

  // "0.25 kg", "2 kg" or the counted units.
  QString qtyLabel() const;
};

struct SaleDetailPaymentEntity {
  QString label;
  int64_t amountCents = 0;
  QString reference;
};

struct SaleDetailEntity {
  SaleListItemEntity summary;
  QList<SaleDetailLineEntity> lines;
  QList<SaleDetailPaymentEntity> payments;
  int64_t netCents = 0;
  int64_t taxCents = 0;
  int64_t exemptCents = 0;
};

struct UnsoldProductEntity {
  QString productId;
  QString name;
  int stock = 0;
  int64_t costCents = 0;
  std::optional<QDateTime> lastSoldAt;  // none when it never sold
  int64_t stockValueCents = 0;

  // Whole days since the last sale; none when it never sold.
  std::optional<qint64> daysSinceLastSale(const QDateTime& now) const;
  // "nunca se ha vendido", "se vendió hoy", "hace 1 día", "hace 12 días", "hace 2 meses".
  QString idleLabel(const QDateTime& now) const;
};

struct CashSessionReportEntity {
  QString storeName;
  QString deviceName;
  QString cashierName;
  QString closedByName;
  int64_t openingCashCents = 0;
  int64_t expectedCashCents = 0;
  int64_t countedCashCents = 0;
  int64_t differenceCents = 0;  // counted minus expected
  bool hasCount = false;
  bool isOpen = false;
  QDateTime openedAt;
  std::optional<QDateTime> closedAt;
  int saleCount = 0;
  int64_t salesTotalCents = 0;
  QString closingNotes;

  // Open for 24 whole hours or more.
  bool isStale(const QDateTime& now) const;
  // The outcome of a closed session (the cash drawer's own kinds).
  CashDifference outcome() const;
};

struct CashSessionTotals {
  int total = 0;
  int64_t differenceTotalCents = 0;
  int countedCount = 0;
  int shortCount = 0;
  int64_t shortTotalCents = 0;
  int overCount = 0;
  int64_t overTotalCents = 0;
  int openCount = 0;
  int uncountedCount = 0;
};

enum class ProductSort { amount, units, margin };
// "amount", "units", "margin".
QString productSortName(ProductSort sort);

struct SalesListPage {
  QList<SaleListItemEntity> sales;
  int total = 0;
  int64_t totalCents = 0;
};

struct ProductSalesReport {
  int64_t periodTotalCents = 0;
  QList<TopProductEntity> products;
  int total = 0;
  int withoutCost = 0;
};

struct UnsoldProductsReport {
  QList<UnsoldProductEntity> products;
  int64_t stockValueCents = 0;
  int total = 0;
  int withoutCost = 0;
};

struct CashSessionsReport {
  QList<CashSessionReportEntity> sessions;
  CashSessionTotals totals;
};

}  // namespace morvia
