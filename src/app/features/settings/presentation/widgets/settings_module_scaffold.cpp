/*
 * Titles and frames the settings pages, and builds the panel shown when their data fails to load.
 * A page passes its tab, body and actions, and the tab's label becomes the title given to
 * PageSkeleton, which does the layout. The error panel is independent of that frame: it shows a
 * message and hands a press of its button to the caller's function.
 */
#include "features/settings/presentation/widgets/settings_module_scaffold.h"

#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

QString settingsTabLabel(SettingsTab tab) {
  switch (tab) {
    case SettingsTab::compania: return QStringLiteral("Compañía");
    case SettingsTab::preferencias: return QStringLiteral("Preferencias del sistema");
    case SettingsTab::sucursales: return QStringLiteral("Sucursales");
    case SettingsTab::terminales: return QStringLiteral("Terminales");
    case SettingsTab::notificaciones: return QStringLiteral("Notificaciones");
    case SettingsTab::sii: return QStringLiteral("SII");
    case SettingsTab::mediosDePago: return QStringLiteral("Medios de pago");
    case SettingsTab::perifericos: return QStringLiteral("Periféricos");
  }
  // Reached only by a value outside the enumeration. The switch has no default, so a compiler with
  // switch warnings on points at a tab added without a label.
  return {};
}

SettingsModuleScaffold::SettingsModuleScaffold(AppRouter& router, SettingsTab tab, QWidget* body,
                                               const QList<QWidget*>& actions, QWidget* parent)
    : PageSkeleton(router, settingsTabLabel(tab), body, actions, kMaxBodyWidth, parent) {}

SettingsErrorView::SettingsErrorView(const QString& message, std::function<void()> retry, QWidget* parent)
    : QWidget(parent) {
  const AppTheme theme = AppTheme::of(parent);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(32, 32, 32, 32);
  column->setSpacing(12);
  // The spare height is shared 1 to 2 with the stretch at the end, so the content sits above the
  // middle: 300 spare pixels give 100 above and 200 below.
  column->addStretch(1);
  auto* icon = new QLabel(this);
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(lineIconPixmap(
      QStringLiteral(R"(<circle cx="12" cy="12" r="9"/><path d="M12 7.5V13"/><circle cx="12" cy="16.3" r="0.6" fill="C"/>)"),
      theme.colors.error, 48, devicePixelRatioF()));
  column->addWidget(icon);
  message_ = new QLabel(message, this);
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  column->addWidget(message_);
  retry_ = new QPushButton(QStringLiteral("Reintentar"), this);
  retry_->setObjectName(QStringLiteral("SettingsRetry"));
  // The kit's outlined button: a style sheet of its own painted it as a square box.
  retry_->setProperty("variant", QStringLiteral("outlined"));
  // An empty retry is accepted: calling an empty std::function throws, so it is tested first and
  // the press then does nothing.
  connect(retry_, &QPushButton::clicked, this, [retry = std::move(retry)] {
    if (retry) retry();
  });
  column->addWidget(retry_, 0, Qt::AlignHCenter);
  column->addStretch(2);
}

}  // namespace morvia
