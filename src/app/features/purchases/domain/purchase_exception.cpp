/*
 * Supplies the failure wordings for orders and suppliers: each function sets only the not-found
 * text, builds its table on the first call and returns that same object afterwards.
 */
#include "features/purchases/domain/purchase_exception.h"

#include "features/purchases/domain/supplier_entity.h"

namespace morvia {

const CallFailureTexts& purchaseFailureTexts() {
  static const CallFailureTexts texts{.notFound = FailureText::fixed(QStringLiteral("Orden de compra no encontrada."))};
  return texts;
}

const CallFailureTexts& supplierFailureTexts() {
  static const CallFailureTexts texts{.notFound = FailureText::fixed(QStringLiteral("Proveedor no encontrado."))};
  return texts;
}

}  // namespace morvia
