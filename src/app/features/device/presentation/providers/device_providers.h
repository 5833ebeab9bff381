/*
 * Builds the chain that an enrolment passes through: both use cases work on the same repository,
 * which joins a store source and a device source. Those two sources reach the server through the
 * same API clients. The fingerprint service stands apart from the chain and rests on two local
 * services instead.
 */
#pragma once
// The wiring of the enrolment: data sources, repository, use cases and the machine's
// fingerprint. Each is made on first read over the ones it reads.
#include "core/providers/scope.h"
#include "core/providers/preferences_provider.h"
#include "features/device/data/datasources/device_grpc_datasource.h"
#include "features/device/data/datasources/store_grpc_datasource.h"
#include "features/device/data/repositories/device_repository_impl.h"
#include "features/device/data/services/device_fingerprint_service.h"
#include "features/device/domain/usecases/get_stores.h"
#include "features/device/domain/usecases/register_device.h"

#include <memory>

namespace morvia {

inline const Provider<DeviceFingerprintService> fingerprintServiceProvider{
    [](Scope& scope) {
      // Both arguments are raw pointers, so this service has no share in owning the device
      // information and preferences services: they must outlive it.
      return std::make_shared<DeviceFingerprintService>(scope.read(deviceInfoServiceProvider).get(),
                                                        scope.read(preferencesServiceProvider).get());
    },
    "fingerprintServiceProvider"};

inline const Provider<DeviceGrpcDatasource> deviceGrpcDatasourceProvider{
    [](Scope& scope) { return std::make_shared<DeviceGrpcDatasource>(scope.read(apiClientsProvider)); }, "deviceGrpcDatasourceProvider"};

inline const Provider<StoreGrpcDatasource> storeGrpcProvider{
    [](Scope& scope) { return std::make_shared<StoreGrpcDatasource>(scope.read(apiClientsProvider)); }, "storeGrpcProvider"};

// The lambda names its return type because make_shared yields the implementation's type: readers
// of this provider get the interface only.
inline const Provider<DeviceRepository> deviceRepositoryProvider{
    [](Scope& scope) -> std::shared_ptr<DeviceRepository> {
      return std::make_shared<DeviceRepositoryImpl>(scope.read(storeGrpcProvider), scope.read(deviceGrpcDatasourceProvider));
    },
    "deviceRepositoryProvider"};

inline const Provider<RegisterDevice> registerDeviceProvider{
    [](Scope& scope) { return std::make_shared<RegisterDevice>(scope.read(deviceRepositoryProvider)); },
    "registerDeviceProvider"};

inline const Provider<GetStores> getStoresProvider{
    [](Scope& scope) { return std::make_shared<GetStores>(scope.read(deviceRepositoryProvider)); }, "getStoresProvider"};

}  // namespace morvia
