#pragma once
// Refusals of the price-list service, each with the Spanish message the screens show
// unchanged; told apart by type (a Failure keeps the thrown object across copies).
#include "core/providers/failure.h"

#include <QtCore/QString>

#include <optional>

namespace morvia {

class PriceListException : public Failure {
 public:
  PriceListException(const QString& message, int code) : Failure(message, code) {}
};

class PriceListInvalidException final : public PriceListException {
 public:
  using PriceListException::PriceListException;
};

class PriceListTimeoutException final : public PriceListException {
 public:
  using PriceListException::PriceListException;
};

class PriceListUnavailableException final : public PriceListException {
 public:
  using PriceListException::PriceListException;
};

class UnknownPriceListException final : public PriceListException {
 public:
  using PriceListException::PriceListException;
};

// Throws the exception for a failed call with this status and server message (none
// when the server sent none).
[[noreturn]] void throwPriceListFailure(int statusCode, const std::optional<QString>& serverMessage);

}  // namespace morvia
