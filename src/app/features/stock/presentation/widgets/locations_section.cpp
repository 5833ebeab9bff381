/*
 * Draws and edits a store's locations straight from the notifier's state, keeping no copy of the
 * list. A save, a menu entry or a drop calls the notifier, whose changed signal runs rebuild(),
 * and rebuild() throws the card's contents away and draws them again. What must outlive a redraw,
 * such as which location is open, the typed name, the chosen type and a running save, therefore
 * lives in members and not in widgets. Saves and activations go through run(), which holds busy_
 * until the server answers; drops go through dropRow(), which has a flag of its own.
 */
#include "features/stock/presentation/widgets/locations_section.h"

#include "core/providers/on_ui.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/form_scroll_area.h"
#include "core/widgets/server_text.h"
#include "core/widgets/snack_bar.h"
#include "features/stock/presentation/providers/locations_notifier.h"
#include "features/stock/presentation/providers/stock_providers.h"
#include "features/stock/presentation/widgets/stock_views.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// Stands in editing_ where a location's id would be, so one optional tells three states apart: no
// editor, a new location, an existing one.
const QString kNew = QStringLiteral("__new__");

// The grip of a row: pressing it and letting go over another row moves the row there.
class DragHandle : public QLabel {
 public:
  DragHandle(std::function<void(QPoint)> onDrop, QWidget* parent) : QLabel(parent), onDrop_(std::move(onDrop)) {
    setObjectName(QStringLiteral("DragHandle"));
    setText(QStringLiteral("⠿"));
    setCursor(Qt::OpenHandCursor);
    setToolTip(QStringLiteral("Arrastrar"));
  }

 protected:
  // The base handler is not called, so the event stays accepted and the press does not reach the
  // row underneath. Qt then sends the release to this handle too, even when the pointer is over
  // another row by then.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) {
      pressed_ = true;
      setCursor(Qt::ClosedHandCursor);
    }
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A release counts only after a left press on this same handle. It is kept from the row as
    // well, which would otherwise take the end of a drag for a tap and open its editor.
    if (!pressed_ || event->button() != Qt::LeftButton) return;
    pressed_ = false;
    setCursor(Qt::OpenHandCursor);
    // Global coordinates, because the receiver compares the point with other rows, each of which
    // has its own origin.
    const QPoint global = event->globalPosition().toPoint();
    // The drop may delete this row: call last.
    auto drop = onDrop_;
    drop(global);
  }

 private:
  std::function<void(QPoint)> onDrop_;
  bool pressed_ = false;
};

// A row that opens its editor when tapped.
class TappableRow : public QFrame {
 public:
  TappableRow(std::function<void()> onTap, QWidget* parent) : QFrame(parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  // Letting go outside the row cancels the tap, as with a button.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setProperty("divider", true);  // the theme's divider colour, not Qt's black line
  line->setFrameShape(QFrame::HLine);
  line->setObjectName(QStringLiteral("LocationDivider"));
  return line;
}

QLabel* styled(const QString& text, const TextStyle& style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  applyTextStyle(label, style);
  return label;
}

// A stock failure's own message; another error's text, cut to the server's message.
QString messageOf(const Failure& failure) {
  // Works on the text alone. For "Failure(code: 7, message: Name in use, details: none)" it skips
  // the 9 characters of "message: " and stops at the next comma, which gives "Name in use".
  // Without the marker the whole text is returned; without a comma after it, all the rest.
  const QString text = failure.message();
  const qsizetype at = text.indexOf(QStringLiteral("message: "));
  if (at < 0) return text;
  const QString rest = text.mid(at + 9);
  const qsizetype comma = rest.indexOf(QLatin1Char(','));
  return comma < 0 ? rest : rest.left(comma);
}

}  // namespace

