/*
 * Draws the page of one stock count and redraws it from the count's notifier. Each change runs
 * render(), which rebuilds the column as loading, failure, counting view or review. In the
 * counting view a scanned code, a picked product or a tapped line leads to the quantity dialog,
 * and its answer goes to the notifier to be saved. The review has a notifier of its own and
 * refills only its body through renderReview(). Applying drops the state of both, reads the count
 * again and so ends on the read-only result.
 */
#include "features/stock/presentation/pages/stock_count_page.h"

#include "core/utils/wire_text.h"
#include "core/providers/core_providers.h"
#include "core/providers/future_steps.h"
#include "core/providers/on_ui.h"
#include "core/providers/scope.h"
#include "core/router/app_router.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_labels.h"
#include "core/utils/money.h"
#include "core/widgets/app_shell/app_shell_page_bar.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/overlays.h"
#include "core/widgets/page_skeleton.h"
#include "core/widgets/search_sheets.h"
#include "core/widgets/small_views.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/initial_focus.h"
#include "core/widgets/number_field.h"
#include "database/app_database.h"
#include "database/daos/products_dao.h"
#include "database/database_providers.h"
#include "features/stock/domain/stock_count_rules.h"
#include "features/stock/presentation/providers/stock_count_providers.h"
#include "features/stock/presentation/providers/stock_providers.h"
#include "features/stock/presentation/widgets/pack_stock_tab.h"
#include "features/stock/presentation/widgets/stock_views.h"
#include "platform/future.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cstdlib>

