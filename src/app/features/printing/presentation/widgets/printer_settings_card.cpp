/*
 * Builds the form for one ticket printer and turns its contents into a device to test or store.
 * Saving and both tests share a path: readForm() checks the fields and makes the device, a service
 * or the stored selection takes it, and snack() reports the outcome. The connection type, the
 * chosen device and the three running flags are the shared state. refresh() derives the visible
 * rows, the enabled buttons, the spinners and the drop-down from that state, so it has to run
 * after a change to the type or to a flag.
 */
#include "features/printing/presentation/widgets/printer_settings_card.h"
#include "core/widgets/server_text.h"

#include "core/providers/on_ui.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/form_row.h"
#include "core/widgets/pill_segmented_control.h"
#include "core/widgets/small_views.h"
#include "core/widgets/snack_bar.h"
#include "features/printing/domain/printer_providers.h"
#include "features/printing/presentation/widgets/wrapping_button_row.h"

#include <QtCore/QPointer>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// One form row: the label in the kit's column beside the field.
QWidget* printerSettingRow(const QString& label, QWidget* child, QWidget* parent) {
  return new FormRow(label, child, FormRow::Label::beside, parent);
}

// A labelled text field of the card, its label beside it.
QLineEdit* printerTextField(const QString& label, const QString& hint, QBoxLayout* column, QWidget* parent) {
  auto* field = new FormTextField(label, FormRow::Label::beside, hint, parent);
  column->addWidget(field);
  return field->lineEdit();
}

// A spinner laid over a button while its own action runs, in place of its text.
BusyIndicator* spinnerOn(QPushButton* button) {
  // The spinner is a child of the button and sits in a layout of its own inside it, so it stays
  // centred when the button is resized. It starts hidden; showSpinner() reveals it.
  auto* spinner = new BusyIndicator(18, 2, button);
  spinner->hide();
  auto* layout = new QHBoxLayout(button);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(spinner, 0, Qt::AlignCenter);
  return spinner;
}

// Text and spinner occupy the same spot, so one is removed while the other shows. The caller
// passes the text because the button no longer holds it while the spinner is on.
void showSpinner(QPushButton* button, BusyIndicator* spinner, const QString& text, bool on) {
  if (!button || !spinner) return;
  button->setText(on ? QString() : text);
  spinner->setVisible(on);
}

// Shared by the constructor and refresh(), which puts the text back when an action ends; a literal
// changed in one place only would alter the button after its first refresh.
const QString kTestConnectionText = QStringLiteral("Probar conexión");
const QString kPrintTestText = QStringLiteral("Imprimir prueba");
const QString kSearchText = QStringLiteral("Buscar");

}  // namespace

