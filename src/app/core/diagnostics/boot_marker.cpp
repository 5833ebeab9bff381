/*
 * Keeps a one-line file that says how far this start got and reports what the last run left in it.
 * begin() must run first: it sets the file path, logs the old content and writes "start"; phase()
 * then replaces the line until ok() closes the sequence. If begin() finds no usable folder the
 * path stays empty, so later calls still log but write no file.
 */
#include "core/diagnostics/boot_marker.h"

#include "core/diagnostics/app_logger.h"
#include "core/diagnostics/private_files.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>

namespace morvia {

namespace {
struct MarkerState {
  QString file;  // empty until begin() found the folder
  bool done = false;
};
MarkerState& state() {
  static MarkerState s;
  return s;
}

void writeMarker(const QString& phaseName) noexcept {
  try {
    if (state().file.isEmpty()) return;
    // QSaveFile writes a temporary file that commit() renames over the marker, so a kill in
    // mid-write leaves the previous phase readable, not half a line.
    QSaveFile f(state().file);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write((phaseName + QLatin1Char('|') + AppLogger::localIsoNow()).toUtf8());
    if (f.commit()) QFile::setPermissions(state().file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  } catch (...) {
  }
}
}  // namespace

void BootMarker::begin() noexcept {
  const QString tag = QStringLiteral("boot");
  try {
    const QString dir = supportDirectory();
    if (dir.isEmpty() || !makePrivateFolder(dir)) {
      AppLogger::error(tag, QStringLiteral("no se pudo preparar la carpeta del marcador de arranque"));
      return;
    }
    state().file = dir + QStringLiteral("/boot.marker");
    QFile f(state().file);
    if (f.exists() && f.open(QIODevice::ReadOnly)) {
      const QString line = QString::fromUtf8(f.readAll()).trimmed();
      // The part before the first bar is the phase: "start|<time>" gives "start". An empty file
      // gives an empty phase and is not reported.
      const QString previous = line.section(QLatin1Char('|'), 0, 0);
      if (previous == QLatin1String("update_install")) {
        AppLogger::info(tag, QStringLiteral("primer arranque tras instalar una actualización (") + line +
                                 QLatin1Char(')'));
      } else if (!previous.isEmpty() && previous != QLatin1String("ok")) {
        AppLogger::warn(tag, QStringLiteral("el arranque anterior NO terminó. Última fase: ") + line);
      }
    }
    // Comes after the read above, because it replaces the line left by the previous run.
    writeMarker(QStringLiteral("start"));
  } catch (const std::exception& e) {
    AppLogger::error(tag, QString::fromUtf8(e.what()));
  } catch (...) {
    AppLogger::error(tag, QStringLiteral("error desconocido en el marcador de arranque"));
  }
}

void BootMarker::phase(const QString& name) noexcept {
  if (state().done) return;
  writeMarker(name);
  AppLogger::info(QStringLiteral("boot"), QStringLiteral("fase: ") + name);
}

void BootMarker::ok() noexcept {
  if (state().done) return;
  writeMarker(QStringLiteral("ok"));
  AppLogger::info(QStringLiteral("boot"), QStringLiteral("arranque completo"));
  // Without this a later phase() would replace "ok", and the next start would report this one as
  // unfinished.
  state().done = true;
}

void BootMarker::resetForTesting() { state() = MarkerState{}; }

}  // namespace morvia