namespace morvia {

namespace {

// A product missing from the map counts as "unit". That covers the time before the units have been
// read too, so rows can be drawn at once and are redrawn when the map arrives.
QString countUnitOf(const QMap<QString, QString>& units, const QString& productId) {
  return units.value(productId, QStringLiteral("unit"));
}

QString qtyText(int64_t quantity, const QString& unit) { return stockQtyText(quantity, unit, QString()); }

// A question with two answers in a dialog: true for `yes`, false for `no`, nothing when
// dismissed.
Future<std::optional<bool>> ask(QWidget* context, const QString& title, const QStringList& lines, const QString& no,
                                 const QString& yes, const char* name) {
  auto* content = new QWidget;
  content->setObjectName(QString::fromLatin1(name));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 24, 24, 16);
  column->setSpacing(8);
  column->addWidget(styledLabel(title, AppTextStyles::headerTitle(), content, "AskTitle"));
  for (const auto& line : lines) {
    auto* label = styledLabel(line, AppTextStyles::bodyMedium(), content, "AskLine");
    label->setWordWrap(true);
    column->addWidget(label);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* noButton = new QPushButton(no, content);
  noButton->setObjectName(QStringLiteral("AskNo"));
  noButton->setProperty("variant", "text");
  auto* yesButton = new QPushButton(yes, content);
  yesButton->setObjectName(QStringLiteral("AskYes"));
  yesButton->setProperty("variant", "filled");
  buttons->addWidget(noButton);
  buttons->addWidget(yesButton);
  column->addLayout(buttons);
  auto* dialog = new AppDialog(context, content, 460);
  // "No" gives an answer of false, while closing the dialog gives none. Both callers fold the two
  // together with value_or(false), so only the yes button leads on to cancelling or applying.
  QObject::connect(noButton, &QPushButton::clicked, dialog, [dialog] { dialog->finishWith(false); });
  QObject::connect(yesButton, &QPushButton::clicked, dialog, [dialog] { dialog->finishWith(true); });
  return presentForResult<bool>(dialog);
}

}  // namespace

// The form does not know the dialog around it: it reports through `done`, with a number from
// submit() or with nothing from "Cancelar", and the owner closes the dialog. `existing` fills the
// field when the product already has a figure.
CountQtyForm::CountQtyForm(const QString& productName, const QString& locationName, const QString& stockUnit,
                           const std::optional<int64_t>& existing, std::function<void(std::optional<int64_t>)> done,
                           QWidget* parent)
    : QWidget(parent), done_(std::move(done)) {
  setObjectName(QStringLiteral("CountQtyForm"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 16);
  column->addWidget(styledLabel(productName, AppTextStyles::headerTitle(), this, "QtyProduct"));
  column->addWidget(styledLabel(locationName, AppTextStyles::productSub(), this, "QtyLocation"));
  // A weighed unit changes the question and puts the unit beside the field, but the entry itself
  // is a whole number in both cases.
  const bool weighed = isWeighedStockUnit(stockUnit);
  column->addWidget(styledLabel(weighed ? QStringLiteral("¿Cuánto hay?") : QStringLiteral("¿Cuántas unidades hay?"),
                           AppTextStyles::sectionLabel(), this, "QtyLabel"));
  auto* line = new QHBoxLayout;
  field_ = new QLineEdit(existing ? QString::number(*existing) : QString(), this);
  field_->setObjectName(QStringLiteral("QtyField"));
  // Whole units: "1.000" is a thousand; a typed "1,5" stays for the message below,
  // never read as 15.
  new NumberField(field_, NumberField::Kind::Count);
  line->addWidget(field_, 1);
  if (weighed) line->addWidget(styledLabel(stockUnit, AppTextStyles::productSub(), this));
  column->addLayout(line);
  error_ = styledLabel(QString(), AppTextStyles::productSub().withColor(AppTheme::of(this).colors.error), this, "QtyError");
  error_->setWordWrap(true);
  error_->hide();
  column->addWidget(error_);
  // textEdited fires for the user's typing and not for setText, so the message goes away with the
  // first correction.
  connect(field_, &QLineEdit::textEdited, error_, &QWidget::hide);
  connect(field_, &QLineEdit::returnPressed, this, &CountQtyForm::submit);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
  cancel->setProperty("variant", "text");
  connect(cancel, &QPushButton::clicked, this, [this] { done_(std::nullopt); });
  auto* save = new QPushButton(QStringLiteral("Guardar"), this);
  save->setObjectName(QStringLiteral("QtySave"));
  save->setProperty("variant", "filled");
  connect(save, &QPushButton::clicked, this, &CountQtyForm::submit);
  buttons->addWidget(cancel);
  buttons->addWidget(save);
  column->addLayout(buttons);
  field_->setFocus();
}

// Runs on Enter and on "Guardar". The accepted number is handed over as the last act, because
// done_ closes the dialog that holds this form and no member may be touched after it.
void CountQtyForm::submit() {
  // An empty entry, or one that is no whole number the server could hold, keeps the
  // dialog open and says why.
  if (const auto quantity = readCountedQty(field_->text())) return done_(quantity);
  error_->setText(field_->text().trimmed().isEmpty() ? QStringLiteral("Escribe cuánto hay.")
                                                     : QStringLiteral("Escribe un número entero, sin decimales."));
  error_->show();
  // With the rejected text selected, the next key typed replaces it whole.
  field_->setFocus(Qt::OtherFocusReason);
  field_->selectAll();
}

StockCountPage::StockCountPage(Scope& scope, AppRouter& router, const QString& countId, QWidget* parent)
    : QWidget(parent), scope_(scope), router_(router), countId_(countId) {
  setObjectName(QStringLiteral("StockCountPage"));
  orgId_ = terminalStoreOf(scope).orgId;
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  // Every opening reads the count afresh.
  scope.invalidate(stockCountProvider, countId);
  // The page keeps this notifier for later reads and for its actions. It has to be read after the
  // invalidation above, or it could still hold the state of an earlier opening.
  notifier_ = scope.read(stockCountProvider, countId);
  connect(notifier_.get(), &NotifierBase::changed, this, &StockCountPage::render);
  // The units come later than the first drawing. They affect the quantity texts in both the
  // counting view and the review, hence a full render().
  readStockUnits(scope, this, [this](QMap<QString, QString> units) {
    units_ = std::move(units);
    render();
  });
  redrawOnThemeChange(this, [this] { render(); });
  // Connecting draws nothing by itself, so the state as it stands now, usually still loading, is
  // drawn here.
  render();
}

// Drops the count and its review from the scope when the page goes. Both are keyed by the count's
// id, so the state of other counts stays.
StockCountPage::~StockCountPage() {
  scope_.invalidate(stockCountProvider, countId_);
  scope_.invalidate(stockCountReviewProvider, countId_);
}

// When there is no page underneath to return to, the list of counts is opened instead.
void StockCountPage::leave() {
  if (router_.canPop()) router_.pop();
  else router_.go(QStringLiteral("/catalog/counts"));
}

// Rebuilds the whole column from the notifier's state; nothing is updated in place. The three
// pointers lead to widgets of the view being cleared, so they are reset first and set again only
// by the view that creates them. Other methods read null as "not on screen".
void StockCountPage::render() {
  clearLayout(column_);
  code_ = nullptr;
  apply_ = nullptr;
  reviewBody_ = nullptr;
  const auto& state = notifier_->state();
  // Every state of the page is the kit's page frame: the count loading, its failure,
  // the counting view (with its own empty list) and the review.
  if (state.isLoading() && !state.hasValue()) {
    auto* waiting = new QWidget;
    auto* waitingColumn = new QVBoxLayout(waiting);
    waitingColumn->setContentsMargins(0, 0, 0, 0);
    waitingColumn->addWidget(new BusyIndicator(40, 4, waiting), 1, Qt::AlignCenter);
    column_->addWidget(new PageSkeleton(router_, QStringLiteral("Inventario"), waiting, {}, 0, this), 1);
    return;
  }
  // A failure fills the page only when there is no value to show. When a reload is running or has
  // failed but an older value remains, the code goes on below and draws that value, so
  // state.value() can be read there.
  if (state.hasError() && !state.hasValue()) {
    auto* failed = styledLabel(state.error().message(), AppTextStyles::bodyMedium(), this, "CountFailed");
    failed->setAlignment(Qt::AlignCenter);
    failed->setWordWrap(true);
    auto* frame = new PageSkeleton(router_, QStringLiteral("Inventario"), failed, {}, 0, this);
    frame->pageBar()->setOnBack([this] { leave(); });
    column_->addWidget(frame, 1);
    return;
  }
  const auto& value = state.value();
  // The status comes before reviewShown_: a count that is no longer open shows its read-only
  // review whatever view the user was in.
  if (value.count.status != StockCountStatus::open) {
    column_->addWidget(review(value.count, true), 1);
  } else if (reviewShown_) {
    column_->addWidget(review(value.count, false), 1);
  } else {
    column_->addWidget(counting(value), 1);
    // Each redraw makes a new code field. Giving it the focus lets the next scan land there, for
    // instance after a line was saved.
    if (code_) code_->setFocus();
  }
}

// Gives the chosen location while the count still lists it, otherwise the first one. An id that
// has dropped out of the count therefore does no harm, and only a count without locations gives
// nothing.
std::optional<LocationEntity> StockCountPage::currentLocation(const StockCountEntity& count) const {
  if (locationId_) {
    for (const auto& l : count.locations) {
      if (l.id == *locationId_) return l;
    }
  }
  if (!count.locations.isEmpty()) return count.locations.first();
  return std::nullopt;
}

// A choice of the page alone: nothing is sent. The redraw marks the chip and lists the lines of
// that location.
void StockCountPage::chooseLocation(const QString& locationId) {
  locationId_ = locationId;
  render();
}

// The invalidation must come before render(), which reads the review's notifier: the lines may
// have changed since the last look, and the differences have to be computed from the present ones.
// Going back to counting needs no fresh review.
void StockCountPage::showReview(bool shown) {
  reviewShown_ = shown;
  if (shown) scope_.invalidate(stockCountReviewProvider, countId_);
  render();
}

// Builds the counting view and returns the frame around it. `state` is used for drawing only; the
// handlers keep copies of ids and lines or read notifier_ again at the click, because they run
// long after this call.
QWidget* StockCountPage::counting(const StockCountState& state) {
  const auto c = AppTheme::of(this).colors;
  const auto& count = state.count;
  auto* view = new QWidget;
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* menuButton = new QToolButton(this);
  menuButton->setObjectName(QStringLiteral("CountMenu"));
  menuButton->setText(QStringLiteral("⋮"));
  menuButton->setAutoRaise(true);
  // The button has no action of its own, so a press opens the menu directly.
  menuButton->setPopupMode(QToolButton::InstantPopup);
  menuButton->setFixedSize(40, 40);
  auto* menu = new QMenu(menuButton);
  menu->addAction(QStringLiteral("Cancelar inventario"), this, &StockCountPage::confirmCancel);
  menuButton->setMenu(menu);
  auto* frame = new PageSkeleton(router_, QStringLiteral("Contando"), view, {menuButton}, 0, this);
  frame->pageBar()->setOnBack([this] { leave(); });

  // What applying this count will touch.
  auto* banner = new QFrame(view);
  banner->setObjectName(QStringLiteral("ScopeBanner"));
  QColor tint = count.scopeAllLocations ? c.primary : c.tertiary;
  QColor back = tint;
  back.setAlphaF(0.12);
  // HexArgb keeps the 12 percent opacity, which the plain colour name would drop. The selector by
  // object name limits the background to the banner itself and leaves its label alone.
  banner->setStyleSheet(QStringLiteral("#ScopeBanner { background: %1; }").arg(back.name(QColor::HexArgb)));
  auto* bannerLine = new QHBoxLayout(banner);
  bannerLine->setContentsMargins(16, 8, 16, 8);
  bannerLine->addWidget(styledLabel(count.scopeAllLocations ? QStringLiteral("Toda la sucursal · el stock va a quedar en lo "
                                                                        "que cuentes")
                                                       : countScopeLabel(count) +
                                                             QStringLiteral(" · solo se ajustan estas ubicaciones"),
                               AppTextStyles::productSub().withColor(tint), banner, "ScopeBannerText"));
  column->addWidget(banner);

  const auto location = currentLocation(count);
  // With a single location there is nothing to choose: currentLocation() falls back to it.
  if (count.locations.size() >= 2) {
    auto* strip = new QWidget(view);
    strip->setObjectName(QStringLiteral("LocationStrip"));
    auto* stripLine = new QHBoxLayout(strip);
    stripLine->setContentsMargins(16, 10, 16, 0);
    stripLine->setSpacing(8);
    for (const auto& l : count.locations) {
      // The figure is the number of lines counted at that location, not of units: 12 lines in
      // "Bodega" give "Bodega · 12", and a location with none shows its bare name.
      const auto at = linesAt(state.lines, l.id).size();
      auto* choice = makeFilterChip(at > 0 ? l.name + QStringLiteral(" · ") + formatThousands(at) : l.name,
                                    location && location->id == l.id, strip);
      choice->setObjectName(QStringLiteral("LocationChoice"));
      connect(choice, &QPushButton::clicked, this, [this, id = l.id] { chooseLocation(id); });
      stripLine->addWidget(choice);
    }
    stripLine->addStretch();
    column->addWidget(strip);
  }

  auto* addRow = new QHBoxLayout;
  addRow->setContentsMargins(16, 10, 16, 6);
  addRow->setSpacing(8);
  code_ = new QLineEdit(view);
  code_->setObjectName(QStringLiteral("CountCodeField"));
  code_->setPlaceholderText(QStringLiteral("Escanea o escribe el código"));
  // The text is copied before the field is cleared, and the field is empty and focused before the
  // lookup starts, so the next code can be scanned while this one is still being looked up.
  connect(code_, &QLineEdit::returnPressed, this, [this] {
    const QString code = code_->text();
    code_->clear();
    code_->setFocus();
    resolveCode(code);
  });
  addRow->addWidget(code_, 1);
  auto* search = new QPushButton(QStringLiteral("Buscar producto"), view);
  search->setObjectName(QStringLiteral("CountSearch"));
  search->setProperty("variant", QStringLiteral("outlined"));
  search->setAutoDefault(false);
  // The count is read at the click, not when the view was built. The location is fixed before the
  // picker opens, so the quantity goes to the place that was chosen then. Without a location or an
  // organisation id no picker opens.
  connect(search, &QPushButton::clicked, this, [this] {
    const auto& st = notifier_->state();
    if (!st.hasValue()) return;
    const auto loc = currentLocation(st.value().count);
    if (!loc || orgId_.isEmpty()) return;
    QPointer<StockCountPage> self(this);
    onAnswer(openProductPicker(this, scope_, orgId_, {}, true), this,
             [self, loc](const std::optional<ProductEntity>& product) {
               if (!self || !product) return;
               const auto line = self->notifier_->state().value().lineFor(product->id, loc->id);
               self->askQty(line ? std::optional(line->countedQty) : std::nullopt, loc->id, loc->name, product->id,
                            product->name);
             });
  });
  addRow->addWidget(search);
  column->addLayout(addRow);

  QWidget* scroll = nullptr;
  auto* list = scrollingColumn(view, &scroll, 8, 0);
  // Rows belong to the widget inside the scroll area, the one that carries the layout. `scroll` is
  // the outer widget, which goes into the view's column further down.
  QWidget* inner = list->parentWidget();
  const auto lines = linesAt(state.lines, location ? std::optional(location->id) : std::nullopt);
  if (lines.isEmpty()) {
    // This stretch and the one after the loop centre the message in an empty list. When there are
    // lines only the later one is added, and it pushes the rows to the top.
    list->addStretch();
    list->addWidget(styledLabel(location ? QStringLiteral("Nada contado en ") + location->name
                                    : QStringLiteral("Escanea el primer producto"),
                           AppTextStyles::headerTitle(), inner, "EmptyCountingTitle"),
                    0, Qt::AlignHCenter);
    list->addWidget(styledLabel(QStringLiteral("Escanea o busca cada producto y anota cuántas unidades hay."),
                           AppTextStyles::productSub().withColor(c.onSurfaceVariant), inner),
                    0, Qt::AlignHCenter);
  }
  for (const auto& line : lines) {
    const QString unit = countUnitOf(units_, line.productId);
    // The tapped row asks again with its current figure and with the line's own location, not the
    // one marked in the strip. The line is captured by value, as the list it came from may be
    // replaced before the tap.
    auto* row = makeTapFrame(
        [this, line] {
          askQty(line.countedQty, line.locationId, line.locationName, line.productId, line.productName);
        },
        inner);
    row->setObjectName(QStringLiteral("CountLine"));
    row->setProperty("productId", line.productId);
    auto* rowLine = new QHBoxLayout(row);
    rowLine->setContentsMargins(0, 8, 0, 8);
    auto* texts = new QVBoxLayout;
    texts->addWidget(styledLabel(line.productName, AppTextStyles::productName(), row, "LineName"));
    texts->addWidget(styledLabel(joinPresent({line.productSku, line.locationName, line.countedAt.toString(QStringLiteral("HH:mm"))},
                                            QStringLiteral(" · ")),
                            AppTextStyles::productSub().withColor(c.onSurfaceVariant), row));
    rowLine->addLayout(texts, 1);
    rowLine->addWidget(styledLabel(qtyText(line.countedQty, unit), AppTextStyles::productName().withWeight(700), row,
                              "LineQty"));
    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("RemoveLine"));
    remove->setText(QStringLiteral("✕"));
    remove->setToolTip(QStringLiteral("Quitar del conteo"));
    markDestructive(remove);
    remove->setAutoRaise(true);
    // A counted figure is work done on the floor: it goes only once the user says so.
    connect(remove, &QToolButton::clicked, this, [this, line, unit] {
      // This local value hides the function ask() inside the handler.
      DestructiveConfirm ask;
      ask.title = QStringLiteral("Quitar del conteo");
      // The question names product, place and quantity, so that a slip on the wrong row is
      // noticed. A line without a location name leaves out the " en …" part.
      ask.text = QStringLiteral("¿Quitar ") + line.productName +
                 (line.locationName.isEmpty() ? QString() : QStringLiteral(" en ") + line.locationName) +
                 QStringLiteral(" (") + qtyText(line.countedQty, unit) + QStringLiteral(") del conteo?");
      ask.confirmText = QStringLiteral("Quitar");
      ask.dialogName = QStringLiteral("RemoveLineConfirm");
      ask.confirmName = QStringLiteral("RemoveLineConfirmButton");
      // Only the id goes into the answer's handler. The row may have been redrawn while the
      // question was open, and the id still points to the same line.
      onAnswer(confirmDestructive(this, ask), this, [this, id = line.id](bool yes) {
        if (!yes) return;
        QPointer<StockCountPage> self(this);
        // Success needs no step here: the list is redrawn when the notifier signals its change.
        // Only a failure is told to the user, and only if the page still exists.
        onUi(notifier_->deleteLine(id), this, [] {},
             [self](const Failure& failure) {
               if (self) SnackBar::show(self, failure.message(), SnackBarKind::error);
             });
      });
    });
    rowLine->addWidget(remove);
    list->addWidget(row);
    auto* divider = new QFrame(inner);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(c.outlineVariant.name()));
    list->addWidget(divider);
  }
  list->addStretch();
  column->addWidget(scroll, 1);

