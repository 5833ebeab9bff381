// The UI kit gallery: renders every shared widget and overlay in the light and the dark
// theme to PNG files, for people to look at.
//
//   build/bin/morvia_ui_gallery [output folder]      (default: ./ui-gallery)
//
// It runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise, and writes
// widgets-light.png, widgets-dark.png, sheet-*.png, dialog-*.png, drawer-*.png.
#include "core/providers/core_providers.h"
#include "core/providers/on_ui.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/clp_price_field.h"
#include "core/widgets/customer_sale_field.h"
#include "core/widgets/overlays.h"
#include "core/widgets/picker_fields.h"
#include "core/widgets/pill_segmented_control.h"
#include "core/widgets/price_notes.h"
#include "core/widgets/product_image.h"
#include "core/widgets/search_sheets.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/small_views.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/status_dot.h"
#include "platform/future.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QVBoxLayout>

#include <iostream>

using namespace morvia;

namespace {

// Draws the shared widgets with sample data and writes the pictures as PNG files, once per theme.
// For each theme main applies it, builds the page in a new window, and saves the page alone, then
// under the product picker, a dialog and a side drawer. Each step lets queued work finish before
// grabbing, and each overlay is dismissed before the next one opens. One Scope serves both rounds
// and carries a sample product source, so the picker has rows to show. A picture that cannot be
// written does not stop the others, but the exit code reports it.
ProductEntity product(const QString& id, const QString& name, const QString& sku = QString(), int64_t cents = 0) {
  ProductEntity p;
  p.id = id;
  p.name = name;
  p.sku = sku;
  p.unitPriceCents = cents;
  return p;
}

// Answers with the same four products whatever the organisation or the search text. The future is
// already finished when it is returned, so a few rounds of event handling are enough for the sheet
// to fill.
class SampleProducts : public ProductPickerSource {
 public:
  Future<QList<ProductEntity>> productsForPicker(const QString&, const QString&) override {
    return readyFuture(QList<ProductEntity>{product(QStringLiteral("1"), QStringLiteral("Leche entera 1 L"), QStringLiteral("LE-001"), 119000),
                                            product(QStringLiteral("2"), QStringLiteral("Pan amasado"), QStringLiteral("PA-002"), 250000),
                                            product(QStringLiteral("3"), QStringLiteral("Café molido 250 g"), QStringLiteral("CA-003"), 489000),
                                            product(QStringLiteral("4"), QStringLiteral("Queso de cabra"), QStringLiteral("QU-004"), 399000)});
  }
};

// One pass is often too little, because handling an event can queue another: an answer arrives,
// rows are built, the layout is redone, and then it paints. processEvents() handles what is
// pending without waiting, so this does not sit out a longer animation.
void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Wraps content in a frame that the style sheet can pick out by its "card" property. The layout
// makes the frame the parent of content, so the frame deletes it; the frame itself has no parent
// until the caller places it.
QFrame* card(QWidget* content) {
  auto* frame = new QFrame;
  frame->setProperty("card", true);
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(20, 16, 20, 16);
  layout->addWidget(content);
  return frame;
}

// Sets the style properties before the button is first shown, so they are there when the style
// sheet is matched. The "brand" property is left unset, not false, for ordinary buttons.
QPushButton* button(const QString& text, const char* variant, bool brand = false) {
  auto* b = new QPushButton(text);
  b->setProperty("variant", QString::fromLatin1(variant));
  if (brand) b->setProperty("brand", true);
  return b;
}

// Returns a page without a parent, which the caller must put in a layout or delete. Icons and
// fonts are chosen while it is built, so the wanted theme has to be applied first; main therefore
// builds a new page for each theme.
QWidget* buildPage(Scope& scope) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("AppScaffold"));
  // Asks Qt to paint the style sheet's background on this plain container.
  page->setAttribute(Qt::WA_StyledBackground);
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(24, 24, 24, 24);
  grid->setHorizontalSpacing(24);
  grid->setVerticalSpacing(16);

  auto* title = new QLabel(QStringLiteral("Galería del kit"));
  title->setProperty("role", QStringLiteral("pageTitle"));
  title->setFont(AppTextStyles::pageTitle().font());
  grid->addWidget(title, 0, 0, 1, 2);

  // Column 1: prices and fields.
  auto* prices = new QWidget;
  auto* pl = new QVBoxLayout(prices);
  pl->setContentsMargins(0, 0, 0, 0);
  pl->addWidget(new SectionLabel(QStringLiteral("PRECIOS"), true));
  auto* cost = new ClpPriceField({.label = QStringLiteral("Costo")});
  // Both prices are set before the notes below are created, so those start from real amounts.
  cost->setValue(1200);
  auto* price = new ClpPriceField({.label = QStringLiteral("Precio de venta"), .maxDigits = 7, .hintAmount = 1990});
  price->setValue(1990);
  pl->addWidget(cost);
  pl->addWidget(price);
  // The notes are handed the line edits of the price fields, not copies of the numbers, so the
  // fields must exist first and share the page with them.
  pl->addWidget(new NetPriceNote(price->lineEdit(), 19, false));
  pl->addWidget(new MarginNote(cost->lineEdit(), price->lineEdit()));
  pl->addWidget(new PackCompositionNote(price->lineEdit(), 2400));
  auto* total = new QLabel(QStringLiteral("$1.111.990"));
  // The total style uses tabular figures, and an amount with this many ones shows whether the
  // narrow digit really takes a full digit's width.
  total->setFont(AppTextStyles::totalDisplay().font());
  pl->addWidget(total);
  pl->addWidget(new SectionLabel(QStringLiteral("BÚSQUEDA Y SELECCIÓN")));
  auto* search = new SearchTextField(QStringLiteral("Nombre o SKU…"));
  search->setText(QStringLiteral("leche"));
  pl->addWidget(search);
  auto* productField = new ProductPickerField(scope, QStringLiteral("org"));
  // Puts the field in its filled state directly, without opening the picker.
  productField->setProduct(product(QStringLiteral("1"), QStringLiteral("Leche entera 1 L")));
  pl->addWidget(productField);
  // This field and the next are drawn closed and empty; main replaces only the product source, and
  // nothing here opens them.
  pl->addWidget(new CustomerPickerField(scope, QStringLiteral("org")));
  pl->addWidget(new ActecoPickerField(scope));
  auto* errorField = new QLineEdit;
  errorField->setPlaceholderText(QStringLiteral("Campo con error"));
  errorField->setProperty("error", true);
  pl->addWidget(errorField);
  pl->addStretch(1);
  // The card spans rows 1 and 2. Row 2 gets the spare height further down, so both columns end at
  // the same level.
  grid->addWidget(card(prices), 1, 0, 2, 1);

  // Column 2: customer field, images, dots, chips, pills, buttons.
  auto* right = new QWidget;
  auto* rl = new QVBoxLayout(right);
  rl->setContentsMargins(0, 0, 0, 0);
  rl->addWidget(new SectionLabel(QStringLiteral("CLIENTE DE LA VENTA"), true));
  auto* customerField = new CustomerSaleField(scope, QStringLiteral("org"));
  customerField->setRequiredMessage(QStringLiteral("Selecciona un cliente para emitir la factura"));
  // Required with no customer chosen, which is the state the message above belongs to; the second
  // field shows the chosen state beside it.
  customerField->setRequired(true);
  rl->addWidget(customerField);
  auto* chosen = new CustomerSaleField(scope, QStringLiteral("org"));
  chosen->setCustomer(CustomerEntity{.id = QStringLiteral("c"), .orgId = QStringLiteral("org"),
                                     .clientType = QStringLiteral("company"), .rut = QStringLiteral("76.543.210-K"),
                                     .name = QStringLiteral("Comercial Los Andes SpA")});
  rl->addWidget(chosen);

  rl->addWidget(new SectionLabel(QStringLiteral("PRODUCTOS Y ESTADOS"), true));
  auto* images = new QHBoxLayout;
  // None of these samples is given a picture, so the row shows what the widget draws without one:
  // two ordinary names, one starting with a digit, one entry with no name at all, and a dimmed
  // one.
  images->addWidget(new ProductImage({.size = 56, .name = QStringLiteral("Pan de molde")}));
  images->addWidget(new ProductImage({.size = 56, .name = QStringLiteral("Leche")}));
  images->addWidget(new ProductImage({.size = 56, .name = QStringLiteral("7 UP")}));
  images->addWidget(new ProductImage({.size = 56, .iconSize = 24}));
  images->addWidget(new ProductImage({.size = 56, .dimmed = true, .name = QStringLiteral("Café molido")}));
  images->addStretch(1);
  rl->addLayout(images);
  auto* dots = new QHBoxLayout;
  // The four pills cover the four tones, and the two-part text appears just in the first.
  dots->addWidget(new StatusDotPill(QStringLiteral("En línea"), QStringLiteral("Sincronizado"), StatusDotTone::ok));
  dots->addWidget(new StatusDotPill(QStringLiteral("3 pendientes"), QString(), StatusDotTone::warning));
  dots->addWidget(new StatusDotPill(QStringLiteral("Sin turno"), QString(), StatusDotTone::neutral));
  dots->addWidget(new StatusDotPill(QStringLiteral("Sin folios"), QString(), StatusDotTone::error));
  dots->addWidget(new StatusDotButton(AppIcon::notifications, QStringLiteral("Notificaciones"), StatusDotTone::error));
  dots->addStretch(1);
  rl->addLayout(dots);
  QList<QWidget*> chips;
  for (const char* label : {"Todos", "Bebidas", "Lácteos", "Panadería", "Abarrotes", "Limpieza", "Congelados"})
    chips << makeFilterChip(QString::fromUtf8(label), chips.isEmpty());
  auto* tune = new QPushButton;
  tune->setProperty("variant", QStringLiteral("text"));
  // The icon gets its colour here, from the theme in force while the page is built.
  tune->setIcon(appIcon(AppIcon::tune, AppTheme::of(page).colors.primary, 20));
  rl->addWidget(new FilterChipBar(chips, tune, QMargins(0, 4, 0, 4)));
  auto* pills = new PillSegmentedControl({{1, QStringLiteral("Hoy"), AppIcon::info},
                                          {2, QStringLiteral("Semana"), AppIcon::trendingUp},
                                          {3, QStringLiteral("Mes"), AppIcon::calculator}},
                                         2);
  // Left alignment keeps the control at its own width; without it the layout would stretch it
  // across the column.
  rl->addWidget(pills, 0, Qt::AlignLeft);
  auto* tabs = new QTabBar;
  tabs->addTab(QStringLiteral("Resumen"));
  tabs->addTab(QStringLiteral("Ventas"));
  tabs->addTab(QStringLiteral("Clientes"));
  rl->addWidget(tabs);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(button(QStringLiteral("Cobrar"), "filled"));
  buttons->addWidget(button(QStringLiteral("Marca"), "filled", true));
  buttons->addWidget(button(QStringLiteral("Cancelar"), "outlined"));
  buttons->addWidget(button(QStringLiteral("Omitir"), "text"));
  buttons->addWidget(new BusyIndicator(32, 3));
  buttons->addStretch(1);
  rl->addLayout(buttons);
  rl->addStretch(1);
  grid->addWidget(card(right), 1, 1, 2, 1);
  // Without this stretch the spare window height would be shared with the title row.
  grid->setRowStretch(2, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  return page;
}

