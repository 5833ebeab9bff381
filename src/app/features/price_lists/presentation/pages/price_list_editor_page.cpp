/*
 * Builds the editor's widgets once in the constructor and from then on redraws them from the
 * notifier's state. Input goes one way: a field, a chip or the item panel changes the draft
 * through the notifier, the notifier reports a change, and render() writes the new state back into
 * the widgets. Saving and deleting are chains of callbacks (question, answer, request, result), so
 * each step that runs later checks the state it needs again. saving_ and deleted_ belong to the
 * page and not to the draft; the first disables the bar's buttons, the second lets the page close
 * without a question.
 */
#include "features/price_lists/presentation/pages/price_list_editor_page.h"

#include "core/providers/core_providers.h"
#include "core/providers/on_ui.h"
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/utils/peso_input.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/focus_rules.h"
#include "core/widgets/server_text.h"
#include "core/widgets/small_views.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/initial_focus.h"
#include "features/price_lists/domain/price_list_exception.h"
#include "features/price_lists/domain/price_list_texts.h"
#include "features/price_lists/presentation/widgets/price_list_dialogs.h"
#include "features/price_lists/presentation/widgets/price_list_item_panel.h"
#include "features/price_lists/presentation/widgets/price_widgets_support.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace morvia {

namespace {

// Each opening of the editor starts from the server's list: an editor left behind by an
// earlier page of the same id is dropped with its unsaved changes.
std::shared_ptr<PriceListEditorNotifier> freshEditor(Scope& scope, const QString& id) {
  scope.invalidate(priceListEditorProvider, id);
  return scope.read(priceListEditorProvider, id);
}

// The chips fit one row of a shop's stores; a list the server says applies in more is
// named by its count past these (the picker shows every one).
constexpr qsizetype kStoreChips = 8;

// Only a PriceListException carries a message meant to be shown here; for other failures the user
// reads the sentence the caller passes as `otherwise`.
QString messageOf(const Failure& failure, const QString& otherwise) {
  return failure.is<PriceListException>() ? failure.message() : otherwise;
}

}  // namespace