  // Looks at the lines of all locations, so the review stays open to the user even when the chosen
  // location is empty. The number in brackets is the count's own productCount, not the number of
  // lines.
  const bool anything = !state.lines.isEmpty();
  auto* toReview = new QPushButton(anything ? QStringLiteral("Revisar diferencias (") +
                                                  formatThousands(count.productCount) + QStringLiteral(")")
                                            : QStringLiteral("Cuenta al menos un producto"),
                                   view);
  toReview->setObjectName(QStringLiteral("ReviewButton"));
  toReview->setProperty("variant", "filled");
  toReview->setEnabled(anything);
  connect(toReview, &QPushButton::clicked, this, [this] { showReview(true); });
  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(16, 8, 16, 16);
  bottom->addWidget(toReview, 1);
  column->addLayout(bottom);
  return frame;
}

// Turns a scanned or typed code into the quantity question. Blank text, a count not yet loaded or
// a count without locations ends it silently. The location is taken before the lookup, so changing
// the chip while the lookup runs does not move the product elsewhere.
void StockCountPage::resolveCode(const QString& raw) {
  const QString code = raw.trimmed();
  const auto& state = notifier_->state();
  if (code.isEmpty() || !state.hasValue()) return;
  const auto location = currentLocation(state.value().count);
  if (!location) return;
  auto dao = scope_.read(db::appDatabaseProvider);
  // A copy, so that the second lookup does not have to reach into the page.
  const QString org = orgId_;
  // A barcode first; the same text as a SKU only when no barcode matches.
  auto found = thenOnUi(attempt([&] { return dao->productsDao().findByBarcodeInOrg(org, code); }), this,
                        [dao, org, code](const std::optional<db::Product>& byBarcode) {
                          // A match is passed on as an already finished future, which skips the
                          // SKU lookup and gives both branches the same result type.
                          if (byBarcode) return readyFuture(byBarcode);
                          return dao->productsDao().findBySkuInOrg(org, code);
                        });
  QPointer<StockCountPage> self(this);
  onUi(
      found, this,
      [self, code, location](const std::optional<db::Product>& product) {
        if (!self) return;
        // No match is an ordinary answer, not a failure, so the message is shown without the error
        // kind. The field has already been emptied for another try.
        if (!product) {
          SnackBar::show(self, QStringLiteral("Ningún producto con el código «") + code + QStringLiteral("»"));
          return;
        }
        // A pack is stopped before the quantity question, so a scanned code cannot add a line for
        // one.
        if (product->isPack) {
          SnackBar::show(self, QStringLiteral("Un pack no tiene stock propio: se cuentan sus componentes."));
          return;
        }
        // The state is read again because lines may have changed during the lookup. A product
        // already counted at this location opens with its figure, any other with an empty field.
        const auto& st = self->notifier_->state();
        const auto line = st.hasValue() ? st.value().lineFor(product->id, location->id) : std::nullopt;
        self->askQty(line ? std::optional(line->countedQty) : std::nullopt, location->id, location->name, product->id,
                     product->name);
      },
      [self](const Failure& failure) {
        if (self) SnackBar::show(self, failure.message(), SnackBarKind::error);
      });
}

