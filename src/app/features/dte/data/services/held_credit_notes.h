#pragma once
// The credit notes this terminal holds (issued, or waiting to be), read back as the
// credit-note dialog subtracts them from the document they reference.
#include "features/dte/domain/credit_note_draft.h"
#include "platform/future.h"

#include <QtCore/QList>

namespace morvia {

namespace db {
class AppDatabase;
}

// Fails when a stored credit note cannot be read (its lines or references are not the
// JSON this terminal wrote): a note that cannot be read cannot be subtracted either.
Future<QList<HeldCreditNote>> readHeldCreditNotes(db::AppDatabase& database);

}  // namespace morvia
