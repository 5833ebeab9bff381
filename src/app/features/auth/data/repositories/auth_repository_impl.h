/*
 * Gives the domain's AuthRepository its working form by passing each call on to the gRPC data
 * source with the arguments unchanged. It adds no checks, caching or error handling, so callers
 * get the data source's futures and AuthExceptions as they are. Signing out is not part of the
 * interface and is reached on the data source itself.
 */
#pragma once
#include "features/auth/data/datasources/auth_grpc_datasource.h"
#include "features/auth/domain/repositories/auth_repository.h"
#include "platform/future.h"

#include <memory>

namespace morvia {

class AuthRepositoryImpl final : public AuthRepository {
 public:
  explicit AuthRepositoryImpl(std::shared_ptr<AuthGrpcDatasource> datasource) : datasource_(std::move(datasource)) {}

  [[nodiscard]] Future<AuthSession> signIn(const QString& username, const QString& password) override {
    return datasource_->signIn(username, password);
  }
  [[nodiscard]] Future<void> changeForcedPassword(const QString& username, const QString& currentPassword,
                                     const QString& newPassword) override {
    return datasource_->changeForcedPassword(username, currentPassword, newPassword);
  }
  [[nodiscard]] Future<PasswordResetIssued> requestPasswordReset(const QString& email) override {
    return datasource_->requestPasswordReset(email);
  }
  [[nodiscard]] Future<void> resetPassword(const QString& email, const QString& code, const QString& newPassword) override {
    return datasource_->resetPassword(email, code, newPassword);
  }

 private:
  // Shared, so the data source lives at least as long as this repository.
  std::shared_ptr<AuthGrpcDatasource> datasource_;
};

}  // namespace morvia
