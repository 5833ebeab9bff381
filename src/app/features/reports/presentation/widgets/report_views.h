#pragma once
// Small views that every report tab shares: the colours of the report screens, the
// message view, the 2-pixel progress strip, the fade of earlier figures while new ones
// load, the change badge and a rounded meter bar.
#include "core/theme/app_theme.h"
#include "core/widgets/list_state_view.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QGraphicsOpacityEffect;
class QVBoxLayout;

namespace morvia {

class ModalOverlay;

namespace report_colors {
// The highest surface of cards and tracks.
QColor surfaceHighest(const AppTheme& t);
// A rise, a balanced count: dark green on pale green (light), mint on deep green (dark).
ToneColors green(const AppTheme& t);
// Surpluses: brown on sand (light), gold on dark brown (dark).
ToneColors amber(const AppTheme& t);
ToneColors errorPair(const AppTheme& t);
ToneColors neutral(const AppTheme& t);
// The outline grey of quiet texts ("sin base", "sin costo", "sin DTE"), legible on either theme.
QColor outlineGrey(const AppTheme& t);
// Grey of the comparison bars and their legend dot.
QColor previousGrey(const AppTheme& t);
// The colour of the payment segment at `index` (0-based).
QColor paymentColor(const AppTheme& t, int index);
}  // namespace report_colors

// The same font with digits of one width, for figures that line up.
QFont tabularFont(QFont f);

QLabel* reportLabel(const QString& text, QWidget* parent, int pointSize = 0, QFont::Weight weight = QFont::Normal);
QLabel* mutedLabel(const QString& text, QWidget* parent, int pointSize = 9);

// The kit's state message with a report icon: given `retry`, a failure ending with
// "Reintentar"; else an empty view whose `detail` is a muted note.
class ReportMessageView : public StateMessageView {
  Q_OBJECT
 public:
  enum class Icon { cloudOff, receipt, inventory, cashRegister };
  ReportMessageView(Icon icon, const QString& text, std::function<void()> retry, QWidget* parent = nullptr,
                    const QString& detail = {});
  QString text() const;
  QPushButton* retryButton() const { return button(); }
};

// A 2-pixel strip that holds a thin moving bar while busy.
class ProgressStrip : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressStrip(QWidget* parent = nullptr);
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  QSize sizeHint() const override { return {10, 2}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  bool busy_ = false;
  int timer_ = 0;
  int phase_ = 0;
};

// Draws `target` at 45 % while earlier figures wait for new ones (a 120 ms fade), and
// keeps clicks away from it meanwhile.
void setFaded(QWidget* target, bool faded);
bool isFaded(const QWidget* target);

// The start of drawing a tab's list. While a fetch runs over figures on screen the strip
// moves and the figures fade: true, nothing more to draw. Otherwise the old content
// leaves `column` (deleted later) and `content` is cleared; false.
bool keepFadedWhileFetching(bool loading, bool hasValue, ProgressStrip* strip, QVBoxLayout* column, QWidget*& content);
// The centred spinner of a first fetch.
QWidget* loadingBox(QWidget* parent);
// A detail over `context`: a dialog `dialogWidth` wide on windows wider than 900 (as tall
// as `dialogHeight` allows, when given), else a sheet rising from the bottom to
// `sheetFraction` of the window.
ModalOverlay* presentDetail(QWidget* context, QWidget* content, const QString& name, int dialogWidth,
                            double sheetFraction, std::optional<int> dialogHeight = std::nullopt);

// "▲ 25%", "▼ 3%" or "sin base" on a pill; compact uses the smaller text.
class DeltaBadge : public QLabel {
  Q_OBJECT
 public:
  DeltaBadge(std::optional<double> delta, bool compact, QWidget* parent = nullptr);
};

// A thin bar with rounded ends on the surface track, filled to `fraction` (0..1).
class MeterBar : public QWidget {
  Q_OBJECT
 public:
  MeterBar(double fraction, QColor fill, int thickness = 6, QWidget* parent = nullptr);
  double fraction() const { return fraction_; }
  QSize sizeHint() const override { return {120, thickness_}; }
  QSize minimumSizeHint() const override { return {24, thickness_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double fraction_;
  QColor fill_;
  int thickness_;
};

// A card with 16 of inner margin and an optional title row (section label and a compact
// text button at its right).
class ReportSection : public QFrame {
  Q_OBJECT
 public:
  ReportSection(const QString& title, QWidget* content, QWidget* parent = nullptr, const QString& actionText = {},
                std::function<void()> action = {});
  QPushButton* actionButton() const { return action_; }

 private:
  QPushButton* action_ = nullptr;
};

// Centres `content` and limits its width; any width beyond becomes equal margins.
QWidget* centredColumn(QWidget* content, int maxWidth, QWidget* parent = nullptr);

// Line icons of the report screens (24x24 SVG bodies, "C" for the colour).
namespace report_icons {
QString flag();
QString openLock();
QString cashRegister();
QString question();
}  // namespace report_icons

// A small icon before a label, in one row; the label keeps the text.
QWidget* iconRow(const QPixmap& icon, QLabel* label, QWidget* parent);

// A rounded pill of text in a tone.
QLabel* toneChip(const QString& text, const ToneColors& tone, QWidget* parent, bool bold = true);

}  // namespace morvia
