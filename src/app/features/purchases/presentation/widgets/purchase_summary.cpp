/*
 * Builds the read-only summary of a purchase: a card of general rows, a heading with the product
 * count and a card of products. The showReceived flag chooses between the ordered lines and the
 * received entries, which add quantity chips, prices, margin and a total. All widgets are made
 * once, in the constructor, from the view passed in. Theme-dependent colours are given as
 * functions, so they can be worked out again after a theme switch.
 */
#include "features/purchases/presentation/widgets/purchase_summary.h"

#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/utils/number_text.h"
#include "features/purchases/presentation/widgets/purchase_form_widgets.h"
#include "features/purchases/presentation/widgets/purchase_icons.h"
#include "features/purchases/presentation/widgets/purchases_list_frame.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace morvia {

namespace {

// The change to local time comes before the date is taken, because the day can differ: 01:30 UTC
// on the 2nd is still the 1st at UTC-4.
QString dayText(const QDateTime& at) { return at.toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy")); }

QFrame* card(QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setProperty("card", true);
  return f;
}

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(1);
  // The style sheet holds a fixed colour value, so it has to be written again for each theme.
  const auto paint = [line] {
    line->setStyleSheet(QStringLiteral("QFrame { background-color: %1; }").arg(AppTheme::of(line).dividerColor().name()));
  };
  paint();
  redrawOnThemeChange(line, paint);
  return line;
}

QLabel* chip(const QString& text, PurchaseIconTone background, PurchaseIconTone color, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  // The text colour goes first here and the background second, the reverse of this function's own
  // parameters. Both have the same type, so the compiler would not notice a swap.
  setThemedTextColor(l, std::move(color), std::move(background),
                     QStringLiteral("border-radius: 8px; padding: 2px 8px; font-size: 12px;"));
  return l;
}

QWidget* labelValue(const QString& label, const QString& value, bool error, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* l = new QLabel(label, box);
  l->setProperty("muted", true);
  applyTextStyle(l, AppTextStyles::productSub());
  auto* v = new QLabel(value, box);
  // Only an error value gets a colour of its own; a normal one is just made bolder and keeps the
  // inherited text colour.
  if (error) {
    setThemedTextColor(v, [](const AppTheme& t) { return t.colors.error; }, {}, QStringLiteral("font-weight: 600;"));
  } else {
    v->setStyleSheet(QStringLiteral("QLabel { font-weight: 600; }"));
  }
  column->addWidget(l);
  column->addWidget(v);
  return box;
}

}  // namespace

// Adds up what the received goods would sell for. An entry without a sale price adds nothing, and
// an empty list gives 0, which the summary takes as a reason to leave the total out.
qint64 receivedTotalAtSalePrice(const QList<ReceptionEntry>& entries) {
  qint64 sum = 0;
  for (const ReceptionEntry& e : entries) {
    // Each entry is rounded to a whole amount before it is added, with halves going away from
    // zero. Two entries of 1.5 at a price of 333 come to 499.5 each, so they count as 500 + 500 =
    // 1000, not 999.
    if (const auto price = e.salePriceCents()) sum += qint64(std::llround(double(*price) * e.qtyReceived()));
  }
  return sum;
}

