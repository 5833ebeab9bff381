/*
 * Builds the price lists' modal dialogs: confirming a save or a delete, choosing stores, and
 * adjusting many prices by a percentage. Apart from the delete question, which a shared helper
 * presents, they stack their widgets in one content column, hand it to an AppDialog and return a
 * future that is completed when the dialog closes. Closing one of these without an answer gives
 * the same result as cancelling: false or an empty optional. The dialogs only collect the choice;
 * applying it is left to the caller.
 */
#include "features/price_lists/presentation/widgets/price_list_dialogs.h"
#include "core/utils/number_text.h"

#include "core/widgets/app_icons.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/overlays.h"
#include "core/widgets/server_text.h"
#include "core/widgets/tick_list.h"
#include "core/widgets/initial_focus.h"
#include "features/price_lists/presentation/widgets/price_widgets_support.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>
#include <QtGui/QRegularExpressionValidator>

#include <memory>

namespace morvia {

namespace {

// A dialog under construction. The content has no parent until an AppDialog receives it, and the
// button row is in no layout yet: it must be added to the column last, so that it ends up below
// the rest.
struct DialogParts {
  QWidget* content = nullptr;
  QVBoxLayout* column = nullptr;
  QHBoxLayout* buttons = nullptr;
};

// `named`: the title holds a name (a list's), shown as the kit's one cut line; a name
// with line breaks made the title thousands of pixels tall and put the buttons out of reach.
DialogParts dialogFrame(const QString& title, int width, bool named = false) {
  DialogParts p;
  p.content = new QWidget;
  // A dialog of width 440 gets a content at least 392 wide.
  p.content->setMinimumWidth(width - 48);
  p.column = new QVBoxLayout(p.content);
  p.column->setContentsMargins(24, 24, 24, 16);
  p.column->setSpacing(12);
  auto* heading = new QLabel(p.content);
  heading->setProperty("role", "headerTitle");
  heading->setObjectName(QStringLiteral("DialogTitle"));
  if (named) {
    setServerText(heading, title);
  } else {
    // QLabel guesses the format by default and would read a title that looks like markup as rich
    // text.
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    heading->setText(title);
  }
  p.column->addWidget(heading);
  p.buttons = new QHBoxLayout;
  // The stretch goes in before the buttons, which pushes them to the right edge.
  p.buttons->addStretch(1);
  return p;
}

QPushButton* dialogButton(const QString& text, bool filled, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setProperty("variant", filled ? "filled" : "text");
  // Inside a QDialog push buttons are auto-default, and Enter in a field could press one of them.
  b->setAutoDefault(false);
  return b;
}

// Takes the two buttons from the caller, places the refusing one first and turns the dialog's end
// into a plain yes or no. The parts must be finished except for their button row, which is added
// here.
Future<bool> askYesNo(QWidget* context, DialogParts parts, int width, QPushButton* no, QPushButton* yes,
                       const char* objectName) {
  parts.buttons->addWidget(no);
  parts.buttons->addWidget(yes);
  parts.column->addLayout(parts.buttons);
  auto* dialog = new AppDialog(context, parts.content, width);
  dialog->setObjectName(QString::fromLatin1(objectName));
  QObject::connect(no, &QPushButton::clicked, dialog, [dialog] { dialog->finishWith(false); });
  QObject::connect(yes, &QPushButton::clicked, dialog, [dialog] { dialog->finishWith(true); });
  // A dialog closed without either button carries no value, and that counts as a no.
  return presentForResult<bool>(dialog).then([](const std::optional<bool>& answer) { return answer.value_or(false); });
}

QWidget* confirmLine(const ConfirmLine& line, QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setObjectName(QStringLiteral("ConfirmLine"));
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(10);
  auto* icon = new QLabel(row);
  // Colour and pixel ratio are read from the parent while the row is built. A warning line gets
  // the warning icon in the error colour, any other the info icon in the muted one.
  const QColor color = priceToneColor(parent, line.warning ? PriceTone::error : PriceTone::muted);
  icon->setPixmap(iconPixmap(line.warning ? AppIcon::warning : AppIcon::info, color, 18, parent->devicePixelRatioF()));
  icon->setFixedSize(18, 18);
  h->addWidget(icon, 0, Qt::AlignTop);
  // A line may name stores and lists: their names at most two cut lines.
  auto* text = priceLabel(QString(), AppTextStyles::bodyMedium(), row);
  text->setWordWrap(true);
  setServerText(text, line.text);
  text->setObjectName(QStringLiteral("ConfirmLineText"));
  h->addWidget(text, 1);
  return row;
}

}  // namespace

// Expects the name already trimmed, the form in which the editor's save() sends it, so that the
// question shows the name that will be stored.
Future<bool> confirmSavePriceList(QWidget* context, const QString& trimmedName, const QList<ConfirmLine>& lines) {
  DialogParts p = dialogFrame(saveConfirmationTitle(trimmedName), 440, true);
  // The lines keep the caller's order; with none, only the title and the buttons are shown.
  for (const auto& line : lines) p.column->addWidget(confirmLine(line, p.content));
  return askYesNo(context, p, 440, dialogButton(QStringLiteral("Volver"), false, p.content),
                  dialogButton(QStringLiteral("Guardar"), true, p.content), "ConfirmSavePriceList");
}

Future<bool> confirmDeletePriceList(QWidget* context, const PriceListEntity& list) {
  return confirmDestructive(context, {.title = deleteConfirmationTitle(list),
                                      .text = deleteConfirmationText(list),
                                      .confirmText = QStringLiteral("Eliminar"),
                                      .width = 440,
                                      .dialogName = QStringLiteral("ConfirmDeletePriceList"),
                                      .confirmName = QStringLiteral("ConfirmDeletePriceListYes")});
}

// Gives the ticked store ids, or an empty optional when cancelled. The two must be kept apart: an
// empty list is a real answer, meaning that no store uses the price list.
Future<std::optional<QStringList>> showStorePicker(QWidget* context, const std::optional<QString>& listId,
                                                    const QHash<QString, QString>& listNames,
                                                    const QStringList& storeIds, const QList<StoreEntity>& stores) {
  DialogParts p = dialogFrame(QStringLiteral("Sucursales"), 420);
  // A store list of any length: searched, a page of ticks at a time.
  QList<TickList::Item> items;
  items.reserve(stores.size());
  for (const auto& store : stores) items.append({store.id, store.name, QString()});
  auto* ticks = new TickList(items, storeIds, QStringLiteral("Buscar sucursal…"), QStringLiteral("StoreOption"), p.content);
  // A new list has no id, so its own id is empty here. Stores without a list are excluded by a
  // test of their own below, not by this comparison.
  const QString ownId = listId.value_or(QString());
  // Holds only the stores that use a different list. When list A is edited, a store on B gets an
  // entry, while one on A or on none does not and later shows no subtitle.
  QHash<QString, QString> usesList;
  for (const auto& store : stores)
    if (!store.priceListId.isEmpty() && store.priceListId != ownId) usesList.insert(store.id, store.priceListId);
  // The rows are built a page at a time, perhaps after this function has returned, so the lambda
  // keeps its own copies of both maps.
  ticks->setRowExtra([usesList, listNames](const TickList::Item& item, QCheckBox* box, QVBoxLayout* column, QWidget* row) {
    const auto other = usesList.constFind(item.id);
    if (other == usesList.constEnd()) return;
    // A list whose name the caller did not supply appears as "otra lista".
    const QString name = QLatin1Char('"') + listNames.value(*other, QStringLiteral("otra lista")) + QLatin1Char('"');
    auto* sub = new QLabel(row);
    applyTextStyle(sub, AppTextStyles::productSub());
    sub->setObjectName(QStringLiteral("StoreOptionSubtitle"));
    sub->setContentsMargins(28, 0, 0, 0);
    column->addWidget(sub);
    // A store uses at most one list, so ticking it here takes it from its present one: the
    // subtitle goes from Usa "B" in the muted tone to Deja de usar "B" in the error tone, and back
    // when the tick is removed.
    const auto paint = [sub, name](bool ticked) {
      setServerText(sub, (ticked ? QStringLiteral("Deja de usar ") : QStringLiteral("Usa ")) + name);
      setPriceTone(sub, ticked ? PriceTone::error : PriceTone::muted);
    };
    // toggled reports only changes, and a row may start out ticked, so the first text is set by
    // hand.
    paint(box->isChecked());
    // The label is the connection's context, so the connection ends with it and never paints a
    // deleted label.
    QObject::connect(box, &QCheckBox::toggled, sub, paint);
  });
  p.column->addWidget(ticks);
  auto* cancel = dialogButton(QStringLiteral("Cancelar"), false, p.content);
  auto* done = dialogButton(QStringLiteral("Listo"), true, p.content);
  p.buttons->addWidget(cancel);
  p.buttons->addWidget(done);
  p.column->addLayout(p.buttons);
  auto* dialog = new AppDialog(context, p.content, 420);
  dialog->setObjectName(QStringLiteral("StorePickerDialog"));
  QObject::connect(cancel, &QPushButton::clicked, dialog, &ModalOverlay::dismiss);
  // The ticks are read at the moment of the click, so the answer holds the final choice.
  QObject::connect(done, &QPushButton::clicked, dialog, [dialog, ticks] { dialog->finishWith(ticks->ticked()); });
  return presentForResult<QStringList>(dialog);
}

// Asks for direction, percentage, base price and rounding, and gives them back as one
// BulkAdjustment. No price is changed here: the count serves only the title, and the tax flag only
// the example text.
Future<std::optional<BulkAdjustment>> showBulkAdjustDialog(QWidget* context, int count, bool includeTax) {
  const QString title = QStringLiteral("Ajustar ") + countText(count, QStringLiteral("precio"), QStringLiteral("precios"));
  DialogParts p = dialogFrame(title, 420);
  auto* directionRow = new QHBoxLayout;
  auto* up = new QPushButton(QStringLiteral("↑ Subir"), p.content);
  auto* down = new QPushButton(QStringLiteral("↓ Bajar"), p.content);
  for (auto* b : {up, down}) {
    b->setProperty("segmented", true);
    b->setCheckable(true);
    b->setAutoDefault(false);
    directionRow->addWidget(b, 1);
  }
  up->setObjectName(QStringLiteral("DirectionUp"));
  down->setObjectName(QStringLiteral("DirectionDown"));
  // Plain checkable buttons are independent of one another; the exclusive group makes them a pair
  // in which choosing one releases the other.
  auto* direction = new QButtonGroup(p.content);
  direction->setExclusive(true);
  direction->addButton(up);
  direction->addButton(down);
  up->setChecked(true);
  p.column->addLayout(directionRow);

  auto* percentLabel = priceLabel(QStringLiteral("Porcentaje"), AppTextStyles::labelSmall(), p.content);
  setPriceTone(percentLabel, PriceTone::muted);
  p.column->addWidget(percentLabel);
  auto* percentRow = new QHBoxLayout;
  auto* percent = new QLineEdit(p.content);
  percent->setObjectName(QStringLiteral("PercentField"));
  // Lets through digits, dots and commas in any order, so "1,,5" can be typed; whether the text is
  // a usable percentage is decided by readAdjustPercent. A minus sign cannot be entered, as the
  // direction comes from the buttons above.
  percent->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), percent));
  percent->setAlignment(Qt::AlignRight);
  percentRow->addWidget(percent, 1);
  percentRow->addWidget(priceLabel(QStringLiteral("%"), AppTextStyles::bodyMedium(), p.content));
  p.column->addLayout(percentRow);

  auto* baseLabel = priceLabel(QStringLiteral("Sobre"), AppTextStyles::labelSmall(), p.content);
  setPriceTone(baseLabel, PriceTone::muted);
  p.column->addWidget(baseLabel);
  // The two radio buttons share a parent, and Qt makes such siblings exclude each other without a
  // group.
  auto* general = new QRadioButton(QStringLiteral("El precio general"), p.content);
  auto* current = new QRadioButton(QStringLiteral("El precio actual de la lista"), p.content);
  general->setObjectName(QStringLiteral("BaseGeneral"));
  current->setObjectName(QStringLiteral("BaseCurrent"));
  general->setChecked(true);
  p.column->addWidget(general);
  p.column->addWidget(current);

  auto* roundingLabel = priceLabel(QStringLiteral("Redondeo"), AppTextStyles::labelSmall(), p.content);
  setPriceTone(roundingLabel, PriceTone::muted);
  p.column->addWidget(roundingLabel);
  auto* rounding = new QComboBox(p.content);
  rounding->setObjectName(QStringLiteral("RoundingMenu"));
  // The enum value travels as the item's data, so the choice is read back from there and not from
  // the row's position.
  for (const auto mode : kPriceRoundings) rounding->addItem(priceRoundingLabel(mode), static_cast<int>(mode));
  // This does depend on position: a different order in kPriceRoundings would change the default.
  rounding->setCurrentIndex(1);  // "A la decena"
  p.column->addWidget(rounding);

  auto* example = priceLabel(QString(), AppTextStyles::productSub(), p.content);
  example->setObjectName(QStringLiteral("AdjustExample"));
  example->setWordWrap(true);
  setPriceTone(example, PriceTone::muted);
  p.column->addWidget(example);

  auto* cancel = dialogButton(QStringLiteral("Cancelar"), false, p.content);
  auto* apply = dialogButton(QStringLiteral("Aplicar"), true, p.content);
  apply->setObjectName(QStringLiteral("ApplyButton"));
  p.buttons->addWidget(cancel);
  p.buttons->addWidget(apply);
  p.column->addLayout(p.buttons);

  // The direction is part of reading the percentage, so the result has to be read again when
  // either changes. It is empty while the text gives no usable percentage.
  const auto value = [percent, down] { return readAdjustPercent(percent->text(), down->isChecked()); };
  const auto chosenRounding = [rounding] { return static_cast<PriceRounding>(rounding->currentData().toInt()); };
  // Keeps the button and the example in step with the fields: Aplicar is enabled only while the
  // percentage can be read, and an empty example is hidden so that it leaves no gap.
  const auto redraw = [=] {
    const auto v = value();
    apply->setEnabled(v.has_value());
    example->setText(bulkAdjustExample(v, chosenRounding(), includeTax));
    example->setVisible(!example->text().isEmpty());
  };
  // Run once by hand, since nothing has changed yet and the button must start in the right state.
  redraw();
  QObject::connect(percent, &QLineEdit::textChanged, p.content, redraw);
  QObject::connect(direction, &QButtonGroup::buttonClicked, p.content, redraw);
  // The base radio buttons are not connected, because the example does not depend on them.
  QObject::connect(rounding, &QComboBox::currentIndexChanged, p.content, redraw);

  // The dialog itself closes with a mere int; the adjustment travels in this shared optional,
  // which both the click handler and the continuation below keep alive.
  auto result = std::make_shared<std::optional<BulkAdjustment>>();
  auto* dialog = new AppDialog(context, p.content, 420);
  dialog->setObjectName(QStringLiteral("BulkAdjustDialog"));
  QObject::connect(cancel, &QPushButton::clicked, dialog, &ModalOverlay::dismiss);
  QObject::connect(apply, &QPushButton::clicked, dialog, [=] {
    const auto v = value();
    // The percentage is read afresh on the click, and an unusable one leaves the dialog open
    // instead of dereferencing an empty optional.
    if (!v) return;
    *result = BulkAdjustment{*v, current->isChecked() ? AdjustBase::current : AdjustBase::general, chosenRounding()};
    // The 1 only says that Aplicar was used; its value is not looked at.
    dialog->finishWith(1);
  });
  // Lets the user type the percentage at once, the one field without a default.
  percent->setFocus();
  return presentForResult<int>(dialog).then([result](const std::optional<int>& closed) {
    // Without a closing value the dialog was cancelled, and the answer is empty.
    return closed ? *result : std::optional<BulkAdjustment>();
  });
}

}  // namespace morvia
