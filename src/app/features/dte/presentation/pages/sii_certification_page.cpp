/*
 * Shows which tax environment the terminal works in, lets the user switch it, and lists the
 * certification folios below. The device notifier holds the truth: the selector and the notice are
 * drawn from its record, both at the start and at each change. A tap stores the new environment
 * first, and only after that succeeds are the folio leases restored. If storing fails, the error
 * is logged and the selector returns to the stored value.
 */
#include "features/dte/presentation/pages/sii_certification_page.h"

#include "core/diagnostics/app_logger.h"
#include "core/providers/on_ui.h"
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_shell/app_shell_page_bar.h"
#include "core/widgets/page_skeleton.h"
#include "core/widgets/pill_segmented_control.h"
#include "core/widgets/small_views.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/dte/domain/dte_services.h"
#include "features/dte/presentation/widgets/sii_folios_section.h"
#include "features/dte/presentation/widgets/sii_widgets_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

SiiCertificationPage::SiiCertificationPage(Scope& scope, AppRouter& router, QWidget* parent)
    : QWidget(parent), device_(scope.read(deviceInfoProvider)), orchestrator_(scope.read(folioOrchestratorProvider)) {
  setObjectName(QStringLiteral("SiiCertificationPage"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(16);

  QVBoxLayout* cardColumn = nullptr;
  auto* card = makeSiiCard(content, &cardColumn);
  card->setObjectName(QStringLiteral("SiiEnvironmentCard"));
  cardColumn->addWidget(new SectionLabel(QStringLiteral("AMBIENTE ACTIVO DEL TERMINAL")));
  auto* help = makeSiiLabel(QStringLiteral("Mientras esté en Certificación, el POS arrienda y consume folios solo del CAF "
                                           "de certificación (nunca del CAF real)."),
                            AppTextStyles::bodyMedium(), card, true);
  help->setWordWrap(true);
  cardColumn->addWidget(help);
  // The item values are the stored environment names: certification is kept as "development", and
  // only the visible label says "Certificación". activeEnvironment() and render() compare with
  // these same strings, so they have to change together.
  selector_ = new PillSegmentedControl(
      {PillItem{QStringLiteral("production"), QStringLiteral("Producción"), AppIcon::verified},
       PillItem{QStringLiteral("development"), QStringLiteral("Certificación"), AppIcon::science}},
      activeEnvironment(), card);
  selector_->setObjectName(QStringLiteral("SiiEnvironmentSelector"));
  cardColumn->addWidget(selector_, 0, Qt::AlignLeft);
  notice_ = makeSiiLabel(QStringLiteral("Certificación activa"), AppTextStyles::sectionLabel(), card);
  notice_->setObjectName(QStringLiteral("SiiCertificationNotice"));
  cardColumn->addWidget(notice_);
  column->addWidget(card);

  // Fixed to "development" whatever the selector says, so the certification ranges stay visible
  // while the terminal is in production.
  folios_ = new SiiFoliosSection(scope, QStringLiteral("development"), content);
  column->addWidget(folios_);
  column->addStretch(1);
  scroll->setWidget(new DesktopConstrained(content, 800));
  auto* skeleton = new PageSkeleton(router, QStringLiteral("Certificación SII"), scroll, {}, 0, this);
  bar_ = skeleton->pageBar();
  // The router is captured by reference and must outlive the page bar. When there is no page to go
  // back to, as after opening this route directly, the button leads to "/dev".
  bar_->setOnBack([&router] {
    if (router.canPop()) router.pop();
    else router.go(QStringLiteral("/dev"));
  });
  outer->addWidget(skeleton);

  connect(selector_, &PillSegmentedControl::changed, this,
          [this](const QVariant& value) { switchTo(value.toString()); });
  connect(device_.get(), &NotifierBase::changed, this, &SiiCertificationPage::render);
  // Sets the notice's visibility for the first time; until here it has only been created.
  render();
}

// A missing record and a blank environment both count as "production", so a terminal without a
// stored choice is shown as a production one.
QString SiiCertificationPage::activeEnvironment() const {
  const auto record = device_->record();
  return record && !record->environment.isEmpty() ? record->environment : QStringLiteral("production");
}

void SiiCertificationPage::render() {
  const QString environment = activeEnvironment();
  selector_->setSelected(environment);
  notice_->setVisible(environment == QStringLiteral("development"));
}

void SiiCertificationPage::switchTo(const QString& environment) {
  QPointer<SiiCertificationPage> self(this);
  // The callbacks get their own share of the orchestrator, so restoring the leases does not read a
  // member of the page.
  auto device = device_;
  auto orchestrator = orchestrator_;
  auto logFailure = [](const Failure& failure) {
    AppLogger::error(QStringLiteral("SiiCertificationPage"), failure.message() + QStringLiteral(" ") + failure.detail());
  };
  onUi(
      device->setEnvironment(environment), this,
      [self, orchestrator, logFailure] {
        if (self) self->render();
        // The leases are restored even when the page has gone meanwhile.
        QObject* context = self ? static_cast<QObject*>(self.data()) : QCoreApplication::instance();
        // Runs after the environment has been stored, never beside it, so the restore starts with
        // the new choice in place. A failed restore is logged and does not undo the switch.
        if (context) onUi(orchestrator->restoreLeases(), context, [] {}, logFailure);
      },
      [self, logFailure](const Failure& failure) {
        logFailure(failure);
        // The selector follows what is stored, not the tap.
        if (self) self->render();
      });
}

}  // namespace morvia
