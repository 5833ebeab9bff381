#pragma once
// What the terminal needs to issue tax documents without the server: folio leases,
// the electronic boletas of local sales, the facturas issued here, and the emitter
// settings of each organisation.
#include "core/providers/stream.h"
#include "database/tables/schema.h"
#include "database/worker/sqlite_connection.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QSet>

#include <optional>

namespace morvia::db {

class AppDatabase;

// A folio lease (a range of document numbers with its CAF), by name: start and end
// are both integers and easy to swap.
struct NewFolioLease {
  QString id{};
  qint64 dteCode = 0;
  QString environment{};
  QString cafB64{};
  qint64 leaseStart = 0;
  qint64 leaseEnd = 0;
  bool active = false;
};

struct RestoredFolioLease {
  QString id{};
  qint64 dteCode = 0;
  QString environment{};
  QString cafB64{};
  qint64 leaseStart = 0;
  qint64 leaseEnd = 0;
  qint64 nextNum = 0;
};

// A folio handed out and the CAF of the lease it came from.
struct AssignedFolio {
  qint64 folio = 0;
  QString cafB64;
  friend bool operator==(const AssignedFolio&, const AssignedFolio&) = default;
};

// A lease has folios left while next_num <= lease_end. A folio counter never moves
// backwards: saving a lease that exists keeps the larger next folio, so the same
// document number is never handed out twice.
class SiiFolioDao {
 public:
  explicit SiiFolioDao(AppDatabase& db) : db_(db) {}

  // The lease with folios left of that type and environment with the smallest start.
  [[nodiscard]] Future<std::optional<SiiFolioLease>> activeLease(qint64 dteCode, const QString& environment);
  [[nodiscard]] Future<qint64> blocksWithFoliosCount(qint64 dteCode, const QString& environment);
  // In one transaction: the next folio of the first lease with folios left; when that
  // was its last folio the next lease of the type and environment becomes active.
  [[nodiscard]] Future<std::optional<AssignedFolio>> assignNextFolio(qint64 dteCode, const QString& environment);
  // A lease as received: its next folio is its start.
  [[nodiscard]] Future<void> saveLease(const NewFolioLease& lease);
  // A lease restored from the server with the folios already used; active while
  // folios are left.
  [[nodiscard]] Future<void> saveRestoredLease(const RestoredFolioLease& lease);
  // Exactly the first lease with folios left of each type and environment active.
  [[nodiscard]] Future<void> normalizeActiveFlags();

  static std::optional<SiiFolioLease> activeLease(SqliteConnection& c, qint64 dteCode, const QString& environment);
  static qint64 blocksWithFoliosCount(SqliteConnection& c, qint64 dteCode, const QString& environment);
  static std::optional<AssignedFolio> assignNextFolio(SqliteConnection& c, qint64 dteCode,
                                                      const QString& environment);
  static void saveLease(SqliteConnection& c, const NewFolioLease& lease, const QDateTime& now);
  static void saveRestoredLease(SqliteConnection& c, const RestoredFolioLease& lease, const QDateTime& now);
  static void normalizeActiveFlags(SqliteConnection& c);
  // The CAF of the lease of that type and environment that handed out `folio`; none
  // when no such lease is kept.
  static std::optional<QString> cafFor(SqliteConnection& c, qint64 dteCode, const QString& environment, qint64 folio);

 private:
  AppDatabase& db_;
};

// One row per local sale closed with an electronic boleta. A pending row whose folio is
// set holds that folio for its next attempt: the folio was taken in the same transaction
// that recorded it here, and no document was signed with it yet. A signer refusal gives
// the folio up (it stays consumed) and counts the refusals of the same cause in a row.
class SiiDteLocalDao {
 public:
  explicit SiiDteLocalDao(AppDatabase& db) : db_(db) {}