// Builds the fixed frame once: header, help, card and add button. Later redraws touch only the
// contents of card_ and whether the button is enabled.
LocationsSection::LocationsSection(Scope& scope, QString storeId, QWidget* parent)
    : QWidget(parent), scope_(scope), storeId_(std::move(storeId)), notifier_(scope.read(locationsProvider)) {
  setObjectName(QStringLiteral("LocationsSection"));
  const auto colors = AppTheme::of(this).colors;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  auto* header = new QHBoxLayout();
  header->addWidget(styled(QStringLiteral("Ubicaciones"), AppTextStyles::headerTitle(), this));
  auto* instant = styled(QStringLiteral("se guardan al instante"), AppTextStyles::labelSmall(), this);
  instant->setProperty("muted", true);
  header->addWidget(instant, 0, Qt::AlignBaseline);
  header->addStretch();
  column->addLayout(header);
  auto* help = styled(QStringLiteral("Áreas donde se guarda el stock de esta sucursal. Hace falta al menos una para recibir "
                                     "mercadería. Con varias, arrástralas para fijar el orden de descuento: las ventas "
                                     "salen primero de la de arriba."),
                      AppTextStyles::productSub(), this);
  help->setWordWrap(true);
  help->setProperty("muted", true);
  column->addWidget(help);

  auto* card = new QFrame(this);
  card->setObjectName(QStringLiteral("LocationsCard"));
  card->setProperty("card", true);
  // The rows' layout. Its parentWidget() is the card frame, which the drawing methods use as the
  // parent of what they add.
  card_ = new QVBoxLayout(card);
  card_->setContentsMargins(0, 4, 0, 4);
  card_->setSpacing(0);
  column->addWidget(card);

  addButton_ = new QPushButton(QStringLiteral("Agregar ubicación"), this);
  addButton_->setObjectName(QStringLiteral("AddLocationButton"));
  addButton_->setProperty("variant", QStringLiteral("outlined"));
  addButton_->setIcon(appIcon(AppIcon::add, colors.primary, 18));
  // Inside a dialog a push button is auto-default, so Enter typed in a field could click it. The
  // editor's buttons switch this off for the same reason, since Enter there already saves.
  addButton_->setAutoDefault(false);
  connect(addButton_, &QPushButton::clicked, this, [this] { openEditor(kNew, QString(), QStringLiteral("warehouse")); });
  column->addWidget(addButton_, 0, Qt::AlignLeft);
  column->addStretch();

  // Connected before the first draw and the load, so no change of state between them is missed.
  connect(notifier_.get(), &NotifierBase::changed, this, [this] { rebuild(); });
  rebuild();
  // The load starts after the first frame; until then the shared state shows.
  QTimer::singleShot(0, this, [this] { runUnawaited(notifier_->load(storeId_), this, QStringLiteral("locations load"), {}); });
}

