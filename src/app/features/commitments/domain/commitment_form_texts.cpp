/*
 * Holds the wording and choices of the commitment form, plus the small decisions behind them. The
 * functions keep no state apart from the constant category list, and the organisation's default
 * notice is passed in by the caller.
 */
#include "features/commitments/domain/commitment_form_texts.h"

namespace morvia {

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const QStringList& commitmentCategories() {
  static const QStringList categories{QStringLiteral("Arriendo"),       QStringLiteral("Servicios básicos"),
                                      QStringLiteral("Impuestos"),      QStringLiteral("Remuneraciones"),
                                      QStringLiteral("Créditos"),       QStringLiteral("Otro")};
  return categories;
}

// Names 0, 1 and 7 days in words to match the labels in noticeChoices; 5 gives "5 días antes" in
// the brackets.
QString noticeDefaultLabel(std::optional<qint64> orgDefaultDays) {
  const QString base = QStringLiteral("Lo habitual del negocio");
  if (!orgDefaultDays) return base;
  QString days;
  switch (*orgDefaultDays) {
    case 0: days = QStringLiteral("el mismo día"); break;
    case 1: days = QStringLiteral("1 día antes"); break;
    case 7: days = QStringLiteral("1 semana antes"); break;
    default: days = QString::number(*orgDefaultDays) + QStringLiteral(" días antes"); break;
  }
  return base + QStringLiteral(" (") + days + QLatin1Char(')');
}

QList<NoticeChoice> noticeChoices(std::optional<qint64> orgDefaultDays) {
  // None and 0 are different choices: none follows the organisation's default, 0 fixes the notice
  // on the day itself.
  return {{std::nullopt, noticeDefaultLabel(orgDefaultDays)},
          {0, QStringLiteral("El mismo día")},
          {1, QStringLiteral("1 día antes")},
          {3, QStringLiteral("3 días antes")},
          {7, QStringLiteral("1 semana antes")}};
}

QString doneVerb(int64_t amountCents) { return amountCents > 0 ? QStringLiteral("pagado") : QStringLiteral("hecho"); }

bool commitmentIsDone(const CommitmentEntity& commitment, const std::optional<QDate>& day) {
  const std::optional<QDate> on = day ? day : commitment.dueDate;
  // With neither a given day nor a readable due date there is no occurrence to look up, so the
  // answer is not done.
  if (!on) return false;
  const auto occurrence = commitment.occurrenceOn(*on);
  return occurrence && occurrence->isDone();
}

QString invoiceLine(const PayableEntity& payable) {
  return QStringLiteral("Factura ") + (payable.reference.isEmpty() ? payable.purchaseNumber : payable.reference);
}

}  // namespace morvia
