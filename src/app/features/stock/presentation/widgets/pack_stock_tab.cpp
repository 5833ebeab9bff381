/*
 * Shows how many packs the stock of a pack's components allows, and holds small widgets and
 * helpers for stock views. PackStockTab::watch() takes the pack's notifier from the scope, and
 * every change of it runs render(), which clears the tab and draws a spinner, a placeholder or the
 * result. The result comes from content(), a summary followed by one row per component. refresh()
 * must invalidate the provider before it watches again, and the destructor invalidates it too, so
 * a result does not outlive the tab.
 */
#include "features/stock/presentation/widgets/pack_stock_tab.h"
#include "core/utils/number_text.h"

#include "core/widgets/server_text.h"
#include "core/providers/scope.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/elided_text.h"
#include "features/stock/presentation/providers/pack_availability_provider.h"
#include "features/stock/presentation/widgets/stock_views.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace morvia {

namespace stock_icons {
// These icons are bare SVG fragments with no svg element of their own. Their stroke 'C' is not a
// colour: the real one is handed over beside the fragment, as StockPlaceholder does with
// lineIconPixmap().
QString shop() {
  return QStringLiteral("<path d='M3 9l1.5-5h15L21 9M3 9h18v2a3 3 0 0 1-6 0 3 3 0 0 1-6 0 3 3 0 0 1-6 0z' stroke='C' "
                        "fill='none'/><path d='M5 13v8h14v-8M10 21v-5h4v5' stroke='C' fill='none'/>");
}
QString box() {
  return QStringLiteral("<path d='M3 7l9-4 9 4v10l-9 4-9-4z M3 7l9 4 9-4 M12 11v10' stroke='C' fill='none'/>");
}
QString cloudOff() {
  return QStringLiteral("<path d='M7 18h10a4 4 0 0 0 1-7.9A6 6 0 0 0 7.3 8 5 5 0 0 0 7 18z' stroke='C' fill='none'/>"
                        "<path d='M3 3l18 18' stroke='C'/>");
}
QString error() {
  return QStringLiteral("<circle cx='12' cy='12' r='9' stroke='C' fill='none'/><path d='M12 7v6M12 16v1' stroke='C'/>");
}
QString components() {
  return QStringLiteral("<rect x='3' y='3' width='7' height='7' rx='1' stroke='C' fill='none'/><rect x='14' y='3' "
                        "width='7' height='7' rx='1' stroke='C' fill='none'/><rect x='3' y='14' width='7' height='7' "
                        "rx='1' stroke='C' fill='none'/><rect x='14' y='14' width='7' height='7' rx='1' stroke='C' "
                        "fill='none'/>");
}
}  // namespace stock_icons

namespace {

// A card that is wholly clickable, by mouse or by Enter and Space once focused.
class ClickCard : public QFrame {
 public:
  ClickCard(std::function<void()> onClick, QWidget* parent) : QFrame(parent), onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
    // Strong focus lets both Tab and a click focus the card; without it the key handler below
    // would not be reached.
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A release outside the card cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onClick_();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) onClick_();
    else QFrame::keyPressEvent(event);
  }

 private:
  std::function<void()> onClick_;
};

QString quoted(const QString& name) { return QStringLiteral("\"") + name + QStringLiteral("\""); }

}  // namespace

QLabel* styledLabel(const QString& text, const TextStyle& style, QWidget* parent, const char* name) {
  // The stock screens put names and notes from the server here: plain text only.
  auto* label = serverLabel(text, parent, kServerNoteLimit);
  // The object name is optional; a null one leaves the label unnamed.
  if (name) label->setObjectName(QString::fromLatin1(name));
  applyTextStyle(label, style);
  return label;
}

// Callers get a plain QFrame, so the card's class can stay private to these helpers.
QFrame* makeTapFrame(std::function<void()> onTap, QWidget* parent) { return new ClickCard(std::move(onTap), parent); }