// Redraws the card from the notifier's state and the editor members. It may run at any moment,
// also while a name is being typed, so anything the editor must keep has to be in a member before
// this is called.
void LocationsSection::rebuild() {
  // rows_ and editorBox_ point at widgets that clearLayout() is about to remove, so they are
  // emptied first. The early returns below then leave no stale pointers behind.
  rows_.clear();
  editorBox_ = nullptr;
  clearLayout(card_);
  // Off while any editor is open, which keeps a second one from being started from here.
  addButton_->setEnabled(!editing_.has_value());
  const LocationsState& state = notifier_->state();
  if (state.kind == LocationsState::Kind::loading) {
    card_->addWidget(new BusyIndicator(20, 2, card_->parentWidget()), 0, Qt::AlignCenter);
    return;
  }
  if (state.kind == LocationsState::Kind::error) {
    auto* errorRow = new QWidget(card_->parentWidget());
    errorRow->setObjectName(QStringLiteral("LocationsErrorRow"));
    auto* line = new QHBoxLayout(errorRow);
    auto* text = new QLabel(QStringLiteral("No se pudieron cargar las ubicaciones."), errorRow);
    text->setProperty("role", QStringLiteral("error"));
    line->addWidget(text, 1);
    auto* retry = new QPushButton(QStringLiteral("Reintentar"), errorRow);
    retry->setProperty("variant", QStringLiteral("text"));
    connect(retry, &QPushButton::clicked, this,
            [this] { runUnawaited(notifier_->load(storeId_), this, QStringLiteral("locations load"), {}); });
    line->addWidget(retry);
    card_->addWidget(errorRow);
    return;
  }
  const QList<LocationEntity>& locations = state.locations;
  // An empty optional also differs from kNew, so the message shows when no editor is open. With a
  // new location being typed it gives way to the editor drawn at the end.
  if (locations.isEmpty() && editing_ != kNew) {
    auto* none = new QLabel(QStringLiteral("Esta sucursal no tiene ninguna ubicación."), card_->parentWidget());
    none->setObjectName(QStringLiteral("NoLocations"));
    none->setProperty("role", QStringLiteral("error"));
    none->setContentsMargins(12, 8, 12, 8);
    card_->addWidget(none);
    return;
  }
  // Counted over the whole list, not just the rows drawn, so the last active location is
  // recognised even when inactive ones fill the page.
  const auto activeCount = std::count_if(locations.begin(), locations.end(), [](const LocationEntity& l) { return l.active; });
  // With a single location there is no order to set, so it gets neither a number nor a grip.
  const bool several = locations.size() >= 2;
  int position = 0;
  // A page of rows at a time: a store of thousands of locations costs the form a page.
  const qsizetype shown = std::min<qsizetype>(locations.size(), shownRows_);
  for (qsizetype i = 0; i < shown; ++i) {
    const LocationEntity& l = locations[i];
    if (i > 0) card_->addWidget(divider(card_->parentWidget()));
    // Numbers count active locations only. With A active, B inactive and C active, A shows 1°, B
    // nothing and C 2°.
    if (l.active) ++position;
    // The editor takes the place of the row it edits. For a plain row, position 0 means no number,
    // and the grips are gone while an editor is open.
    QWidget* row = editing_ == l.id ? editor()
                                    : rowFor(l, i, several && l.active ? position : 0, l.active && activeCount == 1,
                                             several && !editing_.has_value());
    // The editor is appended as well, so an index in rows_ is the same index in the list of
    // locations. dropIndexAt() and dropRow() depend on that.
    rows_.append(row);
    card_->addWidget(row);
  }
  if (shown < locations.size()) {
    auto* more = new QPushButton(QStringLiteral("Cargar más"), card_->parentWidget());
    more->setObjectName(QStringLiteral("MoreLocationsButton"));
    more->setProperty("variant", QStringLiteral("text"));
    more->setAutoDefault(false);
    // With 120 locations the card shows 50, then 100, then all 120, and the button is no longer
    // drawn. shownRows_ is a member, so later redraws keep the rows already asked for.
    connect(more, &QPushButton::clicked, this, [this] {
      shownRows_ += kLocationsPage;
      rebuild();
    });
    card_->addWidget(divider(card_->parentWidget()));
    card_->addWidget(more, 0, Qt::AlignHCenter);
  }
  // A new location is typed below the list. Its editor stays out of rows_, because it has no index
  // in the list yet.
  if (editing_ == kNew) {
    if (!locations.isEmpty()) card_->addWidget(divider(card_->parentWidget()));
    card_->addWidget(editor());
  }
}

