/*
 * Wraps the sign-in as a callable object: it passes name and password to the repository unchanged
 * and returns its future, failures included.
 */
#pragma once
#include "features/auth/domain/repositories/auth_repository.h"
#include "platform/future.h"

#include <memory>

namespace morvia {

class SignIn {
 public:
  explicit SignIn(std::shared_ptr<AuthRepository> repository) : repository_(std::move(repository)) {}
  [[nodiscard]] Future<AuthSession> operator()(const QString& username, const QString& password) const {
    return repository_->signIn(username, password);
  }

 private:
  std::shared_ptr<AuthRepository> repository_;
};

}  // namespace morvia
