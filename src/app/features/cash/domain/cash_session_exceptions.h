#pragma once
// The server's refusals of a cash-session upload, told apart by type. They carry no
// message for the user: the upload decides what each one means for the record.
#include "core/providers/failure.h"

namespace morvia {

// Status 6: the server already holds another open session for this terminal.
class CashSessionConflictException : public Failure {
 public:
  CashSessionConflictException() : Failure(QString(), 6, QStringLiteral("cash session conflict")) {}
};

// Status 5: the server does not know the session.
class CashSessionNotFoundException : public Failure {
 public:
  CashSessionNotFoundException() : Failure(QString(), 5, QStringLiteral("cash session not found")) {}
};

// Status 9: the session the record belongs to is not on the server yet.
class CashSessionNotSyncedException : public Failure {
 public:
  CashSessionNotSyncedException() : Failure(QString(), 9, QStringLiteral("cash session not synced")) {}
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
