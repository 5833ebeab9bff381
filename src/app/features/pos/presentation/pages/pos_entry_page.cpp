/*
 * Decides what is seen at the point of sale address: the selling screen, or a plain notice with
 * two ways back home. PosEntryPage reads posAvailableProvider once, while it is being built, and
 * puts the matching child into a layout without margins; a later change of that value does not
 * swap the child. Both children hold on to the router they are given, so it must outlive them.
 */
#include "features/pos/presentation/pages/pos_entry_page.h"

#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"
#include "features/pos/presentation/pages/pos_page.h"
#include "features/pos/presentation/providers/pos_available_provider.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

const char* const kPosDesktopSvg =
    "<rect x='2' y='3' width='20' height='14' rx='2' stroke='C' fill='none'/><path d='M8 21h8M12 17v4' stroke='C'/>";
const char* const kPosBackSvg = "<path d='M19 12H5M12 19l-7-7 7-7' stroke='C' fill='none'/>";

}  // namespace

PosUnavailablePage::PosUnavailablePage(AppRouter& router, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("AppScaffold"));
  const AppTheme theme = AppTheme::of(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("AppBar"));
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(8, 8, 16, 8);
  auto* back = new QToolButton(bar);
  back->setIcon(QIcon(lineIconPixmap(QString::fromLatin1(kPosBackSvg), theme.colors.onSurface, 24, devicePixelRatioF())));
  back->setIconSize(QSize(24, 24));
  back->setAutoRaise(true);
  back->setToolTip(QStringLiteral("Volver"));
  auto* title = new QLabel(QStringLiteral("Punto de venta"), bar);
  title->setObjectName(QStringLiteral("AppBarTitle"));
  barRow->addWidget(back);
  barRow->addWidget(title);
  barRow->addStretch();
  outer->addWidget(bar);

  auto* centre = new QWidget(this);
  // The cap makes the two wrapping labels break into a narrow column on a wide window; the
  // stretches on both sides share the width that is left and keep the block centred.
  centre->setMaximumWidth(440);
  auto* column = new QVBoxLayout(centre);
  column->setSpacing(14);
  auto* icon = new QLabel(centre);
  icon->setPixmap(lineIconPixmap(QString::fromLatin1(kPosDesktopSvg), theme.colors.primary, 56, devicePixelRatioF()));
  icon->setAlignment(Qt::AlignCenter);
  auto* heading = new QLabel(QStringLiteral("El POS no está disponible en el navegador"), centre);
  heading->setFont(AppTextStyles::headerTitle().font());
  heading->setAlignment(Qt::AlignCenter);
  heading->setWordWrap(true);
  auto* text = new QLabel(QStringLiteral("El punto de venta está disponible solo en las aplicaciones de escritorio "
                                         "(Windows, macOS y Linux) y móvil. Desde el navegador puedes revisar tus "
                                         "ventas, el catálogo y la configuración."),
                          centre);
  text->setProperty("muted", true);
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  home_ = new QPushButton(QStringLiteral("Volver al inicio"), centre);
  home_->setProperty("variant", "filled");
  column->addWidget(icon);
  column->addWidget(heading);
  column->addWidget(text);
  column->addWidget(home_, 0, Qt::AlignHCenter);
  auto* middle = new QHBoxLayout;
  middle->addStretch();
  middle->addWidget(centre);
  middle->addStretch();
  outer->addStretch();
  outer->addLayout(middle);
  outer->addStretch();

  // One handler serves the arrow and the button. It captures the router's address; the page is the
  // connections' context, so they end with the page.
  auto goHome = [r = &router] { r->go(QStringLiteral("/home")); };
  connect(back, &QToolButton::clicked, this, goHome);
  connect(home_, &QPushButton::clicked, this, goHome);
}

PosEntryPage::PosEntryPage(Scope& scope, AppRouter& router, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (*scope.read(posAvailableProvider)) {
    // Only this branch sets page_. In the other one it stays null, which is how posPage() tells
    // the two outcomes apart.
    page_ = new PosPage(scope, router, this);
    layout->addWidget(page_);
    // PosPage hands its own focus on to the code field, so focus given to this page ends up there
    // and a code can be typed at once.
    setFocusProxy(page_);
  } else {
    layout->addWidget(new PosUnavailablePage(router, this));
  }
}

}  // namespace morvia
