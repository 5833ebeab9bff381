#pragma once
// What the certificate and CAF screens show: the organisation's active certificate and
// the CAF ranges of one environment, with the flags of an upload or deactivation running.
#include "features/dte/data/datasources/sii_grpc_datasource.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <variant>

namespace morvia {

struct SiiCertLoading {
  friend bool operator==(const SiiCertLoading&, const SiiCertLoading&) = default;
};

struct SiiCertLoaded {
  std::optional<SiiCertEntity> cert;
  bool isUploading = false;
  bool isDeactivating = false;
  std::optional<QString> actionError;
  // Why the certificate cannot sign on this terminal (the keychain cannot be reached,
  // the stored copy does not open, none is stored); none when it can, or not known yet.
  std::optional<QString> terminalProblem;

  // Keeps the certificate and any flag not given; the action error is the one given
  // (none unless given, and none with `clearActionError`).
  SiiCertLoaded copyWith(std::optional<bool> uploading, std::optional<bool> deactivating,
                         std::optional<QString> error = std::nullopt, bool clearActionError = false) const {
    SiiCertLoaded next = *this;
    if (uploading) next.isUploading = *uploading;
    if (deactivating) next.isDeactivating = *deactivating;
    next.actionError = clearActionError ? std::nullopt : std::move(error);
    return next;
  }
  friend bool operator==(const SiiCertLoaded&, const SiiCertLoaded&) = default;
};

struct SiiCertFailure {
  QString message;
  friend bool operator==(const SiiCertFailure&, const SiiCertFailure&) = default;
};

using SiiCertState = std::variant<SiiCertLoading, SiiCertLoaded, SiiCertFailure>;

struct SiiFolioLoading {
  friend bool operator==(const SiiFolioLoading&, const SiiFolioLoading&) = default;
};

struct SiiFolioLoaded {
  QList<SiiFolioEntity> folios;  // in the server's order
  bool isUploading = false;
  std::optional<QString> actionError;

  SiiFolioLoaded copyWith(std::optional<bool> uploading, std::optional<QString> error = std::nullopt,
                          bool clearActionError = false) const {
    SiiFolioLoaded next = *this;
    if (uploading) next.isUploading = *uploading;
    next.actionError = clearActionError ? std::nullopt : std::move(error);
    return next;
  }
  friend bool operator==(const SiiFolioLoaded&, const SiiFolioLoaded&) = default;
};

struct SiiFolioFailure {
  QString message;
  friend bool operator==(const SiiFolioFailure&, const SiiFolioFailure&) = default;
};

using SiiFolioState = std::variant<SiiFolioLoading, SiiFolioLoaded, SiiFolioFailure>;

}  // namespace morvia
