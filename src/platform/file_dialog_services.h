#pragma once
#include "platform/future.h"
#include "platform/platform_registry.h"

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QList>

#include <optional>

namespace morvia::platform {

// One entry of a dialog's type list: "Certificados" with {"pfx", "p12"}. Extensions are
// given without the dot and match in any letter case.
struct FileTypeFilter {
  QString label;
  QStringList extensions;
};

struct OpenFileOptions {
  QString title;
  QString initialDirectory;         // empty: the dialog's own choice
  QList<FileTypeFilter> filters;    // empty: any file
  bool multiple = false;
};

struct SaveFileOptions {
  QString title;
  QString suggestedName;            // "factura_123.pdf"
  QString initialDirectory;         // empty: the user's documents folder
  QList<FileTypeFilter> filters;    // the first extension of the first filter is added when the name has none
};

// A file chosen in the file picker.
struct PickedFile {
  QString name;                       // file name without folder
  QString path;                       // absolute path
  qint64 size = 0;
  std::optional<QByteArray> content;  // only when asked for; absent when it could not be read
};

// The file picker: opens files and, when asked, reads them. Never throws; futures finish
// on the UI thread's event loop when the dialog closes.
class MORVIA_PLATFORM_EXPORT FilePickerService : public PlatformService {
  Q_OBJECT
 public:
  using PlatformService::PlatformService;
  ~FilePickerService() override;

  // The chosen files, in the dialog's order; an empty list when the user cancelled.
  virtual Future<QList<PickedFile>> pickFiles(const OpenFileOptions& options, bool withContent) = 0;
};

// The file selector: the system's open and save dialogs, giving paths only.
class MORVIA_PLATFORM_EXPORT FileSelectorService : public PlatformService {
  Q_OBJECT
 public:
  using PlatformService::PlatformService;
  ~FileSelectorService() override;

  // Absolute paths of the chosen files; empty when the user cancelled.
  virtual Future<QStringList> openFiles(const OpenFileOptions& options) = 0;
  // The chosen absolute path to save to; empty when the user cancelled. Nothing is written.
  virtual Future<QString> saveLocation(const SaveFileOptions& options) = 0;
};

}  // namespace morvia::platform
