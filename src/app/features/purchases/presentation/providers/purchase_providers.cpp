/*
 * Wires up the purchase and supplier objects: a builder reads what it needs from the scope, so
 * dependencies run from the API clients through the gRPC datasources and the repository to the
 * notifiers. The two form providers supply a factory, not a notifier, and calling it makes a new
 * form with its own state. SupplierWrites joins the supplier forms to the suppliers picker: a form
 * announces a write on it and the picker reloads.
 */
#include "features/purchases/presentation/providers/purchase_providers.h"

#include "core/session/api_clients.h"
#include "core/session/session_provider.h"
#include "features/device/data/datasources/store_grpc_datasource.h"
#include "features/device/presentation/providers/device_providers.h"
#include "features/purchases/data/purchase_grpc_datasource.h"
#include "features/purchases/data/purchase_repository_impl.h"
#include "features/purchases/data/supplier_grpc_datasource.h"

namespace morvia {

namespace {
// The picker makes a single request of this size and asks for no further page, so suppliers beyond
// it do not show up there.
constexpr int kPickerSuppliers = 200;
}

const Provider<PurchaseGrpcDatasource> purchaseGrpcDatasourceProvider{
    [](Scope& scope) { return std::make_shared<PurchaseGrpcDatasource>(scope.read(apiClientsProvider)); },
    "purchaseGrpcDatasourceProvider"};

// The return type is spelled out because the lambda would otherwise deduce a pointer to the
// implementation; readers of this provider see only the interface.
const Provider<PurchaseRepository> purchaseRepositoryProvider{
    [](Scope& scope) -> std::shared_ptr<PurchaseRepository> {
      return std::make_shared<PurchaseRepositoryImpl>(scope.read(purchaseGrpcDatasourceProvider));
    },
    "purchaseRepositoryProvider"};

const Provider<PurchaseFormNotifierFactory> purchaseFormNotifierProvider{
    [](Scope& scope) {
      auto repository = scope.read(purchaseRepositoryProvider);
      auto session = scope.read(sessionProvider);
      // The captured pointers are copied into the factory, so the repository stays alive for as
      // long as the factory does, even if no form is open.
      return std::make_shared<PurchaseFormNotifierFactory>(
          [repository, session] { return std::make_shared<PurchaseFormNotifier>(repository, session); });
    },
    "purchaseFormNotifierProvider"};

const Provider<SupplierGrpcDatasource> supplierGrpcDatasourceProvider{
    [](Scope& scope) { return std::make_shared<SupplierGrpcDatasource>(scope.read(apiClientsProvider)); },
    "supplierGrpcDatasourceProvider"};

const Provider<PurchaseListNotifier> purchaseListNotifierProvider{
    [](Scope& scope) { return std::make_shared<PurchaseListNotifier>(scope.read(purchaseRepositoryProvider)); },
    "purchaseListNotifierProvider"};

const Provider<SupplierWrites> supplierWritesProvider{[](Scope&) { return std::make_shared<SupplierWrites>(); },
                                                       "supplierWritesProvider"};

const Provider<SupplierListNotifier> supplierListNotifierProvider{
    [](Scope& scope) { return std::make_shared<SupplierListNotifier>(scope.read(supplierGrpcDatasourceProvider)); },
    "supplierListNotifierProvider"};

const Provider<SupplierFormNotifierFactory> supplierFormNotifierProvider{
    [](Scope& scope) {
      auto source = scope.read(supplierGrpcDatasourceProvider);
      // This has to be the same object the suppliers picker connects to below, or a saved supplier
      // would not reach that picker.
      auto writes = scope.read(supplierWritesProvider);
      return std::make_shared<SupplierFormNotifierFactory>(
          [source, writes] { return std::make_shared<SupplierFormNotifier>(source, writes); });
    },
    "supplierFormNotifierProvider"};

const FamilyProvider<StoresPickerNotifier, QString> storesForPickerProvider{
    [](Scope& scope, const QString&) {
      std::shared_ptr<StoreGrpcDatasource> stores = scope.read(storeGrpcProvider);
      return std::make_shared<StoresPickerNotifier>([stores] { return stores->getStoresByOrg(); });
    },
    "storesForPickerProvider"};

const FamilyProvider<SuppliersPickerNotifier, QString> suppliersForPickerProvider{
    [](Scope& scope, const QString&) {
      std::shared_ptr<SupplierGrpcDatasource> suppliers = scope.read(supplierGrpcDatasourceProvider);
      auto picker = std::make_shared<SuppliersPickerNotifier>([suppliers] {
        // The continuation keeps only the rows and drops the total. With Sync it can run on the
        // thread that completes the call, so it must not touch widgets.
        return suppliers->listSuppliers(kPickerSuppliers)
            .then(QtFuture::Launch::Sync, [](const SupplierListResult& r) { return r.suppliers; });
      });
      // The picker is the context object, so the connection ends when it is destroyed. That is why
      // a raw pointer will do here; a captured shared pointer would let the picker keep itself
      // alive.
      QObject::connect(scope.read(supplierWritesProvider).get(), &SupplierWrites::written, picker.get(),
                       [p = picker.get()] { p->reloadIfStarted(); });
      return picker;
    },
    "suppliersForPickerProvider"};

}  // namespace morvia
