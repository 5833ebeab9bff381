#pragma once
#include <QtCore/QString>

#include <exception>
#include <memory>
#include <string>

namespace morvia {

// How a call to the server failed, read from its status once where the call ends: the
// kinds that features word or handle apart, and Other for every other status (which stays
// in Failure::code()). None: the failure is not a failed call.
enum class CallFailure {
  None,
  Unavailable,
  Timeout,
  NotFound,
  AlreadyExists,
  InvalidArgument,
  FailedPrecondition,
  PermissionDenied,
  ResourceExhausted,
  Unauthenticated,
  Other,
};

// The one error type that crosses layers: a Spanish message meant for the user, an
// optional numeric code (a gRPC status code where the failure came from the server)
// and a detail that is logged but never shown.
//
// Features derive their own kinds from it (AuthException, GrpcError, ...). A Failure
// keeps the object it was made from, so its kind survives copies on the way to the UI
// thread: test it by type with is<T>() / as<T>(), never by reading the detail. A failed
// call also carries how it failed (callFailure()), kept by every copy and by a
// feature's own wording of it.
class Failure : public std::exception {
 public:
  Failure() = default;
  explicit Failure(QString message, int code = 0, QString detail = {})
      : message_(std::move(message)), code_(code), detail_(std::move(detail)), what_(message_.toStdString()) {}
  // A feature's own wording of a failed call: this message, with the call's kind, code
  // and detail, so screens and services still tell the kind apart.
  Failure(QString message, const Failure& call) : Failure(std::move(message), call.code_, call.detail_) {
    callFailure_ = call.callFailure_;
  }

  const QString& message() const { return message_; }
  int code() const { return code_; }
  const QString& detail() const { return detail_; }
  const char* what() const noexcept override { return what_.c_str(); }
  // How the call behind this failure failed; None when it is not a failed call.
  CallFailure callFailure() const { return callFailure_; }

  // The failure as the type it was thrown with, or null when it is not a T.
  template <class T>
  const T* as() const {
    return dynamic_cast<const T*>(origin_ ? origin_.get() : this);
  }
  template <class T>
  bool is() const {
    return as<T>() != nullptr;
  }

  // Turns any captured exception into a Failure that keeps the thrown object (and so
  // its type); unknown exceptions keep their text as the detail and get the generic
  // message.
  static Failure from(std::exception_ptr error);

 protected:
  // For the failure of a call, which knows its kind (GrpcError).
  Failure(QString message, int code, QString detail, CallFailure kind) : Failure(std::move(message), code, std::move(detail)) {
    callFailure_ = kind;
  }

 private:
  QString message_;
  int code_ = 0;
  QString detail_;
  CallFailure callFailure_ = CallFailure::None;
  std::string what_;
  // The thrown object when this copy was made from one (it keeps the exception alive).
  std::shared_ptr<const Failure> origin_;
};

}  // namespace morvia
