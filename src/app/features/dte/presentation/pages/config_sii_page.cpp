#include "features/dte/presentation/pages/config_sii_page.h"

#include "core/providers/core_providers.h"
#include "core/providers/on_ui.h"
#include "core/session/session_provider.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/overlays.h"
#include "core/widgets/small_views.h"
#include "core/widgets/snack_bar.h"
#include "features/dte/presentation/providers/sii_cert_notifier.h"
#include "features/dte/presentation/widgets/sii_folios_section.h"
#include "features/dte/presentation/widgets/sii_upload_dialogs.h"
#include "features/dte/presentation/widgets/sii_widgets_support.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

QString certDateText(const std::optional<QDate>& date) {
  return date ? date->toString(QStringLiteral("dd-MM-yyyy")) : QStringLiteral("—");
}

QString certValueOrDash(const QString& text) { return text.isEmpty() ? QStringLiteral("—") : text; }

QString siiSessionOrgId(Scope& scope) {
  const auto session = scope.read(sessionProvider)->session();
  return session ? session->orgId : QString();
}

}  // namespace

QFuture<bool> confirmDeactivateCertificate(QWidget* context) {
  auto* content = new QWidget;
  content->setMinimumWidth(420 - 48);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 24, 24, 16);
  column->setSpacing(12);
  column->addWidget(makeSiiLabel(QStringLiteral("Desactivar certificado"), AppTextStyles::headerTitle(), content));
  auto* text = makeSiiLabel(QStringLiteral("¿Seguro que deseas desactivar el certificado? Dejará de usarse para la "
                                           "emisión de documentos y deberás cargar uno nuevo."),
                            AppTextStyles::bodyMedium(), content);
  text->setWordWrap(true);
  column->addWidget(text);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* no = new QPushButton(QStringLiteral("Cancelar"), content);
  no->setProperty("variant", "text");
  no->setAutoDefault(false);
  auto* yes = new QPushButton(QStringLiteral("Desactivar"), content);
  yes->setObjectName(QStringLiteral("ConfirmDeactivateYes"));
  yes->setProperty("variant", "filled");
  yes->setAutoDefault(false);
  yes->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; }")
                         .arg(AppTheme::of(context).colors.error.name(), AppTheme::of(context).colors.onError.name()));
  buttons->addWidget(no);
  buttons->addWidget(yes);
  column->addLayout(buttons);
  auto* dialog = new AppDialog(context, content, 420);
  dialog->setObjectName(QStringLiteral("ConfirmDeactivateCertificate"));
  QObject::connect(no, &QPushButton::clicked, dialog, [dialog] { dialog->finishWith(false); });
  QObject::connect(yes, &QPushButton::clicked, dialog, [dialog] { dialog->finishWith(true); });
  yes->setFocus();
  return presentForResult<bool>(dialog).then([](const std::optional<bool>& answer) { return answer.value_or(false); });
}

