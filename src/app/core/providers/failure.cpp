#include "core/providers/failure.h"

#include <QtCore/QException>

namespace morvia {

Failure Failure::from(std::exception_ptr error) {
  if (!error) return Failure(QStringLiteral("Error inesperado"));
  try {
    std::rethrow_exception(error);
  } catch (const Failure& f) {
    Failure copy = f;
    if (!copy.origin_) {
      // `f` is the object `error` holds: share it, owned by the exception pointer.
      auto owner = std::make_shared<std::exception_ptr>(error);
      copy.origin_ = std::shared_ptr<const Failure>(owner, &f);
    }
    return copy;
  } catch (const QUnhandledException& e) {
    // Work run through QtConcurrent wraps exceptions that are not QExceptions.
    if (e.exception()) return from(e.exception());
    return Failure(QStringLiteral("Error inesperado"));
  } catch (const std::exception& e) {
    return Failure(QStringLiteral("Error inesperado"), 0, QString::fromUtf8(e.what()));
  } catch (...) {
    return Failure(QStringLiteral("Error inesperado"));
  }
}

}  // namespace morvia