// index is the place in the full list, used for drops; position is the number shown, which skips
// inactive locations. The two differ as soon as an inactive one stands above.
QWidget* LocationsSection::rowFor(const LocationEntity& l, qsizetype index, int position, bool onlyActive, bool draggable) {
  const auto colors = AppTheme::of(this).colors;
  // The location is captured by value here and in the menu below: the reference points into the
  // notifier's list, which can be replaced while the row still exists.
  auto* row = new TappableRow([this, l] { openEditor(l.id, l.name, l.type); }, card_->parentWidget());
  row->setObjectName(QStringLiteral("LocationRow"));
  row->setProperty("locationId", l.id);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(12, 8, 4, 8);
  line->setSpacing(10);
  if (draggable) {
    // index is fixed when the row is drawn. That holds because every redraw makes new grips with
    // the indexes of the new order.
    line->addWidget(new DragHandle([this, index](QPoint global) { dropRow(index, dropIndexAt(global)); }, row));
  }
  if (position > 0) {
    auto* number = styled(QString::number(position) + QStringLiteral("°"), AppTextStyles::productName(), row);
    number->setObjectName(QStringLiteral("LocationPosition"));
    line->addWidget(number);
  }
  const QColor tone = l.active ? colors.onSurface : colors.onSurfaceVariant;
  auto* icon = new QLabel(row);
  icon->setPixmap(locationTypeIcon(l.type, tone, 20, devicePixelRatioF()));
  line->addWidget(icon);
  // The name and the code are the server's: one cut line each, plain.
  QLabel* name = serverLine(l.name, row);
  applyTextStyle(name, AppTextStyles::productName().withColor(tone));
  name->setObjectName(QStringLiteral("LocationName"));
  name->setMinimumWidth(40);
  // The width hint is ignored, so a long name cannot widen the row. It takes what the code and the
  // menu leave, but never less than the 40 pixels above.
  name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  line->addWidget(name, 1);
  if (!l.active) {
    auto* inactive = styled(QStringLiteral("Inactiva"), AppTextStyles::labelSmall(), row);
    inactive->setProperty("muted", true);
    line->addWidget(inactive);
  }
  QLabel* code = serverLine(l.code, row);
  applyTextStyle(code, AppTextStyles::labelSmall());
  code->setObjectName(QStringLiteral("LocationCode"));
  code->setProperty("muted", true);
  line->addWidget(code);

  auto* actions = new QToolButton(row);
  actions->setObjectName(QStringLiteral("LocationActions"));
  actions->setText(QStringLiteral("⋮"));
  actions->setToolTip(QStringLiteral("Acciones"));
  actions->setPopupMode(QToolButton::InstantPopup);
  actions->setAutoRaise(true);
  auto* menu = new QMenu(actions);
  connect(menu->addAction(QStringLiteral("Editar")), &QAction::triggered, this,
          [this, l] { openEditor(l.id, l.name, l.type); });
  if (!l.active) {
    connect(menu->addAction(QStringLiteral("Reactivar")), &QAction::triggered, this, [this, l] { setActive(l, true); });
  } else if (onlyActive) {
    // The last active location cannot be switched off from here. A disabled entry stands in place
    // of the action and says why.
    menu->addAction(QStringLiteral("Es la única activa"))->setEnabled(false);
  } else {
    connect(menu->addAction(QStringLiteral("Desactivar")), &QAction::triggered, this, [this, l] { setActive(l, false); });
  }
  actions->setMenu(menu);
  line->addWidget(actions);
  return row;
}

