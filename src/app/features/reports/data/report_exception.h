#pragma once
// Why a report could not be read, with the message the screens show unchanged. The
// kind is the type: a time-out, a sale that does not exist, no connection, or any other
// refusal (also a session without an organisation).
#include "core/providers/failure.h"

#include <QtCore/QString>

namespace morvia {

class ReportException : public Failure {
 public:
  using Failure::Failure;
};
class ReportTimeoutException : public ReportException {
 public:
  using ReportException::ReportException;
};
class ReportNotFoundException : public ReportException {
 public:
  using ReportException::ReportException;
};
class ReportOfflineException : public ReportException {
 public:
  using ReportException::ReportException;
};
class UnknownReportException : public ReportException {
 public:
  using ReportException::ReportException;
};

// Throws a failed report call as the report exception of its status.
[[noreturn]] void throwReportFailureFor(const Failure& grpcFailure);

// "Sesión sin organización.": the reports need an organisation in the session.
UnknownReportException noOrganisationFailure();

// The text a report screen shows for a failure: a report exception's message, any other
// failure's own text.
QString reportFailureText(const Failure& failure);

}  // namespace morvia