SiiCertificateCard::SiiCertificateCard(Scope& scope, QString orgId, QWidget* parent)
    : QFrame(parent),
      notifier_(makeSiiCertNotifier(scope)),
      picker_(scope.read(siiFilePickerProvider)),
      clock_(scope.read(clockProvider)),
      orgId_(std::move(orgId)) {
  setObjectName(QStringLiteral("SiiCertificateCard"));
  setProperty("card", true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(16);
  column->addWidget(new SectionLabel(QStringLiteral("CERTIFICADO")));
  body_ = new QWidget(this);
  bodyLayout_ = new QVBoxLayout(body_);
  bodyLayout_->setContentsMargins(0, 0, 0, 0);
  bodyLayout_->setSpacing(12);
  column->addWidget(body_);
  connect(notifier_.get(), &NotifierBase::changed, this, &SiiCertificateCard::render);
  render();
}

SiiCertificateCard::~SiiCertificateCard() = default;

void SiiCertificateCard::render() {
  upload_ = nullptr;
  deactivate_ = nullptr;
  clearSiiLayout(bodyLayout_);
  const AppTheme theme = AppTheme::of(this);
  const SiiCertState& state = notifier_->state();
  if (std::holds_alternative<SiiCertLoading>(state)) {
    auto* holder = new QWidget(body_);
    auto* h = new QHBoxLayout(holder);
    h->addStretch(1);
    h->addWidget(new BusyIndicator(32, 3, holder));
    h->addStretch(1);
    bodyLayout_->addWidget(holder);
    return;
  }
  if (const auto* failure = std::get_if<SiiCertFailure>(&state)) {
    auto* message = makeSiiErrorLine(body_);
    message->setFont(AppTextStyles::bodyMedium().font());
    message->setObjectName(QStringLiteral("SiiCertFailure"));
    setSiiErrorLine(message, failure->message);
    bodyLayout_->addWidget(message);
    auto* retry = new QPushButton(QStringLiteral("Reintentar"), body_);
    retry->setObjectName(QStringLiteral("SiiCertRetry"));
    retry->setProperty("variant", "text");
    connect(retry, &QPushButton::clicked, this, [this] { notifier_->load(orgId_); });
    bodyLayout_->addWidget(retry, 0, Qt::AlignLeft);
    return;
  }
  const auto& loaded = std::get<SiiCertLoaded>(state);
  auto* error = makeSiiErrorLine(body_);
  error->setObjectName(QStringLiteral("SiiCertActionError"));
  setSiiErrorLine(error, loaded.actionError);
  if (!loaded.cert) {
    auto* none = makeSiiLabel(QStringLiteral("No hay un certificado digital activo."), AppTextStyles::bodyMedium(), body_,
                              true);
    none->setObjectName(QStringLiteral("SiiCertNone"));
    bodyLayout_->addWidget(none);
    upload_ = new SiiBusyButton(QStringLiteral("Cargar Certificado"), QStringLiteral("Procesando…"), "filled", body_);
    upload_->setObjectName(QStringLiteral("SiiUploadCertButton"));
    upload_->setIdleIcon(SiiIcon::upload, theme.colors.onPrimary);
    upload_->setBusy(loaded.isUploading);
    connect(upload_, &QPushButton::clicked, this, &SiiCertificateCard::upload);
    bodyLayout_->addWidget(upload_, 0, Qt::AlignLeft);
    bodyLayout_->addWidget(error);
    return;
  }
  const SiiCertEntity& cert = *loaded.cert;
  auto* row = new QHBoxLayout;
  row->setSpacing(16);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(8);
  const QList<std::pair<QString, QString>> rows{
      {QStringLiteral("Titular"), certValueOrDash(cert.holderName)},
      {QStringLiteral("RUT"), certValueOrDash(cert.holderRut)},
      {QStringLiteral("Fecha Activación"), certDateText(cert.validFrom)},
      {QStringLiteral("Fecha Vencimiento"), certDateText(cert.validUntil)},
  };
  for (int i = 0; i < rows.size(); ++i) {
    auto* label = makeSiiLabel(rows[i].first, AppTextStyles::bodyMedium(), body_, true);
    label->setFixedWidth(140);
    grid->addWidget(label, i, 0);
    auto* value = makeSiiLabel(rows[i].second, AppTextStyles::productName(), body_);
    value->setObjectName(QStringLiteral("SiiCertValue%1").arg(i));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(value, i, 1);
  }
  grid->setColumnStretch(1, 1);
  row->addLayout(grid, 1);
  auto* side = new QVBoxLayout;
  deactivate_ = new SiiBusyButton(QStringLiteral("Desactivar"), QStringLiteral("Desactivando…"), "outlined", body_);
  deactivate_->setObjectName(QStringLiteral("SiiDeactivateCertButton"));
  deactivate_->setIdleIcon(SiiIcon::block, theme.colors.error);
  deactivate_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(theme.colors.error.name()));
  deactivate_->setBusy(loaded.isDeactivating);
  connect(deactivate_, &QPushButton::clicked, this, &SiiCertificateCard::deactivate);
  side->addWidget(deactivate_, 0, Qt::AlignRight);
  error->setAlignment(Qt::AlignRight);
  side->addWidget(error);
  side->addStretch(1);
  row->addLayout(side);
  bodyLayout_->addLayout(row);
}

void SiiCertificateCard::upload() {
  QPointer<SiiCertificateCard> self(this);
  onUi(
      UploadCertificateDialog::show(this, *picker_), this,
      [self](const std::optional<CertificateUploadInput>& input) {
        if (!self || !input) return;
        onUi(
            self->notifier_->uploadCertificate(input->bytes, input->fileName, self->orgId_, input->password), self,
            [self](bool registered) {
              if (self && registered)
                SnackBar::show(self, QStringLiteral("Certificado cargado correctamente"), std::nullopt,
                               self->clock_.get());
            },
            [](const Failure&) {});
      },
      [](const Failure&) {});
}

void SiiCertificateCard::deactivate() {
  QPointer<SiiCertificateCard> self(this);
  onUi(
      confirmDeactivateCertificate(this), this,
      [self](bool yes) {
        if (!self || !yes) return;
        onUi(
            self->notifier_->deactivateCertificate(), self,
            [self](bool done) {
              if (self && done)
                SnackBar::show(self, QStringLiteral("Certificado desactivado"), std::nullopt, self->clock_.get());
            },
            [](const Failure&) {});
      },
      [](const Failure&) {});
}

ConfigSiiPage::ConfigSiiPage(Scope& scope, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ConfigSiiPage"));
  const QString orgId = siiSessionOrgId(scope);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(16);
  certificate_ = new SiiCertificateCard(scope, orgId, content);
  column->addWidget(certificate_);
  folios_ = new SiiFoliosSection(scope, QStringLiteral("production"), content);
  column->addWidget(folios_);
  column->addStretch(1);
  scroll->setWidget(new DesktopConstrained(content, 800));
  outer->addWidget(scroll);
  QPointer<SiiCertificateCard> card(certificate_);
  QTimer::singleShot(0, this, [card, orgId] {
    if (card) card->notifier().load(orgId);
  });
}

}  // namespace morvia
