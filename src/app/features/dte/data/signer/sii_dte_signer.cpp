/*
 * Loads the native library, finds its functions and passes JSON through them. A typed request is
 * encoded, its entry point is resolved, call() makes the one crossing into the library, and the
 * copied answer is decoded. Boletas use the function found at opening; invoices, stamps and
 * printing go through lazyEntry. One recursive lock guards loading, lookup and calls, and the
 * background variants queue the same synchronous methods on a single thread.
 */
#include "features/dte/data/signer/sii_dte_signer.h"
#include "platform/future.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThreadPool>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace morvia {

namespace {

constexpr const char* kLibraryName = "libtaxsign.so";

// dlerror also clears the error it returns, so this is read straight after the failed call.
QString lastDlError() {
  const char* e = dlerror();
  return e ? QString::fromLocal8Bit(e) : QStringLiteral("error desconocido");
}

}  // namespace

QStringList SiiDteSigner::defaultCandidates() {
  QStringList out;
  // The program's directory is known only once an application object exists; without one, only the
  // plain name is tried.
  if (QCoreApplication::instance())
    out << QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kLibraryName));
  out << QString::fromLatin1(kLibraryName);
  return out;
}

SiiDteSigner::SiiDteSigner(QStringList candidates)
    : candidates_(std::move(candidates)), signingPool_(std::make_unique<QThreadPool>()) {
  // One thread makes queued signings run one at a time.
  signingPool_->setMaxThreadCount(1);
}

// The library stays loaded until the process ends: one signer serves the whole process.
SiiDteSigner::~SiiDteSigner() { signingPool_.reset(); }

void SiiDteSigner::ensureOpen() {
  // The lock must be recursive: lazyEntry already holds it when it calls this.
  std::lock_guard lock(library_);
  if (handle_) return;
  if (openFailure_) throw *openFailure_;
  // Reported only when the candidate list is empty; otherwise the last candidate's loader error
  // replaces it.
  QString lastError = QStringLiteral("no hay rutas donde buscarla");
  void* handle = nullptr;
  for (const QString& candidate : candidates_) {
    // RTLD_NOW makes unresolved symbols fail here rather than in the middle of a signing;
    // RTLD_LOCAL keeps the library's symbols from resolving those of libraries loaded later.
    handle = dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle) {
      loadedFrom_ = candidate;
      break;
    }
    lastError = lastDlError();
  }
  if (!handle) {
    openFailure_ = SiiSignerUnavailable(QStringLiteral("no se pudo cargar la librería nativa: ") + lastError);
    throw *openFailure_;
  }
  auto firmar = reinterpret_cast<Entry>(dlsym(handle, "FirmarBoleta"));
  auto freeString = reinterpret_cast<Free>(dlsym(handle, "FreeCString"));
  if (!firmar || !freeString) {
    // Kept loaded: unloading a library that initialised itself is not worth the risk.
    openFailure_ = SiiSignerUnavailable(
        QStringLiteral("la librería nativa no expone %1").arg(firmar ? QStringLiteral("FreeCString") : QStringLiteral("FirmarBoleta")));
    throw *openFailure_;
  }
  // Set only after both functions are found, so a non-null handle_ means that firmarBoleta_ and
  // freeCString_ can be used.
  handle_ = handle;
  firmarBoleta_ = firmar;
  freeCString_ = freeString;
}

SiiDteSigner::Entry SiiDteSigner::lazyEntry(Entry& slot, const char* name) {
  std::lock_guard lock(library_);
  ensureOpen();
  if (!slot) {
    slot = reinterpret_cast<Entry>(dlsym(handle_, name));
    // Not remembered as an opening failure: boletas can still be signed when one of these
    // functions is missing, and the next call looks it up again.
    if (!slot)
      throw SiiSignerUnavailable(QStringLiteral("la librería nativa no expone %1 en esta plataforma").arg(QLatin1String(name)));
  }
  return slot;
}

std::string SiiDteSigner::call(Entry entry, const std::string& json) {
  // Held until the answer is copied and released, which keeps other threads out of the library for
  // the whole exchange.
  std::lock_guard lock(library_);
  char* request = static_cast<char*>(std::malloc(json.size() + 1));
  if (!request) throw Failure(QStringLiteral("Sin memoria para la solicitud al firmador."));
  std::memcpy(request, json.data(), json.size());
  // The library reads a C string, hence the extra byte allocated above.
  request[json.size()] = '\0';
  char* answer = entry(request);
  std::free(request);
  if (!answer) throw Failure(QStringLiteral("El firmador no entregó respuesta."));
  std::string copy;
  // Copying can run out of memory; the answer must still go back through the library's own
  // FreeCString, not std::free.
  try {
    copy.assign(answer);
  } catch (...) {
    freeCString_(answer);
    throw;
  }
  freeCString_(answer);
  return copy;
}

BoletaSignResult SiiDteSigner::signJson(const std::string& json) {
  ensureOpen();
  return decodeSignAnswer(call(firmarBoleta_, json));
}

BoletaSignResult SiiDteSigner::signFacturaJson(const std::string& json) {
  // No ensureOpen here, since lazyEntry opens the library itself.
  return decodeSignAnswer(call(lazyEntry(firmarFactura_, "FirmarFactura"), json));
}

ImprimirFacturaResult SiiDteSigner::imprimirFacturaJson(const std::string& json) {
  return decodeImprimirAnswer(call(lazyEntry(imprimirFactura_, "ImprimirFactura"), json));
}

BoletaSignResult SiiDteSigner::sign(const FirmarBoletaRequest& request) { return signJson(encodeBoletaRequest(request)); }

BoletaSignResult SiiDteSigner::signFactura(const FirmarFacturaRequest& request) {
  return signFacturaJson(encodeFacturaRequest(request));
}

Future<BoletaSignResult> SiiDteSigner::signInBackground(const FirmarBoletaRequest& request) {
  // The request is copied into the task, but the signer is held by bare pointer. That holds
  // because destroying the pool waits for its tasks before the other members go.
  return QtConcurrent::run(signingPool_.get(), [this, request] { return sign(request); });
}

Future<BoletaSignResult> SiiDteSigner::signFacturaInBackground(const FirmarFacturaRequest& request) {
  return QtConcurrent::run(signingPool_.get(), [this, request] { return signFactura(request); });
}

GenerarTimbreResult SiiDteSigner::generarTimbre(const QString& dteXml, int columns) {
  // Resolved before encoding, so an unavailable library fails before the request is built.
  Entry entry = lazyEntry(generarTimbre_, "GenerarTimbre");
  return decodeTimbreAnswer(call(entry, encodeTimbreRequest(dteXml, columns)));
}

ImprimirFacturaResult SiiDteSigner::imprimirFactura(const ImprimirFacturaRequest& request) {
  return imprimirFacturaJson(encodeImprimirRequest(request));
}

}  // namespace morvia