// Builds the editor purely from name_, type_, nameRefusal_ and busy_, so a redraw in the middle of
// an edit brings back the same contents.
QWidget* LocationsSection::editor() {
  auto* box = new QWidget(card_->parentWidget());
  box->setObjectName(QStringLiteral("LocationEditor"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(12, 10, 12, 10);
  auto* field = new QLineEdit(name_, box);
  field->setObjectName(QStringLiteral("LocationNameField"));
  field->setPlaceholderText(QStringLiteral("Bodega, Vitrina, Refrigerado…"));
  field->setAccessibleName(QStringLiteral("Nombre"));
  connect(field, &QLineEdit::returnPressed, this, [this] { save(); });
  column->addWidget(styled(QStringLiteral("Nombre"), AppTextStyles::labelSmall(), box));
  column->addWidget(field);
  // An empty name is refused here, under the field, which keeps the keyboard; the message
  // goes once a name is typed.
  auto* refusal = new QLabel(nameRefusal_, box);
  refusal->setObjectName(QStringLiteral("LocationNameError"));
  refusal->setProperty("role", QStringLiteral("error"));
  refusal->setWordWrap(true);
  refusal->setVisible(!nameRefusal_.isEmpty());
  column->addWidget(refusal);
  // The message is hidden in place. A rebuild() here would replace the field under the user's
  // cursor on a keystroke. Spaces alone do not clear it, since save() trims the name and would
  // refuse it again.
  connect(field, &QLineEdit::textChanged, this, [this, refusal](const QString& text) {
    name_ = text;
    if (!text.trimmed().isEmpty() && !nameRefusal_.isEmpty()) {
      nameRefusal_.clear();
      refusal->hide();
    }
  });
  column->addWidget(styled(QStringLiteral("Tipo"), AppTextStyles::labelSmall(), box));
  // Two to a row: in one row the types ran past a dialog's width.
  auto* types = new QGridLayout();
  types->setHorizontalSpacing(8);
  types->setVerticalSpacing(8);
  // A button group is exclusive by default, so checking one type unchecks the previous one.
  auto* group = new QButtonGroup(box);
  const auto colors = AppTheme::of(this).colors;
  for (const auto& t : locationTypes()) {
    auto* choice = new QPushButton(QIcon(locationTypeIcon(t.value, colors.onSurface, 18, devicePixelRatioF())), t.label, box);
    choice->setObjectName(QStringLiteral("LocationType_") + t.value);
    choice->setCheckable(true);
    choice->setChecked(t.value == type_);
    choice->setProperty("variant", QStringLiteral("outlined"));
    choice->setAutoDefault(false);
    group->addButton(choice);
    connect(choice, &QPushButton::clicked, this, [this, value = t.value] { type_ = value; });
    // The button is already in the group, so its index is the size less one. The third has index
    // 2, which puts it in row 1, column 0.
    const int at = static_cast<int>(group->buttons().size()) - 1;
    types->addWidget(choice, at / 2, at % 2);
  }
  column->addLayout(types);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancelar"), box);
  cancel->setObjectName(QStringLiteral("LocationCancel"));
  cancel->setProperty("variant", QStringLiteral("text"));
  cancel->setEnabled(!busy_);
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, [this] { closeEditor(); });
  buttons->addWidget(cancel);
  auto* primary = new QPushButton(editing_ == kNew ? QStringLiteral("Agregar") : QStringLiteral("Guardar"), box);
  primary->setObjectName(QStringLiteral("LocationSave"));
  primary->setProperty("variant", QStringLiteral("filled"));
  primary->setEnabled(!busy_);
  primary->setAutoDefault(false);
  connect(primary, &QPushButton::clicked, this, [this] { save(); });
  buttons->addWidget(primary);
  if (busy_) buttons->addWidget(new BusyIndicator(16, 2, box));
  column->addLayout(buttons);
  // The store's form around it counts no change for an editor that only opened: the
  // editor asks on its own Escape when it holds one, and saves on its own button.
  box->setProperty("notAnEdit", true);
  editorBox_ = box;
  // Must come after the whole editor is built, since findChildren() sees only the widgets that
  // exist now. A field added later would let Escape through to the form around it.
  for (QWidget* w : box->findChildren<QWidget*>()) w->installEventFilter(this);
  // The whole editor comes into view, its label, field and buttons, not just the field
  // (the field alone, scrolled to, opened on the view's edge with the rest below it), and
  // stays there while the store's dialog grows to hold it.
  QTimer::singleShot(0, field, [field, box] {
    // The timer is bound to the field. If a redraw destroys the editor first, this does not run
    // and neither pointer is used.
    field->setFocus(Qt::OtherFocusReason);
    keepInView(box, 16);
  });
  return box;
}

// Opens a new or an existing location alike. The starting name and type are kept apart from the
// edited ones so that editorChanged() can tell whether something would be lost.
void LocationsSection::openEditor(const QString& id, const QString& name, const QString& type) {
  editing_ = id;
  name_ = name;
  type_ = type;
  startName_ = name;
  startType_ = type;
  nameRefusal_.clear();
  rebuild();
}

void LocationsSection::closeEditor() {
  editing_.reset();
  name_.clear();
  nameRefusal_.clear();
  editorBox_ = nullptr;
  rebuild();
}

bool LocationsSection::editorChanged() const {
  // Compared by value, not by whether a key was pressed: "Bodega " against "Bodega" is no change,
  // nor is a type switched and then switched back.
  return editing_ && (name_.trimmed() != startName_.trimmed() || type_ != startType_);
}

bool LocationsSection::eventFilter(QObject* watched, QEvent* event) {
  // While a change is with the server, Escape is not handled here and goes on as usual, so the
  // editor stays to receive the result.
  if (event->type() != QEvent::KeyPress || !editing_ || !editorBox_ || busy_) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // The keypad flag is masked out because it says only where the key sits. Escape with Shift, Ctrl
  // or Alt is left alone.
  if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || !editorBox_->isAncestorOf(widget)) return false;
  if (!editorChanged()) {
    closeEditor();
    return true;
  }
  QPointer<LocationsSection> self(this);
  onAnswer(confirmDiscardChanges(this), this, [self](bool yes) {
    if (self && yes) self->closeEditor();
  });
  // The key is consumed whatever the answer will be; otherwise the form around the section would
  // act on the same Escape.
  return true;
}

