#pragma once
// How the purchase and supplier screens reach the server, and the lists their pickers
// offer.
#include "core/providers/scope.h"
#include "features/device/domain/entities/store_entity.h"
#include "features/purchases/domain/purchase_repository.h"
#include "features/purchases/domain/supplier_entity.h"
#include "features/purchases/presentation/providers/purchase_form_notifier.h"
#include "features/purchases/presentation/providers/purchase_list_notifier.h"
#include "features/purchases/presentation/providers/supplier_notifiers.h"
#include "features/purchases/presentation/providers/picker_list_notifier.h"

namespace morvia {

class PurchaseGrpcDatasource;
class SupplierGrpcDatasource;

using StoresPickerNotifier = PickerListNotifier<StoreEntity>;
using SuppliersPickerNotifier = PickerListNotifier<SupplierEntity>;

extern const Provider<PurchaseGrpcDatasource> purchaseGrpcDatasourceProvider;
extern const Provider<PurchaseRepository> purchaseRepositoryProvider;
extern const Provider<SupplierGrpcDatasource> supplierGrpcDatasourceProvider;

// A fresh form notifier per editor; a reception opened from an editor shares the editor's.
extern const Provider<PurchaseFormNotifierFactory> purchaseFormNotifierProvider;

// The orders list, for the life of the process.
extern const Provider<PurchaseListNotifier> purchaseListNotifierProvider;

// Told after every supplier write.
extern const Provider<SupplierWrites> supplierWritesProvider;
// The supplier register's list, for the life of the process.
extern const Provider<SupplierListNotifier> supplierListNotifierProvider;
// A fresh supplier form notifier per open form.
extern const Provider<SupplierFormNotifierFactory> supplierFormNotifierProvider;

// The organisation's stores, keyed by organisation id (the request carries none).
extern const FamilyProvider<StoresPickerNotifier, QString> storesForPickerProvider;
// The first 200 suppliers with an empty search, keyed by organisation id; the editor
// offers the active ones.
extern const FamilyProvider<SuppliersPickerNotifier, QString> suppliersForPickerProvider;

}  // namespace morvia
