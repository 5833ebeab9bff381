#include "features/pos/domain/sale_exceptions.h"

namespace morvia {

SaleUnavailableException::SaleUnavailableException(int code)
    : SaleException(QStringLiteral("No se pudo conectar con el servidor."), code) {}

SaleConflictException::SaleConflictException() : SaleException(QStringLiteral("Esta venta ya fue registrada."), 6) {}

UnknownSaleException::UnknownSaleException(const QString& message, int code) : SaleException(message, code) {}

}  // namespace morvia