// Gives back two things: the column to fill, as the result, and the scroll area to place in a
// layout, through area, which must not be null. The widget that holds the column is its
// parentWidget().
QVBoxLayout* scrollingColumn(QWidget* parent, QWidget** area, int vertical, int spacing) {
  auto* scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  // Without this the inner widget would keep its own size instead of following the width of the
  // view.
  scroll->setWidgetResizable(true);
  auto* inner = new QWidget(scroll);
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(16, vertical, 16, vertical);
  column->setSpacing(spacing);
  scroll->setWidget(inner);
  *area = scroll;
  return column;
}

QString packsText(int64_t packs) {
  // Only exactly 1 is singular, so zero reads "0 packs".
  return formatThousands(packs) + (packs == 1 ? QStringLiteral(" pack") : QStringLiteral(" packs"));
}

QString qtyPerPackText(double quantity) { return decimalCommaText(quantity); }

StockPlaceholder::StockPlaceholder(const QString& iconSvg, const QString& title, const QString& text, QWidget* parent)
    : QWidget(parent), title_(title), text_(text) {
  setObjectName(QStringLiteral("StockPlaceholder"));
  const auto c = AppTheme::of(this).colors;
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(24, 24, 24, 24);
  column_->setSpacing(8);
  // This stretch and the one at the end share the spare height, which keeps the contents in the
  // middle.
  column_->addStretch();
  auto* icon = new QLabel(this);
  icon->setPixmap(lineIconPixmap(iconSvg, c.onSurfaceVariant, 48, devicePixelRatioF()));
  column_->addWidget(icon, 0, Qt::AlignHCenter);
  column_->addWidget(styledLabel(title, AppTextStyles::headerTitle(), this, "PlaceholderTitle"), 0, Qt::AlignHCenter);
  auto* body = styledLabel(text, AppTextStyles::productSub().withColor(c.onSurfaceVariant), this, "PlaceholderText");
  body->setAlignment(Qt::AlignCenter);
  addCentredText(column_, body, 420);
  column_->addStretch();
}

void StockPlaceholder::addButton(const QString& label, std::function<void()> onClick) {
  auto* button = new QPushButton(label, this);
  button->setObjectName(QStringLiteral("PlaceholderButton"));
  button->setProperty("variant", QStringLiteral("outlined"));
  connect(button, &QPushButton::clicked, this, [onClick = std::move(onClick)] { onClick(); });
  // Goes in before the closing stretch, which is the last item: in a column of five items the
  // button gets index 4. A second button lands below the first.
  column_->insertWidget(column_->count() - 1, button, 0, Qt::AlignHCenter);
}

