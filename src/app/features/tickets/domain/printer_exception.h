#pragma once
// The failure of a printing step: a Spanish message that screens show unchanged.
#include "core/providers/failure.h"

#include <QtCore/QString>

namespace morvia {

class PrinterException : public Failure {
 public:
  explicit PrinterException(const QString& message) : Failure(message) {}
};

}  // namespace morvia