PurchaseStepConfirm::PurchaseStepConfirm(const PurchaseSummaryView& v, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PurchaseStepConfirm"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  auto* rows = card(this);
  auto* rowsColumn = new QVBoxLayout(rows);
  rowsColumn->setContentsMargins(16, 12, 16, 12);
  rowsColumn->setSpacing(8);
  // Adds one row and records its label, so rowLabels_ lists exactly the rows shown, in their order
  // on screen. It captures by reference and is therefore only fit for use inside this constructor.
  const auto addRow = [&](PurchaseIcon icon, const QString& label, const QString& value) {
    rowLabels_ << label;
    auto* row = new QHBoxLayout;
    auto* i = new QLabel(rows);
    followThemeWithIcon(i, icon, [](const AppTheme& t) { return t.colors.onSurfaceVariant; }, 18);
    row->addWidget(i);
    auto* l = new QLabel(label, rows);
    l->setProperty("muted", true);
    // One width for all labels makes the values start in the same column.
    l->setFixedWidth(110);
    row->addWidget(l);
    // Supplier and store are added without a check, so an empty name shows as a dash here.
    auto* val = new QLabel(value.isEmpty() ? QStringLiteral("—") : value, rows);
    val->setWordWrap(true);
    row->addWidget(val, 1);
    rowsColumn->addLayout(row);
  };
  addRow(PurchaseIcon::truck, QStringLiteral("Proveedor"), v.supplierName);
  addRow(PurchaseIcon::shop, QStringLiteral("Tienda"), v.storeName);
  addRow(PurchaseIcon::calendar, QStringLiteral("Fecha de orden"), dayText(v.orderedAt));
  // The expected date, the reference and the notes are optional: when missing, the whole row is
  // left out instead of showing a dash.
  if (v.expectedAt) addRow(PurchaseIcon::calendar, QStringLiteral("Entrega esperada"), dayText(*v.expectedAt));
  if (!v.reference.isEmpty()) addRow(PurchaseIcon::receipt, QStringLiteral("N° Factura"), v.reference);
  if (!v.notes.isEmpty()) addRow(PurchaseIcon::notes, QStringLiteral("Notas"), v.notes);
  column->addWidget(rows);

  // The count must follow the same flag as the card below, or the heading would give the number of
  // the other list.
  const qsizetype count = v.showReceived ? v.entries.size() : v.lines.size();
  auto* heading = new QLabel((v.showReceived ? QStringLiteral("Productos recibidos (") : QStringLiteral("Productos pedidos (")) +
                                 QString::number(count) + QLatin1Char(')'),
                             this);
  setThemedTextColor(heading, [](const AppTheme& t) { return t.colors.primary; }, {}, QStringLiteral("font-weight: 600;"));
  column->addWidget(heading);

  auto* list = card(this);
  auto* listColumn = new QVBoxLayout(list);
  listColumn->setContentsMargins(16, 12, 16, 12);
  listColumn->setSpacing(8);
  if (!v.showReceived) {
    for (qsizetype i = 0; i < v.lines.size(); ++i) {
      const PurchaseItemInput& line = v.lines[i];
      // Skipping the first item puts dividers between products only, so three products get two.
      if (i > 0) listColumn->addWidget(divider(list));
      auto* top = new QHBoxLayout;
      QLabel* name = elidedLine(line.productName, list);
      name->setStyleSheet(QStringLiteral("QLabel { font-weight: 600; }"));
      top->addWidget(name, 1);
      // A line without a weight unit passes an empty unit to the formatter.
      top->addWidget(new QLabel(formatStockQty(line.qtyOrdered, line.weightUnit.value_or(QString())), list));
      listColumn->addLayout(top);
      auto* sku = new QLabel(line.productSku, list);
      sku->setProperty("muted", true);
      applyTextStyle(sku, AppTextStyles::productSub());
      listColumn->addWidget(sku);
    }
  } else {
    for (qsizetype i = 0; i < v.entries.size(); ++i) {
      const ReceptionEntry& e = v.entries[i];
      if (i > 0) listColumn->addWidget(divider(list));
      auto* top = new QHBoxLayout;
      QLabel* name = elidedLine(e.productName, list);
      name->setStyleSheet(QStringLiteral("QLabel { font-weight: 600; }"));
      top->addWidget(name, 1);
      auto* sku = new QLabel(e.productSku, list);
      sku->setProperty("muted", true);
      top->addWidget(sku);
      listColumn->addLayout(top);
      const QString unit = e.weightUnit.value_or(QString());
      // Receiving more than was ordered also counts as complete: with 10 ordered, 10 and 12 are
      // complete and 9.5 is short.
      const bool complete = e.qtyReceived() >= e.qtyOrdered;
      auto* chips = new QHBoxLayout;
      chips->addWidget(chip(QStringLiteral("Pedido: ") + formatStockQty(e.qtyOrdered, unit),
                            [](const AppTheme& t) { return t.textFieldFill(); },
                            [](const AppTheme& t) { return t.colors.onSurfaceVariant; }, list));
      QLabel* received = chip(
          QStringLiteral("Recibido: ") + formatStockQty(e.qtyReceived(), unit),
          [complete](const AppTheme& t) { return complete ? t.colors.secondaryContainer : t.colors.errorContainer; },
          [complete](const AppTheme& t) { return complete ? t.colors.onSecondaryContainer : t.colors.onErrorContainer; },
          list);
      // The name carries the same result as the colours, so a short delivery can be found without
      // comparing colours.
      received->setObjectName(complete ? QStringLiteral("ReceivedComplete") : QStringLiteral("ReceivedShort"));
      chips->addWidget(received);
      chips->addStretch(1);
      listColumn->addLayout(chips);
      auto* values = new QHBoxLayout;
      // Both amounts may be missing. Each is tested before it is read, and a missing one shows as
      // a dash instead of a zero price.
      const auto cost = e.costCents();
      const auto sale = e.salePriceCents();
      values->addWidget(labelValue(QStringLiteral("Costo"), cost ? formatCLP(*cost) : QStringLiteral("—"), false, list));
      values->addWidget(labelValue(QStringLiteral("P. venta"), sale ? formatCLP(*sale) : QStringLiteral("—"), false, list));
      // This is asked before the percentage, so an entry sold below cost shows the words in the
      // error colour and its margin is not worked out here.
      if (e.sellsBelowCost()) {
        values->addWidget(labelValue(QStringLiteral("Margen"), QStringLiteral("a pérdida"), true, list));
      } else {
        // The margin may be absent as well, and then the dash stands alone without a percent sign.
        const auto margin = e.marginPct();
        values->addWidget(labelValue(QStringLiteral("Margen"),
                                     margin ? oneDecimalCommaText(*margin) + QLatin1Char('%') : QStringLiteral("—"),
                                     false, list));
      }
      listColumn->addLayout(values);
    }
    const qint64 total = receivedTotalAtSalePrice(v.entries);
    // With no prices, or nothing received, the sum is 0 and both the divider and the total row are
    // left out.
    if (total > 0) {
      listColumn->addWidget(divider(list));
      auto* row = new QHBoxLayout;
      auto* l = new QLabel(QStringLiteral("Total a precio de venta"), list);
      auto* t = new QLabel(formatCLP(total), list);
      t->setObjectName(QStringLiteral("ReceivedTotal"));
      setThemedTextColor(t, [](const AppTheme& theme) { return theme.colors.primary; }, {},
                         QStringLiteral("font-weight: 700;"));
      row->addWidget(l, 1);
      row->addWidget(t);
      listColumn->addLayout(row);
    }
  }
  column->addWidget(list);
  // The stretch takes the spare height, so the cards stay at the top at their natural size.
  column->addStretch(1);
}

}  // namespace morvia
