#pragma once
#include "platform/file_dialog_services.h"
#include "platform/future.h"

#include <functional>

class QWidget;

namespace morvia::runner {

// Gives the widget that dialogs are modal to (the main window while it is visible),
// or null for a parentless application-modal dialog.
using DialogParent = std::function<QWidget*()>;

// Name filters for QFileDialog: "Certificados (*.pfx *.PFX *.p12 *.P12)".
QStringList fileDialogNameFilters(const QList<platform::FileTypeFilter>& filters);

// The system's open and save dialogs, modal, without a nested event loop: the futures
// finish when the dialog closes. Empty when cancelled.
Future<QStringList> askOpenFiles(const platform::OpenFileOptions& options, QWidget* parent);
Future<QString> askSaveLocation(const platform::SaveFileOptions& options, QWidget* parent);

class DesktopFilePicker : public platform::FilePickerService {
  Q_OBJECT
 public:
  explicit DesktopFilePicker(DialogParent parent = {}, QObject* owner = nullptr);
  // Files are read off the UI thread, after the dialog closed.
  Future<QList<platform::PickedFile>> pickFiles(const platform::OpenFileOptions& options, bool withContent) override;

 private:
  DialogParent parent_;
};

class DesktopFileSelector : public platform::FileSelectorService {
  Q_OBJECT
 public:
  explicit DesktopFileSelector(DialogParent parent = {}, QObject* owner = nullptr);
  Future<QStringList> openFiles(const platform::OpenFileOptions& options) override;
  Future<QString> saveLocation(const platform::SaveFileOptions& options) override;

 private:
  DialogParent parent_;
};

}  // namespace morvia::runner