// The widgets are built first and filled last: refresh() dereferences the rows, the drop-down and
// the buttons without null checks, so it can run only once they all exist.
PrinterSettingsCard::PrinterSettingsCard(Scope& scope, QWidget* parent)
    : QFrame(parent),
      selected_(scope.read(selectedPrinterProvider)),
      network_(scope.read(networkPrinterServiceProvider)),
      usb_(scope.read(usbPrinterServiceProvider)),
      bluetooth_(scope.read(bluetoothPrinterServiceProvider)) {
  // The style sheet below selects the frame by this name. Without it the border and background
  // would also reach child labels, since QLabel is itself a QFrame.
  setObjectName(QStringLiteral("printerSettingsCard"));
  const auto paintCard = [this] {
    const AppTheme theme = AppTheme::of(this);
    setStyleSheet(QStringLiteral("QFrame#printerSettingsCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(theme.colors.surface.name(), theme.colors.outlineVariant.name()));
  };
  paintCard();
  redrawOnThemeChange(this, paintCard);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(12);
  column->addWidget(new SectionLabel(QStringLiteral("IMPRESORA DE BOLETAS"), false, this));

  // The integer value of each connection type identifies its segment; the handler below casts it
  // back, so both sides must use the same enum.
  connection_ = new PillSegmentedControl(
      {{QVariant(int(PrinterConnectionType::network)), QStringLiteral("Red (LAN/IP)"), std::nullopt},
       {QVariant(int(PrinterConnectionType::usb)), QStringLiteral("USB"), std::nullopt},
       {QVariant(int(PrinterConnectionType::bluetooth)), QStringLiteral("Bluetooth"), std::nullopt}},
      QVariant(int(type_)), this);
  connect(connection_, &PillSegmentedControl::changed, this,
          [this](const QVariant& v) { onConnectionChanged(static_cast<PrinterConnectionType>(v.toInt())); });
  column->addWidget(printerSettingRow(QStringLiteral("Conexión"), connection_, this));

  name_ = printerTextField(QStringLiteral("Nombre"), QStringLiteral("Ej: Caja 1"), column, this);

  networkRows_ = new QWidget(this);
  auto* networkColumn = new QVBoxLayout(networkRows_);
  networkColumn->setContentsMargins(0, 0, 0, 0);
  networkColumn->setSpacing(12);
  ip_ = printerTextField(QStringLiteral("Dirección IP"), QStringLiteral("192.168.1.50"), networkColumn, networkRows_);
  port_ = printerTextField(QStringLiteral("Puerto"), QString(), networkColumn, networkRows_);
  port_->setText(QStringLiteral("9100"));
  // Lets only digits be typed, and also an empty field; the range 1 to 65535 is checked later in
  // readForm().
  port_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), port_));
  column->addWidget(networkRows_);

  auto* discovery = new QWidget(this);
  auto* discoveryLayout = new QHBoxLayout(discovery);
  discoveryLayout->setContentsMargins(0, 0, 0, 0);
  discoveryLayout->setSpacing(8);
  picker_ = new QComboBox(discovery);
  picker_->setPlaceholderText(QStringLiteral("Selecciona una impresora"));
  fitServerChoices(picker_, 12);
  // activated fires for a choice made by the user, not for changes made by code, so refilling the
  // list in refresh() does not overwrite chosen_. The index refers to shown_, which has the same
  // order as the entries.
  connect(picker_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0 && index < shown_.size()) chosen_ = shown_[index];
  });
  discoveryLayout->addWidget(picker_, 1);
  // Takes the place of the drop-down while there is nothing to offer; refresh() shows one or the
  // other.
  noPrinters_ = new QLabel(QStringLiteral("Sin impresoras — pulsa Buscar"), discovery);
  setThemedTextColor(noPrinters_, [](const AppTheme& theme) { return theme.colors.onSurfaceVariant; });
  discoveryLayout->addWidget(noPrinters_, 1);
  search_ = new QPushButton(kSearchText, discovery);
  search_->setProperty("variant", QStringLiteral("text"));
  searchSpinner_ = spinnerOn(search_);
  connect(search_, &QPushButton::clicked, this, [this] { scan(); });
  discoveryLayout->addWidget(search_);
  discoveryRow_ = printerSettingRow(QStringLiteral("Impresora"), discovery, this);
  column->addWidget(discoveryRow_);

  auto* buttons = new WrappingButtonRow(8);
  // Forgets the printer: the kit's delete (named, trash icon, error colour, never the
  // keyboard's first stop), asked before it acts.
  remove_ = makeDeleteButton(QStringLiteral("Eliminar"), this);
  remove_->setObjectName(QStringLiteral("RemovePrinterButton"));
  testConnection_ = new QPushButton(kTestConnectionText, this);
  testConnection_->setProperty("variant", QStringLiteral("text"));
  testSpinner_ = spinnerOn(testConnection_);
  printTest_ = new QPushButton(kPrintTestText, this);
  printTest_->setProperty("variant", QStringLiteral("text"));
  printSpinner_ = spinnerOn(printTest_);
  save_ = new QPushButton(QStringLiteral("Guardar"), this);
  save_->setProperty("variant", QStringLiteral("filled"));
  // The order here is the order on screen, from left to right and then line by line when the row
  // wraps.
  for (auto* b : {remove_, testConnection_, printTest_, save_}) buttons->addWidget(b);
  column->addLayout(buttons);
  connect(remove_, &QPushButton::clicked, this, [this] { confirmRemove(); });
  connect(testConnection_, &QPushButton::clicked, this, [this] { testConnection(); });
  connect(printTest_, &QPushButton::clicked, this, [this] { printTest(); });
  connect(save_, &QPushButton::clicked, this, [this] { save(); });

  // The stored selection can arrive or change after construction, so prefilling is tried again
  // here; refresh() then updates the delete button, which depends on whether a printer is stored.
  connect(selected_.get(), &NotifierBase::changed, this, [this] {
    prefill();
    refresh();
  });
  prefill();
  refresh();
}

PrinterSettingsCard::~PrinterSettingsCard() = default;

// Compares name and address only. A stored device carries the user's label and a discovered one
// may not, yet both must count as the same printer.
bool PrinterSettingsCard::sameDevice(const PrinterDevice& a, const PrinterDevice& b) {
  return a.name == b.name && a.address == b.address;
}

