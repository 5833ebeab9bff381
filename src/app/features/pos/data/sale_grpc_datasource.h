#pragma once
// The one place where a completed local sale becomes a server call. It writes nothing:
// the upload decides from the answer whether the sale is synced or failed.
#include "core/session/api_clients.h"
#include "features/payments/domain/payment_kind_entity.h"
#include "features/pos/domain/cart_item_entity.h"
#include "features/sync/domain/sale_sync_services.h"
#include "platform/future.h"

#include <QtCore/QDateTime>
#include <QtCore/QFuture>
#include <QtCore/QList>

#include <memory>
#include <optional>

namespace morvia {

namespace sale {
class CreateSaleRequest;
}

// A stored sale as the upload sends it.
struct SaleUpload {
  QString localId;
  QString deviceId;
  std::optional<QString> customerId;
  std::optional<QString> shiftLocalId;
  QDateTime soldAt;  // local time; the creation time when the sale has no sale time
  int64_t totalCents = 0;
  int64_t totalNetCents = 0;
  int64_t totalExemptCents = 0;
  int64_t taxCents = 0;
  int64_t discountCents = 0;
  QList<CartItemEntity> items;
  QList<PaymentEntity> payments;
  QList<AppliedSalePromotion> promotions;
};

// The request of a sale. Throws SaleQuantityTooLarge for a line whose quantity does not
// fit the request's 32-bit field, rather than sending a wrapped number.
sale::CreateSaleRequest createSaleRequest(const SaleUpload& upload);

class SaleGrpcDatasource {
 public:
  explicit SaleGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}

  // The server's id of the sale. Refusals become SaleExceptions (see throwSaleFailure);
  // other failures pass through unchanged.
  [[nodiscard]] Future<QString> createSale(const SaleUpload& upload) const;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

extern const Provider<SaleGrpcDatasource> saleGrpcDatasourceProvider;

}  // namespace morvia