// The code field, the product search and a tapped row all end here. While any overlay is open the
// call does nothing, so a code entered behind a dialog opens no second one. A saved number goes to
// the notifier together with the location and product given here, whatever is chosen on the page
// by then.
void StockCountPage::askQty(const std::optional<int64_t>& existing, const QString& locationId,
                            const QString& locationName, const QString& productId, const QString& productName) {
  if (!ModalOverlay::openOverlays().isEmpty()) return;  // one quantity dialog at a time
  // The form is built before its dialog, yet its callback has to close that dialog. The shared
  // holder bridges this: it is empty at first, is filled once the dialog exists, and turns null by
  // itself when the dialog is destroyed.
  auto holder = std::make_shared<QPointer<ModalOverlay>>();
  auto* form = new CountQtyForm(productName, locationName, countUnitOf(units_, productId), existing,
                                [holder](std::optional<int64_t> quantity) {
                                  if (!*holder) return;
                                  // A number becomes the dialog's answer. "Cancelar" dismisses it
                                  // instead, which gives no answer, and then nothing is saved.
                                  if (quantity) (*holder)->finishWith(QVariant::fromValue<qint64>(*quantity));
                                  else (*holder)->dismiss();
                                });
  auto* dialog = new AppDialog(this, form, 420);
  *holder = dialog;
  QPointer<StockCountPage> self(this);
  onAnswer(presentForResult<qint64>(dialog), this,
           [self, locationId, productId](const std::optional<qint64>& quantity) {
             if (!self || !quantity) return;
             // As with removing a line, the redraw comes from the notifier's change signal, so the
             // success step is empty. After a failure the dialog is already closed and the message
             // appears on the page.
             onUi(self->notifier_->saveLine(*quantity, locationId, productId), self.data(), [] {},
                  [self](const Failure& failure) {
                    if (self) SnackBar::show(self, failure.message(), SnackBarKind::error);
                  });
           });
  // The form's constructor asked for the focus before it had a dialog around it, so it is asked
  // for again once the dialog is presented.
  form->field()->setFocus();
}

