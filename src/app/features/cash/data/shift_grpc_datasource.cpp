/*
 * Copies plain argument structs into protobuf requests and sends each with a shift client made for
 * that call. The pending call goes to mappedCall with throwShiftFailure, so the three operations
 * report failures alike through their futures. Amounts stay whole cents throughout.
 */
#include "features/cash/data/shift_grpc_datasource.h"

#include "core/grpc/clients/shift_service_client.h"
#include "core/grpc/mapped_call.h"
#include "core/utils/server_time.h"
#include "features/cash/domain/cash_session_exceptions.h"

namespace morvia {

namespace {

// A failed call as the cash session exception its kind names; any other keeps the
// call's own failure.
void throwShiftFailure(const Failure& failure) {
  // Returning without a throw is how a failure of any other kind is left to the caller of this
  // function.
  const CallFailure kind = failure.callFailure();
  if (kind == CallFailure::AlreadyExists) throw CashSessionConflictException(failure);
  if (kind == CallFailure::NotFound) throw CashSessionNotFoundException(failure);
  if (kind == CallFailure::FailedPrecondition) throw CashSessionNotSyncedException(failure);
}

// Gives UTF-8, as protobuf string fields expect, so accents in notes survive; a null QString
// becomes an empty string.
std::string text(const QString& value) { return value.toStdString(); }

}  // namespace

Future<QString> ShiftGrpcDatasource::openShift(const OpenShift& args) const {
  shift::OpenShiftRequest request;
  request.set_device_id(text(args.deviceId));
  request.set_opening_cash_cents(args.openingCashCents);
  request.set_notes(text(args.notes));
  request.set_local_id(text(args.localId));
  request.set_opened_at(text(toServerTime(args.openedAt)));
  return mappedCall(clients_->make<ShiftServiceClient>().openShift(request), &throwShiftFailure,
                    [](const shift::ShiftResponse& answer) {
                      // An answer without a shift still counts as success, so the caller has to
                      // test for an empty id.
                      return answer.has_shift() ? QString::fromStdString(answer.shift().id()) : QString();
                    });
}

// Two local ids travel here: local_id names the movement itself and shift_local_id the session it
// belongs to.
Future<void> ShiftGrpcDatasource::registerMovement(const CashMovement& args) const {
  shift::RegisterCashMovementRequest request;
  request.set_local_id(text(args.localId));
  request.set_shift_local_id(text(args.shiftLocalId));
  request.set_kind(text(args.kind));
  request.set_amount_cents(args.amountCents);
  request.set_reason(text(args.reason));
  request.set_notes(text(args.notes));
  request.set_created_at(text(toServerTime(args.createdAt)));
  return mappedCall(clients_->make<ShiftServiceClient>().registerCashMovement(request), &throwShiftFailure);
}

// The local id names the session being closed. Expected cash and difference are passed on as the
// caller computed them.
Future<void> ShiftGrpcDatasource::closeShift(const CloseShift& args) const {
  shift::CloseShiftRequest request;
  request.set_closing_cash_cents(args.closingCashCents);
  request.set_notes(text(args.notes));
  request.set_local_id(text(args.localId));
  request.set_closed_at(text(toServerTime(args.closedAt)));
  request.set_expected_cash_cents(args.expectedCashCents);
  request.set_difference_cents(args.differenceCents);
  return mappedCall(clients_->make<ShiftServiceClient>().closeShift(request), &throwShiftFailure);
}

}  // namespace morvia
