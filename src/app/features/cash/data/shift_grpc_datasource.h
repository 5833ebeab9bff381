#pragma once
// The terminal's client of the server's shift service: the opening of a cash session,
// each cash movement and the closing, identified by the terminal's local ids. Times go
// as UTC text with milliseconds and "Z". Statuses 6, 5 and 9 become the three cash
// session exceptions; every other failure passes on unchanged. Nothing is retried here.
#include "core/providers/scope.h"
#include "core/session/api_clients.h"
#include "platform/future.h"

#include <QtCore/QDateTime>
#include <QtCore/QFuture>
#include <QtCore/QString>

#include <cstdint>
#include <memory>

namespace morvia {

class ShiftGrpcDatasource {
 public:
  explicit ShiftGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}

  struct OpenShift {
    QString deviceId{};
    QString localId{};
    QString notes{};
    QDateTime openedAt{};
    int64_t openingCashCents = 0;
  };
  struct CashMovement {
    int64_t amountCents = 0;
    QDateTime createdAt{};
    QString kind{};
    QString localId{};
    QString notes{};
    QString reason{};
    QString shiftLocalId{};
  };
  struct CloseShift {
    QDateTime closedAt{};
    int64_t closingCashCents = 0;
    int64_t differenceCents = 0;
    int64_t expectedCashCents = 0;
    QString localId{};
    QString notes{};
  };

  // The server's id of the session, or an empty text when the answer holds no shift.
  [[nodiscard]] Future<QString> openShift(const OpenShift& args) const;
  [[nodiscard]] Future<void> registerMovement(const CashMovement& args) const;
  [[nodiscard]] Future<void> closeShift(const CloseShift& args) const;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

// One for the life of the container, on the main channel.
inline const Provider<ShiftGrpcDatasource> shiftGrpcDatasourceProvider{
    [](Scope& scope) { return std::make_shared<ShiftGrpcDatasource>(scope.read(apiClientsProvider)); },
    "shiftGrpcDatasourceProvider"};

}  // namespace morvia