  [[nodiscard]] Future<void> insertPending(const QString& saleId);
  [[nodiscard]] Future<void> markIssued(qint64 dteCode, const QString& dteXml, qint64 folio, qint64 internalCode,
                           const QString& saleId, bool reported = false);
  [[nodiscard]] Future<void> setError(const QString& saleId, const QString& error);
  [[nodiscard]] Future<void> markReported(const QString& saleId);
  [[nodiscard]] Future<std::optional<SiiDteLocalData>> get(const QString& saleId);
  [[nodiscard]] Future<QList<SiiDteLocalData>> pending();
  [[nodiscard]] Future<QList<SiiDteLocalData>> unreported();
  // In one transaction: the folio the row holds, or the next folio of the pool recorded
  // on the row (created pending when missing); none when the pool is empty.
  [[nodiscard]] Future<std::optional<AssignedFolio>> reserveFolio(const QString& saleId, qint64 dteCode,
                                                      const QString& environment);
  // The signer refused the row's folio with `error`.
  [[nodiscard]] Future<void> recordRefusal(const QString& saleId, const QString& error);
  // The folio a boleta of the sale would be signed with, taking nothing: the folio the
  // pending row holds while its lease is kept, else the next one of the pool; none when
  // the pool is empty. Nothing is burned by signing with it and dying before issueSigned.
  [[nodiscard]] Future<std::optional<AssignedFolio>> nextFolio(const QString& saleId, qint64 dteCode,
                                                               const QString& environment);
  // The one durable commit of a signed boleta: takes `folio` (the one the row holds, or
  // the pool's next, which it must still be), writes the row issued and records whether
  // its XML copy is already on disk. Throws FolioNoLongerFree when the folio went to
  // another document meanwhile: nothing is written then.
  [[nodiscard]] Future<void> issueSigned(const QString& saleId, const QString& environment, qint64 folio,
                                         const QString& dteXml, qint64 internalCode, bool xmlSaved);
  // The signer refused `folio`: taken as issueSigned takes it (so the next attempt signs
  // with another) and the refusal counted, in one transaction.
  [[nodiscard]] Future<void> recordRefusal(const QString& saleId, const QString& environment, qint64 folio,
                                           const QString& error);
  // Of the folios of boleta copies found on disk, those no issued row carries and that
  // were never handed out (or are only held by a pending row): copies whose commit never
  // happened.
  [[nodiscard]] Future<QSet<qint64>> strayCopyFolios(const QSet<qint64>& onDisk);
  // The rows' XML copies are on disk (one transaction).
  [[nodiscard]] Future<void> markXmlSaved(const QStringList& saleIds);
  // Issued rows whose XML copy on disk is not known to be written.
  [[nodiscard]] Future<QList<SiiDteLocalData>> unsavedCopies();

  static void insertPending(SqliteConnection& c, const QString& saleId, const QDateTime& now);
  static void markIssued(SqliteConnection& c, qint64 dteCode, const QString& dteXml, qint64 folio,
                         qint64 internalCode, const QString& saleId, bool reported, const QDateTime& now);
  static void setError(SqliteConnection& c, const QString& saleId, const QString& error);
  static void markReported(SqliteConnection& c, const QString& saleId);
  static std::optional<SiiDteLocalData> get(SqliteConnection& c, const QString& saleId);
  static QList<SiiDteLocalData> pending(SqliteConnection& c);
  static QList<SiiDteLocalData> unreported(SqliteConnection& c);
  static std::optional<AssignedFolio> reserveFolio(SqliteConnection& c, const QString& saleId, qint64 dteCode,
                                                   const QString& environment, const QDateTime& now);
  static void recordRefusal(SqliteConnection& c, const QString& saleId, const QString& error);
  static std::optional<AssignedFolio> nextFolio(SqliteConnection& c, const QString& saleId, qint64 dteCode,
                                                const QString& environment);
  static void issueSigned(SqliteConnection& c, const QString& saleId, const QString& environment, qint64 folio,
                          const QString& dteXml, qint64 internalCode, bool xmlSaved, const QDateTime& now);
  static void recordRefusal(SqliteConnection& c, const QString& saleId, const QString& environment, qint64 folio,
                            const QString& error, const QDateTime& now);
  static QSet<qint64> strayCopyFolios(SqliteConnection& c, const QSet<qint64>& onDisk);

 private:
  AppDatabase& db_;
};

// The folio a document was signed with was handed to another one before its commit.
class FolioNoLongerFree : public DatabaseError {
 public:
  explicit FolioNoLongerFree(qint64 folio);
};

// The values a factura issued on the terminal is written with.
struct ManualInvoiceData {
  QString ciudad{};
  QString comuna{};
  QString detalleJson{};
  QString detalleProductIdsJson{};
  QString direccion{};
  qint64 dteCode = 33;
  QString environment = QStringLiteral("production");
  qint64 fmaPago = 1;
  QString giro{};
  QString id{};
  QString orgId{};
  QString receptorRazonSocial{};
  QString receptorRut{};
  QString referenciasJson{};
  std::optional<QString> saleLocalId{};
  bool mntBruto = false;  // the line prices include IVA
  std::optional<QDateTime> createdAt{};  // when the document was first written
};

// A factura or credit note as issued: its folio and its signed XML.
struct IssuedInvoice {
  qint64 folio = 0;
  QString dteXml;
  friend bool operator==(const IssuedInvoice&, const IssuedInvoice&) = default;
};

// What an attempt to sign an invoice finds: the folio to sign with (none when the pool
// is empty), or the document another attempt issued meanwhile, in which case nothing
// was taken.
struct InvoiceFolio {
  std::optional<AssignedFolio> toSign;
  std::optional<IssuedInvoice> issued;
};

// Facturas and credit notes issued on the terminal. Folios of the local pool are held
// and given up as for boletas (SiiDteLocalDao).
class ManualInvoicesDao {
 public:
  explicit ManualInvoicesDao(AppDatabase& db) : db_(db) {}