PackStockTab::PackStockTab(Scope& scope, const QString& packId, OpenProduct openProduct, QWidget* parent)
    : QWidget(parent), scope_(scope), packId_(packId), openProduct_(std::move(openProduct)) {
  setObjectName(QStringLiteral("PackStockTab"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  // Colours are read while drawing and set on the labels, so a new theme needs a full redraw.
  redrawOnThemeChange(this, [this] { render(); });
  watch();
}

// A later tab for the same pack then computes the availability afresh instead of finding this
// tab's result.
PackStockTab::~PackStockTab() { scope_.invalidate(packAvailabilityProvider, packId_); }

void PackStockTab::watch() {
  // After a refresh the old notifier may still be alive elsewhere. Left connected, its changes
  // would go on redrawing the tab. On the first call there is none yet.
  if (notifier_) disconnect(notifier_.get(), nullptr, this, nullptr);
  notifier_ = scope_.read(packAvailabilityProvider, packId_);
  connect(notifier_.get(), &NotifierBase::changed, this, [this] { render(); });
  // The signal tells only of later changes, so the present state has to be drawn at once.
  render();
}

void PackStockTab::refresh() {
  // Invalidate first: read() in watch() would otherwise hand back the notifier with the old
  // result.
  scope_.invalidate(packAvailabilityProvider, packId_);
  watch();
}

// The order of the checks matters: the value is read only once loading and error are ruled out.
void PackStockTab::render() {
  clearLayout(column_);
  const auto& state = notifier_->state();
  if (state.isLoading()) {
    column_->addWidget(new BusyIndicator(40, 4, this), 1, Qt::AlignCenter);
    return;
  }
  // Each case below must set this, since it goes into the layout at the end. A new kind of state
  // needs its own case.
  QWidget* shown = nullptr;
  // Failure comes in two forms: the provider itself failed, with the message in its error, or it
  // finished with a value whose kind is error and which carries its own message. Both look the
  // same to the user.
  if (state.hasError()) {
    shown = new StockPlaceholder(stock_icons::error(), QStringLiteral("No se pudo calcular"), state.error().message(), this);
  } else {
    const auto& value = state.value();
    switch (value.kind) {
      case PackAvailabilityState::Kind::noStore:
        shown = new StockPlaceholder(
            stock_icons::shop(), QStringLiteral("Terminal sin tienda"),
            QStringLiteral("El stock se lleva por tienda. Registra este dispositivo para ver la disponibilidad del pack."),
            this);
        break;
      case PackAvailabilityState::Kind::error:
        shown = new StockPlaceholder(stock_icons::error(), QStringLiteral("No se pudo calcular"), value.message, this);
        break;
      case PackAvailabilityState::Kind::loaded:
        // An empty pack has no component that could limit it, so it gets a hint on what to do
        // instead of a summary.
        if (value.availability.components.isEmpty()) {
          shown = new StockPlaceholder(stock_icons::components(), QStringLiteral("Pack sin productos"),
                                       QStringLiteral("Agrega productos al pack en la pestaña Datos para poder calcular "
                                                      "su disponibilidad."),
                                       this);
        } else {
          shown = content(value.availability);
        }
        break;
    }
  }
  column_->addWidget(shown, 1);
}

QWidget* PackStockTab::content(const PackAvailability& availability) {
  const auto c = AppTheme::of(this).colors;
  QWidget* scroll = nullptr;
  auto* list = scrollingColumn(this, &scroll);
  QWidget* inner = list->parentWidget();

  // The summary: never stocked components first, then what the scarcest one allows.
  const auto never = availability.neverStocked();
  // An optional index into components, not the component itself. It gives the name for the summary
  // here and marks the limiting row in the loop below.
  const auto bottleneck = availability.bottleneck();
  const int64_t packs = availability.packsPossible();
  const QString limiting = bottleneck ? availability.components[*bottleneck].name : QString();
  QString title;
  QString line;
  QColor titleColor;
  // A component without any stock record comes before the count of packs, because a missing record
  // is not the same as a stock of zero. One such product is named; two or more are only counted.
  if (!never.isEmpty()) {
    title = QStringLiteral("Sin stock registrado");
    titleColor = c.onSurfaceVariant;
    line = never.size() == 1
               ? quoted(never.first().name) + QStringLiteral(" nunca tuvo movimiento de stock en esta tienda.")
               : formatThousands(never.size()) +
                     QStringLiteral(" productos del pack nunca tuvieron movimiento de stock en esta tienda.");
  } else if (packs > 0) {
    title = QStringLiteral("Alcanza para ") + packsText(packs);
    titleColor = c.primary;
    line = QStringLiteral("Lo limita ") + quoted(limiting) + QStringLiteral(".");
  } else {
    // Zero packs with every component on record: the same limiting component is now named as the
    // one that is short.
    title = QStringLiteral("No alcanza para ningún pack");
    titleColor = c.error;
    line = QStringLiteral("Falta stock de ") + quoted(limiting) + QStringLiteral(".");
  }
  auto* summary = new QFrame(inner);
  summary->setObjectName(QStringLiteral("PackSummary"));
  summary->setProperty("card", true);
  auto* summaryColumn = new QVBoxLayout(summary);
  summaryColumn->addWidget(styledLabel(title, AppTextStyles::headerTitle().withColor(titleColor), summary, "PackSummaryTitle"));
  auto* summaryLine = styledLabel(line, AppTextStyles::productSub().withColor(c.onSurfaceVariant), summary, "PackSummaryLine");
  summaryLine->setWordWrap(true);
  summaryColumn->addWidget(summaryLine);
  list->addWidget(summary);

  // The page that shows this tab refreshes it (its bar's ⟳, F5, Ctrl+R): no second ⟳ here.
  list->addWidget(styledLabel(QStringLiteral("Productos del pack"), AppTextStyles::productName(), inner));
  auto* note = styledLabel(QStringLiteral("Un pack no tiene stock propio: al venderlo se descuenta el de estos productos."),
                      AppTextStyles::productSub().withColor(c.onSurfaceVariant), inner);
  note->setWordWrap(true);
  list->addWidget(note);
  for (int i = 0; i < availability.components.size(); ++i)
    list->addWidget(componentRow(availability.components[i], bottleneck && *bottleneck == i));
  list->addStretch();
  return scroll;
}

// One tappable row: name and quantity per pack on the left, stock and the packs it allows on the
// right.
QWidget* PackStockTab::componentRow(const PackComponentStock& component, bool limits) {
  const auto c = AppTheme::of(this).colors;
  // The id is copied because the component belongs to the notifier's state, which may be replaced
  // while the row exists. Without an openProduct_ callback a tap does nothing.
  auto* row = makeTapFrame([this, id = component.productId] { if (openProduct_) openProduct_(id); }, this);
  row->setObjectName(QStringLiteral("PackComponentRow"));
  row->setProperty("card", true);
  row->setProperty("productId", component.productId);
  row->setProperty("limits", limits);
  auto* line = new QHBoxLayout(row);
  auto* left = new QVBoxLayout;
  auto* nameLine = new QHBoxLayout;
  auto* name = styledLabel(component.name, AppTextStyles::productName(), row, "ComponentName");
  // The name gives way first: its width hint is ignored, so a long one cannot push the tag or the
  // figures out of the row.
  name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  nameLine->addWidget(name, 1);
  if (limits) {
    auto* tag = styledLabel(QStringLiteral("LIMITA"), AppTextStyles::labelSmall().withWeight(700).withColor(c.onErrorContainer),
                       row, "LimitsTag");
    tag->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 6px; padding: 1px 6px; }")
                           .arg(c.errorContainer.name()));
    nameLine->addWidget(tag);
  }
  left->addLayout(nameLine);
  QString sub = qtyPerPackText(component.qtyPerPack) + QStringLiteral(" por pack");
  // The separator is added together with the SKU, so a product without one leaves no loose dot.
  if (!component.sku.isEmpty()) sub += QStringLiteral("  ·  ") + component.sku;
  left->addWidget(styledLabel(sub, AppTextStyles::productSub().withColor(c.onSurfaceVariant), row, "ComponentSub"));
  line->addLayout(left, 1);

  auto* right = new QVBoxLayout;
  // No record shows words in the muted colour, while a recorded 0 shows the figure in the error
  // colour, as does a negative one.
  const QString figure = component.noStockRecord ? QStringLiteral("Sin registrar") : formatThousands(component.available);
  const QColor figureColor = component.noStockRecord ? c.onSurfaceVariant
                             : component.available > 0 ? c.onSurface
                                                       : c.error;
  right->addWidget(styledLabel(figure, AppTextStyles::price().withColor(figureColor), row, "ComponentStock"), 0, Qt::AlignRight);
  // Packs allowed are worked out only from recorded stock; "para 0 packs" beside a missing record
  // would read as a known shortage.
  const QString allows = component.noStockRecord ? QStringLiteral("sin movimiento")
                                                 : QStringLiteral("para ") + packsText(packsAllowedBy(component));
  right->addWidget(styledLabel(allows, AppTextStyles::productSub().withColor(c.onSurfaceVariant), row, "ComponentPacks"), 0,
                   Qt::AlignRight);
  line->addLayout(right);
  line->addWidget(styledLabel(QStringLiteral("›"), AppTextStyles::headerTitle().withColor(c.onSurfaceVariant), row));
  return row;
}

}  // namespace morvia