// The flag is set only after a "yes", not when the question opens. It is therefore tested twice:
// here against a cancellation already running, and in the answer against a second question that
// was confirmed first.
void StockCountPage::confirmCancel() {
  if (cancelling_) return;
  QPointer<StockCountPage> self(this);
  onAnswer(ask(this, QStringLiteral("¿Cancelar el inventario?"),
               {QStringLiteral("Lo contado se conserva en el historial, pero no va a tocar el stock. Para volver a "
                               "contar hay que empezar uno nuevo.")},
               QStringLiteral("Seguir contando"), QStringLiteral("Cancelar inventario"), "ConfirmCancelCount"),
           this, [self](const std::optional<bool>& yes) {
             if (!self || !yes.value_or(false) || self->cancelling_) return;
             self->cancelling_ = true;
             onUi(
                 self->notifier_->cancel(), self.data(),
                 [self] {
                   // The page is left only once the cancellation has succeeded.
                   self->cancelling_ = false;
                   self->leave();
                 },
                 [self](const Failure& failure) {
                   if (!self) return;
                   // Clearing the flag lets the user try again; the page stays on the count as it
                   // was.
                   self->cancelling_ = false;
                   SnackBar::show(self, failure.message(), SnackBarKind::error);
                 });
           });
}

// Builds the frame, the empty scrolling body and, for an open count, the apply button. The figures
// are put in later by renderReview(), which can then refill the body without touching the frame.
QWidget* StockCountPage::review(const StockCountEntity& count, bool readOnly) {
  auto* view = new QWidget;
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* frame = new PageSkeleton(router_, readOnly ? QStringLiteral("Inventario") : QStringLiteral("Revisar diferencias"),
                                 view, {}, 0, this);
  AppShellPageBar* bar = frame->pageBar();
  // Back leaves the page for a closed count, but for an open one it only returns to the counting
  // view, and the tooltip is changed to say so.
  if (readOnly) {
    bar->setOnBack([this] { leave(); });
  } else {
    bar->setOnBack([this] { showReview(false); });
    if (bar->leadingButton()) bar->leadingButton()->setToolTip(QStringLiteral("Volver a contar"));
  }
  QWidget* scroll = nullptr;
  reviewBody_ = scrollingColumn(view, &scroll);
  column->addWidget(scroll, 1);
  // apply_ stays null for a read-only review, and renderReview() relies on that to tell the two
  // apart.
  if (!readOnly) {
    apply_ = new QPushButton(QStringLiteral("Aplicar al stock"), view);
    apply_->setObjectName(QStringLiteral("ApplyCount"));
    apply_->setProperty("variant", "filled");
    connect(apply_, &QPushButton::clicked, this, &StockCountPage::confirmApply);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 8, 16, 16);
    bottom->addWidget(apply_, 1);
    column->addLayout(bottom);
  }
  frame->setProperty("readOnly", readOnly);
  frame->setObjectName(QStringLiteral("CountReview"));
  // This method runs on every render() in review mode. Without the disconnect the same notifier
  // would be connected once more each time, and one change would refill the body several times.
  if (review_) disconnect(review_.get(), nullptr, this, nullptr);
  review_ = scope_.read(stockCountReviewProvider, countId_);
  connect(review_.get(), &NotifierBase::changed, this, &StockCountPage::renderReview);
  // Queued, so that the frame is already in the page's column when the body is filled, as the
  // focus steps there work on the finished tree. If another render() comes first, renderReview()
  // fills the newer body or returns when there is none.
  QMetaObject::invokeMethod(this, [this] { renderReview(); }, Qt::QueuedConnection);
  Q_UNUSED(count);
  return frame;
}

