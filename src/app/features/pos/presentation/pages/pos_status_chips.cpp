/*
 * Draws the status chips of the selling screen's bar. The two warning chips share a base that
 * holds an icon and a label and paints both from one pair of colours chosen by the theme; they add
 * only their icon, their texts and the rule for being visible. The printer chip is a dot button
 * whose tone, tooltip and icon are all replaced together when a printer is set. Apart from the
 * theme the chips watch nothing: their owner pushes each new state in through the setters.
 */
#include "features/pos/presentation/pages/pos_status_chips.h"
#include "core/utils/number_text.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace morvia {

namespace {

// Bare shapes without an svg root, and C is not a colour: these fragments are drawn through
// lineIconPixmap, which is given the colour and the size.
const char* const kChipWifiOffSvg =
    "<path d='M2 8.8a15 15 0 0 1 4.2-2.6M9.5 5.2A15 15 0 0 1 22 8.8M5 12.6a10 10 0 0 1 3.4-2M13 10.3a10 10 0 0 1 "
    "6 2.3M8.5 16.3a5 5 0 0 1 7 0' stroke='C' fill='none'/><circle cx='12' cy='20' r='1' fill='C'/>"
    "<path d='M3 3l18 18' stroke='C'/>";
const char* const kChipCloudOffSvg =
    "<path d='M7 18h10a4 4 0 0 0 1.2-7.8A6 6 0 0 0 8 7.6M5.4 9.4A4.5 4.5 0 0 0 7 18' stroke='C' fill='none'/>"
    "<path d='M3 3l18 18' stroke='C'/>";
const char* const kChipPrinterSvg =
    "<path d='M7 9V3h10v6M7 17H5a2 2 0 0 1-2-2v-4a2 2 0 0 1 2-2h14a2 2 0 0 1 2 2v4a2 2 0 0 1-2 2h-2' stroke='C' "
    "fill='none'/><path d='M7 14h10v7H7z' stroke='C' fill='none'/>";
// The printer above with a stroke across it, placed last so that it is painted over the shapes.
const char* const kChipPrinterOffSvg =
    "<path d='M7 9V3h10v6M7 17H5a2 2 0 0 1-2-2v-4a2 2 0 0 1 2-2h14a2 2 0 0 1 2 2v4a2 2 0 0 1-2 2h-2' stroke='C' "
    "fill='none'/><path d='M7 14h10v7H7z' stroke='C' fill='none'/><path d='M2 2l20 20' stroke='C'/>";

struct ChipColours {
  QColor icon;
  QColor background;
};

// The icon colour also serves as the text colour, so each pair has to stay readable as text on its
// background.
ChipColours warningChipColours(bool dark) {
  return dark ? ChipColours{QColor(0xE0, 0xA3, 0x3A), QColor(0x3A, 0x2A, 0x0C)}
              : ChipColours{QColor(0xB4, 0x53, 0x09), QColor(0xF8, 0xE7, 0xD0)};
}

}  // namespace

// The drawing is kept as a member because a change of theme needs the pixmap made again in another
// colour. The first restyle comes after both labels exist, since it writes to the icon.
PosWarningChip::PosWarningChip(const QString& iconSvg, const QString& tooltip, QWidget* parent)
    : QFrame(parent), iconSvg_(iconSvg) {
  setToolTip(tooltip);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 4, 10, 4);
  row->setSpacing(6);
  icon_ = new QLabel(this);
  label_ = new QLabel(this);
  label_->setFont(AppTextStyles::labelSmall().font());
  row->addWidget(icon_);
  row->addWidget(label_);
  // Maximum makes the size hint the upper limit, so the chip does not stretch when the bar has
  // room left.
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  restyle();
  redrawOnThemeChange(this, [this] { restyle(); });
}

void PosWarningChip::setText(const QString& text) { label_->setText(text); }
QString PosWarningChip::text() const { return label_->text(); }

void PosWarningChip::restyle() {
  const auto colours = warningChipColours(AppTheme::of(this).isDark());
  icon_->setPixmap(lineIconPixmap(iconSvg_, colours.icon, 16, devicePixelRatioF()));
  // Qt style sheets write the :: of a namespace as --, hence the second selector. The QFrame
  // selector also matches the labels, because QLabel derives from QFrame; the QLabel rule must
  // stay after it so that its transparent background wins.
  const QString sheet =
      QStringLiteral("PosWarningChip, morvia--PosWarningChip, QFrame { background: %1; border-radius: 12px; }"
                     " QLabel { color: %2; background: transparent; }")
          .arg(colours.background.name(), colours.icon.name());
  // Setting a sheet polishes the chip again and sends it a style change event, so an equal sheet
  // is not set twice and a restyle started by such an event comes to rest.
  if (styleSheet() != sheet) setStyleSheet(sheet);
}

PosConnectionChip::PosConnectionChip(QWidget* parent)
    : PosWarningChip(QString::fromLatin1(kChipWifiOffSvg),
                     QStringLiteral("El POS sigue vendiendo offline; se sincroniza al volver la conexión."), parent) {
  setText(QStringLiteral("Sin conexión"));
}

PosSyncChip::PosSyncChip(QWidget* parent)
    : PosWarningChip(QString::fromLatin1(kChipCloudOffSvg),
                     QStringLiteral("Se enviarán al servidor apenas vuelva la conexión."), parent) {
  setPending(0);
}

QString PosSyncChip::textFor(int64_t count) {
  if (count == 1) return QStringLiteral("1 venta por enviar");
  return countText(count, QStringLiteral("venta por enviar"), QStringLiteral("ventas por enviar"));
}

// The text is set before the chip appears, so it does not show with an old count. A count of 0, as
// in the constructor, hides it.
void PosSyncChip::setPending(int64_t count) {
  setText(textFor(count));
  setVisible(count > 0);
}

// The empty tooltip and the tone given to the base are provisional; setPrinter fills in the state
// without a printer at once.
PosPrinterChip::PosPrinterChip(QWidget* parent)
    : StatusDotButton(AppIcon::info, QString(), StatusDotTone::error, parent) {
  setPrinter(std::nullopt);
}

void PosPrinterChip::setPrinter(const std::optional<PosPrinterInfo>& printer) {
  hasPrinter_ = printer.has_value();
  if (!printer) {
    setTone(StatusDotTone::error);
    setToolTip(QStringLiteral("Sin impresora · Configurar una impresora"));
  } else {
    setTone(StatusDotTone::ok);
    const QString shown = printer->label.isEmpty() ? printer->name : printer->label;
    setToolTip(shown + QStringLiteral(" · Cambiar la impresora del terminal"));
  }
  const QString svg = QString::fromLatin1(hasPrinter_ ? kChipPrinterSvg : kChipPrinterOffSvg);
  // The drawing receives the theme when it runs, so the icon can follow a theme change. The svg is
  // captured by value, which is why each call to setPrinter installs a new drawing.
  setIconDrawing([this, svg](const AppTheme& theme) {
    return QIcon(lineIconPixmap(svg, theme.colors.onSurface, 24, devicePixelRatioF()));
  });
}

}  // namespace morvia
