/*
 * Shows the desktop's open and save dialogs without blocking and delivers the choice through
 * futures. Each request creates a promise, builds a dialog and hands both to runDialog(), whose
 * callback finishes the promise when the dialog closes. DesktopFileSelector returns bare paths
 * straight from that callback, while DesktopFilePicker goes on to a background task that collects
 * file details and, on request, contents. Cancelling is a normal result, an empty list or string,
 * not a failure. The dialogs are widgets, so requests must start on the UI thread.
 */
#include "runner/desktop_file_dialogs.h"

#include "platform/background_pool.h"
#include "platform/future.h"
#include "runner/ready_future.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QFileDialog>

#include <exception>

namespace morvia::runner {

using platform::FileTypeFilter;
using platform::OpenFileOptions;
using platform::PickedFile;
using platform::SaveFileOptions;

// Builds the filter strings QFileDialog expects. A filter labelled "Images" with the extensions
// ".png" and "JPG" becomes "Images (*.png *.PNG *.jpg *.JPG)".
QStringList fileDialogNameFilters(const QList<FileTypeFilter>& filters) {
  QStringList out;
  for (const FileTypeFilter& filter : filters) {
    QStringList patterns;
    for (QString ext : filter.extensions) {
      ext = ext.trimmed();
      if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
      if (ext.isEmpty()) continue;
      // Both spellings are listed because pattern matching can be case-sensitive. An extension
      // without letters, such as "001", is the same in both, and the contains() check keeps it
      // from appearing twice.
      for (const QString& variant : {ext.toLower(), ext.toUpper()})
        if (!patterns.contains(QStringLiteral("*.") + variant)) patterns << QStringLiteral("*.") + variant;
    }
    // A filter left without a usable extension shows all files, where an empty pattern list would
    // match nothing useful.
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    // A missing label is replaced by the extensions as the caller wrote them, dots and case
    // included: ".png" and "JPG" give ".png, JPG".
    const QString label = filter.label.isEmpty() ? filter.extensions.join(QStringLiteral(", ")) : filter.label;
    out << QStringLiteral("%1 (%2)").arg(label, patterns.join(QLatin1Char(' ')));
  }
  return out;
}

namespace {

// Opens `dialog` modally without blocking, and calls `done` with the chosen files (empty
// when cancelled) once it closes. The dialog deletes itself afterwards.
void runDialog(QFileDialog* dialog, std::function<void(QStringList)> done) {
  dialog->setWindowModality(Qt::ApplicationModal);
  // The dialog is both sender and context of the connection, so the callback and what it captured
  // go away with it.
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
    // The selection is copied out before the dialog is released, and only an accepted dialog
    // counts; on rejection selectedFiles() is not consulted.
    const QStringList chosen = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    // This runs inside the dialog's own signal, so it must not be deleted on the spot;
    // deleteLater() waits for the event loop.
    dialog->deleteLater();
    done(chosen);
  });
  // Returns immediately. The handler is connected before this line, so no result can be missed.
  dialog->open();
}

QFileDialog* makeOpenDialog(const OpenFileOptions& options, QWidget* parent) {
  auto* dialog = new QFileDialog(parent);
  dialog->setObjectName(QStringLiteral("MorviaOpenDialog"));
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  // ExistingFiles allows several choices and ExistingFile just one; either way the result arrives
  // as a list.
  dialog->setFileMode(options.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (!options.title.isEmpty()) dialog->setWindowTitle(options.title);
  if (!options.initialDirectory.isEmpty()) dialog->setDirectory(options.initialDirectory);
  const QStringList filters = fileDialogNameFilters(options.filters);
  if (!filters.isEmpty()) dialog->setNameFilters(filters);
  return dialog;
}

}  // namespace

Future<QStringList> askOpenFiles(const OpenFileOptions& options, QWidget* parent) {
  // The shared handle can be copied into the callback, as std::function requires, and keeps the
  // promise alive after this function has returned.
  auto shared = SharedPromise<QStringList>::create();
  QFuture<QStringList> future = shared->promise.future();
  runDialog(makeOpenDialog(options, parent), [shared](QStringList files) { shared->finish(std::move(files)); });
  return future;
}

