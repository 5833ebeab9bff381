#pragma once
// The dialogs that collect a certificate (file and password) or a CAF (file and, if the
// organisation already used some of its folios, the next one) for an upload. They send
// nothing: the screen that opened them passes the input on.
#include "core/providers/scope.h"
#include "platform/future.h"

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace morvia {

class BusyIndicator;

struct CertificateUploadInput {
  QString fileName;
  QByteArray bytes;
  QString password;  // as typed
};

struct CafUploadInput {
  QString fileName;
  QByteArray bytes;
  qint64 initialFolio = 0;  // 0: from the beginning of the range
};

// A file the user picked: its name, and its content when it could be read.
struct PickedSiiFile {
  QString name;
  std::optional<QByteArray> bytes;
  qint64 size = -1;  // the file's size on disk when known, checked before it is read
};

// The largest files the upload dialogs read: a real certificate is a few KB and a CAF
// about 2 KB, so anything far larger is refused before it is read or parsed.
inline constexpr qint64 kMaxCertificateUploadBytes = 256 * 1024;

// The platform's file picker for one file of the given extensions; none when cancelled.
struct SiiFilePicker {
  std::function<Future<std::optional<PickedSiiFile>>(QWidget* context, const QStringList& extensions)> pick;
};

// The desktop's open dialog.
extern const Provider<SiiFilePicker> siiFilePickerProvider;

// The body of both dialogs; the certificate kind has the password field, the CAF kind
// the next-folio field.
class SiiUploadForm : public QWidget {
  Q_OBJECT
 public:
  enum class Kind { certificate, caf };
  SiiUploadForm(Kind kind, SiiFilePicker picker, QWidget* parent = nullptr);

  Kind kind() const { return kind_; }
  QPushButton* fileButton() const { return fileButton_; }
  QLabel* fileNameLabel() const { return fileName_; }
  QLabel* errorLabel() const { return error_; }
  QLineEdit* textField() const { return field_; }
  QToolButton* revealButton() const { return reveal_; }
  QPushButton* loadButton() const { return load_; }
  QPushButton* cancelButton() const { return cancel_; }
  bool isPicking() const { return picking_; }
  std::optional<QString> heldFileName() const { return heldName_; }

  // Opens the picker (the file field's click).
  void pickFile();
  std::optional<CertificateUploadInput> certificateInput() const;
  std::optional<CafUploadInput> cafInput() const;

 Q_SIGNALS:
  void submitted();
  void cancelled();

 private:
  void refresh();
  void setError(const std::optional<QString>& error);

  Kind kind_;
  SiiFilePicker picker_;
  QPushButton* fileButton_ = nullptr;
  QLabel* fileName_ = nullptr;
  QLabel* folderIcon_ = nullptr;
  BusyIndicator* pickSpinner_ = nullptr;
  QLabel* error_ = nullptr;
  QLineEdit* field_ = nullptr;
  QToolButton* reveal_ = nullptr;
  QPushButton* load_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::optional<QString> heldName_;
  std::optional<QByteArray> heldBytes_;
  bool picking_ = false;
  bool hidden_ = true;
};

class UploadCertificateDialog {
 public:
  static Future<std::optional<CertificateUploadInput>> show(QWidget* context, SiiFilePicker picker);
};

class UploadCafDialog {
 public:
  static Future<std::optional<CafUploadInput>> show(QWidget* context, SiiFilePicker picker);
};

// "150" -> 150; blank, or beyond a 64-bit integer, -> 0.
qint64 parseInitialFolio(const QString& text);

}  // namespace morvia

Q_DECLARE_METATYPE(morvia::CertificateUploadInput)
Q_DECLARE_METATYPE(morvia::CafUploadInput)