// Copies the stored printer into the form once, the first time one is found. Later changes of the
// selection, including the card's own save, leave the fields alone so that typed text is not
// overwritten.
void PrinterSettingsCard::prefill() {
  const auto& saved = selected_->state();
  if (prefilled_ || !saved) return;
  prefilled_ = true;
  // Network printers are stored by readForm() with the typed name as the device name and an empty
  // label, so the name is the fallback.
  name_->setText(saved->label.isEmpty() ? saved->name : saved->label);
  type_ = saved->connectionType;
  connection_->setSelected(QVariant(int(type_)));
  if (type_ == PrinterConnectionType::network) {
    ip_->setText(saved->address);
    port_->setText(QString::number(saved->port));
  } else {
    // A discovered printer has no fields for its address; it is kept whole as the choice, and
    // refresh() offers it even before a search.
    chosen_ = saved;
  }
}

// Brings the widgets in line with the state. It can be called repeatedly, because the drop-down is
// rebuilt from scratch and the rest is simply set again.
void PrinterSettingsCard::refresh() {
  const bool network = type_ == PrinterConnectionType::network;
  networkRows_->setVisible(network);
  discoveryRow_->setVisible(!network);

  // The choice must stay selectable even when the last search did not find it, so it is put first.
  // With A chosen and B and C discovered, the list becomes A, B, C; with B chosen it stays B, C.
  shown_ = discovered_;
  if (chosen_ && std::none_of(discovered_.begin(), discovered_.end(),
                              [this](const PrinterDevice& d) { return sameDevice(d, *chosen_); }))
    shown_.prepend(*chosen_);
  picker_->clear();
  for (const auto& p : shown_) picker_->addItem(serverChoice(p.name));
  // Stays -1 when nothing is chosen, which leaves the drop-down without a selection and shows its
  // placeholder. Otherwise the first match wins, so in A, B, C with B chosen it becomes 1.
  int current = -1;
  if (chosen_)
    for (int i = 0; i < shown_.size() && current < 0; ++i)
      if (sameDevice(shown_[i], *chosen_)) current = i;
  picker_->setCurrentIndex(current);
  picker_->setVisible(!shown_.isEmpty());
  noPrinters_->setVisible(shown_.isEmpty());

  const bool busy = isBusy();
  // There is something to delete only when a printer is stored, whatever the form holds.
  remove_->setVisible(selected_->state().has_value());
  testConnection_->setVisible(network);
  // Any running action locks these four, so a test cannot be started twice or overlap a save. The
  // search button is locked only by a search.
  for (auto* b : {remove_, testConnection_, printTest_, save_}) b->setEnabled(!busy);
  search_->setEnabled(!scanning_);
  showSpinner(search_, searchSpinner_, kSearchText, scanning_);
  showSpinner(testConnection_, testSpinner_, kTestConnectionText, testing_);
  showSpinner(printTest_, printSpinner_, kPrintTestText, printing_);
}

// Results belong to one kind of connection, so the discovered list is emptied on a switch. The
// name, address and port fields keep their text.
void PrinterSettingsCard::onConnectionChanged(PrinterConnectionType type) {
  type_ = type;
  connection_->setSelected(QVariant(int(type)));
  discovered_.clear();
  // A choice of another kind would otherwise be saved under the new type by readForm(). Going from
  // USB to network and back therefore ends with no printer chosen.
  if (chosen_ && chosen_->connectionType != type) chosen_.reset();
  refresh();
}

Future<QList<PrinterDevice>> PrinterSettingsCard::discover() {
  switch (type_) {
    case PrinterConnectionType::usb: return usb_->listPrinters();
    case PrinterConnectionType::bluetooth: return bluetooth_->listPrinters();
    case PrinterConnectionType::network: break;
  }
  // Network printers are typed in, so there is nothing to look for: the caller gets a finished
  // future with an empty list.
  return readyFuture(QList<PrinterDevice>());
}

// The flag is set before refresh() so that the button locks and spins during the search. Both
// outcomes must clear it, or the four action buttons would stay disabled too.
void PrinterSettingsCard::scan() {
  scanning_ = true;
  refresh();
  onUi(
      discover(), this,
      [this](const QList<PrinterDevice>& found) {
        scanning_ = false;
        discovered_ = found;
        // Swaps the chosen device for its freshly discovered copy. When the search does not find
        // it, the choice is kept and refresh() puts it first in the list.
        if (chosen_)
          for (const auto& d : found)
            if (sameDevice(d, *chosen_)) chosen_ = d;
        refresh();
        if (found.isEmpty()) snack(QStringLiteral("No se encontraron impresoras. Empareja/instala una primero."));
      },
      [this](const Failure& failure) {
        // A failed search leaves the earlier results and the choice as they were.
        scanning_ = false;
        refresh();
        snack(failure.message(), true);
      });
}

