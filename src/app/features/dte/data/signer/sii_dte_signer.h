#pragma once
// The one binding to the native signer libtaxsign. The library is opened on first use,
// first beside the program and then by plain name; FirmarBoleta and FreeCString are
// looked up when it opens, the other three entry points on their first call. Calls are
// synchronous: the request is one buffer from the system allocator, freed right after
// the call; the answer is copied and handed back to FreeCString at once. The library is
// entered by one thread at a time; documents are signed on the signer's own thread, so
// that neither the screen nor the database waits while the library works.
#include "core/providers/failure.h"
#include "core/providers/scope.h"
#include "features/dte/data/signer/signer_requests.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

class QThreadPool;

namespace morvia {

// The library, or one of its functions, cannot be reached.
class SiiSignerUnavailable : public Failure {
 public:
  explicit SiiSignerUnavailable(const QString& message) : Failure(message) {}
  QString toString() const { return QStringLiteral("SiiSignerUnavailable: ") + message(); }
};

class SiiDteSigner {
 public:
  // The columns of the printed timbre's code.
  static constexpr int kTimbreColumns = 12;

  // Where the library is looked for, in order: beside the program, then by plain name
  // (the loader's search path).
  static QStringList defaultCandidates();

  explicit SiiDteSigner(QStringList candidates = defaultCandidates());
  ~SiiDteSigner();
  SiiDteSigner(const SiiDteSigner&) = delete;
  SiiDteSigner& operator=(const SiiDteSigner&) = delete;

  // Opens the library when it is not open yet. A failed opening is remembered: every
  // later use fails the same way without another attempt. Throws SiiSignerUnavailable.
  void ensureOpen();
  // The library's path as loaded (empty until opened).
  QString loadedFrom() const { return loadedFrom_; }

  BoletaSignResult sign(const FirmarBoletaRequest& request);
  BoletaSignResult signFactura(const FirmarFacturaRequest& request);
  // The same on the signer's thread; the answer (or the failure) comes as a future.
  Future<BoletaSignResult> signInBackground(const FirmarBoletaRequest& request);
  Future<BoletaSignResult> signFacturaInBackground(const FirmarFacturaRequest& request);
  GenerarTimbreResult generarTimbre(const QString& dteXml, int columns);
  ImprimirFacturaResult imprimirFactura(const ImprimirFacturaRequest& request);

  // The raw calls under the typed ones.
  BoletaSignResult signJson(const std::string& json);
  BoletaSignResult signFacturaJson(const std::string& json);
  ImprimirFacturaResult imprimirFacturaJson(const std::string& json);

 private:
  using Entry = char* (*)(const char*);
  using Free = void (*)(char*);

  Entry lazyEntry(Entry& slot, const char* name);
  // One call: request buffer in, answer copied out, both buffers handed back.
  std::string call(Entry entry, const std::string& json);

  QStringList candidates_;
  void* handle_ = nullptr;
  std::optional<SiiSignerUnavailable> openFailure_;
  QString loadedFrom_;
  Entry firmarBoleta_ = nullptr;
  Free freeCString_ = nullptr;
  Entry firmarFactura_ = nullptr;
  Entry imprimirFactura_ = nullptr;
  Entry generarTimbre_ = nullptr;
  // Held while the library is opened, looked into or called.
  std::recursive_mutex library_;
  // The signer's one thread; destroyed first, so a signing still running ends before
  // anything it uses.
  std::unique_ptr<QThreadPool> signingPool_;
};

// The process's one signer; the library is opened on the first call.
inline const Provider<SiiDteSigner> siiDteSignerProvider{[](Scope&) { return std::make_shared<SiiDteSigner>(); },
                                                         "siiDteSignerProvider"};

}  // namespace morvia
