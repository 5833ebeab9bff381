/*
 * Turns a live database query into a number: each row list the query emits replaces the state with
 * its size.
 */
#include "features/home/presentation/providers/pending_documents_provider.h"

#include "core/diagnostics/app_logger.h"
#include "database/app_database.h"
#include "database/daos/tax_document_daos.h"
#include "database/database_providers.h"

namespace morvia {

// The count is 0 until the first rows arrive. A failure is only logged, so the last count stays in
// place. The subscription is kept in watch_, tying it to this notifier.
PendingDocumentsNotifier::PendingDocumentsNotifier(std::shared_ptr<db::AppDatabase> database, QObject* parent)
    : Notifier(0, parent) {
  watch_ = database->manualInvoicesDao().watchPendingWithoutSale().listen(
      this, [this](const QList<db::ManualInvoicesLocalData>& rows) { setState(static_cast<int>(rows.size())); },
      // Nothing to tell the user here: the selling screen's list reads the same rows.
      [](const Failure& failure) {
        AppLogger::error(QStringLiteral("PendingDocuments"), failure.message(), failure.detail());
      });
}

const Provider<PendingDocumentsNotifier> pendingDocumentsProvider{
    [](Scope& scope) { return std::make_shared<PendingDocumentsNotifier>(scope.read(db::appDatabaseProvider)); },
    "pendingDocumentsProvider"};

}  // namespace morvia
