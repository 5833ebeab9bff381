#pragma once
#include <QtCore/QString>

#include <exception>
#include <string>

namespace morvia {

// The one error type that crosses layers: a Spanish message meant for the user, an
// optional numeric code (a gRPC status code where the failure came from the server)
// and a detail that is logged but never shown.
class Failure : public std::exception {
 public:
  Failure() = default;
  explicit Failure(QString message, int code = 0, QString detail = {})
      : message_(std::move(message)), code_(code), detail_(std::move(detail)), what_(message_.toStdString()) {}

  const QString& message() const { return message_; }
  int code() const { return code_; }
  const QString& detail() const { return detail_; }
  const char* what() const noexcept override { return what_.c_str(); }

  // Turns any captured exception into a Failure; unknown exceptions keep their text
  // as the detail and get the generic message.
  static Failure from(std::exception_ptr error);

 private:
  QString message_;
  int code_ = 0;
  QString detail_;
  std::string what_;
};

}  // namespace morvia