// Gives the device the form describes, or none after telling the user what is missing; callers
// just stop on none. It stores nothing.
std::optional<PrinterDevice> PrinterSettingsCard::readForm() {
  if (type_ == PrinterConnectionType::network) {
    const QString ip = ip_->text().trimmed();
    if (ip.isEmpty()) {
      snack(QStringLiteral("Ingresa la dirección IP de la impresora."), true);
      return std::nullopt;
    }
    bool ok = false;
    // toInt() reports failure for an empty field and for a number too large for an int, while 0
    // and 70000 convert but fall outside the range.
    const int port = port_->text().trimmed().toInt(&ok);
    if (!ok || port < 1 || port > 65535) {
      snack(QStringLiteral("Puerto inválido."), true);
      return std::nullopt;
    }
    const QString name = name_->text().trimmed();
    return PrinterDevice{name.isEmpty() ? QStringLiteral("Impresora") : name, QString(), PrinterConnectionType::network,
                         ip, port};
  }
  if (!chosen_) {
    snack(QStringLiteral("Selecciona una impresora."), true);
    return std::nullopt;
  }
  // The device keeps the name it was discovered under, since sameDevice() relies on it, and the
  // typed name becomes its label. The port is not asked for here, so the default fills the field.
  return PrinterDevice{chosen_->name, name_->text().trimmed(), type_, chosen_->address, PrinterDevice::kDefaultPort};
}

// Storing can throw; the message is then shown as an error and the form keeps its contents for
// another attempt.
void PrinterSettingsCard::save() {
  const auto device = readForm();
  if (!device) return;
  try {
    selected_->select(*device);
  } catch (...) {
    snack(Failure::from(std::current_exception()).message(), true);
    return;
  }
  snack(QStringLiteral("Impresora guardada."));
}

// Prints with the form's device, saved or not. The services differ by connection type but their
// futures end in the same two callbacks, each of which clears the flag before refreshing.
void PrinterSettingsCard::printTest() {
  const auto device = readForm();
  if (!device) return;
  printing_ = true;
  refresh();
  QFuture<void> sent;
  switch (device->connectionType) {
    case PrinterConnectionType::usb: sent = usb_->printTest(*device); break;
    case PrinterConnectionType::bluetooth: sent = bluetooth_->printTest(*device); break;
    case PrinterConnectionType::network: sent = network_->printTest(*device); break;
  }
  onUi(
      sent, this,
      [this] {
        printing_ = false;
        refresh();
        snack(QStringLiteral("Ticket de prueba enviado."));
      },
      [this](const Failure& failure) {
        printing_ = false;
        refresh();
        snack(failure.message(), true);
      });
}

// Needs only the address and port. Its button is visible for network printers alone, so readForm()
// takes them from the typed fields.
void PrinterSettingsCard::testConnection() {
  const auto device = readForm();
  if (!device) return;
  testing_ = true;
  refresh();
  onUi(
      network_->testConnection(device->address, device->port), this,
      [this] {
        testing_ = false;
        refresh();
        snack(QStringLiteral("Conexión exitosa."));
      },
      [this](const Failure& failure) {
        testing_ = false;
        refresh();
        snack(failure.message(), true);
      });
}

void PrinterSettingsCard::confirmRemove() {
  // The question names the printer by the name field as it stands, and falls back to a general
  // sentence when that is blank.
  const QString name = name_->text().trimmed();
  const QString text = name.isEmpty()
                           ? QStringLiteral("Esta impresora dejará de usarse en este equipo.")
                           : QStringLiteral("«%1» dejará de usarse en este equipo.").arg(name);
  // The answer comes later, when the card may already be destroyed; the guarded pointer is then
  // null and nothing is removed.
  QPointer<PrinterSettingsCard> self(this);
  onAnswer(confirmDestructive(this, {QStringLiteral("Eliminar impresora"), text, QStringLiteral("Eliminar"), 420,
                                     QStringLiteral("ConfirmRemovePrinter"), QStringLiteral("ConfirmRemovePrinterButton")}),
           this, [self](bool yes) {
             if (self && yes) self->remove();
           });
}

// The stored selection is cleared first, so if that throws the form still shows the printer.
void PrinterSettingsCard::remove() {
  try {
    selected_->clear();
  } catch (...) {
    snack(Failure::from(std::current_exception()).message(), true);
    return;
  }
  // Returns the fields to their starting values but keeps the connection type and the discovered
  // printers, so another one can be picked without a new search.
  name_->clear();
  ip_->clear();
  port_->setText(QStringLiteral("9100"));
  chosen_.reset();
  refresh();
  snack(QStringLiteral("Impresora eliminada."));
}

// Results can arrive after the card has been hidden, for instance when the user has moved to
// another page; those messages are dropped.
void PrinterSettingsCard::snack(const QString& text, bool error) {
  if (!isVisible()) return;
  SnackBar::show(this, text, error ? SnackBarKind::error : SnackBarKind::neutral);
}

}  // namespace morvia
