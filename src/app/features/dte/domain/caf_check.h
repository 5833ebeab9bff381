#pragma once
// A CAF (the tax authority's authorisation of a folio range) as it arrives with a lease:
// checked before it is kept, so that a file that can never sign a folio of the lease is
// refused once instead of burning one folio per attempt at the signer.
#include <QtCore/QString>

#include <optional>

namespace morvia {

// What the lease says the CAF must authorise.
struct CafLease {
  qint64 dteCode = 0;
  qint64 start = 0;
  qint64 end = 0;
  QString emitterRut;  // the organisation's emitter RUT, as stored
};

// The largest CAF kept; real ones are about 2 KB.
inline constexpr qsizetype kMaxCafBytes = 64 * 1024;

// Why the CAF cannot serve the lease, or none when it can: it must be Base64 of at most
// kMaxCafBytes, XML without a document type declaration, hold AUTORIZACION/CAF/DA with
// the emitter's RUT (RE), the lease's document type (TD) and a range (RNG D..H) that is
// not inverted and holds the whole lease (a lease is cut from the range of its CAF).
std::optional<QString> cafProblem(const QString& cafB64, const CafLease& lease);

// "El CAF recibido para los folios <start>–<end> no es válido: <problem>."
QString cafRefusal(const CafLease& lease, const QString& problem);

}  // namespace morvia
