#pragma once
// The dialogs of the price-list editor: the store picker, the bulk adjustment and the
// three confirmations. Each opens without blocking and gives its answer as a future;
// closing a dialog without a button counts as no (or nothing).
#include "features/device/domain/entities/store_entity.h"
#include "features/price_lists/domain/price_arithmetic.h"
#include "features/price_lists/domain/price_list_texts.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <optional>

class QWidget;

namespace morvia {

// The chosen store ids ("Listo"), or nothing ("Cancelar", dismissed). Ids the
// organisation no longer has stay chosen.
Future<std::optional<QStringList>> showStorePicker(QWidget* context, const std::optional<QString>& listId,
                                                    const QHash<QString, QString>& listNames,
                                                    const QStringList& storeIds, const QList<StoreEntity>& stores);

// The adjustment ("Aplicar"), or nothing.
Future<std::optional<BulkAdjustment>> showBulkAdjustDialog(QWidget* context, int count, bool includeTax);

Future<bool> confirmSavePriceList(QWidget* context, const QString& trimmedName, const QList<ConfirmLine>& lines);
Future<bool> confirmDeletePriceList(QWidget* context, const PriceListEntity& list);

}  // namespace morvia
