/*
 * Asks for a file and one text, a certificate's password or a CAF's next folio, and answers with
 * both as one input, or with none when the dialog is left. A single form serves both kinds:
 * pickFile() runs the picker, checks the size and holds the name and bytes, and refresh() derives
 * the look of the widgets from what is held. When the form emits submitted, showUploadDialog()
 * collects the input from it and finishes the dialog. The upload itself is left to the caller.
 * Code that changes the held file, `picking_` or `hidden_` must call refresh() afterwards, or the
 * buttons and icons keep their old look.
 */
#include "features/dte/presentation/widgets/sii_upload_dialogs.h"

#include "core/providers/on_ui.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/overlays.h"
#include "features/dte/domain/caf_check.h"
#include "features/dte/presentation/widgets/sii_widgets_support.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <limits>
#include <type_traits>

namespace morvia {

namespace {

constexpr int kUploadDialogWidth = 420;

// Blocks until the system dialog closes, so the future it returns is already complete. The answer
// has three forms: no value when the user cancels, a file with bytes, and a file without bytes
// when it is too large or can't be opened.
Future<std::optional<PickedSiiFile>> pickWithDesktopDialog(QWidget* context, const QStringList& extensions) {
  QStringList patterns;
  for (const QString& e : extensions) patterns << QStringLiteral("*.") + e;
  // The extensions become one filter: pfx and p12 give "(*.pfx *.p12)".
  const QString path = QFileDialog::getOpenFileName(context, QString(), QString(),
                                                    QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' '))));
  if (path.isEmpty()) return readyFuture(std::optional<PickedSiiFile>());
  PickedSiiFile file{.name = QFileInfo(path).fileName(), .bytes = std::nullopt, .size = QFileInfo(path).size()};
  // Never read more than either dialog takes: a file past the limit is refused by size.
  QFile f(path);
  // One byte more than the limit is asked for, so a file that grew after its size was taken still
  // comes out too large in pickFile().
  if (file.size <= kMaxCertificateUploadBytes && f.open(QIODevice::ReadOnly))
    file.bytes = f.read(kMaxCertificateUploadBytes + 1);
  return readyFuture(std::optional<PickedSiiFile>(file));
}

struct UploadTexts {
  const char* title;
  const char* intro;
  const char* fileLabel;
  const char* logName;
  // Without dot or star; the desktop picker adds "*." itself.
  QStringList extensions;
};

UploadTexts uploadTexts(SiiUploadForm::Kind kind) {
  if (kind == SiiUploadForm::Kind::certificate)
    return {"Cargar Certificado", "Selecciona el certificado digital (.pfx o .p12) e ingresa su contraseña.",
            "Archivo del certificado", "UploadCertificateDialog", {QStringLiteral("pfx"), QStringLiteral("p12")}};
  return {"Cargar CAF", "Selecciona el archivo CAF (.xml) entregado por el SII.", "Archivo CAF", "UploadCafDialog",
          {QStringLiteral("xml")}};
}

QLabel* uploadIconLabel(SiiIcon icon, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(siiIconPixmap(icon, color, 20, parent->devicePixelRatioF()));
  label->setFixedSize(20, 20);
  return label;
}

// `Input` and `kind` must name the same upload, as both show() functions pass them: `kind` decides
// how the form looks, `Input` which of its two collecting methods is called.
template <class Input>
Future<std::optional<Input>> showUploadDialog(QWidget* context, SiiUploadForm::Kind kind, SiiFilePicker picker,
                                               const char* objectName) {
  auto* form = new SiiUploadForm(kind, std::move(picker));
  auto* dialog = new AppDialog(context, form, kUploadDialogWidth);
  dialog->setObjectName(QString::fromLatin1(objectName));
  QObject::connect(form, &SiiUploadForm::cancelled, dialog, [dialog] { dialog->dismiss(); });
  // The dialog finishes only if the form yields an input; otherwise it stays open for the user to
  // complete.
  QObject::connect(form, &SiiUploadForm::submitted, dialog, [dialog, form] {
    if constexpr (std::is_same_v<Input, CertificateUploadInput>) {
      if (auto input = form->certificateInput()) dialog->finishWith(QVariant::fromValue(*input));
    } else {
      if (auto input = form->cafInput()) dialog->finishWith(QVariant::fromValue(*input));
    }
  });
  return presentForResult<Input>(dialog);
}

}  // namespace