// The host window with the overlay drawn over it (the overlay is its own window).
QImage composite(QWidget* host, QWidget* overlay) {
  QImage image = host->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  // A null overlay gives the host alone, which is how the plain page picture is made. The painter
  // lives in this block so that it has let go of the image before the return.
  if (overlay) {
    QPainter p(&image);
    // Both pictures start at the same corner, so the overlay has to cover the host from its top
    // left, and its transparent parts let the host show through.
    p.drawImage(0, 0, overlay->grab().toImage());
  }
  return image;
}

bool save(const QImage& image, const QDir& dir, const QString& name) {
  const QString path = dir.filePath(name);
  // The file format follows from the name's suffix, ".png" for the names main passes.
  if (!image.save(path)) {
    std::cerr << "no se pudo escribir " << path.toStdString() << "\n";
    return false;
  }
  // Written paths go to standard output and failures to standard error, so the list of files can
  // be piped on its own.
  std::cout << path.toStdString() << "\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before QApplication, which picks its platform plugin while it is constructed. A
  // variable that is set but empty counts as unset.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("ui-gallery"));
  // mkpath also succeeds when the folder is already there; if it cannot be made, the program ends
  // before drawing anything.
  if (!QDir().mkpath(out.absolutePath())) return 1;
  // Fonts can be registered only once the application object exists, and must be there before the
  // first label is measured.
  loadAppFonts();

  Scope scope;
  // Replaced before the first page is built, so the picker fields and the sheet opened below find
  // the sample source.
  scope.overrideValue<ProductPickerSource>(productPickerSourceProvider, std::make_shared<SampleProducts>());
  bool ok = true;
  for (const Brightness b : {Brightness::light, Brightness::dark}) {
    const QString mode = b == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
    applyAppTheme(AppTheme::of(b));
    // Lives for one round: leaving the loop body destroys the window with its page before the
    // other theme is applied.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildPage(scope));
    window.resize(1280, 940);
    window.show();
    settle();
    // save() runs on the right of &=, so it is called even after an earlier failure, and a single
    // false keeps ok false to the end.
    ok &= save(composite(&window, nullptr), out, QStringLiteral("widgets-%1.png").arg(mode));

    // The product picker sheet over the page.
    QFuture<std::optional<ProductEntity>> picked = openProductPicker(&window, scope, QStringLiteral("org"));
    settle();
    // value(0) gives null when no overlay is open. The picture is then the page alone, and the
    // check below skips the dismissal.
    ModalOverlay* sheet = ModalOverlay::openOverlays().value(0);
    ok &= save(composite(&window, sheet), out, QStringLiteral("sheet-%1.png").arg(mode));
    if (sheet) sheet->dismiss();
    settle();

    // A dialog frame with a snack bar below it.
    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(24, 24, 24, 24);
    auto* heading = new QLabel(QStringLiteral("Cerrar turno"));
    heading->setFont(AppTextStyles::headerTitle().withSize(20).font());
    bl->addWidget(heading);
    auto* text = new QLabel(QStringLiteral("El efectivo contado no coincide con el esperado. ¿Cerrar de todas formas?"));
    text->setWordWrap(true);
    text->setProperty("muted", true);
    bl->addWidget(text);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(button(QStringLiteral("Volver"), "text"));
    actions->addWidget(button(QStringLiteral("Cerrar turno"), "filled"));
    bl->addLayout(actions);
    // Shown on the host before the dialog opens, so it is part of the host's grab and ends up
    // beneath the overlay's picture.
    SnackBar::show(&window, QStringLiteral("Venta guardada en este terminal"),
                   SnackBarAction{QStringLiteral("Ver"), [] {}});
    auto* dialog = new AppDialog(&window, body, 480);
    dialog->present();
    settle();
    ok &= save(composite(&window, dialog), out, QStringLiteral("dialog-%1.png").arg(mode));
    // From here on the pointer is not used again; the settling that follows lets the closing
    // finish before the drawer opens.
    dialog->dismiss();
    settle();

    auto* drawerBody = new QWidget;
    auto* dl = new QVBoxLayout(drawerBody);
    dl->setContentsMargins(20, 20, 20, 20);
    dl->addWidget(new SectionLabel(QStringLiteral("NOTIFICACIONES"), true));
    dl->addWidget(new StatusDotPill(QStringLiteral("Folios por agotarse"), QString(), StatusDotTone::warning));
    dl->addStretch(1);
    auto* drawer = new SideDrawer(&window, drawerBody);
    drawer->present();
    settle();
    // Nothing above closes the snack bar, so it may still be visible in the host beneath the
    // drawer.
    ok &= save(composite(&window, drawer), out, QStringLiteral("drawer-%1.png").arg(mode));
    drawer->dismiss();
    settle();
  }
  return ok ? 0 : 1;
}