Future<QString> askSaveLocation(const SaveFileOptions& options, QWidget* parent) {
  auto shared = SharedPromise<QString>::create();
  QFuture<QString> future = shared->promise.future();
  auto* dialog = new QFileDialog(parent);
  dialog->setObjectName(QStringLiteral("MorviaSaveDialog"));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  if (!options.title.isEmpty()) dialog->setWindowTitle(options.title);
  // Without a requested directory the dialog starts in the user's documents folder.
  dialog->setDirectory(options.initialDirectory.isEmpty()
                           ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                           : options.initialDirectory);
  const QStringList filters = fileDialogNameFilters(options.filters);
  if (!filters.isEmpty()) dialog->setNameFilters(filters);
  if (!options.filters.isEmpty() && !options.filters.first().extensions.isEmpty()) {
    // The dialog appends the default suffix to a name typed without one. With ".pdf" as the first
    // extension of the first filter the suffix is "pdf", and a typed "report" comes back as
    // "report.pdf". Later filters do not influence it.
    QString suffix = options.filters.first().extensions.first().trimmed();
    if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
    dialog->setDefaultSuffix(suffix);
  }
  if (!options.suggestedName.isEmpty()) dialog->selectFile(options.suggestedName);
  // value(0) gives an empty string for an empty list, so cancelling finishes the future with an
  // empty path instead of indexing past the end.
  runDialog(dialog, [shared](QStringList files) { shared->finish(files.value(0)); });
  return future;
}

DesktopFilePicker::DesktopFilePicker(DialogParent parent, QObject* owner)
    : FilePickerService(owner), parent_(std::move(parent)) {}

// Works in two stages: the dialog's callback gets the paths on the UI thread, then a pool task
// stats and reads the files, so that large or slow files do not freeze the window.
Future<QList<PickedFile>> DesktopFilePicker::pickFiles(const OpenFileOptions& options, bool withContent) {
  auto shared = SharedPromise<QList<PickedFile>>::create();
  QFuture<QList<PickedFile>> future = shared->promise.future();
  // The parent is asked for at each request, not stored at construction, so the dialog attaches to
  // the window that exists now. Without a provider it has no parent.
  runDialog(makeOpenDialog(options, parent_ ? parent_() : nullptr), [shared, withContent](QStringList paths) {
    // A cancelled dialog has nothing to read and is answered here, without a trip to the pool.
    if (paths.isEmpty()) {
      shared->finish(QList<PickedFile>());
      return;
    }
    // Only this task touches the promise from here on. It catches and logs its own
    // failure (a file too large to hold) and fails the promise with it, so the caller
    // is never left waiting on a task that died.
    (void)QtConcurrent::run(backgroundPool(), [shared, paths, withContent] {
      try {
        QList<PickedFile> files;
        for (const QString& path : paths) {
          const QFileInfo info(path);
          // The content starts as nullopt and stays so when it was not requested or could not be
          // read. An empty file that was read has a present but empty content, so callers can tell
          // the cases apart.
          PickedFile file{info.fileName(), info.absoluteFilePath(), info.size(), std::nullopt};
          if (withContent) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) {
              QByteArray bytes = f.readAll();
              // readAll() reports no failure itself and may return the part read before an error.
              // Checking error() afterwards keeps truncated bytes from passing as the whole file.
              if (f.error() == QFileDevice::NoError) file.content = std::move(bytes);
            }
            if (!file.content)
              qWarning("No se pudo leer el archivo elegido %s: %s", qPrintable(path), qPrintable(f.errorString()));
          }
          // An unreadable file is still listed, with its name, path and size; one bad file does
          // not fail the whole choice.
          files << std::move(file);
        }
        shared->finish(std::move(files));
      } catch (const std::exception& error) {
        qWarning("No se pudieron leer los archivos elegidos: %s", error.what());
        // Passing the current exception on keeps its original type for the caller's onFailed
        // handlers.
        shared->fail(std::current_exception());
      }
    });
  });
  return future;
}

DesktopFileSelector::DesktopFileSelector(DialogParent parent, QObject* owner)
    : FileSelectorService(owner), parent_(std::move(parent)) {}

// Gives paths only and reads nothing, so no background task is involved; a cancelled dialog yields
// an empty list.
Future<QStringList> DesktopFileSelector::openFiles(const OpenFileOptions& options) {
  return askOpenFiles(options, parent_ ? parent_() : nullptr);
}

Future<QString> DesktopFileSelector::saveLocation(const SaveFileOptions& options) {
  // As in the other requests, the parent window is looked up at the moment of the call, and null
  // means a dialog without a parent.
  return askSaveLocation(options, parent_ ? parent_() : nullptr);
}

}  // namespace morvia::runner
