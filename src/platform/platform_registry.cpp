/*
 * Keeps services in a vector searched linearly by name, so the order of entries is also the order
 * names() gives. The registry becomes the QObject parent of what it is given, which ties the
 * services' lifetime to its own. It is also the last stop for escaped exceptions, which go to the
 * installed handler or else to stderr.
 */
#include "platform/platform_registry.h"

#include <cstdio>
#include <stdexcept>

namespace morvia::platform {

PlatformService::~PlatformService() = default;

PlatformRegistry::PlatformRegistry(QObject* parent) : QObject(parent) {}
PlatformRegistry::~PlatformRegistry() = default;

void PlatformRegistry::registerService(const QString& name, PlatformService* service) {
  // Ownership works through QObject parentage, so service and registry must live in the same
  // thread. A null service is accepted and leaves an entry that service() answers like an unknown
  // name, though names() lists it.
  if (service) service->setParent(this);
  for (auto& entry : entries_) {
    if (entry.name == name) {
      PlatformService* old = entry.service;
      // The entry points at the new service before the old one is deleted, so a lookup made during
      // that deletion cannot return the dying object. Registering the same pointer again under its
      // name deletes nothing.
      entry.service = service;
      if (old && old != service) delete old;
      Q_EMIT serviceRegistered(name);
      return;
    }
  }
  entries_.push_back({name, service});
  Q_EMIT serviceRegistered(name);
}

PlatformService* PlatformRegistry::service(const QString& name) const {
  for (const auto& entry : entries_)
    if (entry.name == name) return entry.service;
  return nullptr;
}

QStringList PlatformRegistry::names() const {
  QStringList out;
  out.reserve(static_cast<qsizetype>(entries_.size()));
  for (const auto& entry : entries_) out << entry.name;
  return out;
}

void PlatformRegistry::setExceptionHandler(ExceptionHandler handler) { exceptionHandler_ = std::move(handler); }

void PlatformRegistry::handleException(std::exception_ptr error, const QString& where) noexcept {
  // The function is noexcept, so an exception leaving the handler would end the process; the outer
  // try swallows it instead.
  try {
    if (exceptionHandler_) {
      exceptionHandler_(error, where);
      return;
    }
    try {
      // An exception_ptr cannot be inspected directly; rethrowing it here is what gives access to
      // what().
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Morvia: excepción no capturada en %s: %s\n", qPrintable(where), e.what());
    } catch (...) {
      std::fprintf(stderr, "Morvia: excepción no capturada en %s\n", qPrintable(where));
    }
  } catch (...) {
    // The handler itself failed; there is nowhere left to report it.
  }
}

}  // namespace morvia::platform
