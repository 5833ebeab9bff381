/*
 * Decides whether a Base64 CAF can serve a lease, and words the reason when it cannot. cafProblem
 * decodes the text, has readFields gather the texts under AUTORIZACION/CAF/DA into a map, then
 * compares type, range and RUT with the lease. The first check that fails gives the answer, so
 * their order decides which reason is reported. cafRefusal wraps that reason in a full sentence.
 */
#include "features/dte/domain/caf_check.h"

#include "core/utils/rut.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>
#include <QtCore/QXmlStreamReader>

#include <map>

namespace morvia {

namespace {

// The texts of the elements under AUTORIZACION/CAF/DA that the check reads, by path.
using CafFields = std::map<QString, QString>;

// Keeps the open elements as a stack, so the place of a text is the joined path. The 20 characters
// of the prefix are cut off: AUTORIZACION/CAF/DA/RNG/D is stored as "RNG/D". Texts are appended
// because the reader may hand over one element's text in pieces.
std::optional<QString> readFields(const QByteArray& bytes, CafFields& fields) {
  // Real CAFs are ISO-8859-1; the fields read here are ASCII whatever the encoding.
  QXmlStreamReader xml(QString::fromLatin1(bytes));
  QStringList path;
  while (!xml.atEnd()) {
    switch (xml.readNext()) {
      case QXmlStreamReader::DTD: return QStringLiteral("trae una declaración de tipo de documento");
      case QXmlStreamReader::EntityReference: return QStringLiteral("trae referencias a entidades");
      case QXmlStreamReader::StartElement: path << xml.name().toString(); break;
      case QXmlStreamReader::EndElement: path.removeLast(); break;
      case QXmlStreamReader::Characters: {
        const QString at = path.join(QLatin1Char('/'));
        if (at.startsWith(QLatin1String("AUTORIZACION/CAF/DA/")) && !xml.isWhitespace())
          fields[at.mid(20)] += xml.text().toString();
        break;
      }
      default: break;
    }
  }
  // The loop also ends on a parse error or a truncated document, so the fields gathered count only
  // once this test passes.
  if (xml.hasError()) return QStringLiteral("no es un XML legible");
  return std::nullopt;
}

// An absent field, an empty one, one with other characters and one too large for 64 bits all give
// none.
std::optional<qint64> number(const CafFields& fields, const char* key) {
  const auto it = fields.find(QString::fromLatin1(key));
  if (it == fields.end()) return std::nullopt;
  bool ok = false;
  const qint64 value = it->second.trimmed().toLongLong(&ok);
  return ok ? std::optional(value) : std::nullopt;
}

}  // namespace

std::optional<QString> cafProblem(const QString& cafB64, const CafLease& lease) {
  // Four Base64 characters carry three bytes: longer text cannot fit the limit.
  if (cafB64.size() > (kMaxCafBytes + 2) / 3 * 4 + 4) return QStringLiteral("supera los 64 KB");
  const auto decoded = QByteArray::fromBase64Encoding(cafB64.trimmed().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.isEmpty()) return QStringLiteral("no está en Base64");
  // Still needed after the length test: 87384 characters without padding decode to 65538 bytes,
  // two over the limit.
  if (decoded.decoded.size() > kMaxCafBytes) return QStringLiteral("supera los 64 KB");
  CafFields fields;
  if (auto problem = readFields(decoded.decoded, fields)) return problem;
  const auto td = number(fields, "TD");
  const auto from = number(fields, "RNG/D");
  const auto to = number(fields, "RNG/H");
  const auto re = fields.find(QStringLiteral("RE"));
  if (!td || !from || !to || re == fields.end()) return QStringLiteral("le falta el tipo, el rango o el RUT");
  if (*from > *to) return QStringLiteral("su rango %1–%2 está invertido").arg(*from).arg(*to);
  // The containment test below would let an inverted lease through: 80–20 against a range of 50–60
  // starts above 50 and ends below 60.
  if (lease.start > lease.end)
    return QStringLiteral("el arriendo %1–%2 está invertido").arg(lease.start).arg(lease.end);
  if (*td != lease.dteCode) return QStringLiteral("es del tipo %1 y no del %2").arg(*td).arg(lease.dteCode);
  if (lease.start < *from || lease.end > *to)
    return QStringLiteral("autoriza los folios %1–%2, que no cubren el arriendo").arg(*from).arg(*to);
  const QString rut = normalizeRut(re->second.trimmed());
  if (lease.emitterRut.isEmpty() || rut != normalizeRut(lease.emitterRut))
    return QStringLiteral("es del RUT %1 y no del emisor %2")
        .arg(rut, lease.emitterRut.isEmpty() ? QStringLiteral("(sin RUT)") : lease.emitterRut);
  return std::nullopt;
}

QString cafRefusal(const CafLease& lease, const QString& problem) {
  // The problem goes in last, so a % sign inside it is not taken for a placeholder.
  return QStringLiteral("El CAF recibido para los folios %1–%2 no es válido: %3.")
      .arg(lease.start)
      .arg(lease.end)
      .arg(problem);
}

}  // namespace morvia
