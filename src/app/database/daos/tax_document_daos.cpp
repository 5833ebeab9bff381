/*
 * Hands out folios, the numbers of tax documents, from leased ranges and records the fate of each
 * boleta and invoice that takes one. A document starts as a pending row, receives a folio, and
 * becomes issued with its XML, or is refused and gives its folio up. The shared state is next_num
 * of a lease: assignNextFolio moves it up and withdrawPending may move it back by one. Lease and
 * document must change in one transaction, so the static functions work on the caller's connection
 * and the members wrap them in a single db_.write. The issuer's configuration is kept here as
 * well.
 */
#include "database/daos/tax_document_daos.h"

#include "database/app_database.h"
#include "database/extensions/table_refs.h"
#include "database/worker/typed_rows.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>

namespace morvia::db {

namespace {

// The tables a write declares as changed, and the tables a watch is re-run for. An operation that
// moves a folio between a lease and a document passes the sum of both sets.
const TableSet kLeases{QStringLiteral("sii_folio_leases")};
const TableSet kDte{QStringLiteral("sii_dte_local")};
const TableSet kInvoices{QStringLiteral("manual_invoices_local")};
const TableSet kEmisor{QStringLiteral("sii_emisor_config")};

// Both ends of a lease are usable: with lease_end 200, next_num 200 still has one folio to give
// and 201 has none. The active column is not consulted, so a stale flag does not stop folios from
// being handed out.
const QString kWithFolios =
    QStringLiteral("dte_code = ? AND environment = ? AND next_num <= lease_end");

// Writes a lease, keeping the larger of the stored and the given next folio when the
// lease exists; a lease whose kept next folio is past its end is never active.
void writeLease(SqliteConnection& c, const QString& id, qint64 dteCode, const QString& environment, qint64 leaseStart,
                qint64 leaseEnd, qint64 nextNum, bool active, const QString& cafB64, const QDateTime& now) {
  // The stored next folio has to be read before the upsert below overwrites it.
  Statement st = c.prepare(QStringLiteral("SELECT next_num FROM sii_folio_leases WHERE id = ?"));
  st.bind(1, id);
  if (st.step()) {
    // A lease that arrives again must not rewind. If 101 to 200 is stored with next folio 150 and
    // comes in with 101, it stays at 150, and 101 to 149 are not handed out twice.
    nextNum = std::max<qint64>(nextNum, st.int64(0));
    active = active && nextNum <= leaseEnd;
  }
  upsertRow(c, tables::siiFolioLeases(),
            SiiFolioLeasesCompanion::insert(id, dteCode, leaseStart, leaseEnd, nextNum, cafB64, now,
                                            {.active = active, .environment = environment}),
            {"id"});
}

// The document tables that hold a folio, with their key column (identifiers from this
// fixed list only).
struct DocumentTable {
  const char* table;
  const char* key;
};
// Boletas are keyed by their sale and invoices by their own id; the helpers below work on either
// through this pair.
constexpr DocumentTable kBoletaRows{"sii_dte_local", "sale_local_id"};
constexpr DocumentTable kInvoiceRows{"manual_invoices_local", "id"};

// %1 becomes the table and %2 its key column. Identifiers cannot be bound as parameters; the
// values stay as ? and are bound by the caller.
QString onRow(const DocumentTable& t, const char* statement) {
  return QString::fromLatin1(statement).arg(QLatin1String(t.table), QLatin1String(t.key));
}

// The folio a pending document holds when its lease is still kept, else the next one of
// the pool, recorded on the document in the caller's transaction.
std::optional<AssignedFolio> reserveOn(SqliteConnection& c, const DocumentTable& t, const QString& key,
                                       qint64 dteCode, const QString& environment) {
  Statement held =
      c.prepare(onRow(t, "SELECT folio FROM %1 WHERE %2 = ? AND status = 'pending' AND folio IS NOT NULL"));
  held.bind(1, key);
  // A retry gets the folio it already holds, so repeated attempts at one document use up one
  // number.
  if (held.step()) {
    const qint64 folio = held.int64(0);
    // Without a lease that covers the held folio there is no CAF to sign with, so the search goes
    // on to a new folio, which replaces the old one on the row.
    if (const auto caf = SiiFolioDao::cafFor(c, dteCode, environment, folio)) return AssignedFolio{folio, *caf};
  }
  const auto taken = SiiFolioDao::assignNextFolio(c, dteCode, environment);
  // With no folios left nothing is recorded, and the caller receives an empty result.
  if (taken) c.execute(onRow(t, "UPDATE %1 SET folio = ? WHERE %2 = ?"), taken->folio, key);
  return taken;
}

// The cause of a refusal: its text with every number masked, so that "El folio 502 está
// fuera del rango" and "El folio 503 está fuera del rango" count as one cause.
QString refusalCause(const QString& text) {
  QString cause;
  cause.reserve(text.size());
  // A run of digits becomes a single mark, so numbers of different length also agree: "folio 99"
  // and "folio 100" both give "folio #".
  for (const QChar c : text) {
    if (!c.isDigit()) cause += c;
    else if (!cause.endsWith(QLatin1Char('#'))) cause += QLatin1Char('#');
  }
  return cause;
}

// A refusal of the same cause as the last one counts on; another cause starts again at
// 1. The refused folio is given up: the next attempt takes a new one.
void refuseOn(SqliteConnection& c, const DocumentTable& t, const QString& key, const QString& error) {
  Statement last = c.prepare(onRow(t, "SELECT last_error, refusals FROM %1 WHERE %2 = ?"));
  last.bind(1, key);
  qint64 refusals = 1;
  // A stored count of 0 means that the last error was not a refusal, so its text is not compared.
  // Refusals naming folio 502 and then 503 in the same words count 1 and 2; after a setError in
  // between, the second would count 1 again.
  if (last.step() && last.int64(1) > 0 && refusalCause(last.text(0)) == refusalCause(error))
    refusals = last.int64(1) + 1;
  // The status test leaves a document alone that has been issued in the meantime. For a pending
  // one, clearing the folio makes heldOn and reserveOn pass over the refused number.
  c.execute(onRow(t, "UPDATE %1 SET refusals = ?, last_error = ?, folio = NULL WHERE %2 = ? AND status = 'pending'"),
            refusals, error, key);
}

// The folio a pending document holds while its lease is still kept.
std::optional<AssignedFolio> heldOn(SqliteConnection& c, const DocumentTable& t, const QString& key, qint64 dteCode,
                                    const QString& environment) {
  Statement held =
      c.prepare(onRow(t, "SELECT folio FROM %1 WHERE %2 = ? AND status = 'pending' AND folio IS NOT NULL"));
  held.bind(1, key);
  if (!held.step()) return std::nullopt;
  const qint64 folio = held.int64(0);
  if (const auto caf = SiiFolioDao::cafFor(c, dteCode, environment, folio)) return AssignedFolio{folio, *caf};
  return std::nullopt;
}

// Takes `folio` for the document in the caller's transaction: it is already held by the
// document, or it is still the pool's next one. False when it went elsewhere.
bool takeOn(SqliteConnection& c, const DocumentTable& t, const QString& key, qint64 folio, qint64 dteCode,
            const QString& environment) {
  // A document that already holds a usable folio settles the matter here: a different number is
  // turned down, even if it is still free, so that one document does not take two.
  if (const auto held = heldOn(c, t, key, dteCode, environment)) return held->folio == folio;
  const auto lease = SiiFolioDao::activeLease(c, dteCode, environment);
  // Only the very next folio can be taken. If next_num is 151, a request for 150 comes too late
  // and one for 152 would leave a gap.
  if (!lease || lease->nextNum != folio) return false;
  // The result can be ignored: within the transaction this picks the same lease again, and its
  // next folio was just compared with the one wanted.
  SiiFolioDao::assignNextFolio(c, dteCode, environment);
  c.execute(onRow(t, "UPDATE %1 SET folio = ? WHERE %2 = ?"), folio, key);
  return true;
}

// The same code stands as a plain 39 in insertPending and in the SQL of strayCopyFolios; the three
// have to agree.
constexpr qint64 kBoletaCode = 39;

}  // namespace

// Uses SQLite's constraint code, so a handler of DatabaseError sees a conflict over a value
// already taken, and puts the folio into the message.
FolioNoLongerFree::FolioNoLongerFree(qint64 folio)
    : DatabaseError(SQLITE_CONSTRAINT, QStringLiteral("El folio %1 ya fue asignado a otro documento.").arg(folio)) {}

// ---------------------------------------------------------------- SiiFolioDao

std::optional<SiiFolioLease> SiiFolioDao::activeLease(SqliteConnection& c, qint64 dteCode,
                                                      const QString& environment) {
  // Chooses the lease with folios left that starts lowest, so ranges are used up in ascending
  // order. Despite the name, the active flag plays no part.
  return selectFirst(c, tables::siiFolioLeases(),
                     QStringLiteral("SELECT * FROM sii_folio_leases WHERE ") + kWithFolios +
                         QStringLiteral(" ORDER BY lease_start ASC LIMIT 1"),
                     dteCode, environment);
}

// Counts leases, not folios: one with a single number left weighs as much as an untouched one.
qint64 SiiFolioDao::blocksWithFoliosCount(SqliteConnection& c, qint64 dteCode, const QString& environment) {
  return selectInt(c, QStringLiteral("SELECT COUNT(id) FROM sii_folio_leases WHERE ") + kWithFolios, dteCode,
                   environment);
}

std::optional<AssignedFolio> SiiFolioDao::assignNextFolio(SqliteConnection& c, qint64 dteCode,
                                                          const QString& environment) {
  // Reading the lease and moving next_num must share one transaction, or two callers could be
  // given the same folio.
  const auto lease = activeLease(c, dteCode, environment);
  if (!lease) return std::nullopt;
  const qint64 folio = lease->nextNum;
  // True when this is the last folio of the lease. For 101 to 110 with next folio 110, the caller
  // gets 110, next_num becomes 111 and the lease turns inactive.
  const bool exhausted = folio >= lease->leaseEnd;
  c.execute(QStringLiteral("UPDATE sii_folio_leases SET next_num = ?, active = ? WHERE id = ?"), folio + 1,
            !exhausted, lease->id);
  if (exhausted) {
    // The update above already moved next_num past the end, so this second lookup skips the
    // used-up lease and finds the following one, if there is any, to take over the flag.
    if (const auto next = activeLease(c, dteCode, environment); next && !next->active)
      c.execute(QStringLiteral("UPDATE sii_folio_leases SET active = 1 WHERE id = ?"), next->id);
  }
  // The CAF is that of the lease the folio came from, even when the flag has just passed to
  // another lease.
  return AssignedFolio{folio, lease->cafB64};
}

// A new lease offers its first folio as the next one. If the id is already stored, writeLease
// keeps the progress made, so saving it twice does no harm to the count.
void SiiFolioDao::saveLease(SqliteConnection& c, const NewFolioLease& l, const QDateTime& now) {
  writeLease(c, l.id, l.dteCode, l.environment, l.leaseStart, l.leaseEnd, l.leaseStart, l.active, l.cafB64, now);
}

// Takes the next folio from the restored data and derives the flag from it. Several restored
// leases can each come out active; normalizeActiveFlags then leaves one per document code and
// environment.
void SiiFolioDao::saveRestoredLease(SqliteConnection& c, const RestoredFolioLease& l, const QDateTime& now) {
  writeLease(c, l.id, l.dteCode, l.environment, l.leaseStart, l.leaseEnd, l.nextNum, l.nextNum <= l.leaseEnd,
             l.cafB64, now);
}

void SiiFolioDao::normalizeActiveFlags(SqliteConnection& c) {
  const QList<SiiFolioLease> leases = selectRows(
      c, tables::siiFolioLeases(), QStringLiteral("SELECT * FROM sii_folio_leases ORDER BY lease_start ASC"));
  // Leases are read by ascending start and appended in that order, so each group stays sorted
  // without another sort.
  std::map<std::pair<qint64, QString>, QList<SiiFolioLease>> groups;
  for (const SiiFolioLease& l : leases) groups[{l.dteCode, l.environment}].push_back(l);
  for (const auto& [key, group] : groups) {
    // The first lease with folios left, the same choice activeLease makes, so flag and actual use
    // agree.
    const auto chosen = std::find_if(group.begin(), group.end(),
                                     [](const SiiFolioLease& l) { return l.leaseEnd >= l.nextNum; });
    for (auto it = group.begin(); it != group.end(); ++it) {
      // When a whole group is used up, chosen is the end iterator, no lease equals it, and every
      // flag in the group is cleared.
      const bool wanted = it == chosen;
      // Rows whose flag is already right are not written again.
      if (it->active != wanted)
        c.execute(QStringLiteral("UPDATE sii_folio_leases SET active = ? WHERE id = ?"), wanted, it->id);
    }
  }
}

// Finds the CAF for a folio that has been handed out: the lease must contain it and have moved
// past it. With 101 to 200 and next folio 150, folio 149 is answered, while 150 is not, as nobody
// holds it yet.
std::optional<QString> SiiFolioDao::cafFor(SqliteConnection& c, qint64 dteCode, const QString& environment,
                                           qint64 folio) {
  Statement st = c.prepare(QStringLiteral("SELECT caf_b64 FROM sii_folio_leases WHERE dte_code = ? AND environment = ? "
                                          "AND lease_start <= ? AND lease_end >= ? AND next_num > ? LIMIT 1"));
  st.bind(1, dteCode);
  st.bind(2, environment);
  st.bind(3, folio);
  st.bind(4, folio);
  st.bind(5, folio);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

Future<std::optional<SiiFolioLease>> SiiFolioDao::activeLease(qint64 dteCode, const QString& environment) {
  return db_.read([=](SqliteConnection& c) { return SiiFolioDao::activeLease(c, dteCode, environment); });
}

Future<qint64> SiiFolioDao::blocksWithFoliosCount(qint64 dteCode, const QString& environment) {
  return db_.read([=](SqliteConnection& c) { return SiiFolioDao::blocksWithFoliosCount(c, dteCode, environment); });
}

// Goes through db_.write although it returns a value, because taking a folio moves next_num.
Future<std::optional<AssignedFolio>> SiiFolioDao::assignNextFolio(qint64 dteCode, const QString& environment) {
  return db_.write(kLeases,
                   [=](SqliteConnection& c) { return SiiFolioDao::assignNextFolio(c, dteCode, environment); });
}

Future<void> SiiFolioDao::saveLease(const NewFolioLease& lease) {
  // The time is read before the write is handed over, so it is that of the call and not that of
  // the moment the lambda runs.
  const QDateTime now = db_.now();
  return db_.write(kLeases, [=](SqliteConnection& c) { SiiFolioDao::saveLease(c, lease, now); });
}

Future<void> SiiFolioDao::saveRestoredLease(const RestoredFolioLease& lease) {
  const QDateTime now = db_.now();
  return db_.write(kLeases, [=](SqliteConnection& c) { SiiFolioDao::saveRestoredLease(c, lease, now); });
}

Future<void> SiiFolioDao::normalizeActiveFlags() {
  return db_.write(kLeases, [](SqliteConnection& c) { SiiFolioDao::normalizeActiveFlags(c); });
}

// ---------------------------------------------------------------- SiiDteLocalDao

void SiiDteLocalDao::insertPending(SqliteConnection& c, const QString& saleId, const QDateTime& now) {
  insertRow(c, tables::siiDteLocal(), SiiDteLocalCompanion::insert(saleId, now, {.dteCode = 39}),
            OnConflict::Ignore);
}

// Creates the row if the sale has none and otherwise turns it into the issued document. Error and
// refusal count are cleared, and xml_saved starts as false, which keeps the document in
// unsavedCopies until its copy is marked.
void SiiDteLocalDao::markIssued(SqliteConnection& c, qint64 dteCode, const QString& dteXml, qint64 folio,
                                qint64 internalCode, const QString& saleId, bool reported, const QDateTime& now) {
  upsertRow(c, tables::siiDteLocal(),
            SiiDteLocalCompanion::insert(saleId, now,
                                         {.dteCode = dteCode,
                                          .folio = folio,
                                          .dteXml = dteXml,
                                          .internalCode = internalCode,
                                          .status = QStringLiteral("issued"),
                                          .reported = reported,
                                          .lastError = std::nullopt,
                                          .issuedAt = now,
                                          .refusals = 0,
                                          .xmlSaved = false}),
            {"sale_local_id"});
}

// A failure other than a refusal: the count of refusals in a row ends.
void SiiDteLocalDao::setError(SqliteConnection& c, const QString& saleId, const QString& error) {
  // The folio stays on the row, unlike after a refusal, so the next attempt uses the same number
  // again.
  c.execute(QStringLiteral("UPDATE sii_dte_local SET last_error = ?, refusals = 0 WHERE sale_local_id = ?"), error,
            saleId);
}

std::optional<AssignedFolio> SiiDteLocalDao::reserveFolio(SqliteConnection& c, const QString& saleId, qint64 dteCode,
                                                          const QString& environment, const QDateTime& now) {
  // The row has to exist first, since reserveOn records the folio with an UPDATE, which would
  // match nothing for an unknown sale.
  insertPending(c, saleId, now);
  return reserveOn(c, kBoletaRows, saleId, dteCode, environment);
}

// Expects the sale to have its pending row already, as after reserveFolio; without one the update
// changes nothing.
void SiiDteLocalDao::recordRefusal(SqliteConnection& c, const QString& saleId, const QString& error) {
  refuseOn(c, kBoletaRows, saleId, error);
}

// Tells which folio the sale would get without taking it. Two sales may therefore be told the same
// number; issueSigned settles which of them receives it, and the other has to sign again with a
// new one.
std::optional<AssignedFolio> SiiDteLocalDao::nextFolio(SqliteConnection& c, const QString& saleId, qint64 dteCode,
                                                       const QString& environment) {
  if (auto held = heldOn(c, kBoletaRows, saleId, dteCode, environment)) return held;
  const auto lease = SiiFolioDao::activeLease(c, dteCode, environment);
  if (!lease) return std::nullopt;
  return AssignedFolio{lease->nextNum, lease->cafB64};
}

void SiiDteLocalDao::issueSigned(SqliteConnection& c, const QString& saleId, const QString& environment,
                                 qint64 folio, const QString& dteXml, qint64 internalCode, bool xmlSaved,
                                 const QDateTime& now) {
  // Makes sure there is a row for takeOn to write the folio to.
  insertPending(c, saleId, now);
  // The document is already signed with this number, so another folio cannot be put in its place.
  // The exception leaves before anything is marked as issued.
  if (!takeOn(c, kBoletaRows, saleId, folio, kBoletaCode, environment)) throw FolioNoLongerFree(folio);
  markIssued(c, kBoletaCode, dteXml, folio, internalCode, saleId, false, now);
  // Has to follow markIssued, which sets xml_saved to false.
  if (xmlSaved) c.execute(QStringLiteral("UPDATE sii_dte_local SET xml_saved = 1 WHERE sale_local_id = ?"), saleId);
}

// For a folio that was only looked up with nextFolio. It is first taken and then given up, which
// moves the lease past it: if 502 is refused while next_num is 502, the lease goes to 503 and the
// next attempt gets 503 instead of the refused number.
void SiiDteLocalDao::recordRefusal(SqliteConnection& c, const QString& saleId, const QString& environment,
                                   qint64 folio, const QString& error, const QDateTime& now) {
  insertPending(c, saleId, now);
  // A folio that went elsewhere meanwhile is not this row's to give up.
  takeOn(c, kBoletaRows, saleId, folio, kBoletaCode, environment);
  refuseOn(c, kBoletaRows, saleId, error);
}

QSet<qint64> SiiDteLocalDao::strayCopyFolios(SqliteConnection& c, const QSet<qint64>& onDisk) {
  // A copy of a folio handed out and issued elsewhere (an earlier file of this terminal,
  // say) is a document's copy: kept. Only a folio never handed out, or one a pending row
  // still holds, can have a copy whose commit never happened.
  QSet<qint64> stray;
  for (const qint64 folio : onDisk) {
    // ?1 is bound once and stands for the folio throughout. In a lease from 101 to 200 with next
    // folio 150, a copy of 150 is stray unless an issued boleta has that folio. A copy of 149 is
    // stray only if a pending row holds it and no issued boleta does.
    Statement st = c.prepare(QStringLiteral(
        "SELECT NOT EXISTS (SELECT 1 FROM sii_dte_local WHERE status = 'issued' AND dte_code = 39 AND folio = ?1) AND "
        "(EXISTS (SELECT 1 FROM sii_folio_leases WHERE dte_code = 39 AND lease_start <= ?1 AND lease_end >= ?1 AND "
        "next_num <= ?1) OR EXISTS (SELECT 1 FROM sii_dte_local WHERE status = 'pending' AND folio = ?1))"));
    st.bind(1, folio);
    if (st.step() && st.int64(0) != 0) stray.insert(folio);
  }
  return stray;
}

// Takes the document out of the unreported list; its status is not touched.
void SiiDteLocalDao::markReported(SqliteConnection& c, const QString& saleId) {
  c.execute(QStringLiteral("UPDATE sii_dte_local SET reported = 1 WHERE sale_local_id = ?"), saleId);
}

std::optional<SiiDteLocalData> SiiDteLocalDao::get(SqliteConnection& c, const QString& saleId) {
  return selectFirst(c, tables::siiDteLocal(), QStringLiteral("SELECT * FROM sii_dte_local WHERE sale_local_id = ?"),
                     saleId);
}

// The statement asks for no order, so callers should not rely on one.
QList<SiiDteLocalData> SiiDteLocalDao::pending(SqliteConnection& c) {
  return selectRows(c, tables::siiDteLocal(), QStringLiteral("SELECT * FROM sii_dte_local WHERE status = 'pending'"));
}

QList<SiiDteLocalData> SiiDteLocalDao::unreported(SqliteConnection& c) {
  return selectRows(c, tables::siiDteLocal(),
                    QStringLiteral("SELECT * FROM sii_dte_local WHERE status = 'issued' AND reported = 0"));
}

Future<void> SiiDteLocalDao::insertPending(const QString& saleId) {
  const QDateTime now = db_.now();
  return db_.write(kDte, [=](SqliteConnection& c) { SiiDteLocalDao::insertPending(c, saleId, now); });
}

Future<void> SiiDteLocalDao::markIssued(qint64 dteCode, const QString& dteXml, qint64 folio, qint64 internalCode,
                                         const QString& saleId, bool reported) {
  const QDateTime now = db_.now();
  return db_.write(kDte, [=](SqliteConnection& c) {
    SiiDteLocalDao::markIssued(c, dteCode, dteXml, folio, internalCode, saleId, reported, now);
  });
}

Future<void> SiiDteLocalDao::setError(const QString& saleId, const QString& error) {
  return db_.write(kDte, [=](SqliteConnection& c) { SiiDteLocalDao::setError(c, saleId, error); });
}

Future<void> SiiDteLocalDao::markReported(const QString& saleId) {
  return db_.write(kDte, [=](SqliteConnection& c) { SiiDteLocalDao::markReported(c, saleId); });
}

Future<std::optional<SiiDteLocalData>> SiiDteLocalDao::get(const QString& saleId) {
  return db_.read([=](SqliteConnection& c) { return SiiDteLocalDao::get(c, saleId); });
}

Future<QList<SiiDteLocalData>> SiiDteLocalDao::pending() {
  return db_.read([](SqliteConnection& c) { return SiiDteLocalDao::pending(c); });
}

Future<QList<SiiDteLocalData>> SiiDteLocalDao::unreported() {
  return db_.read([](SqliteConnection& c) { return SiiDteLocalDao::unreported(c); });
}

// Declares both tables, since the reservation can change the lease and the document together.
Future<std::optional<AssignedFolio>> SiiDteLocalDao::reserveFolio(const QString& saleId, qint64 dteCode,
                                                                   const QString& environment) {
  const QDateTime now = db_.now();
  return db_.write(kDte + kLeases, [=](SqliteConnection& c) {
    return SiiDteLocalDao::reserveFolio(c, saleId, dteCode, environment, now);
  });
}

// The boleta table is enough here: giving the folio up clears it on the row and does not move the
// lease back.
Future<void> SiiDteLocalDao::recordRefusal(const QString& saleId, const QString& error) {
  return db_.write(kDte, [=](SqliteConnection& c) { SiiDteLocalDao::recordRefusal(c, saleId, error); });
}

Future<std::optional<AssignedFolio>> SiiDteLocalDao::nextFolio(const QString& saleId, qint64 dteCode,
                                                                const QString& environment) {
  return db_.read([=](SqliteConnection& c) { return SiiDteLocalDao::nextFolio(c, saleId, dteCode, environment); });
}

// Taking the folio and storing the signed document are one write, so no other write can claim the
// number in between.
Future<void> SiiDteLocalDao::issueSigned(const QString& saleId, const QString& environment, qint64 folio,
                                          const QString& dteXml, qint64 internalCode, bool xmlSaved) {
  const QDateTime now = db_.now();
  return db_.write(kDte + kLeases, [=](SqliteConnection& c) {
    SiiDteLocalDao::issueSigned(c, saleId, environment, folio, dteXml, internalCode, xmlSaved, now);
  });
}

Future<void> SiiDteLocalDao::recordRefusal(const QString& saleId, const QString& environment, qint64 folio,
                                            const QString& error) {
  const QDateTime now = db_.now();
  return db_.write(kDte + kLeases, [=](SqliteConnection& c) {
    SiiDteLocalDao::recordRefusal(c, saleId, environment, folio, error, now);
  });
}

Future<QSet<qint64>> SiiDteLocalDao::strayCopyFolios(const QSet<qint64>& onDisk) {
  return db_.read([=](SqliteConnection& c) { return SiiDteLocalDao::strayCopyFolios(c, onDisk); });
}

// The copies are marked in one write, and an id without a row is passed over. It is meant to
// follow the saving of the files, as a marked document no longer appears in unsavedCopies.
Future<void> SiiDteLocalDao::markXmlSaved(const QStringList& saleIds) {
  return db_.write(kDte, [=](SqliteConnection& c) {
    for (const QString& id : saleIds)
      c.execute(QStringLiteral("UPDATE sii_dte_local SET xml_saved = 1 WHERE sale_local_id = ?"), id);
  });
}

// Rows without folio or XML are left out, because a copy could not be produced from them.
Future<QList<SiiDteLocalData>> SiiDteLocalDao::unsavedCopies() {
  return db_.read([](SqliteConnection& c) {
    return selectRows(c, tables::siiDteLocal(),
                      QStringLiteral("SELECT * FROM sii_dte_local WHERE status = 'issued' AND xml_saved = 0 AND "
                                     "folio IS NOT NULL AND dte_xml IS NOT NULL"));
  });
}

// ---------------------------------------------------------------- ManualInvoicesDao

namespace {

// The columns that come from the invoice itself, shared by insertPending and markIssued so that
// both store the same document. Folio, XML and issue data are left to the caller.
ManualInvoicesLocalCompanion invoiceColumns(const ManualInvoiceData& d) {
  return ManualInvoicesLocalCompanion::insert(d.id, d.orgId, d.receptorRut, d.receptorRazonSocial,
                                              {.dteCode = d.dteCode,
                                               .environment = d.environment,
                                               .saleLocalId = d.saleLocalId,
                                               .giro = d.giro,
                                               .direccion = d.direccion,
                                               .comuna = d.comuna,
                                               .ciudad = d.ciudad,
                                               .fmaPago = d.fmaPago,
                                               .detalleJson = d.detalleJson,
                                               .referenciasJson = d.referenciasJson,
                                               .detalleProductIdsJson = d.detalleProductIdsJson,
                                               .mntBruto = d.mntBruto,
                                               .createdAt = d.createdAt});
}

// The document of an invoice already issued, if it is.
std::optional<IssuedInvoice> issuedInvoice(SqliteConnection& c, const QString& id) {
  Statement st = c.prepare(QStringLiteral(
      "SELECT folio, dte_xml FROM manual_invoices_local WHERE id = ? AND status = 'issued' AND folio IS NOT NULL"));
  st.bind(1, id);
  if (!st.step()) return std::nullopt;
  // A missing XML is passed on as an empty text, so the folio of the issued document still reaches
  // the caller.
  return IssuedInvoice{st.int64(0), st.isNull(1) ? QString() : st.text(1)};
}

}  // namespace

// An invoice whose id is already stored keeps its row, including a folio it holds. A new one
// begins without a folio, and reserveOn fills it in.
void ManualInvoicesDao::insertPending(SqliteConnection& c, const ManualInvoiceData& invoice) {
  ManualInvoicesLocalCompanion row = invoiceColumns(invoice);
  row.folio = std::nullopt;
  insertRow(c, tables::manualInvoicesLocal(), row, OnConflict::Ignore);
}

IssuedInvoice ManualInvoicesDao::markIssued(SqliteConnection& c, const ManualInvoiceData& invoice,
                                            const QString& dteXml, qint64 folio, qint64 internalCode,
                                            const QDateTime& now) {
  // Two attempts at one document (the counter's and the outbox's) can both sign: the
  // first to commit is the document, the other's signature is dropped.
  if (auto kept = issuedInvoice(c, invoice.id)) return *kept;
  // From here on no issued document exists under this id. The full set of columns is written, so
  // the upsert also works when there is no pending row.
  ManualInvoicesLocalCompanion row = invoiceColumns(invoice);
  row.folio = folio;
  row.dteXml = dteXml;
  row.internalCode = internalCode;
  row.status = QStringLiteral("issued");
  row.lastError = std::nullopt;
  row.issuedAt = now;
  row.refusals = 0;
  upsertRow(c, tables::manualInvoicesLocal(), row, {"id"});
  // Callers must go on with the returned document and not with the one they passed in: after the
  // early return above, folio and XML are those of the attempt that committed first.
  return {folio, dteXml};
}

// Ends the run of refusals but keeps the folio for the next attempt, as for boletas.
void ManualInvoicesDao::setError(SqliteConnection& c, const QString& id, const QString& error) {
  c.execute(QStringLiteral("UPDATE manual_invoices_local SET last_error = ?, refusals = 0 WHERE id = ?"), error, id);
}

InvoiceFolio ManualInvoicesDao::reserveFolio(SqliteConnection& c, const ManualInvoiceData& invoice) {
  // Issued by another attempt since this one read it pending: a second folio would be
  // burned and the first document overwritten.
  if (auto issued = issuedInvoice(c, invoice.id)) return {std::nullopt, std::move(issued)};
  insertPending(c, invoice);
  // Three outcomes are possible: an issued document (returned above), a folio, or neither of them,
  // which means that no lease has folios left for this code and environment.
  return {reserveOn(c, kInvoiceRows, invoice.id, invoice.dteCode, invoice.environment), std::nullopt};
}

void ManualInvoicesDao::recordRefusal(SqliteConnection& c, const QString& id, const QString& error) {
  refuseOn(c, kInvoiceRows, id, error);
}

void ManualInvoicesDao::markReported(SqliteConnection& c, const QString& id) {
  c.execute(QStringLiteral("UPDATE manual_invoices_local SET reported = 1 WHERE id = ?"), id);
}

std::optional<ManualInvoicesLocalData> ManualInvoicesDao::getBySaleLocalId(SqliteConnection& c,
                                                                         const QString& saleId) {
  // Reads all matches instead of the first, so that a sale with two invoices is noticed and not
  // answered with either one.
  const QList<ManualInvoicesLocalData> rows =
      selectRows(c, tables::manualInvoicesLocal(),
                 QStringLiteral("SELECT * FROM manual_invoices_local WHERE sale_local_id = ?"), saleId);
  if (rows.size() > 1)
    throw DatabaseError(SQLITE_ERROR, QStringLiteral("%1 invoices carry sale %2").arg(rows.size()).arg(saleId));
  if (rows.isEmpty()) return std::nullopt;
  return rows.front();
}

QList<ManualInvoicesLocalData> ManualInvoicesDao::pending(SqliteConnection& c) {
  return selectRows(c, tables::manualInvoicesLocal(),
                    QStringLiteral("SELECT * FROM manual_invoices_local WHERE status = 'pending'"));
}

QList<ManualInvoicesLocalData> ManualInvoicesDao::unreported(SqliteConnection& c) {
  return selectRows(c, tables::manualInvoicesLocal(),
                    QStringLiteral("SELECT * FROM manual_invoices_local WHERE status = 'issued' AND reported = 0"));
}

// Lists the documents with code 61 whatever their status, in rowid order.
QList<ManualInvoicesLocalData> ManualInvoicesDao::creditNotes(SqliteConnection& c) {
  return selectRows(c, tables::manualInvoicesLocal(),
                    QStringLiteral("SELECT * FROM manual_invoices_local WHERE dte_code = 61 ORDER BY rowid"));
}

// Removes a pending invoice and gives its folio back where possible. An issued one is not touched.
// The result is the row still stored under the id, so an empty result means that the invoice is
// gone or was never there.
std::optional<ManualInvoicesLocalData> ManualInvoicesDao::withdrawPending(SqliteConnection& c, const QString& id) {
  // Read before the delete, since the folio to give back is known only from the row.
  const QList<ManualInvoicesLocalData> held = selectRows(
      c, tables::manualInvoicesLocal(),
      QStringLiteral("SELECT * FROM manual_invoices_local WHERE id = ? AND status = 'pending' AND folio IS NOT NULL"), id);
  c.execute(QStringLiteral("DELETE FROM manual_invoices_local WHERE id = ? AND status = 'pending'"), id);
  if (!held.isEmpty()) {
    const ManualInvoicesLocalData& row = held.front();
    // A folio returns to its lease only if it was the last one handed out. With folio 150 and
    // next_num 151, the lease goes back to 150. With next_num 152, folio 151 is already out, the
    // condition fails and 150 stays used.
    c.execute(QStringLiteral("UPDATE sii_folio_leases SET next_num = ? WHERE dte_code = ? AND environment = ? AND "
                             "lease_start <= ? AND lease_end >= ? AND next_num = ?"),
              *row.folio, row.dteCode, row.environment, *row.folio, *row.folio, *row.folio + 1);
    // Going back can revive a used-up lease. In 101 to 110, returning 110 lowers next_num from 111
    // to 110, so this lease comes first again and has to get the active flag back from its
    // successor.
    if (c.changes() > 0) SiiFolioDao::normalizeActiveFlags(c);
  }
  const QList<ManualInvoicesLocalData> left =
      selectRows(c, tables::manualInvoicesLocal(), QStringLiteral("SELECT * FROM manual_invoices_local WHERE id = ?"), id);
  if (left.isEmpty()) return std::nullopt;
  return left.front();
}

Future<std::optional<ManualInvoicesLocalData>> ManualInvoicesDao::withdrawPending(const QString& id) {
  return db_.write(kInvoices + kLeases, [=](SqliteConnection& c) { return ManualInvoicesDao::withdrawPending(c, id); });
}

Future<std::optional<ManualInvoicesLocalData>> ManualInvoicesDao::get(const QString& id) {
  return db_.read([=](SqliteConnection& c) {
    return selectFirst(c, tables::manualInvoicesLocal(), QStringLiteral("SELECT * FROM manual_invoices_local WHERE id = ?"),
                       id);
  });
}

// Emits the list anew as invoices are written. Null is tested on its own because a comparison with
// null is not true in SQL. Rows created at the same time follow their rowid, which keeps the order
// steady.
Stream<QList<ManualInvoicesLocalData>> ManualInvoicesDao::watchPendingWithoutSale() {
  return db_.watch<QList<ManualInvoicesLocalData>>(kInvoices, [](SqliteConnection& c) {
    return selectRows(c, tables::manualInvoicesLocal(),
                      QStringLiteral("SELECT * FROM manual_invoices_local WHERE status = 'pending' AND "
                                     "(sale_local_id IS NULL OR sale_local_id = '') ORDER BY created_at, rowid"));
  });
}

Future<void> ManualInvoicesDao::insertPending(const ManualInvoiceData& invoice) {
  return db_.write(kInvoices, [=](SqliteConnection& c) { ManualInvoicesDao::insertPending(c, invoice); });
}

// The check for an earlier document and the upsert run in one write, so of two competing attempts
// the second finds the first one's result.
Future<IssuedInvoice> ManualInvoicesDao::markIssued(const ManualInvoiceData& invoice, const QString& dteXml,
                                                     qint64 folio, qint64 internalCode) {
  const QDateTime now = db_.now();
  return db_.write(kInvoices, [=](SqliteConnection& c) {
    return ManualInvoicesDao::markIssued(c, invoice, dteXml, folio, internalCode, now);
  });
}

Future<void> ManualInvoicesDao::setError(const QString& id, const QString& error) {
  return db_.write(kInvoices, [=](SqliteConnection& c) { ManualInvoicesDao::setError(c, id, error); });
}

Future<void> ManualInvoicesDao::markReported(const QString& id) {
  return db_.write(kInvoices, [=](SqliteConnection& c) { ManualInvoicesDao::markReported(c, id); });
}

Future<std::optional<ManualInvoicesLocalData>> ManualInvoicesDao::getBySaleLocalId(const QString& saleId) {
  return db_.read([=](SqliteConnection& c) { return ManualInvoicesDao::getBySaleLocalId(c, saleId); });
}

Future<QList<ManualInvoicesLocalData>> ManualInvoicesDao::pending() {
  return db_.read([](SqliteConnection& c) { return ManualInvoicesDao::pending(c); });
}

Future<QList<ManualInvoicesLocalData>> ManualInvoicesDao::unreported() {
  return db_.read([](SqliteConnection& c) { return ManualInvoicesDao::unreported(c); });
}

// Names the leases as well, because a new folio moves next_num. Both parts of the result come from
// the same transaction.
Future<InvoiceFolio> ManualInvoicesDao::reserveFolio(const ManualInvoiceData& invoice) {
  return db_.write(kInvoices + kLeases,
                   [=](SqliteConnection& c) { return ManualInvoicesDao::reserveFolio(c, invoice); });
}


// ---------------------------------------------------------------- SiiEmisorConfigDao

std::optional<SiiEmisorConfigData> SiiEmisorConfigDao::get(SqliteConnection& c, const QString& orgId) {
  return selectFirst(c, tables::siiEmisorConfig(), QStringLiteral("SELECT * FROM sii_emisor_config WHERE org_id = ?"),
                     orgId);
}

// One row per organisation: a second write for the same org_id updates the first.
void SiiEmisorConfigDao::upsert(SqliteConnection& c, const SiiEmisorConfigCompanion& row) {
  upsertRow(c, tables::siiEmisorConfig(), row, {"org_id"});
}

// This is an UPDATE, so an organisation without a configuration row does not gain one here; it
// needs an upsert first.
qint64 SiiEmisorConfigDao::setSells(SqliteConnection& c, const QString& orgId, const QString& sells) {
  return c.execute(QStringLiteral("UPDATE sii_emisor_config SET sells = ? WHERE org_id = ?"), sells, orgId);
}

qint64 SiiEmisorConfigDao::setPosLayout(SqliteConnection& c, const QString& orgId, const QString& posLayout) {
  return c.execute(QStringLiteral("UPDATE sii_emisor_config SET pos_layout = ? WHERE org_id = ?"), posLayout, orgId);
}

bool SiiEmisorConfigDao::lacksTaxId(SqliteConnection& c, const QString& orgId) {
  const auto row = get(c, orgId);
  // A missing row gives false, not true: the answer is about a stored configuration that has a
  // value in sells but no tax id.
  return row && !row->sells.isEmpty() && row->rutEmisor.isEmpty();
}

// Overwrites the stored certificate material of all other organisations while their rows and
// remaining columns stay. The given organisation's row is not touched.
qint64 SiiEmisorConfigDao::clearMaterialExcept(SqliteConnection& c, const QString& orgId) {
  return c.execute(QStringLiteral("UPDATE sii_emisor_config SET cert_material_enc = '' WHERE org_id <> ?"), orgId);
}

Future<std::optional<SiiEmisorConfigData>> SiiEmisorConfigDao::get(const QString& orgId) {
  return db_.read([=](SqliteConnection& c) { return SiiEmisorConfigDao::get(c, orgId); });
}

Future<void> SiiEmisorConfigDao::upsert(const SiiEmisorConfigCompanion& row) {
  return db_.write(kEmisor, [=](SqliteConnection& c) { SiiEmisorConfigDao::upsert(c, row); });
}

Future<qint64> SiiEmisorConfigDao::setSells(const QString& orgId, const QString& sells) {
  return db_.write(kEmisor, [=](SqliteConnection& c) { return SiiEmisorConfigDao::setSells(c, orgId, sells); });
}

Future<qint64> SiiEmisorConfigDao::setPosLayout(const QString& orgId, const QString& posLayout) {
  return db_.write(kEmisor,
                   [=](SqliteConnection& c) { return SiiEmisorConfigDao::setPosLayout(c, orgId, posLayout); });
}

// Shared by the column watches below. pick is a plain function pointer, so the lambdas passed to
// it cannot capture anything; it is copied into the query together with orgId, as both are needed
// on each run.
Stream<QString> SiiEmisorConfigDao::watchColumn(const QString& orgId, QString (*pick)(const SiiEmisorConfigData&)) {
  // Re-run after every write to the table, but a value only when it changed.
  return db_.watchDistinct<QString>(kEmisor, [orgId, pick](SqliteConnection& c) {
    const auto row = SiiEmisorConfigDao::get(c, orgId);
    // Without a row there is nothing to pass to pick, so a fixed text is delivered instead.
    return row ? pick(*row) : QString(QLatin1String(""));
  });
}

Stream<QString> SiiEmisorConfigDao::watchSells(const QString& orgId) {
  return watchColumn(orgId, [](const SiiEmisorConfigData& r) { return r.sells; });
}

Stream<QString> SiiEmisorConfigDao::watchPosLayout(const QString& orgId) {
  return watchColumn(orgId, [](const SiiEmisorConfigData& r) { return r.posLayout; });
}

Stream<QString> SiiEmisorConfigDao::watchScaleEncoding(const QString& orgId) {
  return watchColumn(orgId, [](const SiiEmisorConfigData& r) { return r.scaleEncoding; });
}

// Follows the whole row and delivers an empty optional while the organisation has none, so here a
// missing row can be told apart from one with blank columns.
Stream<std::optional<SiiEmisorConfigData>> SiiEmisorConfigDao::watchRow(const QString& orgId) {
  return db_.watchDistinct<std::optional<SiiEmisorConfigData>>(
      kEmisor, [orgId](SqliteConnection& c) { return SiiEmisorConfigDao::get(c, orgId); });
}

Future<bool> SiiEmisorConfigDao::lacksTaxId(const QString& orgId) {
  return db_.read([=](SqliteConnection& c) { return SiiEmisorConfigDao::lacksTaxId(c, orgId); });
}

Future<qint64> SiiEmisorConfigDao::clearMaterialExcept(const QString& orgId) {
  return db_.write(kEmisor, [=](SqliteConnection& c) { return SiiEmisorConfigDao::clearMaterialExcept(c, orgId); });
}

}  // namespace morvia::db
