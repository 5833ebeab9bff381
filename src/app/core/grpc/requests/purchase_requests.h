#pragma once
// Requests of the purchase and supplier calls whose values are not simply the caller's.
#include "proto/purchase.pb.h"
#include "proto/supplier.pb.h"

#include <QtCore/QString>

#include <vector>

namespace morvia::requests {

struct ListPurchasesArgs {
  QString storeId{};
  QString search{};
  QString status{};  // "" for every status
};
// Always the first page of 50.
purchase::ListPurchasesRequest listPurchases(const ListPurchasesArgs& args);

struct PurchaseLineArgs {
  QString productId{};
  double qtyOrdered = 0;
  double qtyReceived = 0;
  qint64 suggestedPriceCents = 0;
  QString locationId{};
  QString weightUnit{};
  qint64 costCents = 0;
  qint64 listPriceCents = 0;
};
// A line never carries notes of its own.
purchase::PurchaseLineItemInput purchaseLine(const PurchaseLineArgs& args);

struct CreatePurchaseArgs {
  QString storeId{};
  QString supplierId{};
  QString createdBy{};
  QString orderedAt{};
  QString expectedAt{};
  QString notes{};
  std::vector<PurchaseLineArgs> items{};  // in the order's order
  QString reference{};
  qint64 invoiceAmountCents = 0;
};
// A new order has no invoice dates yet: both go empty.
purchase::CreatePurchaseRequest createPurchase(const CreatePurchaseArgs& args);

struct UpdatePurchaseArgs {
  QString id{};
  QString storeId{};
  QString supplierId{};
  QString status{};
  QString orderedAt{};
  QString expectedAt{};
  QString notes{};
  std::vector<PurchaseLineArgs> items{};
  QString reference{};
  QString invoiceDueDate{};
  qint64 invoiceAmountCents = 0;
};
// The payment date is set only by marking the invoice paid: an edit sends it empty.
purchase::UpdatePurchaseRequest updatePurchase(const UpdatePurchaseArgs& args);

struct ListSuppliersArgs {
  QString search{};
  int pageSize = 0;
};
// Always the first page, of the caller's size.
supplier::ListSuppliersRequest listSuppliers(const ListSuppliersArgs& args);

}  // namespace morvia::requests
