#pragma once
// The fixed choices and texts of the commitment form and the mark-paid sheet.
#include "features/commitments/domain/commitment_entities.h"

#include <QtCore/QStringList>

#include <optional>

namespace morvia {

// "Arriendo", "Servicios básicos", "Impuestos", "Remuneraciones", "Créditos", "Otro".
const QStringList& commitmentCategories();

struct NoticeChoice {
  std::optional<int> days;  // none: the organisation's default
  QString label;
};
// The organisation's default first, then the same day, 1, 3 and 7 days before. The
// default's label names the days once they are known.
QList<NoticeChoice> noticeChoices(std::optional<qint64> orgDefaultDays);
// "Lo habitual del negocio", or with the known days: "Lo habitual del negocio (3 días antes)".
QString noticeDefaultLabel(std::optional<qint64> orgDefaultDays);

// "pagado" for a commitment with an amount, else "hecho".
QString doneVerb(int64_t amountCents);
// Whether the occurrence on `day` is done; without a day, the one on the commitment's
// own due date.
bool commitmentIsDone(const CommitmentEntity& commitment, const std::optional<QDate>& day = std::nullopt);

// "Factura F-778", or "Factura " and the order number when the invoice has no number.
QString invoiceLine(const PayableEntity& payable);

}  // namespace morvia
