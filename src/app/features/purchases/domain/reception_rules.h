#pragma once
// What a goods reception sends and announces, free of widgets: the suggested invoice
// amount, the lines sent, the check before the confirmation and the confirmation's lines.
#include "features/purchases/domain/reception_entry.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QStringList>

#include <optional>

namespace morvia {

// Sum over the entries with more received than before and a cost of
// round(cost × newly received), each product rounded half away from zero.
qint64 suggestedInvoiceCents(const QList<ReceptionEntry>& entries);

// The loaded lines as the reception sends them, all into `locationId`.
QList<PurchaseItemInput> receptionItems(const QList<PurchaseItemEntity>& lines, const QList<ReceptionEntry>& entries,
                                        const QString& locationId);

// The lines the editor sends: its own lines, with the received quantities, costs and
// prices of the loaded order kept in cents as loaded (the editor never edits them).
QList<PurchaseItemInput> editorItems(const QList<PurchaseItemInput>& lines, const QList<PurchaseItemEntity>& loaded,
                                     bool movedStock);

// What the confirmation announces.
struct ReceptionSummary {
  int entered = 0;  // lines with more received than before
  int shortLines = 0;
  int salePriceChanges = 0;
  int listPriceChanges = 0;
  int costChanges = 0;
  int belowCost = 0;
  std::optional<QString> listName;
  int reducedLines = 0;
  double unitsTakenOut = 0;
  std::optional<QString> locationName;
  std::optional<QDate> dueDate;
  qint64 amountCents = 0;
};

// The message that stops a submit before the confirmation, or none.
std::optional<QString> receptionBlocker(const std::optional<QString>& locationId, const QList<ReceptionEntry>& entries);
ReceptionSummary summarizeReception(const QList<ReceptionEntry>& entries, const std::optional<QString>& locationName,
                                    const std::optional<QDate>& dueDate, qint64 amountCents);

// One line of the confirmation.
struct ConfirmationLine {
  enum class Kind { entered, salePrice, listPrice, cost, belowCost, correction, commitment, shortLines, closing };
  Kind kind;
  QString text;
};
QList<ConfirmationLine> confirmationLines(const ReceptionSummary& summary);

}  // namespace morvia
