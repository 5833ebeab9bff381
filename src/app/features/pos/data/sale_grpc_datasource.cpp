/*
 * Turns a stored sale into the server's create-sale request, sends it and answers with the id the
 * server gives. createSale builds the whole request before it makes the call, so a line that
 * cannot be represented ends in a failed future and nothing is sent. Absent optional values go out
 * as empty strings or zero.
 */
#include "features/pos/data/sale_grpc_datasource.h"

#include "core/grpc/clients/sale_service_client.h"
#include "core/grpc/mapped_call.h"
#include "features/pos/domain/sale_exceptions.h"
#include "features/pos/domain/sale_line_units.h"
#include "features/pos/domain/sale_quantity.h"
#include "platform/ready_future.h"

namespace morvia {

sale::CreateSaleRequest createSaleRequest(const SaleUpload& upload) {
  sale::CreateSaleRequest request;
  request.set_local_id(upload.localId.toStdString());
  request.set_device_id(upload.deviceId.toStdString());
  request.set_total_cents(upload.totalCents);
  request.set_tax_cents(upload.taxCents);
  request.set_discount_cents(upload.discountCents);
  // Converted to UTC so the text does not depend on the device's time zone: 15:30 at an offset of
  // -03:00 goes out as 18:30:00.000Z.
  request.set_sold_at(upload.soldAt.toUTC().toString(Qt::ISODateWithMs).toStdString());
  for (const auto& item : upload.items) {
    // Has to come before the cast to int32_t below, which would wrap a larger number: 4 294 967
    // 297 would go out as 1.
    checkSaleLineQuantity(item.quantity);
    auto* line = request.add_items();
    line->set_product_id(item.product ? item.product->id.toStdString() : std::string());
    line->set_quantity(static_cast<int32_t>(item.quantity));
    // The unit price goes out uncut, while grossCents cuts it to whole pesos before multiplying. A
    // price of 129 999 cents is sent as such, though the line's gross counts 129 900 per unit.
    line->set_unit_price_cents(item.unitPriceCents());
    line->set_manual_discount_cents(item.manualDiscountCents);
    line->set_manual_discount_reason(item.manualDiscountReason.value_or(QString()).toStdString());
    // A line without a weight sends 0.0 here, and its amount rests on the quantity alone.
    line->set_weight_qty(item.weightQty.value_or(0.0));
    line->set_weight_unit(saleLineWeightUnit(item).value_or(QString()).toStdString());
    line->set_service_id(item.service ? item.service->id.toStdString() : std::string());
    line->set_promo_discount_cents(item.promoDiscountCents);
  }
  request.set_total_net_cents(upload.totalNetCents);
  for (const auto& payment : upload.payments) {
    auto* p = request.add_payments();
    p->set_method(payment.method.toStdString());
    p->set_amount_cents(payment.amountCents);
    p->set_reference(payment.reference.value_or(QString()).toStdString());
  }
  request.set_total_exempt_cents(upload.totalExemptCents);
  request.set_shift_local_id(upload.shiftLocalId.value_or(QString()).toStdString());
  request.set_customer_id(upload.customerId.value_or(QString()).toStdString());
  for (const auto& promotion : upload.promotions) {
    auto* p = request.add_promotions();
    p->set_promotion_id(promotion.promotionId.toStdString());
    p->set_name(promotion.name.toStdString());
    p->set_reward_type(promotion.rewardType.toStdString());
    p->set_discount_cents(promotion.discountCents);
    for (const auto& line : promotion.lines) {
      auto* item = p->add_items();
      item->set_item_index(line.lineIndex);
      item->set_discount_cents(line.discountCents);
      item->set_free_qty(line.freeQty);
    }
  }
  return request;
}

Future<QString> SaleGrpcDatasource::createSale(const SaleUpload& upload) const {
  sale::CreateSaleRequest request;
  // Building can throw for an oversized quantity. Catching it here hands the caller a failed
  // future, so this failure arrives the same way as one from the server.
  try {
    request = createSaleRequest(upload);
  } catch (...) {
    return failedFuture<QString>(std::current_exception());
  }
  return mappedCall(clients_->make<SaleServiceClient>().createSale(request), &throwSaleFailure,
                    [](const sale::CreateSaleResponse& answer) { return QString::fromStdString(answer.id()); });
}

const Provider<SaleGrpcDatasource> saleGrpcDatasourceProvider{
    [](Scope& scope) { return std::make_shared<SaleGrpcDatasource>(scope.read(apiClientsProvider)); },
    "saleGrpcDatasourceProvider"};

}  // namespace morvia
