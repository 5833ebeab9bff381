// Row records, change sets and descriptors: tax documents, cash sessions, device,
// status, parameters and reference tables.
#include "database/tables/record_definitions.h"

// Instantiates the definitions for the other thirteen tables and supplies a helper that turns a
// date-time into text. The record name is passed separately because it cannot be derived from the
// stem: LocalShifts pairs with LocalShift, but AppStatus with AppStatusData.
MORVIA_DB_DEFINE_RECORDS(siiFolioLeases, SiiFolioLeases, SiiFolioLease)
MORVIA_DB_DEFINE_RECORDS(siiEmisorConfig, SiiEmisorConfig, SiiEmisorConfigData)
MORVIA_DB_DEFINE_RECORDS(siiDteLocal, SiiDteLocal, SiiDteLocalData)
MORVIA_DB_DEFINE_RECORDS(manualInvoicesLocal, ManualInvoicesLocal, ManualInvoicesLocalData)
MORVIA_DB_DEFINE_RECORDS(localShifts, LocalShifts, LocalShift)
MORVIA_DB_DEFINE_RECORDS(localCashMovements, LocalCashMovements, LocalCashMovement)
MORVIA_DB_DEFINE_RECORDS(appStatus, AppStatus, AppStatusData)
MORVIA_DB_DEFINE_RECORDS(deviceInfoLocal, DeviceInfoLocal, DeviceInfoLocalData)
MORVIA_DB_DEFINE_RECORDS(parameters, Parameters, Parameter)
MORVIA_DB_DEFINE_RECORDS(paymentKinds, PaymentKinds, PaymentKind)
MORVIA_DB_DEFINE_RECORDS(cities, Cities, City)
MORVIA_DB_DEFINE_RECORDS(acteco, Acteco, ActecoData)
MORVIA_DB_DEFINE_RECORDS(customers, Customers, Customer)

namespace morvia::db::detail {
QString dateTimeText(const QDateTime& v) {
  // Qt formats an invalid date-time as an empty string, so it gets a visible word instead.
  if (!v.isValid()) return QStringLiteral("null");
  // The text carries no offset, so one instant reads differently under another system time zone.
  return v.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}
}  // namespace morvia::db::detail