// Refills the body from the review's notifier; a change signal, the queued call from review() and
// confirmApply() lead here. After going back to counting the notifier stays connected, and the
// null reviewBody_ then makes its signals harmless.
void StockCountPage::renderReview() {
  if (!reviewBody_ || !review_) return;
  clearLayout(reviewBody_);
  auto* host = reviewBody_->parentWidget();
  const auto c = AppTheme::of(this).colors;
  const auto& state = review_->state();
  if (apply_) {
    // Applying is possible only on a loaded comparison that is not being reloaded and while no
    // apply is under way.
    apply_->setEnabled(state.hasValue() && !state.isLoading() && !applying_);
    apply_->setText(applying_ ? QStringLiteral("…") : QStringLiteral("✓ Aplicar al stock"));
    // Comes after the line above to override it: without settled figures the plain label wins,
    // even over "…". The check mark thus appears only when the button can be used.
    if (!state.hasValue() || state.isLoading()) apply_->setText(QStringLiteral("Aplicar al stock"));
    // The counting view's field is gone: the keyboard goes to the page's action rather
    // than out to the window's title bar. The confirmation opens on "Volver".
    if (apply_->isEnabled() && !isAncestorOf(QApplication::focusWidget())) apply_->setFocus(Qt::OtherFocusReason);
  }
  // Unlike render(), a reload hides the older figures as well, in step with the disabled button:
  // nobody should decide on differences that are being computed again.
  if (state.isLoading()) {
    reviewBody_->addWidget(new BusyIndicator(40, 4, host), 1, Qt::AlignCenter);
    return;
  }
  if (state.hasError()) {
    auto* failed = styledLabel(state.error().message(), AppTextStyles::bodyMedium(), host, "ReviewFailed");
    failed->setAlignment(Qt::AlignCenter);
    reviewBody_->addWidget(failed, 1);
    return;
  }
  const auto& r = state.value();
  const auto headline = diffHeadlineOf(r);
  // The colour follows the value, not the quantities. Differences whose total value is exactly 0
  // are neither a full match nor negative, so they get the tertiary colour.
  const bool negative = r.diffValueCents < 0;
  const QColor tint = headline.allMatch ? c.primary : negative ? c.error : c.tertiary;
  QColor back = tint;
  back.setAlphaF(0.12);
  auto* box = new QFrame(host);
  box->setObjectName(QStringLiteral("DiffHeadline"));
  box->setStyleSheet(QStringLiteral("#DiffHeadline { background: %1; border-radius: 14px; }").arg(back.name(QColor::HexArgb)));
  auto* boxColumn = new QVBoxLayout(box);
  boxColumn->addWidget(styledLabel(headline.title, AppTextStyles::headerTitle().withColor(tint), box, "DiffTitle"));
  // On a full match the title says it all, so value and words are left out. The note on products
  // without cost is tested separately and can appear in either case.
  if (!headline.allMatch) {
    boxColumn->addWidget(styledLabel(headline.value, AppTextStyles::totalDisplay().withColor(tint), box, "DiffValue"));
    boxColumn->addWidget(styledLabel(headline.words, AppTextStyles::productSub(), box, "DiffWords"));
  }
  if (!headline.withoutCost.isEmpty()) {
    auto* without = styledLabel(headline.withoutCost, AppTextStyles::productSub(), box, "DiffWithoutCost");
    without->setWordWrap(true);
    boxColumn->addWidget(without);
  }
  reviewBody_->addWidget(box);
  // Taken here from the count inside the review, not from the argument of review(). A closed count
  // without an appliedAt gets no "Aplicado" line.
  const bool readOnly = r.count.status != StockCountStatus::open;
  if (readOnly && r.count.appliedAt)
    reviewBody_->addWidget(styledLabel(QStringLiteral("Aplicado ") + dayTimeLabel(*r.count.appliedAt, scope_.read(clockProvider)->now()) + QStringLiteral(" por ") +
                                      r.count.appliedByName,
                                  AppTextStyles::productSub(), host, "AppliedLine"));
  const auto differences = variancesWithDifference(r);
  if (differences.isEmpty())
    reviewBody_->addWidget(styledLabel(QStringLiteral("Lo contado coincide con lo que el sistema tenía registrado."),
                                  AppTextStyles::bodyMedium(), host, "AllMatch"));
  for (const auto& v : differences) {
    const QString unit = countUnitOf(units_, v.productId);
    auto* tile = new QFrame(host);
    tile->setObjectName(QStringLiteral("VarianceTile"));
    tile->setProperty("card", true);
    auto* tileColumn = new QVBoxLayout(tile);
    auto* top = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->addWidget(styledLabel(v.productName, AppTextStyles::productName(), tile, "VarianceName"));
    texts->addWidget(styledLabel(QStringLiteral("Contado ") + qtyText(v.countedQty, unit) + QStringLiteral(" · sistema ") +
                                qtyText(v.systemQty, unit),
                            AppTextStyles::productSub().withColor(c.onSurfaceVariant), tile));
    top->addLayout(texts, 1);
    auto* figures = new QVBoxLayout;
    // The sign is written by hand and the amount is made positive, so that it is not shown twice:
    // a diffQty of -2 gives "−" and then the text for 2, in the error colour.
    const QColor diffColor = v.diffQty < 0 ? c.error : c.tertiary;
    figures->addWidget(styledLabel((v.diffQty < 0 ? QStringLiteral("\u2212") : QStringLiteral("+")) +
                                  qtyText(std::llabs(v.diffQty), unit),
                              AppTextStyles::productName().withWeight(700).withColor(diffColor), tile, "VarianceDiff"),
                       0, Qt::AlignRight);
    // The value is shown without a sign, since the quantity above already carries it. A product
    // without a cost says so instead of showing an amount of zero, which would read as no loss.
    figures->addWidget(styledLabel(v.hasCost ? formatCLP(std::llabs(v.diffValueCents)) : QStringLiteral("sin costo"),
                              AppTextStyles::productSub(), tile, "VarianceValue"),
                       0, Qt::AlignRight);
    top->addLayout(figures);
    tileColumn->addLayout(top);
    // Each location repeats the comparison as counted / system, the same order as in the line
    // under the product's name.
    for (const auto& l : v.locations) {
      auto* at = new QHBoxLayout;
      at->addWidget(styledLabel(l.locationName, AppTextStyles::productSub(), tile), 1);
      at->addWidget(styledLabel(qtyText(l.countedQty, unit) + QStringLiteral(" / ") + qtyText(l.systemQty, unit),
                           AppTextStyles::productSub(), tile));
      tileColumn->addLayout(at);
    }
    reviewBody_->addWidget(tile);
  }
  const QString matching = matchingLine(matchingCount(r));
  if (!matching.isEmpty()) reviewBody_->addWidget(styledLabel(matching, AppTextStyles::productSub(), host, "MatchingLine"));
  // Products nobody counted are kept apart from the differences and shown with the system's
  // quantity only, as there is no counted figure to compare.
  if (!r.uncounted.isEmpty()) {
    auto* section = new QFrame(host);
    section->setObjectName(QStringLiteral("UncountedSection"));
    section->setProperty("card", true);
    auto* sectionColumn = new QVBoxLayout(section);
    // Exactly one product takes the singular wording. A count of zero does not get here because of
    // the test above.
    sectionColumn->addWidget(styledLabel(formatThousands(r.uncounted.size()) +
                                        (r.uncounted.size() == 1 ? QStringLiteral(" producto no contado")
                                                                 : QStringLiteral(" productos no contados")),
                                    AppTextStyles::productName(), section, "UncountedTitle"));
    auto* note = styledLabel(QStringLiteral("Su stock queda como está. Contarlos en cero es otra cosa que no hacerlo, y hay "
                                       "que decirlo a mano."),
                        AppTextStyles::productSub().withColor(c.onSurfaceVariant), section);
    note->setWordWrap(true);
    sectionColumn->addWidget(note);
    for (const auto& u : r.uncounted) {
      auto* row = new QHBoxLayout;
      row->addWidget(styledLabel(u.productName + QStringLiteral("\n") + u.productSku, AppTextStyles::productSub(), section), 1);
      row->addWidget(styledLabel(qtyText(u.systemQty, countUnitOf(units_, u.productId)), AppTextStyles::productSub(), section));
      sectionColumn->addLayout(row);
    }
    reviewBody_->addWidget(section);
  }
  reviewBody_->addStretch();
  // Set by confirmApply() after a successful apply. The returns for loading and failure above
  // leave it set, so the focus waits until a result has been drawn, and clearing it keeps later
  // redraws from taking the focus again.
  if (keyboardToResult_ && !apply_) {
    // The result scrolls by the keyboard and Escape leaves it, as on any page.
    keyboardToResult_ = false;
    // Climbs from the body's widget to the nearest scroll area and stops at the page itself, so an
    // area outside the page is not picked.
    for (QWidget* p = host; p && p != this; p = p->parentWidget())
      if (auto* area = qobject_cast<QScrollArea*>(p)) {
        area->setFocus(Qt::OtherFocusReason);
        break;
      }
  }
}

