/*
 * Reads the stored credit-note rows inside one database read and turns each into a held note,
 * parsing its three JSON texts on the way.
 */
#include "features/dte/data/services/held_credit_notes.h"

#include "database/app_database.h"
#include "database/daos/tax_document_daos.h"

namespace morvia {

Future<QList<HeldCreditNote>> readHeldCreditNotes(db::AppDatabase& database) {
  return database.read([](db::SqliteConnection& c) {
    QList<HeldCreditNote> notes;
    // Row order is kept, and no rows give an empty list.
    for (const db::ManualInvoicesLocalData& row : db::ManualInvoicesDao::creditNotes(c))
      notes.append({detallesFromJsonText(row.detalleJson), productIdsFromJsonText(row.detalleProductIdsJson),
                    referenciasFromJsonText(row.referenciasJson), row.mntBruto});
    return notes;
  });
}

}  // namespace morvia
