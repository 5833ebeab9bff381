/*
 * Turns two device calls into futures of the application's own types. Each method fills a request
 * from QStrings as UTF-8, sends it on a client made for that call, and hands mappedCall two
 * functions: one rethrows a Failure as a device exception, the other converts the answer.
 * Registration checks the size of the answer's texts before it copies them into an entity, while a
 * store change ignores its answer.
 */
#include "features/device/data/datasources/device_grpc_datasource.h"

#include "core/session/api_clients.h"
#include "core/grpc/clients/device_service_client.h"
#include "core/grpc/mapped_call.h"
#include "core/utils/wire_text.h"
#include "features/device/domain/entities/device_exception.h"

namespace morvia {

namespace {

// Chooses the exception by the kind of refusal. AlreadyExists is tested first and applies to both
// calls; FailedPrecondition counts only on a store change, so on a registration it ends as Unknown
// with the general text. Each exception carries the original failure.
[[noreturn]] void throwDeviceFailure(const Failure& failure, bool storeChange) {
  if (failure.callFailure() == CallFailure::AlreadyExists)
    throw DeviceException(DeviceException::Kind::AlreadyRegistered,
                          QStringLiteral("Este dispositivo ya está registrado."), failure);
  if (storeChange && failure.callFailure() == CallFailure::FailedPrecondition)
    throw DeviceStoreChangeBlockedException(
        callFailureText(failure, {.failedPrecondition = FailureText::serverOr(
                                      QStringLiteral("El terminal tiene una caja abierta."))}),
        failure);
  throw DeviceException(DeviceException::Kind::Unknown, callFailureText(failure), failure);
}

// The rethrow of a registration (false) or of a store change (true).
auto deviceFailures(bool storeChange) {
  // The flag is captured by value because the lambda is used after this function has returned.
  return [storeChange](const Failure& failure) { throwDeviceFailure(failure, storeChange); };
}

// The record is kept in the database and the preferences: an answer with texts beyond
// this size is refused whole, never stored.
constexpr std::size_t kMaxTextBytes = 1024;

// Measures bytes, not characters: a text of 1024 bytes passes and one of 1025 refuses the record,
// and "ñ" counts as two in UTF-8. A text field added to the entity belongs in this list as well.
bool saneRecord(const device::RegisterDeviceResponse& a) {
  for (const std::string* text : {&a.id(), &a.store_id(), &a.name(), &a.cert_fingerprint(), &a.created_at(),
                                  &a.last_seen_at(), &a.os()})
    if (text->size() > kMaxTextBytes) return false;
  return true;
}

}  // namespace

Future<DeviceInfoEntity> DeviceGrpcDatasource::registerDevice(const QString& certFingerprint, const QString& name,
                                                               const QString& os, const QString& storeId) const {
  device::RegisterDeviceRequest request;
  request.set_store_id(storeId.toStdString());
  request.set_name(name.toStdString());
  request.set_cert_finger_print(certFingerprint.toStdString());
  request.set_os(os.toStdString());
  return mappedCall(clients_->make<DeviceServiceClient>().registerDevice(request), deviceFailures(false),
                [](const device::RegisterDeviceResponse& answer) {
                  // Must run before the copies below, so that an oversized answer yields no entity
                  // at all instead of a partial one.
                  if (!saneRecord(answer))
                    throw DeviceException(DeviceException::Kind::Unknown,
                                          QStringLiteral("El servidor envió un terminal inválido."));
                  DeviceInfoEntity entity;
                  entity.id = QString::fromStdString(answer.id());
                  entity.storeId = QString::fromStdString(answer.store_id());
                  // The name alone goes through cappedFromWire; the other texts are copied whole,
                  // bounded only by saneRecord.
                  entity.name = cappedFromWire(answer.name());
                  entity.certFingerprint = QString::fromStdString(answer.cert_fingerprint());
                  entity.active = answer.active();
                  entity.createdAt = QString::fromStdString(answer.created_at());
                  // A protobuf string that was not set reads as empty, so empty is taken as "not
                  // seen yet" and the field stays unset.
                  if (!answer.last_seen_at().empty()) entity.lastSeenAt = QString::fromStdString(answer.last_seen_at());
                  entity.os = QString::fromStdString(answer.os());
                  // Not read from the answer: each newly registered terminal gets this fixed
                  // value.
                  entity.environment = QString::fromLatin1(DeviceInfoEntity::kProduction);
                  return entity;
                });
}

Future<void> DeviceGrpcDatasource::updateDeviceStore(const QString& deviceId, const QString& storeId) const {
  device::UpdateDeviceStoreRequest request;
  request.set_device_id(deviceId.toStdString());
  request.set_store_id(storeId.toStdString());
  // Passing true is what lets FailedPrecondition surface as DeviceStoreChangeBlockedException. The
  // empty converter leaves only success or failure to report.
  return mappedCall(clients_->make<DeviceServiceClient>().updateDeviceStore(request), deviceFailures(true),
                [](const device::UpdateDeviceStoreResponse&) {});
}

}  // namespace morvia