// Asks and then applies the count. It needs a settled review, because the points in the question
// are made from its figures. They are copied here, so a later change of the notifier does not
// alter them.
void StockCountPage::confirmApply() {
  if (applying_ || !review_ || !review_->state().hasValue() || review_->state().isLoading()) return;
  const auto review = review_->state().value();
  applying_ = true;  // busy from the question on: a second click opens nothing
  // Repaints the button as busy and disabled while the question is open.
  renderReview();
  QPointer<StockCountPage> self(this);
  // The one ending for all outcomes: declined (false, no text), failed (false with a message) and
  // applied. Each path has to reach it, because the button stays disabled until applying_ is
  // cleared here.
  auto done = [self](bool applied, const QString& message) {
    if (!self) return;
    self->applying_ = false;
    if (!applied) {
      // A declined question passes an empty text, so the button simply becomes usable again and no
      // message is shown.
      if (!message.isEmpty()) SnackBar::show(self, message, SnackBarKind::error);
      self->renderReview();
      return;
    }
    // Read before the invalidation below, since the fresh state may have no value yet and the
    // store's id would be lost.
    const QString storeId = self->notifier_->state().hasValue() ? self->notifier_->state().value().count.storeId : QString();
    self->reviewShown_ = false;
    self->keyboardToResult_ = true;
    // The states are dropped first and the count is read after that, so that render() works with
    // the count as it is after applying. The store's count lists are dropped too, as this count's
    // status has changed.
    self->scope_.invalidate(stockCountReviewProvider, self->countId_);
    self->scope_.invalidate(stockCountProvider, self->countId_);
    invalidateStoreCounts(self->scope_, storeId);
    self->notifier_ = self->scope_.read(stockCountProvider, self->countId_);
    // The connection made in the constructor belongs to the notifier read there. The one read now
    // needs its own, or the page would not follow it.
    connect(self->notifier_.get(), &NotifierBase::changed, self.data(), &StockCountPage::render);
    self->render();
    SnackBar::show(self, QStringLiteral("Inventario aplicado al stock"));
  };
  // The function is called on the spot and builds the lines before the question opens, so
  // capturing by reference is sound here.
  onAnswer(ask(this, QStringLiteral("¿Aplicar el inventario?"), [&] {
                 QStringList lines;
                 for (const auto& b : applyBullets(review)) lines << QStringLiteral("· ") + b;
                 return lines;
               }(),
               QStringLiteral("Volver"), QStringLiteral("Aplicar"), "ConfirmApplyCount"),
           this, [self, done](const std::optional<bool>& yes) {
             if (!self) return;
             // Dismissing the question counts as declining it.
             if (!yes.value_or(false)) return done(false, QString());
             // Both results go through `done`, which checks for itself that the page still exists.
             onUi(self->notifier_->apply(), self.data(), [done] { done(true, QString()); },
                  [done](const Failure& failure) { done(false, failure.message()); });
           });
}

}  // namespace morvia