const Provider<SiiFilePicker> siiFilePickerProvider{
    [](Scope&) { return std::make_shared<SiiFilePicker>(SiiFilePicker{pickWithDesktopDialog}); },
    "siiFilePickerProvider"};

// Spaces around the number are dropped, and whatever isn't a number from 0 up to the qint64
// maximum becomes 0: " 120 " gives 120, while an empty text, "-5" and a run of twenty nines give
// 0.
qint64 parseInitialFolio(const QString& text) {
  bool ok = false;
  const qint64 value = text.trimmed().toLongLong(&ok);
  return ok && value >= 0 ? value : 0;
}

SiiUploadForm::SiiUploadForm(Kind kind, SiiFilePicker picker, QWidget* parent)
    : QWidget(parent), kind_(kind), picker_(std::move(picker)) {
  const UploadTexts texts = uploadTexts(kind);
  const AppTheme theme = AppTheme::of(parent);
  const QColor muted = theme.colors.onSurfaceVariant;
  setObjectName(QStringLiteral("SiiUploadForm"));
  setMinimumWidth(kUploadDialogWidth - 48);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 16);
  column->setSpacing(12);
  column->addWidget(makeSiiLabel(QString::fromUtf8(texts.title), AppTextStyles::headerTitle(), this));
  auto* intro = makeSiiLabel(QString::fromUtf8(texts.intro), AppTextStyles::bodyMedium(), this, true);
  intro->setWordWrap(true);
  column->addWidget(intro);

  // The file field: an input-like button that opens the picker.
  column->addWidget(makeFieldLabel(QString::fromUtf8(texts.fileLabel), this));
  auto* fileFrame = new FieldFrame(this);
  fileButton_ = new QPushButton(fileFrame);
  fileButton_->setObjectName(QStringLiteral("SiiUploadFileButton"));
  fileButton_->setFlat(true);
  fileButton_->setCursor(Qt::PointingHandCursor);
  fileButton_->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; text-align: left; }"));
  // QPushButton takes its size hint from its own text, empty here, and not from the layout placed
  // inside it, so the height is set by hand.
  fileButton_->setMinimumHeight(40);
  // The icons and the name are labels lying on the button; plain labels pass mouse presses on to
  // their parent, so a click on them still opens the picker.
  auto* inside = new QHBoxLayout(fileButton_);
  inside->setContentsMargins(4, 0, 4, 0);
  inside->setSpacing(10);
  inside->addWidget(uploadIconLabel(SiiIcon::document, muted, fileButton_));
  fileName_ = new QLabel(fileButton_);
  // Plain text keeps a file name that contains markup from being rendered as such.
  fileName_->setTextFormat(Qt::PlainText);
  fileName_->setMinimumWidth(40);
  // Ignoring the label's own width keeps a long name from widening the dialog; refresh() shortens
  // the name to fit.
  fileName_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  inside->addWidget(fileName_, 1);
  folderIcon_ = uploadIconLabel(SiiIcon::folder, muted, fileButton_);
  inside->addWidget(folderIcon_);
  pickSpinner_ = new BusyIndicator(18, 2, fileButton_);
  pickSpinner_->hide();
  inside->addWidget(pickSpinner_);
  fileFrame->row()->addWidget(fileButton_);
  column->addWidget(fileFrame);
  error_ = makeSiiErrorLine(this);
  error_->setObjectName(QStringLiteral("SiiUploadError"));
  column->addWidget(error_);
  connect(fileButton_, &QPushButton::clicked, this, &SiiUploadForm::pickFile);

  // The text field: the password, or the next folio.
  const bool certificate = kind == Kind::certificate;
  column->addWidget(makeFieldLabel(
      certificate ? QStringLiteral("Contraseña del certificado") : QStringLiteral("Próximo folio a usar (opcional)"), this));
  auto* fieldFrame = new FieldFrame(this);
  fieldFrame->row()->addWidget(uploadIconLabel(certificate ? SiiIcon::lock : SiiIcon::tag, muted, fieldFrame));
  field_ = FieldFrame::embeddedLineEdit(fieldFrame);
  field_->setObjectName(QStringLiteral("SiiUploadTextField"));
  fieldFrame->row()->addWidget(field_, 1);
  if (certificate) {
    field_->setEchoMode(QLineEdit::Password);
    field_->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
    // Made for the certificate alone; in the CAF form `reveal_` stays null, which refresh() checks
    // before it touches the echo mode.
    reveal_ = new QToolButton(fieldFrame);
    reveal_->setObjectName(QStringLiteral("SiiRevealPassword"));
    reveal_->setAutoRaise(true);
    reveal_->setCursor(Qt::PointingHandCursor);
    fieldFrame->row()->addWidget(reveal_);
    connect(reveal_, &QToolButton::clicked, this, [this] {
      hidden_ = !hidden_;
      refresh();
    });
    // An empty password disables "Cargar", so each edit has to refresh it. The folio is optional
    // and needs no such connection.
    connect(field_, &QLineEdit::textChanged, this, [this] { refresh(); });
    // Enter is reported even while no file is held, so it follows the button's state to keep to
    // the same conditions as a click.
    connect(field_, &QLineEdit::returnPressed, this, [this] {
      if (load_->isEnabled()) Q_EMIT submitted();
    });
  } else {
    // Letters and signs can't be entered, while an empty text passes because the folio is
    // optional. The number of digits has no limit here; parseInitialFolio() deals with values that
    // don't fit.
    field_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field_));
    field_->setInputMethodHints(Qt::ImhDigitsOnly);
  }
  column->addWidget(fieldFrame);
  if (!certificate) {
    auto* help = makeSiiLabel(QStringLiteral("Si la empresa ya usó folios de este CAF. Vacío = desde el inicio."),
                              AppTextStyles::labelSmall(), this, true);
    help->setWordWrap(true);
    help->setMaximumHeight(help->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(help);
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = new QPushButton(QStringLiteral("Cancelar"), this);
  cancel_->setProperty("variant", "text");
  // Within a QDialog, an auto-default button could be pressed by Enter in a field; the password
  // field handles that key itself.
  cancel_->setAutoDefault(false);
  load_ = new QPushButton(QStringLiteral("Cargar"), this);
  load_->setProperty("variant", "filled");
  load_->setAutoDefault(false);
  load_->setObjectName(QStringLiteral("SiiUploadLoad"));
  buttons->addWidget(cancel_);
  buttons->addWidget(load_);
  column->addSpacing(4);
  column->addLayout(buttons);
  connect(cancel_, &QPushButton::clicked, this, &SiiUploadForm::cancelled);
  connect(load_, &QPushButton::clicked, this, &SiiUploadForm::submitted);
  // Comes last because it touches widgets made throughout the constructor, `load_` among them.
  refresh();
}

void SiiUploadForm::setError(const std::optional<QString>& error) { setSiiErrorLine(error_, error); }

void SiiUploadForm::refresh() {
  const AppTheme theme = AppTheme::of(this);
  if (heldName_) {
    // The name is cut to the label's present width but never to less than 60 pixels, as the label
    // can still be narrower before it is laid out; the tooltip carries the full name.
    fileName_->setText(fontMetrics().elidedText(*heldName_, Qt::ElideRight, qMax(60, fileName_->width())));
    fileName_->setToolTip(*heldName_);
    fileName_->setProperty("muted", false);
  } else {
    fileName_->setText(QStringLiteral("Buscar archivo…"));
    fileName_->setProperty("muted", true);
  }
  // Style rules that depend on a property aren't evaluated again when it changes, so the label is
  // polished anew for "muted" to take effect.
  fileName_->style()->unpolish(fileName_);
  fileName_->style()->polish(fileName_);
  folderIcon_->setVisible(!picking_);
  pickSpinner_->setVisible(picking_);
  fileButton_->setEnabled(!picking_);
  if (reveal_) {
    field_->setEchoMode(hidden_ ? QLineEdit::Password : QLineEdit::Normal);
    // Icon and tooltip show what a click will do, not the present state: a hidden password gets
    // the open eye and "Mostrar contraseña".
    reveal_->setIcon(QIcon(siiIconPixmap(hidden_ ? SiiIcon::eye : SiiIcon::eyeOff, theme.colors.onSurfaceVariant, 20,
                                         devicePixelRatioF())));
    reveal_->setToolTip(hidden_ ? QStringLiteral("Mostrar contraseña") : QStringLiteral("Ocultar contraseña"));
  }
  const bool hasFile = heldBytes_.has_value();
  // These conditions match the checks in certificateInput() and cafInput(); if they drift apart,
  // an enabled "Cargar" could do nothing.
  load_->setEnabled(kind_ == Kind::certificate ? hasFile && !field_->text().isEmpty() : hasFile);
}

void SiiUploadForm::pickFile() {
  if (picking_) return;
  const UploadTexts texts = uploadTexts(kind_);
  // Set and shown before the picker is called, since the call may not return until its dialog
  // closes; a second click in that time ends at the check above.
  picking_ = true;
  setError(std::nullopt);
  refresh();
  const QString logName = QString::fromLatin1(texts.logName);
  // Logs and shows the error but leaves `picking_` alone, so each path that uses it must reset
  // that flag and refresh, or the file button stays disabled.
  auto fail = [this, logName](const QString& error) {
    qDebug().noquote() << QStringLiteral("### %1 pickFile error: %2").arg(logName, error);
    setError(QStringLiteral("Error al abrir el selector de archivos: ") + error);
  };
  QFuture<std::optional<PickedSiiFile>> picked;
  // A picker can fail in two ways, by throwing from the call itself or through its future; the
  // first is caught here, the second reaches the failure callback below.
  try {
    picked = picker_.pick(this, texts.extensions);
  } catch (const std::exception& e) {
    fail(QString::fromUtf8(e.what()));
    picking_ = false;
    refresh();
    return;
  }
  onUi(
      picked, this,
      [this](const std::optional<PickedSiiFile>& file) {
        // No file means the user cancelled: a file chosen earlier stays held, and so it does when
        // the new one is refused below.
        if (file) {
          const bool certificate = kind_ == SiiUploadForm::Kind::certificate;
          const qint64 limit = certificate ? kMaxCertificateUploadBytes : qint64(kMaxCafBytes);
          // The larger of the reported size and the bytes received counts, so a picker that
          // reports 100 but delivers 300 bytes is measured as 300.
          const qint64 size = file->bytes ? std::max<qint64>(file->size, file->bytes->size()) : file->size;
          // Size is checked before missing bytes, because the desktop picker returns an oversized
          // file without them and the user should read that it is too large, not that it couldn't
          // be read.
          if (size > limit) {
            setError(certificate ? QStringLiteral("El archivo es demasiado grande para ser un certificado (máximo 256 KB).")
                                 : QStringLiteral("El archivo es demasiado grande para ser un CAF (máximo 64 KB)."));
          } else if (!file->bytes) {
            setError(QStringLiteral("No se pudo leer el archivo seleccionado."));
          } else {
            // Name and bytes are replaced together, so the input never pairs one file's name with
            // another's contents.
            heldName_ = file->name;
            heldBytes_ = file->bytes;
          }
        }
        picking_ = false;
        refresh();
      },
      [this, fail](const Failure& failure) {
        // The detail says more about the cause; the general message stands in when there is none.
        fail(failure.detail().isEmpty() ? failure.message() : failure.detail());
        picking_ = false;
        refresh();
      });
}

// Gives no value until a file is held and the password isn't empty. The password is passed on
// exactly as typed, spaces included.
std::optional<CertificateUploadInput> SiiUploadForm::certificateInput() const {
  if (!heldBytes_ || !heldName_ || field_->text().isEmpty()) return std::nullopt;
  return CertificateUploadInput{.fileName = *heldName_, .bytes = *heldBytes_, .password = field_->text()};
}

// Needs just the file; a folio left empty goes out as 0, which the help text describes as starting
// from the beginning.
std::optional<CafUploadInput> SiiUploadForm::cafInput() const {
  if (!heldBytes_ || !heldName_) return std::nullopt;
  return CafUploadInput{.fileName = *heldName_, .bytes = *heldBytes_, .initialFolio = parseInitialFolio(field_->text())};
}

// The picker is taken by value and moved down into the form, which keeps it because picking
// happens after this call has returned.
Future<std::optional<CertificateUploadInput>> UploadCertificateDialog::show(QWidget* context, SiiFilePicker picker) {
  return showUploadDialog<CertificateUploadInput>(context, SiiUploadForm::Kind::certificate, std::move(picker),
                                                  "UploadCertificateDialog");
}

Future<std::optional<CafUploadInput>> UploadCafDialog::show(QWidget* context, SiiFilePicker picker) {
  return showUploadDialog<CafUploadInput>(context, SiiUploadForm::Kind::caf, std::move(picker), "UploadCafDialog");
}

}  // namespace morvia
