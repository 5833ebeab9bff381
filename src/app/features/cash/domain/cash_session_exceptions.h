#pragma once
// The server's refusals of a cash-session upload, told apart by type. They carry no
// message for the user: the upload decides what each one means for the record.
#include "core/providers/failure.h"

namespace morvia {

// Status 6: the server already holds another open session for this terminal.
class CashSessionConflictException : public Failure {
 public:
  explicit CashSessionConflictException(const Failure& call) : Failure(QString(), call) {}
};

// Status 5: the server does not know the session.
class CashSessionNotFoundException : public Failure {
 public:
  explicit CashSessionNotFoundException(const Failure& call) : Failure(QString(), call) {}
};

// Status 9: the session the record belongs to is not on the server yet.
class CashSessionNotSyncedException : public Failure {
 public:
  explicit CashSessionNotSyncedException(const Failure& call) : Failure(QString(), call) {}
};

}  // namespace morvia

namespace morvia {

// A cash action refused before anything was written, with the text the screens show
// after their own prefix.
class CashActionException : public Failure {
 public:
  explicit CashActionException(const QString& message) : Failure(message) {}
};

}  // namespace morvia
