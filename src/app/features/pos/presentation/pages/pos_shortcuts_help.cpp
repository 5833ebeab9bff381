/*
 * Holds the texts of the selling screen's keyboard help and shows them in a dialog. The table is
 * the single source of the rows: the widget walks it in order and lays it out as a two-column grid
 * that scrolls. The table binds no key, so a shortcut changed elsewhere has to be changed in it as
 * well. The button only emits closed; the function that opens the dialog turns that signal into
 * the dialog's result, and the caller's future finishes from there.
 */
#include "features/pos/presentation/pages/pos_shortcuts_help.h"

#include "core/theme/app_theme.h"
#include "core/widgets/overlays.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The order of sections and entries is the order on screen.
const QList<PosShortcutSection>& posShortcutSections() {
  static const QList<PosShortcutSection> sections{
      {QStringLiteral("Cobro"),
       {{QStringLiteral("Enter"), QStringLiteral("Abrir la confirmación (con el buscador vacío; dentro, cobra)")},
        {QStringLiteral("F2"), QStringLiteral("Efectivo (en la confirmación o, en Minimarket, en el cobro)")},
        {QStringLiteral("F3"), QStringLiteral("Débito")},
        {QStringLiteral("F4"), QStringLiteral("Crédito")},
        {QStringLiteral("F5"), QStringLiteral("Transferencia")},
        {QStringLiteral("F6"), QStringLiteral("Otros medios de pago")},
        {QStringLiteral("F7"), QStringLiteral("Cliente")},
        {QStringLiteral("F8"), QStringLiteral("Tipo de documento (dentro: cambia al siguiente)")}}},
      {QStringLiteral("Carrito"),
       {{QStringLiteral("↑ ↓"), QStringLiteral("Moverse entre líneas")},
        {QStringLiteral("Supr"), QStringLiteral("Quitar la línea marcada")},
        {QStringLiteral("Ctrl+Z"), QStringLiteral("Deshacer lo quitado")},
        {QStringLiteral("+  −"), QStringLiteral("Cambiar la cantidad")},
        {QStringLiteral("*"), QStringLiteral("Editar peso u horas")},
        {QStringLiteral("Ctrl+Supr"), QStringLiteral("Anular la venta")}}},
      {QStringLiteral("Búsqueda de productos y servicios"),
       {{QStringLiteral("↑ ↓"), QStringLiteral("Marcar un resultado")},
        {QStringLiteral("Enter"), QStringLiteral("Agregar el marcado (o el único resultado)")},
        {QStringLiteral("Esc"), QStringLiteral("Cerrar sin agregar")}}},
      {QStringLiteral("General"),
       {{QStringLiteral("F1"), QStringLiteral("Esta ayuda")},
        {QStringLiteral("F10"), QStringLiteral("Más acciones")},
        {QStringLiteral("Esc"), QStringLiteral("Limpiar la búsqueda (en la confirmación: cancelar)")}}},
  };
  return sections;
}

PosShortcutsHelp::PosShortcutsHelp(QWidget* parent) : QWidget(parent) {
  // A copy taken once: the key colour below is fixed for this widget, and each opening of the help
  // builds a new widget with the theme of that moment.
  const AppTheme theme = AppTheme::of(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 24, 24, 20);
  outer->setSpacing(12);
  auto* title = new QLabel(QStringLiteral("Atajos de teclado"), this);
  title->setFont(AppTextStyles::headerTitle().font());
  outer->addWidget(title);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The body has a fixed width and its long texts wrap, so only the height can outgrow the view.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget(scroll);
  body->setFixedWidth(kWidth);
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(6);
  grid->setColumnMinimumWidth(0, 96);
  grid->setColumnStretch(1, 1);
  QFont small = AppTextStyles::labelSmall().font();
  QFont keyFont = AppTextStyles::bodyMedium().font();
  keyFont.setBold(true);
  // Counts grid rows, the spacer rows included. The first section has 8 entries: its heading takes
  // row 0, the entries rows 1 to 8, the gap row 9 and the next heading row 10.
  int row = 0;
  for (const auto& section : posShortcutSections()) {
    auto* heading = new QLabel(section.name.toUpper(), body);
    heading->setFont(small);
    heading->setProperty("muted", true);
    // The gap is an empty row with a minimum height; the first section gets none, so the grid
    // starts flush with the top.
    if (row > 0) grid->setRowMinimumHeight(row++, 8);
    grid->addWidget(heading, row++, 0, 1, 2);
    for (const auto& entry : section.entries) {
      auto* keys = new QLabel(entry.keys, body);
      keys->setFont(keyFont);
      keys->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.primary.name()));
      auto* text = new QLabel(entry.description, body);
      text->setWordWrap(true);
      // The row advances only with the description below, which keeps both labels on one row. Top
      // alignment holds the key beside the first line of a description that wraps.
      grid->addWidget(keys, row, 0, Qt::AlignTop);
      grid->addWidget(text, row++, 1);
    }
  }
  auto* note = new QLabel(QStringLiteral("Supr, + − * y Ctrl+Z actúan con la búsqueda vacía."), body);
  note->setFont(small);
  note->setProperty("muted", true);
  note->setWordWrap(true);
  grid->setRowMinimumHeight(row++, 8);
  grid->addWidget(note, row++, 0, 1, 2);
  scroll->setWidget(body);
  scroll->setMinimumWidth(kWidth + 4);
  scroll->setMinimumHeight(360);
  outer->addWidget(scroll, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  ok_ = new QPushButton(QStringLiteral("Entendido"), this);
  ok_->setProperty("variant", "filled");
  ok_->setDefault(true);
  buttons->addWidget(ok_);
  outer->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, &PosShortcutsHelp::closed);
}

// The value of the result is dropped, so an answer from the button and one without a value finish
// the returned future alike.
Future<void> showPosShortcutsHelp(QWidget* context) {
  auto* content = new PosShortcutsHelp;
  // 420 + 56 = 476, which holds the scroll area's minimum of 424 plus the content's side margins
  // of 24 each, 472 in all.
  auto* dialog = new AppDialog(context, content, PosShortcutsHelp::kWidth + 56);
  // The dialog is the context of the connection, so the lambda that captures it cannot run after
  // the dialog is destroyed.
  QObject::connect(content, &PosShortcutsHelp::closed, dialog, [dialog] { dialog->finishWith(true); });
  auto result = presentForResult<bool>(dialog);
  content->okButton()->setFocus();
  return result.then(QtFuture::Launch::Sync, [](const std::optional<bool>&) {});
}

}  // namespace morvia