void LocationsSection::save() {
  // Enter in the field calls this directly, so disabling the button is not enough to stop a second
  // save.
  if (busy_ || !editing_) return;
  const QString name = name_.trimmed();
  if (name.isEmpty()) {
    // Nothing to add: said under the field, where the next key goes.
    nameRefusal_ = QStringLiteral("Escribe el nombre de la ubicación.");
    // Redraws the editor with the refusal under the field, and editor() gives the new field the
    // focus again.
    rebuild();
    return;
  }
  const QList<LocationEntity>& locations = notifier_->state().locations;
  if (*editing_ == kNew) {
    QSet<QString> taken;
    for (const auto& l : locations) taken.insert(l.code);
    // The codes already in use go into deriving the new one. The last value is the sort order:
    // with three locations the new one is sent with 3.
    run(notifier_->create(storeId_, {name, deriveLocationCode(name, taken), type_, locations.size()}));
    return;
  }
  for (const auto& l : locations) {
    // Only the name and the type can be edited here. Code, order and active flag are sent back as
    // they were, because an update carries the whole record.
    if (l.id == *editing_) run(notifier_->update(storeId_, l.id, {name, l.code, type_, l.sortOrder}, l.active));
  }
}

void LocationsSection::setActive(const LocationEntity& l, bool active) {
  if (busy_) return;
  run(notifier_->update(storeId_, l.id, {l.name, l.code, l.type, l.sortOrder}, active));
}

// Common path of create, update and activation. The first redraw shows the spinner and disables
// the editor's buttons.
void LocationsSection::run(QFuture<void> change) {
  busy_ = true;
  rebuild();
  onUi(
      std::move(change), this,
      [this] {
        // Cleared before closeEditor(), whose redraw reads it.
        busy_ = false;
        invalidateStoreLocations(scope_, storeId_);
        closeEditor();
      },
      [this](const Failure& failure) {
        // The editor is kept with its text so the user can correct it and try again. The flag goes
        // first, or the redraw would leave the buttons disabled.
        busy_ = false;
        rebuild();
        SnackBar::show(this, messageOf(failure), SnackBarKind::error);
      });
}

// Gives a gap between rows, not a row: the upper half of row i means before it, the lower half
// after it. With rows 40 high and touching, y = 50 is 10 into row 1 and gives 1, while y = 70 is
// past its middle and gives 2. Above the first row gives 0; the horizontal place does not matter.
qsizetype LocationsSection::dropIndexAt(const QPoint& globalPos) const {
  for (qsizetype i = 0; i < rows_.size(); ++i) {
    const QWidget* row = rows_[i];
    const QPoint local = row->mapFromGlobal(globalPos);
    if (local.y() < row->height() / 2) return i;
  }
  return rows_.size();
}

void LocationsSection::dropRow(qsizetype oldIndex, qsizetype newIndex) {
  // A copy, so the order compared and sent stays the same whatever happens to the notifier's state
  // meanwhile.
  const QList<LocationEntity> before = notifier_->state().locations;
  const QList<LocationEntity> moved = moveLocation(before, oldIndex, newIndex);
  // One move at a time: a drop while the last one is still with the server sends nothing.
  if (reordering_ || sameLocationOrder(before, moved)) return;
  // Apart from busy_, so a move under way does not disable an editor. Nothing is redrawn here:
  // rows follow the notifier's changed signal.
  reordering_ = true;
  onUi(
      notifier_->reorder(storeId_, moved), this,
      [this] {
        reordering_ = false;
        invalidateStoreLocations(scope_, storeId_);
      },
      [this](const Failure& failure) {
        reordering_ = false;
        SnackBar::show(this, messageOf(failure), SnackBarKind::error);
      });
}

}  // namespace morvia
