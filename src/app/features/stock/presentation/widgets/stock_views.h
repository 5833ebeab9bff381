#pragma once
#include "core/widgets/layout_clear.h"
// The small views the stock screens share, so store scope, per-location stock and
// titled panels look and read the same everywhere. None reads a provider or calls the
// server: each shows what it is given and reports a choice through its callback.
#include "core/providers/async_value.h"
#include "core/theme/app_theme.h"
#include "core/widgets/list_state_view.h"
#include "core/widgets/paged_rows.h"
#include "features/stock/domain/stock_entities.h"

#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtWidgets/QFrame>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLayout;
class QStackedWidget;
class QVBoxLayout;

namespace morvia {

// A location kind's icon (a map pin for a kind the table does not know).
QPixmap locationTypeIcon(const QString& type, const QColor& color, int size, qreal devicePixelRatio = 1.0);

// The colours of a stock level: background, text, and the accent of icons and borders.
struct LevelColors {
  QColor background;
  QColor text;
  QColor accent;
};
LevelColors levelColors(StockLevel level, const AppTheme& theme);
LevelColors levelColors(StockLevel level, const QWidget* context);

// Makes `label` a rounded pill in colours the theme gives, now and after every switch.
QLabel* paintPill(QLabel* label, std::function<QColor(const AppTheme&)> background,
                  std::function<QColor(const AppTheme&)> text);

// A quantity in the product's stock unit, as every stock screen shows it: counted by unit,
// grouped with the thousands dot and followed by `unitSuffix` ("100.000 u."); weighed,
// with its unit ("1,5 kg", "750 g").
QString stockQtyText(int64_t quantity, const QString& unit, const QString& unitSuffix = QStringLiteral(" u."));

// "<prefix><store name in bold>" on a low strip ("esta tienda" without a name).
class StoreScopeBar : public QFrame {
  Q_OBJECT
 public:
  StoreScopeBar(const QString& prefix, const QString& storeName, QWidget* parent = nullptr);
  QString text() const;

 private:
  QString text_;
};

// In place of a stock screen on a terminal enrolled to no store.
class NoStoreNotice : public QWidget {
  Q_OBJECT
 public:
  explicit NoStoreNotice(const QString& message, QWidget* parent = nullptr);
};

// A titled rounded panel.
class StockSectionCard : public QFrame {
  Q_OBJECT
 public:
  StockSectionCard(const QString& title, QWidget* content, QWidget* parent = nullptr);
};

// One location of a product's stock row: name and code, and its stock on a pill that is
// highlighted unless the stock is 0.
class LocationStockRow : public QFrame {
  Q_OBJECT
 public:
  LocationStockRow(const LocationStockEntity& location, const QString& unit, QWidget* parent = nullptr);
  bool highlighted() const { return highlighted_; }
  QString stockText() const { return stockText_; }

 private:
  bool highlighted_ = false;
  QString stockText_;
};

// A choice among a product's locations, leaving out `excludedCode`; it keeps no choice
// of its own: the caller passes the chosen code back in.
class LocationStockDropdown : public QFrame {
  Q_OBJECT
 public:
  // The characters the closed choice is sized for; a choice's name is cut at four times
  // as many.
  static constexpr int kChoiceChars = 24;

  LocationStockDropdown(const QString& label, const QString& unit, const std::optional<QString>& selectedCode,
                        const QList<LocationStockEntity>& options, const std::optional<QString>& excludedCode,
                        std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);
  QComboBox* combo() const { return combo_; }

 private:
  QComboBox* combo_ = nullptr;
};

// The list area of a stock screen: the shared list states over a paged column of tiles.
// A list shown again while it stays on screen (a refresh, a redraw) keeps its place.
class StockListBody : public ListStateView {
  Q_OBJECT
 public:
  StockListBody(const QString& emptyText, std::function<void()> onRetry, QWidget* parent = nullptr);
  PagedRowList* rows() const { return rows_; }

  // A list state: loading, its failure's text, the empty text, or one tile per item (a
  // page at a time). A reload that keeps the previous list leaves the tiles as they are.
  template <class T, class TileFor>
  void show(const AsyncValue<QList<T>>& state, TileFor tileFor) {
    const bool wasLoaded = shown() == Shown::loaded;
    if (showState(state) != Shown::loaded) return;
    if (state.isLoading() && wasLoaded) return;
    rows_->setRows(
        static_cast<int>(state.value().size()),
        [items = state.value(), tileFor](int i) -> QWidget* { return tileFor(items.at(i)); }, wasLoaded);
  }

 private:
  PagedRowList* rows_ = nullptr;
};

}  // namespace morvia