  // Pending, without folio; an existing invoice with that id is left as it is.
  [[nodiscard]] Future<void> insertPending(const ManualInvoiceData& invoice);
  // Insert or overwrite as issued; `reported` keeps its value on an existing row. A row
  // already issued keeps its document: the one kept is returned.
  [[nodiscard]] Future<IssuedInvoice> markIssued(const ManualInvoiceData& invoice, const QString& dteXml,
                                                 qint64 folio, qint64 internalCode);
  [[nodiscard]] Future<void> setError(const QString& id, const QString& error);
  [[nodiscard]] Future<void> markReported(const QString& id);
  // Fails when more than one invoice carries the sale id.
  [[nodiscard]] Future<std::optional<ManualInvoicesLocalData>> getBySaleLocalId(const QString& saleId);
  [[nodiscard]] Future<QList<ManualInvoicesLocalData>> pending();
  [[nodiscard]] Future<QList<ManualInvoicesLocalData>> unreported();
  [[nodiscard]] Future<std::optional<ManualInvoicesLocalData>> get(const QString& id);
  // The pending documents of no sale (those the cashier sent), oldest first, again after
  // every change of the table.
  Stream<QList<ManualInvoicesLocalData>> watchPendingWithoutSale();
  // In one transaction: the folio the pending invoice holds, or the next folio of the
  // pool recorded on it (written pending first when missing); none when the pool is empty.
  // An invoice already issued takes nothing and gives its document.
  [[nodiscard]] Future<InvoiceFolio> reserveFolio(const ManualInvoiceData& invoice);

  static void insertPending(SqliteConnection& c, const ManualInvoiceData& invoice);
  static IssuedInvoice markIssued(SqliteConnection& c, const ManualInvoiceData& invoice, const QString& dteXml,
                                  qint64 folio, qint64 internalCode, const QDateTime& now);
  static void setError(SqliteConnection& c, const QString& id, const QString& error);
  static void markReported(SqliteConnection& c, const QString& id);
  static std::optional<ManualInvoicesLocalData> getBySaleLocalId(SqliteConnection& c, const QString& saleId);
  static QList<ManualInvoicesLocalData> pending(SqliteConnection& c);
  static QList<ManualInvoicesLocalData> unreported(SqliteConnection& c);
  // The credit notes (61) held here, issued or waiting, oldest first.
  static QList<ManualInvoicesLocalData> creditNotes(SqliteConnection& c);
  static InvoiceFolio reserveFolio(SqliteConnection& c, const ManualInvoiceData& invoice);
  static void recordRefusal(SqliteConnection& c, const QString& id, const QString& error);
  // Deletes the invoice while it is pending, giving its folio back to the pool when it
  // was the last one handed out (never signed, so never seen outside this terminal); the
  // row left with that id (an issued one), none when nothing is left.
  [[nodiscard]] Future<std::optional<ManualInvoicesLocalData>> withdrawPending(const QString& id);
  static std::optional<ManualInvoicesLocalData> withdrawPending(SqliteConnection& c, const QString& id);

 private:
  AppDatabase& db_;
};

class SiiEmisorConfigDao {
 public:
  explicit SiiEmisorConfigDao(AppDatabase& db) : db_(db) {}

  [[nodiscard]] Future<std::optional<SiiEmisorConfigData>> get(const QString& orgId);
  [[nodiscard]] Future<void> upsert(const SiiEmisorConfigCompanion& row);
  // Only that column of an existing row (updated_at untouched); rows changed.
  [[nodiscard]] Future<qint64> setSells(const QString& orgId, const QString& sells);
  [[nodiscard]] Future<qint64> setPosLayout(const QString& orgId, const QString& posLayout);
  // The column's text for the organisation ("" without a row), again on every change.
  Stream<QString> watchSells(const QString& orgId);
  Stream<QString> watchPosLayout(const QString& orgId);
  Stream<QString> watchScaleEncoding(const QString& orgId);
  // The organisation's row (none without one), again whenever it changes.
  Stream<std::optional<SiiEmisorConfigData>> watchRow(const QString& orgId);
  // True only when the row exists, sells is chosen and the emitter RUT is empty.
  [[nodiscard]] Future<bool> lacksTaxId(const QString& orgId);
  // Empties the sealed signing material of every other organisation.
  [[nodiscard]] Future<qint64> clearMaterialExcept(const QString& orgId);

  static std::optional<SiiEmisorConfigData> get(SqliteConnection& c, const QString& orgId);
  static void upsert(SqliteConnection& c, const SiiEmisorConfigCompanion& row);
  static qint64 setSells(SqliteConnection& c, const QString& orgId, const QString& sells);
  static qint64 setPosLayout(SqliteConnection& c, const QString& orgId, const QString& posLayout);
  static bool lacksTaxId(SqliteConnection& c, const QString& orgId);
  static qint64 clearMaterialExcept(SqliteConnection& c, const QString& orgId);

 private:
  Stream<QString> watchColumn(const QString& orgId, QString (*pick)(const SiiEmisorConfigData&));
  AppDatabase& db_;
};

}  // namespace morvia::db