// The widgets are all created before the first render(), which uses most of them without a null
// check. A widget added later has to be built above that call.
PriceListEditorPage::PriceListEditorPage(Scope& scope, AppRouter& router, const QString& id, QWidget* parent)
    : QWidget(parent),
      router_(router),
      id_(id),
      notifier_(freshEditor(scope, id)),
      lists_(scope.read(priceListsProvider)),
      stores_(scope.read(orgStoresProvider)) {
  setObjectName(QStringLiteral("PriceListEditorPage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The bar: back, title with the summary below it, delete, save.
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("PriceListEditorBar"));
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(8, 8, 16, 8);
  barRow->setSpacing(8);
  auto* back = new QToolButton(bar);
  back->setObjectName(QStringLiteral("BackButton"));
  back->setText(QStringLiteral("←"));
  back->setToolTip(QStringLiteral("Volver"));
  back->setAutoRaise(true);
  back->setFixedSize(40, 40);
  connect(back, &QToolButton::clicked, this, &PriceListEditorPage::requestLeave);
  barRow->addWidget(back);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(0);
  title_ = priceLabel(QString(), AppTextStyles::headerTitle(), bar);
  summary_ = new QLabel(bar);
  applyTextStyle(summary_, AppTextStyles::productSub());
  summary_->setTextFormat(Qt::RichText);
  titles->addWidget(title_);
  titles->addWidget(summary_);
  barRow->addLayout(titles, 1);
  // Deleting the list is named as such, with the trash icon: a red × in the bar's corner
  // read as closing the editor.
  delete_ = new QPushButton(QStringLiteral("Eliminar lista"), bar);
  delete_->setObjectName(QStringLiteral("DeleteListButton"));
  delete_->setProperty("variant", "text");
  markDestructive(delete_);
  connect(delete_, &QPushButton::clicked, this, &PriceListEditorPage::deleteList);
  barRow->addWidget(delete_);
  save_ = new QPushButton(QStringLiteral("Guardar"), bar);
  save_->setObjectName(QStringLiteral("SaveListButton"));
  save_->setProperty("variant", "filled");
  save_->setAutoDefault(false);
  // The ring is a child of the button but sits in no layout, so render() and resizeEvent() place
  // it by hand.
  saveRing_ = new BusyIndicator(16, 2, save_);
  saveRing_->hide();
  connect(save_, &QPushButton::clicked, this, &PriceListEditorPage::save);
  barRow->addWidget(save_);
  column->addWidget(bar);

  body_ = new QStackedWidget(this);
  auto* loading = new QWidget(body_);
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addWidget(new BusyIndicator(40, 4, loading), 0, Qt::AlignCenter);
  // This page must stay the first one added: render() selects the loading view by index 0, while
  // the other two are selected by pointer.
  body_->addWidget(loading);
  failed_ = priceLabel(QString(), AppTextStyles::bodyMedium(), body_);
  failed_->setObjectName(QStringLiteral("EditorFailed"));
  failed_->setAlignment(Qt::AlignCenter);
  failed_->setWordWrap(true);
  body_->addWidget(failed_);

  // Loaded: the header card and the item panel in one scrolling column.
  auto* content = new QWidget;
  auto* contentColumn = new QVBoxLayout(content);
  contentColumn->setContentsMargins(16, 12, 16, 32);
  contentColumn->setSpacing(16);
  auto* card = new QFrame(content);
  card->setProperty("card", true);
  auto* cardColumn = new QVBoxLayout(card);
  cardColumn->setContentsMargins(20, 16, 20, 16);
  cardColumn->setSpacing(8);
  auto* nameLabel = priceLabel(QStringLiteral("Nombre"), AppTextStyles::labelSmall(), card);
  cardColumn->addWidget(nameLabel);
  name_ = new QLineEdit(card);
  name_->setObjectName(QStringLiteral("ListNameField"));
  name_->setPlaceholderText(QStringLiteral("Ej.: Aeropuerto, Mayorista"));
  // textEdited fires for the user's typing and not for setText(), so filling the field from the
  // draft in renderHeader() does not come back as an edit.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { notifier_->setName(text); });
  cardColumn->addWidget(name_);
  cardColumn->addSpacing(4);
  cardColumn->addWidget(new SectionLabel(QStringLiteral("SE APLICA EN"), false, card));
  chips_ = new QWidget(card);
  chipsRow_ = new QHBoxLayout(chips_);
  chipsRow_->setContentsMargins(0, 0, 0, 0);
  chipsRow_->setSpacing(8);
  cardColumn->addWidget(chips_);
  noStores_ = priceLabel(QStringLiteral("Sin sucursales la lista no se aplica en ninguna caja."),
                         AppTextStyles::productSub(), card);
  cardColumn->addWidget(noStores_);
  tax_ = new QCheckBox(QStringLiteral("Los precios incluyen impuestos"), card);
  tax_->setObjectName(QStringLiteral("IncludeTaxBox"));
  // toggled, unlike textEdited above, fires for changes made by code as well. That is why
  // renderHeader() blocks the box's signals while it sets the mark.
  connect(tax_, &QCheckBox::toggled, this, [this](bool on) { notifier_->setIncludeTax(on); });
  cardColumn->addWidget(tax_);
  taxHint_ = priceLabel(QString(), AppTextStyles::productSub(), card);
  taxHint_->setContentsMargins(28, 0, 0, 0);
  taxHint_->setWordWrap(true);
  cardColumn->addWidget(taxHint_);
  contentColumn->addWidget(card);
  // The panel gets the same notifier as the page, so both work on one draft, and a price set there
  // also updates the counter and the summary here.
  panel_ = new PriceListItemPanel(notifier_, scope.read(priceListCatalogSourceProvider), scope.read(clockProvider), content);
  contentColumn->addWidget(panel_);
  contentColumn->addStretch(1);
  auto* scroll = new QScrollArea(body_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(new DesktopConstrained(content, 1100));
  loaded_ = scroll;
  body_->addWidget(loaded_);
  column->addWidget(body_, 1);

  // The draft and the stores each lead to a full render(). lists_ has no connection because its
  // names are read only at the moment a dialog opens.
  connect(notifier_.get(), &NotifierBase::changed, this, &PriceListEditorPage::render);
  connect(stores_.get(), &NotifierBase::changed, this, &PriceListEditorPage::render);
  // The draft knows what is unsaved; a price still in its field joins it before the
  // question, so ←, Escape and leaving by any button ask alike.
  watchPageForDiscard(this, {.changed = [this] { return hasUnsavedDraft(); }});
  // Draws the state the notifier holds already; the connections above report only what changes
  // afterwards.
  render();
  // The summary, the store chips and the delete icon take their colours in render.
  redrawOnThemeChange(this, [this] { render(); });
  // Asked for after the connection above is made, so the arrival of the stores redraws the chips.
  // Until then stores() is empty and "+ Sucursal" stays disabled.
  stores_->ensureLoaded();
}

PriceListEditorPage::~PriceListEditorPage() = default;

// Gives an empty list while the stores are loading and also after an error, so callers can't tell
// these from an organisation without stores.
QList<StoreEntity> PriceListEditorPage::stores() const {
  const auto& v = stores_->state();
  return v.hasValue() && !v.hasError() ? v.value() : QList<StoreEntity>{};
}

// Maps list id to name for the store picker and the save confirmation. Without a loaded value the
// map is empty, and the dialogs open all the same.
QHash<QString, QString> PriceListEditorPage::listNames() const {
  QHash<QString, QString> names;
  const auto& v = lists_->state();
  if (v.hasValue())
    for (const auto& list : v.value()) names.insert(list.id, list.name);
  return names;
}

// Redraws the whole page from the current state and can be called at any time after construction.
// Whoever changes saving_ must call it, since that flag is not part of the notifier and its change
// is not reported.
void PriceListEditorPage::render() {
  const auto& value = notifier_->state();
  const bool loaded = value.kind() == PriceListEditorValue::Kind::Data;
  const PriceListEditorState* state = loaded ? &value.value() : nullptr;
  // Once loaded, the draft's own id decides and not the id the page was opened with: a page opened
  // with an empty id shows a title and a delete button as soon as its draft has an id. Before
  // that, id_ is the only hint.
  const bool isNew = state ? !state->draft.id().has_value() : id_.isEmpty();

  // The title shows loadedName() and not name(), so it does not follow the typing in the name
  // field.
  setServerText(title_, isNew ? QStringLiteral("Nueva lista de precios")
                               : state ? state->draft.loadedName() : QStringLiteral("Lista de precios"));
  setPriceTone(title_, PriceTone::normal);
  summary_->setVisible(state != nullptr);
  delete_->setVisible(state && !isNew);
  delete_->setEnabled(!saving_);
  delete_->setIcon(appIcon(AppIcon::trash, priceToneColor(this, PriceTone::error), 18));
  delete_->setStyleSheet(QStringLiteral("color: %1;").arg(priceToneColor(this, PriceTone::error).name()));
  // With 3 pending changes the button reads "Guardar (3)", with none just "Guardar". Whether it
  // can be pressed depends on isDirty() below and not on this count.
  const int pending = state ? pendingCount(state->draft) : 0;
  save_->setText(saving_ ? QString()
                         : pending >= 1 ? QStringLiteral("Guardar (") + QString::number(pending) + QLatin1Char(')')
                                        : QStringLiteral("Guardar"));
  // The text is empty while saving, which would let the button shrink around nothing; the minimum
  // width keeps room for the ring.
  save_->setMinimumWidth(saving_ ? 110 : 0);
  saveRing_->setVisible(saving_);
  // Centres the 16 px ring: in a button 110 px wide its left edge is at (110 - 16) / 2 = 47.
  saveRing_->move((save_->width() - 16) / 2, (save_->height() - 16) / 2);
  save_->setEnabled(state && state->draft.isDirty() && !saving_);

  // Without data there is no draft to read, so the method ends here with either the error or the
  // loading view, and the header card is left untouched.
  if (!state) {
    if (value.hasError()) {
      failed_->setText(messageOf(value.error(), QStringLiteral("No se pudo abrir la lista.")));
      setPriceTone(failed_, PriceTone::muted);
      body_->setCurrentWidget(failed_);
    } else {
      body_->setCurrentIndex(0);
    }
    return;
  }
  const auto summary = editorSummary(state->draft);
  // The label is set to rich text for the two colours, so both parts are escaped: a "<" in them
  // must appear as a character and not start a tag.
  summary_->setText(QStringLiteral("<span style=\"color:%1\">%2</span><span style=\"color:%3; font-weight:600\">%4</span>")
                        .arg(priceToneColor(this, PriceTone::muted).name(), summary.plain.toHtmlEscaped(),
                             priceToneColor(this, PriceTone::primary).name(), summary.pending.toHtmlEscaped()));
  renderHeader(*state);
  body_->setCurrentWidget(loaded_);
}

// Brings the header card in line with the draft. The chips are thrown away and rebuilt on each
// call, while the name field is written only once.
void PriceListEditorPage::renderHeader(const PriceListEditorState& state) {
  const auto& draft = state.draft;
  // Filled on the first loaded render only. setText() moves the cursor to the end, so repeating it
  // on each change would disturb someone typing in the middle of the name; after this the field
  // leads and the draft follows.
  if (!nameFilled_) {
    nameFilled_ = true;
    name_->setText(draft.name());
  }
  // takeAt() hands over the layout item, which is deleted at once, but the widget waits for
  // deleteLater(): this render may have been started by a click on the remove button of one of
  // these very chips, and that button must outlive its own signal.
  while (auto* item = chipsRow_->takeAt(0)) {
    if (auto* w = item->widget()) w->deleteLater();
    delete item;
  }
  const QList<StoreEntity> orgStores = stores();
  // Names and ids are paired by position below: names[i] labels the chip that removes
  // storeIds()[i]. storeNames() therefore has to keep the draft's order and give an entry for a
  // deleted store too.
  const QStringList names = storeNames(draft.storeIds(), orgStores, QStringLiteral("Sucursal eliminada"), kStoreChips);
  const qsizetype shown = names.size();
  for (qsizetype i = 0; i < shown; ++i) {
    auto* chip = new QFrame(chips_);
    chip->setObjectName(QStringLiteral("StoreChip"));
    chip->setProperty("card", true);
    // The #StoreChip selector keeps the border on the frame; a rule without a selector would pass
    // down to the label and the button inside it.
    chip->setStyleSheet(QStringLiteral("#StoreChip { border-radius: 16px; border: 1px solid %1; }")
                            .arg(priceToneColor(this, PriceTone::muted).name()));
    auto* chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(12, 2, 4, 2);
    chipRow->setSpacing(4);
    auto* label = priceLabel(QString(), AppTextStyles::productName(), chip);
    setServerText(label, names[i]);
    label->setObjectName(QStringLiteral("StoreChipName"));
    chipRow->addWidget(label);
    auto* remove = new QToolButton(chip);
    remove->setToolTip(QStringLiteral("Quitar sucursal"));
    markDestructive(remove);
    remove->setAutoRaise(true);
    remove->setIcon(appIcon(AppIcon::close, priceToneColor(this, PriceTone::muted), 16));
    const QString id = draft.storeIds()[i];
    // The click comes long after this render, so the lambda holds a copy of the id and reads the
    // draft afresh. Using the list of this render would bring back stores removed in the meantime.
    connect(remove, &QToolButton::clicked, this, [this, id] {
      if (notifier_->state().kind() != PriceListEditorValue::Kind::Data) return;
      QStringList ids = notifier_->state().value().draft.storeIds();
      ids.removeAll(id);
      notifier_->setStores(ids);
    });
    chipRow->addWidget(remove);
    chipsRow_->addWidget(chip);
  }
  // With 11 stores and 8 names shown, the label reads "y 3 más". These stores have no remove
  // button here and are taken out through the picker.
  if (const qsizetype more = draft.storeIds().size() - shown; more > 0) {
    auto* rest = priceLabel(QStringLiteral("y ") + formatThousands(more) + QStringLiteral(" más"),
                            AppTextStyles::productSub(), chips_);
    rest->setObjectName(QStringLiteral("MoreStoresLabel"));
    setPriceTone(rest, PriceTone::muted);
    chipsRow_->addWidget(rest);
  }
  auto* add = new QPushButton(QStringLiteral("+ Sucursal"), chips_);
  add->setObjectName(QStringLiteral("AddStoreChip"));
  add->setProperty("chip", true);
  add->setAutoDefault(false);
  add->setEnabled(!orgStores.isEmpty());
  connect(add, &QPushButton::clicked, this, &PriceListEditorPage::pickStores);
  chipsRow_->addWidget(add);
  chipsRow_->addStretch(1);

  noStores_->setVisible(draft.storeIds().isEmpty());
  setPriceTone(noStores_, PriceTone::error);
  {
    // Without the block, setChecked() would emit toggled and call setIncludeTax() on the notifier
    // in the middle of a render.
    const QSignalBlocker block(tax_);
    tax_->setChecked(draft.includeTax());
  }
  tax_->setEnabled(draft.canToggleIncludeTax());
  taxHint_->setText(!draft.canToggleIncludeTax() ? QStringLiteral("Guarda los precios pendientes antes de cambiar esto.")
                    : draft.includeTax()         ? QStringLiteral("Tecleas el precio con IVA; el neto se calcula.")
                                                 : QStringLiteral("Tecleas el neto; el precio con IVA se calcula y es el que cobra la caja."));
  setPriceTone(taxHint_, PriceTone::muted);
}

// The panel turns wide at exactly kWideFrom: 980 px is wide, 979 is not. The ring is created after
// save_, so a ring that is not null means the button exists too.
void PriceListEditorPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool wide = width() >= kWideFrom;
  if (panel_) panel_->setWide(wide);
  if (saveRing_) saveRing_->move((save_->width() - 16) / 2, (save_->height() - 16) / 2);
}

// A focused child sees the key first; Escape gets here only if the child ignores it, and then acts
// like the back button.
void PriceListEditorPage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    requestLeave();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PriceListEditorPage::snack(const QString& text) { SnackBar::show(this, text); }

// Leaves without asking; the question belongs to requestLeave(). If the router has nothing to pop,
// it goes to the overview route instead.
void PriceListEditorPage::leave() {
  if (router_.canPop()) {
    router_.pop();
  } else {
    router_.go(QStringLiteral("/catalog/prices"));
  }
}

// False while loading, after a failed load and after a delete, so in these cases the page closes
// with no question.
bool PriceListEditorPage::hasUnsavedDraft() const {
  const auto& v = notifier_->state();
  if (deleted_ || v.kind() != PriceListEditorValue::Kind::Data) return false;
  // A refused price left in its field is typed work too.
  return v.value().draft.isDirty() || (panel_ && panel_->firstRefusedPrice());
}

void PriceListEditorPage::requestLeave() {
  leaveAfterAsking(this, [this] { leave(); });
}

void PriceListEditorPage::pickStores() {
  const auto& v = notifier_->state();
  if (v.kind() != PriceListEditorValue::Kind::Data) return;
  const auto& draft = v.value().draft;
  onAnswer(
      showStorePicker(this, draft.id(), listNames(), draft.storeIds(), stores()), this,
      [this](std::optional<QStringList> chosen) {
        // No value leaves the stores as they are. A value with an empty list is a real answer and
        // takes the list out of every store.
        if (chosen) notifier_->setStores(*chosen);
      });
}

// Saves in steps: commit the focused field, check the name, check the prices, ask for
// confirmation, then send. A check that fails ends the save with a message and moves the keyboard
// to the field concerned.
void PriceListEditorPage::save() {
  // A price field commits on losing the focus: take it away and let that run first.
  if (auto* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
  // Queued, so the draft is read on a later turn of the event loop, after the focus change has
  // been handled. With `this` as context the call is dropped if the page is destroyed first.
  QMetaObject::invokeMethod(
      this,
      [this] {
        const auto& v = notifier_->state();
        if (v.kind() != PriceListEditorValue::Kind::Data || saving_) return;
        const PriceListDraft draft = v.value().draft;
        const QString name = draft.name().trimmed();
        // Tested on the trimmed name, so a name of spaces counts as empty. The trimmed text is
        // used for the confirmation only; notifier_->save() takes no name from here.
        if (name.isEmpty()) {
          snack(QStringLiteral("Ponle un nombre a la lista."));
          // The keyboard goes where the refusal is mended, never onto the bar's buttons.
          keyboardToRefusedField(name_);
          return;
        }
        // A refused price stays in its field outside the draft's changes, so going on would save
        // the list without it. The message names the product and the reason.
        if (const auto refused = panel_ ? panel_->firstRefusedPrice() : std::nullopt) {
          snack(QStringLiteral("Revisa el precio de ") + serverText(refused->itemName) + QStringLiteral(": ") +
                readPesos(refused->text).problem);
          panel_->focusRefusedPrice();
          return;
        }
        onAnswer(
            confirmSavePriceList(this, name, saveConfirmationLines(draft, stores(), listNames())), this,
            [this](bool yes) {
              // Asked again because time has passed since the first check: another confirmation
              // may have been accepted while this one was open.
              if (!yes || saving_) return;
              // Set before render(), which then shows the ring and disables save and delete. Both
              // outcomes below must clear it and render again, or the bar would stay locked.
              saving_ = true;
              render();
              onUi(
                  notifier_->save(), this,
                  [this](const PriceListEntity&) {
                    saving_ = false;
                    render();
                    snack(QStringLiteral("Lista guardada."));
                  },
                  [this](const Failure& failure) {
                    saving_ = false;
                    render();
                    snack(messageOf(failure, QStringLiteral("No se pudo guardar. Revisa la conexión.")));
                  });
            });
      },
      Qt::QueuedConnection);
}

void PriceListEditorPage::deleteList() {
  const auto& v = notifier_->state();
  // A draft without an id has no stored list to delete, and a delete must not start while a save
  // is on its way.
  if (v.kind() != PriceListEditorValue::Kind::Data || !v.value().draft.id() || saving_) return;
  onAnswer(
      confirmDeletePriceList(this, v.value().draft.asLoaded()), this,
      [this](bool yes) {
        if (!yes) return;
        onUi(
            notifier_->deleteList(), this,
            [this] {
              deleted_ = true;  // leaving after a delete does not ask
              leave();
            },
            [this](const Failure& failure) {
              snack(messageOf(failure, QStringLiteral("No se pudo eliminar. Revisa la conexión.")));
            });
      });
}

}  // namespace morvia
