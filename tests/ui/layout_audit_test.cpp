// The layout audit: every registered page, and every dialog and sheet one press of its
// buttons opens, shown offscreen at 1024x700 and 1440x900 in the light and the dark
// theme, read as a person would meet it. The pages show a busy shop's data (the loopback
// server and the local database filled with long names, three levels of categories, a
// product sold by weight); at the narrow size they are also read with nothing to show
// and with every call failing. A fault names the theme, the size, the page (and
// the button that opened the dialog), the widget and what is wrong:
// - a label whose text does not fit its rectangle (text cut with an ellipsis on purpose
//   is fine);
// - two visible sibling widgets drawn over each other;
// - a dialog or sheet that needs a horizontal scroll bar;
// - a page or dialog that shows two scroll bars of one direction, one inside the other (a
//   page with its own scroll area, scrolled again; a text box scrolling inside its form);
// - a dialog button on the panel's bottom edge (the panel shorter than its content);
// - text below 4.5:1 against what is painted behind it (3:1 for large text), where the
//   user sees it: a label scrolled out of view is read in its scroll area's content;
// - a dialog that opens with the keyboard on a destructive button or has one as its
//   default, a page or dialog that opens with the keyboard on its close button, and a
//   button that reads as destroying something but is not marked
//   destructive (so the kit cannot keep the keyboard and Return off it);
// - a button squeezed under the kit's smallest icon button on a side (a round "+" once
//   became a 40x16 strip; close and tree-arrow buttons were 20 px);
// - a button cut by the edge or the corners of what holds it, with no scroll bar to
//   bring the rest into view (half of a dialog's "Guardar");
// - a push or tool button left to the platform's style, or painted as a square box.
// A second pass opens every page in the light theme, switches to the dark one and compares
// what it paints with the page opened in the dark theme. A third one takes every page
// between both sizes and both themes several times over: a view that rebuilds its layout
// and kept a pointer into the part it deleted crashes there (run it under
// AddressSanitizer to see every such read).
#include "audit_shell_test.h"
#include "core/grpc/grpc_providers.h"
#include "core/grpc/server_answers.h"
#include "core/router/router_provider.h"
#include "core/router/view/router_view.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_shell/app_shell_page_bar.h"
#include "core/widgets/button_keys.h"
#include "core/widgets/app_shell/module_shell.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/form_row.h"
#include "core/widgets/elided_text.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/initial_focus.h"
#include "core/widgets/list_state_view.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/page_skeleton.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/window_title_bar.h"
#include "database/app_database.h"
#include "database/database_providers.h"
#include "features/dte/presentation/widgets/waiting_facturas_panel.h"
#include "features/home/presentation/widgets/module_card.h"
#include "features/pos/presentation/checkout/checkout_totals.h"
#include "features/pos/presentation/providers/pos_notifier.h"
#include "feature_list.h"
#include "grpc/grpc_test_server.h"
#include "layout_audit_data.h"
#include "screens/screen_capture.h"
#include "shell_test_support.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QTextDocument>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <functional>
#include <tuple>
#include <utility>
#include <optional>
#include <iostream>

namespace morvia::test {
namespace {

// ---- what the audit reads ----

double luminanceOf(const QColor& c) {
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrastOf(const QColor& a, const QColor& b) {
  const double la = luminanceOf(a), lb = luminanceOf(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour covering most of a rectangle of the picture, leaving out the text's own
// colour (large bold digits can cover more of their box than what is behind them) and
// what is not opaque.
std::optional<QColor> backgroundBehind(const QImage& image, const QRect& area, const QColor& text) {
  QHash<QRgb, int> counts;
  const QRect r = area.intersected(image.rect());
  // A pixel nothing opaque was painted on (around a dialog's panel, under a content that
  // leaves its background to what holds it) is no colour the user sees.
  for (int y = r.top(); y <= r.bottom(); y += 2)
    for (int x = r.left(); x <= r.right(); x += 2)
      if (const QRgb pixel = image.pixel(x, y); qAlpha(pixel) == 255) ++counts[pixel];
  std::optional<QColor> best;
  int most = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    const QColor c = QColor::fromRgb(it.key());
    const int distance = std::abs(c.red() - text.red()) + std::abs(c.green() - text.green()) + std::abs(c.blue() - text.blue());
    if (distance > 48 && it.value() > most) {
      most = it.value();
      best = c;
    }
  }
  return best;
}

QString nameOf(const QWidget* w) {
  QStringList path;
  for (const QWidget* p = w; p && path.size() < 3; p = p->parentWidget())
    path.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName());
  QString text = path.join(QLatin1Char('/'));
  if (auto* label = qobject_cast<const QLabel*>(w)) text += QStringLiteral(" \"") + label->text().left(40) + QLatin1Char('"');
  if (auto* button = qobject_cast<const QAbstractButton*>(w))
    text += QStringLiteral(" \"") + (button->text().isEmpty() ? button->toolTip() : button->text()) + QLatin1Char('"');
  return text;
}

bool cutOnPurpose(const QLabel* label) {
  return dynamic_cast<const OneLineLabel*>(label) || dynamic_cast<const ElidedLabel*>(label) ||
         label->text().contains(QStringLiteral("…")) || label->text().endsWith(QStringLiteral("..."));
}

// How much of a label's text the edges of what holds it leave in sight, when they cut it:
// a row wider than its parent lays its last label out past the parent's edge, where the
// label keeps its own size (so its text "fits") and the window shows the part inside the
// edge ("… medido sobre e"). A label inside a scroll area is reached by scrolling.
std::optional<QString> cutByHolder(const QLabel* label, const QWidget* top) {
  if (label->text().trimmed().isEmpty() || label->width() <= 0 || label->height() <= 0) return std::nullopt;
  QRect kept(label->mapTo(top, QPoint(0, 0)), label->size());
  const QRect whole = kept;
  for (const QWidget* holder = label->parentWidget(); holder && holder != top; holder = holder->parentWidget()) {
    if (auto* area = qobject_cast<const QAbstractScrollArea*>(holder->parentWidget()); area && area->viewport() == holder)
      return std::nullopt;
    kept &= QRect(holder->mapTo(top, QPoint(0, 0)), holder->size());
  }
  if (kept.isEmpty()) return std::nullopt;  // out of sight whole: no cut text to read
  // The room the text takes in the label: a wrapped label's longest line at its width.
  const QRect text = label->contentsRect();
  int needs = label->sizeHint().width();
  const bool rich = label->textFormat() == Qt::RichText ||
                    (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
  if (label->wordWrap())  // a rich text's tags are no width: read by its left edge only
    needs = rich ? 0
                 : label->fontMetrics().boundingRect(text, Qt::TextWordWrap | int(label->alignment()), label->text()).right() + 1;
  const int shown = kept.right() - whole.left() + 1;
  if (kept.left() > whole.left() + 2 || needs > shown + 2)
    return QStringLiteral("cut by the edge of what holds it: %1 of %2 px of its text show").arg(std::max(0, shown)).arg(needs);
  return std::nullopt;
}

bool isLargeText(const QFont& font) {
  const double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
  return px >= 24 || (px >= 18.66 && font.weight() >= QFont::Bold);
}

// Widgets drawn over others on purpose: floating messages, busy veils, a scroll area's
// own parts.
bool floatsOnPurpose(const QWidget* w) {
  return qobject_cast<const SnackBar*>(w) || dynamic_cast<const BusyOverlay*>(w) || w->isWindow() ||
         w->testAttribute(Qt::WA_TransparentForMouseEvents) || qobject_cast<const QScrollBar*>(w) ||
         w->property("floating").toBool() || w->property("fab").toBool() ||
         w->objectName().startsWith(QLatin1String("qt_"));
}

// A button shows whole, or a scroll area it sits in can bring the rest of it into view: a
// part clipped by its panel, a frame or rounded corners, with no scroll bar to reach it, is
// cut ("Guardar" half below a dialog's edge). How much of the button shows, taking its
// ancestors' rectangles and masks into account.
std::optional<QString> buttonCut(const QAbstractButton* button, const QWidget* top) {
  const QRect whole(button->mapTo(top, QPoint(0, 0)), button->size());
  QRegion shown(whole);
  bool scrollable = false;
  for (const QWidget* p = button->parentWidget(); p && p != top; p = p->parentWidget()) {
    const QPoint at = p->mapTo(top, QPoint(0, 0));
    const QRegion before = shown;
    shown &= QRegion(QRect(at, p->size()));
    if (!p->mask().isEmpty()) shown &= p->mask().translated(at);
    // The viewport of a scroll area that clips the button: scrolling it is the way to the rest.
    if (shown != before && p->parentWidget())
      if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()); area && area->viewport() == p) {
        const QScrollBar* v = area->verticalScrollBar();
        const QScrollBar* h = area->horizontalScrollBar();
        scrollable = (v->isVisible() && v->maximum() > 0) || (h->isVisible() && h->maximum() > 0);
      }
  }
  if (shown == QRegion(whole) || scrollable) return std::nullopt;
  const QRect seen = shown.boundingRect();
  return QStringLiteral("cut: %1x%2 of its %3x%4 px show").arg(seen.width()).arg(seen.height()).arg(whole.width()).arg(whole.height());
}

// A button that deletes says so: "Eliminar ..." or "Borrar ..." in its text, tip or name.
bool deletes(const QAbstractButton* button) {
  for (QString words : {button->text(), button->toolTip(), button->accessibleName()}) {
    words = words.remove(QLatin1Char('&')).trimmed();
    if (words.startsWith(QStringLiteral("Eliminar")) || words.startsWith(QStringLiteral("Borrar"))) return true;
  }
  return false;
}

// Whether the button shows the close (×) mark: as its text, or as an icon whose drawing
// covers the kit's close icon's (compared as shapes, whatever their colour).
bool showsCloseIcon(const QAbstractButton* button) {
  const QString text = button->text().trimmed();
  if (text == QStringLiteral("×") || text == QStringLiteral("✕") || text == QStringLiteral("✖")) return true;
  if (button->icon().isNull()) return false;
  constexpr int kSide = 24;
  const auto shape = [](const QPixmap& pixmap) {
    const QImage image =
        pixmap.toImage().convertToFormat(QImage::Format_ARGB32).scaled(kSide, kSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QList<bool> drawn(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) drawn[y * kSide + x] = qAlpha(image.pixel(x, y)) > 96;
    return drawn;
  };
  const QSize size = button->iconSize().isValid() ? button->iconSize() : QSize(kSide, kSide);
  const QList<bool> shown = shape(button->icon().pixmap(size));
  const QList<bool> close = shape(iconPixmap(AppIcon::close, Qt::black, size.width()));
  int both = 0;
  int either = 0;
  for (int i = 0; i < shown.size(); ++i) {
    both += shown[i] && close[i];
    either += shown[i] || close[i];
  }
  return either > 0 && both * 10 >= either * 6;
}

class Audit {
 public:
  explicit Audit(QString where) : where_(std::move(where)) {}

  void window(QWidget* top, bool isDialog) {
    // A page that threw while it was built shows the error panel in its place.
    if (auto* failed = top->findChild<QLabel*>(QStringLiteral("VisibleErrorText")); failed && failed->isVisible())
      fault(failed, QStringLiteral("could not be built: ") + failed->text().simplified().left(200));
    const QImage picture = top->grab().toImage();
    for (QWidget* w : top->findChildren<QWidget*>()) {
      if (!w->isVisible() || w->isWindow() || w->window() != top) continue;
      if (auto* label = qobject_cast<QLabel*>(w)) {
        readLabel(label, top, picture);
        if (!cutOnPurpose(label))
          if (const std::optional<QString> cut = cutByHolder(label, top)) fault(label, *cut);
      }
      if (auto* area = qobject_cast<QAbstractScrollArea*>(w); area && isDialog && area->horizontalScrollBar()->isVisible())
        fault(w, QStringLiteral("the dialog scrolls sideways"));
      if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        readButton(button, top, picture);
        if (const std::optional<QString> cut = buttonCut(button, top)) fault(button, *cut);
      }
      if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) readChipRow(area);
      if (auto* bar = qobject_cast<AppShellPageBar*>(w)) readPageBar(bar);
      if (auto* bar = qobject_cast<QScrollBar*>(w)) readScrollBar(bar);
      if (auto* text = qobject_cast<QPlainTextEdit*>(w)) readTextBox(text);
      // A line between rows in the theme's divider colour: Qt's own line is black in both
      // themes (a store's locations were ruled in black).
      if (auto* line = qobject_cast<QFrame*>(w); line && (line->frameShape() == QFrame::HLine ||
                                                          line->frameShape() == QFrame::VLine) &&
                                                 !line->property("divider").toBool() && line->styleSheet().isEmpty())
        fault(line, QStringLiteral("a line in the platform's colour, not the theme's divider"));
      if (auto* card = qobject_cast<ModuleCard*>(w); card && !card->showsWholeText())
        fault(card, QStringLiteral("the card's text is cut short (\"%1\")").arg(card->subtitle()));
      overlaps(w);
    }
    // The keyboard never rests on a close or a destructive button by itself (a page or a
    // dialog that opens on ×).
    if (QWidget* focused = QApplication::focusWidget(); focused && focused->window() == top && isDismissButton(focused))
      fault(focused, QStringLiteral("opens with the keyboard on its close button"));
    if (!isDialog)
      if (QWidget* focused = QApplication::focusWidget(); focused && focused->window() == top && isDestructiveButton(focused))
        fault(focused, QStringLiteral("the page opens with the keyboard on a destructive button"));
    scrollsOnce(top);
    if (isDialog) {
      for (QPushButton* b : top->findChildren<QPushButton*>())
        if (b->isVisible() && b->isDefault() && isDestructiveButton(b))
          fault(b, QStringLiteral("Return presses a destructive button (it is the default)"));
      QWidget* focused = QApplication::focusWidget();
      if (focused && focused->window() == top && isDestructiveButton(focused))
        fault(focused, QStringLiteral("the dialog opens with the keyboard on a destructive button"));
      if (auto* overlay = qobject_cast<ModalOverlay*>(top)) {
        keepsBottomPadding(overlay);
        showsWholeWithRoom(overlay);
      }
    }
  }

  QStringList faults() const { return faults_; }

 private:
  void fault(const QWidget* w, const QString& what) { faults_ << where_ + QStringLiteral(": ") + nameOf(w) + QStringLiteral(": ") + what; }

  // A page or a dialog scrolls once: a visible scroll bar inside a scroll area whose own
  // bar of the same direction shows is a second one (a text box held at two lines in a
  // form that scrolls).
  void scrollsOnce(QWidget* top) {
    for (QScrollBar* bar : top->findChildren<QScrollBar*>()) {
      if (!bar->isVisible() || bar->visibleRegion().isEmpty()) continue;
      QWidget* area = bar->parentWidget() ? bar->parentWidget()->parentWidget() : nullptr;
      if (!qobject_cast<QAbstractScrollArea*>(area)) continue;
      for (QWidget* p = area->parentWidget(); p && p != top; p = p->parentWidget()) {
        auto* outer = qobject_cast<QAbstractScrollArea*>(p);
        if (!outer) continue;
        QScrollBar* same = bar->orientation() == Qt::Vertical ? outer->verticalScrollBar() : outer->horizontalScrollBar();
        if (same->isVisible())
          fault(area, QStringLiteral("scrolls inside %1, which scrolls the same way (two scroll bars)").arg(nameOf(outer)));
      }
    }
  }

  // A dialog's buttons keep the panel's padding below them: one drawn on the panel's
  // bottom edge means the panel is shorter than its content asks.
  void keepsBottomPadding(ModalOverlay* overlay) {
    QFrame* panel = overlay->panel();
    for (QPushButton* b : panel->findChildren<QPushButton*>()) {
      if (!b->isVisible() || b->visibleRegion() != QRegion(b->rect())) continue;  // scrolled, not cut
      const int gap = panel->height() - b->mapTo(panel, QPoint(0, b->height())).y();
      if (gap < kDialogBottomPadding)
        fault(b, QStringLiteral("%1 px from the panel's bottom edge, needs %2").arg(gap).arg(kDialogBottomPadding));
    }
  }
  static constexpr int kDialogBottomPadding = 8;

  // A dialog the window has room for shows its buttons whole: one that a scroll area of
  // the content cuts (half of "Guardar" at the bottom of a form held at a set height)
  // while the panel could still grow is cut, though a scroll bar reaches the rest.
  void showsWholeWithRoom(ModalOverlay* overlay) {
    QFrame* panel = overlay->panel();
    if (panel->height() + kDialogWindowMargin >= overlay->height()) return;
    for (QAbstractButton* b : panel->findChildren<QAbstractButton*>()) {
      if (!b->isVisible()) continue;
      // Scrolled wholly out of sight counts too: a dialog that ends above its "Guardar"
      // with room below it.
      const QRegion shown = b->visibleRegion();
      if (shown != QRegion(b->rect()))
        fault(b, QStringLiteral("cut by its scroll area (%1 of %2 px high show) in a dialog the window has room for")
                     .arg(shown.boundingRect().height())
                     .arg(b->height()));
    }
  }
  // The window's height a dialog leaves free around its panel at the most.
  static constexpr int kDialogWindowMargin = 48 + 2;
  // What a pointer can hit without aiming: the kit's smallest icon button.
  static constexpr int kSmallestButton = kSmallIconButtonSize;

  // Every push button wears one of the kit's looks (filled, outlined, text, a chip, a
  // segment, a floating button, or a rule of the application's style sheet by its name)
  // or is a kit class that paints itself: one left to the platform's style shows as a
  // square grey box among rounded buttons.
  void readButtonStyle(const QPushButton* button) {
    if (button->metaObject() != &QPushButton::staticMetaObject) return;  // a kit class, painted its own way
    if (!button->styleSheet().isEmpty() || button->isFlat()) return;  // read from the picture; flat: no box
    for (const char* look : {"variant", "chip", "segmented", "fab"})
      if (button->property(look).isValid()) return;
    static const QRegularExpression named(QStringLiteral("QPushButton#([A-Za-z0-9_]+)"));
    if (!button->objectName().isEmpty()) {
      const QString sheet = qApp->styleSheet();
      for (auto it = named.globalMatch(sheet); it.hasNext();)
        if (it.next().captured(1) == button->objectName()) return;
    }
    fault(button, QStringLiteral("a push button without the kit's style (variant, chip, segmented)"));
  }

  // Every tool button is one of the kit's icon buttons: flat until pointed at (auto-raise),
  // drawn by a style sheet (its own, one over it that names tool buttons, or a rule of the
  // application's style sheet by its name), or a kit class that paints itself. One left
  // to the platform's style shows as a raised square box (a list row's ✎ and ›).
  void readToolButtonStyle(const QToolButton* button) {
    if (button->metaObject() != &QToolButton::staticMetaObject || button->autoRaise()) return;
    if (button->objectName().startsWith(QLatin1String("qt_"))) return;  // Qt's own parts
    if (!button->styleSheet().isEmpty()) return;
    for (const QWidget* p = button->parentWidget(); p; p = p->parentWidget())
      if (p->styleSheet().contains(QLatin1String("QToolButton"))) return;
    static const QRegularExpression named(QStringLiteral("QToolButton#([A-Za-z0-9_]+)"));
    if (!button->objectName().isEmpty())
      for (auto it = named.globalMatch(qApp->styleSheet()); it.hasNext();)
        if (it.next().captured(1) == button->objectName()) return;
    fault(button, QStringLiteral("a tool button without the kit's style (auto-raise or a style sheet)"));
  }

  // A button that paints a box (a fill or a frame) rounds its corners as the kit's do: a
  // corner painted as the box's edge, where the kit's buttons show what is behind them,
  // is the platform's square button (a style sheet of its own undid the kit's look).
  void readCorners(const QAbstractButton* button, const QWidget* top, const QImage& picture) {
    const bool plain = button->metaObject() == &QPushButton::staticMetaObject ||
                       button->metaObject() == &QToolButton::staticMetaObject;
    if (!plain || button->visibleRegion() != QRegion(button->rect()) || button->width() < 16) return;
    // Qt's calendar paints its navigation bar as one piece, buttons and all.
    if (button->objectName().startsWith(QLatin1String("qt_calendar_"))) return;
    const QPoint at = button->mapTo(top, QPoint(0, 0));
    const QPoint corner = at;
    const QPoint edge = at + QPoint(button->width() / 2, 0);
    const QPoint outside = at + QPoint(button->width() / 2, -2);
    if (!picture.rect().contains(outside) || !picture.rect().contains(corner)) return;
    const auto distance = [](QRgb a, QRgb b) {
      return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    };
    const QRgb boxEdge = picture.pixel(edge);
    const QRgb behind = picture.pixel(outside);
    // The platform's box rounds its corner by a pixel or two: its edge, or its fill, shows
    // one pixel in along the diagonal, where a kit's rounding (6 px and more) still shows
    // what is behind the button (a tool button's raised frame among a row's glyphs).
    const bool cornerPainted =
        distance(picture.pixel(corner), boxEdge) <= 24 || distance(picture.pixel(corner + QPoint(1, 1)), behind) > 40;
    if (distance(boxEdge, behind) > 40 && cornerPainted)
      fault(button, QStringLiteral("a square box: its corners are painted, not rounded as the kit's buttons"));
  }

  void readButton(QAbstractButton* button, const QWidget* top, const QImage& picture) {
    if (button->visibleRegion().isEmpty()) return;
    readCorners(button, top, picture);
    if (auto* push = qobject_cast<QPushButton*>(button)) readButtonStyle(push);
    if (auto* tool = qobject_cast<QToolButton*>(button)) readToolButtonStyle(tool);
    const bool pressable = qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button);
    if (pressable && (button->width() < kSmallestButton || button->height() < kSmallestButton))
      fault(button, QStringLiteral("squeezed: %1x%2 px").arg(button->width()).arg(button->height()));
    static const char* const kDestroying[] = {"Eliminar", "Borrar", "Vaciar", "Reset", "Cerrar sesión",
                                              "Desactivar", "Anular", "Descartar"};
    if (showsCloseIcon(button) && deletes(button))
      fault(button, QStringLiteral("deletes behind the close (×) icon: a shop owner reads it as close"));
    // A button that deletes what is stored says so in words beside its icon: a trash icon
    // alone, where a dialog's close stands, is pressed to leave.
    if (isDestructiveButton(button) && deletes(button) && button->text().trimmed().isEmpty())
      fault(button, QStringLiteral("deletes without its name: an icon alone"));
    if (isDestructiveButton(button)) return;
    for (const QString& words : {button->text(), button->toolTip(), button->accessibleName()})
      for (const char* word : kDestroying)
        if (words.trimmed().remove(QLatin1Char('&')).startsWith(QString::fromUtf8(word))) {
          fault(button, QStringLiteral("reads as destroying but is not marked destructive"));
          return;
        }
  }

  // A scroll bar long enough to be one: a sliver (a field squeezed under its own bar)
  // reads as a stray mark.
  void readScrollBar(const QScrollBar* bar) {
    if (bar->visibleRegion().isEmpty()) return;
    const int length = bar->orientation() == Qt::Vertical ? bar->height() : bar->width();
    const int thickness = bar->orientation() == Qt::Vertical ? bar->width() : bar->height();
    if (length < 3 * thickness)
      fault(bar, QStringLiteral("a sliver of scroll bar: %1 px long, %2 thick").arg(length).arg(thickness));
  }

  // A text box shows at least one line of its text: squeezed under that, the empty box
  // shows a sliver of its scroll bar before anything is typed.
  void readTextBox(const QPlainTextEdit* text) {
    if (text->visibleRegion().isEmpty()) return;
    const int oneLine = text->fontMetrics().lineSpacing() + 2 * qRound(text->document()->documentMargin());
    if (text->viewport()->height() < oneLine)
      fault(text, QStringLiteral("the text box shows %1 px of text, under one line (%2 px)")
                      .arg(text->viewport()->height())
                      .arg(oneLine));
  }

  // Every page bar keeps the kit's inset: its title, or the icon of its leading button,
  // starts `kPageInset` from its left edge, and its last action ends as far from the right.
  void readPageBar(const AppShellPageBar* bar) {
    int left = bar->width();
    int right = 0;
    for (QObject* child : bar->children()) {
      auto* w = qobject_cast<QWidget*>(child);
      if (!w || !w->isVisible() || w->geometry().isEmpty()) continue;
      const QToolButton* leading = bar->leadingButton();
      left = std::min(left, w == leading ? w->x() + (w->width() - leading->iconSize().width()) / 2 : w->x());
      if (w != leading && w != bar->titleLabel()) right = std::max(right, w->geometry().right() + 1);
    }
    if (left != kPageInset)
      fault(bar, QStringLiteral("the bar's title starts %1 px from its edge, not %2").arg(left).arg(kPageInset));
    if (right > 0 && bar->width() - right != kPageInset)
      fault(bar, QStringLiteral("the bar's last action ends %1 px from its edge, not %2")
                     .arg(bar->width() - right)
                     .arg(kPageInset));
  }

  void readLabel(QLabel* label, QWidget* top, const QImage& picture) {
    if (label->text().trimmed().isEmpty() || label->width() <= 0 || label->height() <= 0) return;
    const QRect inLabel = label->contentsRect();
    const QRegion seen = label->visibleRegion() & QRegion(inLabel);
    if (!seen.isEmpty() && !cutOnPurpose(label)) {
      if (label->wordWrap()) {
        const int needs = label->heightForWidth(label->width());
        if (needs > label->height() + 2)
          fault(label, QStringLiteral("text cut: needs %1 px of height, has %2").arg(needs).arg(label->height()));
      } else {
        const QSize needs = label->minimumSizeHint();
        if (needs.width() > label->width() + 2)
          fault(label, QStringLiteral("text cut: needs %1 px of width, has %2").arg(needs.width()).arg(label->width()));
        else if (label->fontMetrics().height() > inLabel.height() + 2)
          fault(label, QStringLiteral("text cut: needs %1 px of height, has %2")
                           .arg(label->fontMetrics().height())
                           .arg(inLabel.height()));
      }
    }
    if (!label->isEnabled()) return;  // disabled text is exempt
    const QColor text = label->palette().color(QPalette::Active, label->foregroundRole());
    // What is behind the text where the user sees it: a label the window shows whole, in
    // the window's picture; one its scroll area shows in part or not at all, in a picture
    // of the scroll area's whole content (the form's lower sections, as the user scrolls
    // to them), else in the part the window shows. Never the part a panel's edge clips: a
    // dialog's window is transparent around its panel, and a title half below its edge
    // read as dark text on black.
    std::optional<QColor> found;
    if (seen != QRegion(inLabel)) found = behindInScrolledContent(label, text);
    if (!found && !seen.isEmpty())
      found = backgroundBehind(picture, seen.boundingRect().translated(label->mapTo(top, QPoint(0, 0))), text);
    if (!found) return;
    const QColor behind = *found;
    const double ratio = contrastOf(text, behind);
    const double needed = isLargeText(label->font()) ? 3.0 : 4.5;
    if (ratio + 0.005 < needed)
      fault(label, QStringLiteral("contrast %1:1 (%2 on %3), needs %4:1%5")
                       .arg(ratio, 0, 'f', 2)
                       .arg(text.name(), behind.name())
                       .arg(needed, 0, 'f', 1)
                       .arg(seen == QRegion(inLabel) ? QString() : QStringLiteral(" (scrolled to)")));
  }

  // The colour behind a label in a picture of the content of the innermost scroll area
  // that holds it, taken once per scroll area and window (none where that content paints
  // no background of its own: its holder does).
  std::optional<QColor> behindInScrolledContent(const QLabel* label, const QColor& text) {
    for (QWidget* p = label->parentWidget(); p; p = p->parentWidget()) {
      auto* area = qobject_cast<QScrollArea*>(p);
      if (!area || !area->widget() || !area->widget()->isAncestorOf(label)) continue;
      QWidget* content = area->widget();
      auto it = scrolledContents_.find(content);
      if (it == scrolledContents_.end()) it = scrolledContents_.insert(content, content->grab().toImage());
      const QRect inLabel = label->contentsRect();
      return backgroundBehind(*it, QRect(label->mapTo(content, inLabel.topLeft()), inLabel.size()), text);
    }
    return std::nullopt;
  }

  // A row of chips that scrolls sideways fades at an edge that cuts a chip: half a chip
  // drawn plainly at the row's end reads as a whole one ("Categ").
  void readChipRow(QAbstractScrollArea* area) {
    QWidget* viewport = area->viewport();
    const auto fades = [area](const char* name) {
      auto* fade = area->findChild<QWidget*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
      return fade && fade->isVisible();
    };
    for (QAbstractButton* chip : viewport->findChildren<QAbstractButton*>()) {
      if (!chip->isVisible() || !chip->property("chip").toBool()) continue;
      const QRect at(chip->mapTo(viewport, QPoint(0, 0)), chip->size());
      const bool cutAtEnd = at.left() < viewport->width() && at.right() >= viewport->width();
      const bool cutAtStart = at.right() >= 0 && at.left() < 0;
      if ((cutAtEnd && !fades("ChipRowFadeEnd")) || (cutAtStart && !fades("ChipRowFadeStart")))
        fault(chip, QStringLiteral("a chip cut at its row's edge (%1 of %2 px show) with no fade there")
                        .arg(QRect(QPoint(0, 0), viewport->size()).intersected(at).width())
                        .arg(at.width()));
    }
  }

  void overlaps(QWidget* parent) {
    if (qobject_cast<QAbstractScrollArea*>(parent) || qobject_cast<QStackedWidget*>(parent)) return;
    QList<QWidget*> shown;
    for (QObject* child : parent->children())
      if (auto* w = qobject_cast<QWidget*>(child); w && w->isVisible() && !floatsOnPurpose(w) && !w->geometry().isEmpty())
        shown << w;
    for (int i = 0; i < shown.size(); ++i)
      for (int j = i + 1; j < shown.size(); ++j) {
        const QRect both = shown[i]->geometry().intersected(shown[j]->geometry());
        if (both.width() > 2 && both.height() > 2)
          fault(shown[i], QStringLiteral("drawn over %1 (%2x%3 px)").arg(nameOf(shown[j])).arg(both.width()).arg(both.height()));
      }
  }

  QString where_;
  QStringList faults_;
  QHash<const QWidget*, QImage> scrolledContents_;
};

// Faults found and not mended yet, each by the page and the widget (a piece of the
// fault's line). Mending one takes its line out; the test fails on a listed fault that
// no longer shows, as on any new one.
const QStringList kNotMendedYet{};
// Those found on the offscreen platform only (the real window's run does not show them).
const QStringList kOffscreenNotMendedYet{};
// The same for the theme switch.
const QStringList kThemeNotMendedYet{};

// Takes the listed faults out of `faults`; a listed one no longer found fails (unless a
// run by hand reads only some pages).
void dropKnownFaults(QStringList& faults, const QStringList& known) {
  const bool somePages = !qEnvironmentVariableIsEmpty("MORVIA_AUDIT_PAGES");
  for (const QString& fault : known) {
    const qsizetype before = faults.size();
    faults.removeIf([&](const QString& line) { return line.contains(fault); });
    if (!somePages) {
      EXPECT_LT(faults.size(), before) << "mended: take \"" << fault.toStdString() << "\" off the list";
    }
  }
}

// With MORVIA_AUDIT_SHOTS set to a folder, a picture of every page and dialog read goes
// there, named after where it was read (to look at, by hand).
void keepAuditShot(QWidget* window, const QString& where) {
  static const QString folder = qEnvironmentVariable("MORVIA_AUDIT_SHOTS");
  if (folder.isEmpty()) return;
  QString name = where;
  name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
  grabWithOverlays(window).save(folder + QLatin1Char('/') + name.left(120) + QStringLiteral(".png"));
}

// ---- a theme switch ----

// Where a widget sits in its window: its index among its parent's widgets at every
// level, so that the same widget of two builds of one page is found again.
QString treePathOf(const QWidget* w, const QWidget* top) {
  QStringList steps;
  for (const QWidget* p = w; p && p != top; p = p->parentWidget()) {
    const QWidget* parent = p->parentWidget();
    if (!parent) break;
    int index = 0;
    for (QObject* sibling : parent->children()) {
      if (sibling == p) break;
      if (sibling->isWidgetType()) ++index;
    }
    steps.prepend(QString::number(index));
  }
  return steps.join(QLatin1Char('/'));
}

// What a window paints, widget by widget: the leaves (widgets without visible widgets
// of their own, where text and icons are drawn) with their place in the window.
struct PaintedLeaf {
  QString name;
  const QMetaObject* type;
  QRect shown;
};
struct PaintedWindow {
  QImage picture;
  QHash<QString, PaintedLeaf> leaves;
};

PaintedWindow paintedWindow(QWidget* top) {
  // Where the keyboard is is no colour of the theme: both pictures are taken without a
  // focus ring.
  if (QWidget* focused = QApplication::focusWidget(); focused && focused->window() == top) focused->clearFocus();
  PaintedWindow out{top->grab().toImage().convertToFormat(QImage::Format_RGB32), {}};
  for (QWidget* w : top->findChildren<QWidget*>()) {
    if (!w->isVisible() || w->isWindow() || w->window() != top || w->visibleRegion().isEmpty()) continue;
    // A spinner draws another frame every time it is grabbed.
    if (dynamic_cast<const BusyIndicator*>(w) || dynamic_cast<const BusyIndicator*>(w->parentWidget())) continue;
    bool leaf = true;
    for (QObject* child : w->children())
      if (child->isWidgetType() && static_cast<QWidget*>(child)->isVisible()) leaf = false;
    if (!leaf) continue;
    const QRect shown = w->visibleRegion().boundingRect().translated(w->mapTo(top, QPoint(0, 0)));
    out.leaves.insert(treePathOf(w, top), {nameOf(w), w->metaObject(), shown});
  }
  return out;
}

// Compares what a page paints after a switch to a theme with what it paints when it is
// opened in that theme: a widget whose colours stay from the theme before (a text colour
// or an icon taken once when it was built) differs on most of its ink or its background.
QStringList themeSwitchFaults(const PaintedWindow& switched, const PaintedWindow& fresh, const QString& where) {
  QStringList faults;
  for (auto it = fresh.leaves.cbegin(); it != fresh.leaves.cend(); ++it) {
    const auto other = switched.leaves.constFind(it.key());
    if (other == switched.leaves.cend() || other->shown != it->shown || other->type != it->type) continue;
    const QRect r = it->shown.intersected(fresh.picture.rect());
    if (r.isEmpty()) continue;
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) ++counts[fresh.picture.pixel(x, y)];
    QRgb dominant = 0;
    int most = -1;
    for (auto c = counts.cbegin(); c != counts.cend(); ++c)
      if (c.value() > most) {
        most = c.value();
        dominant = c.key();
      }
    const auto distance = [](QRgb a, QRgb b) {
      return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    };
    int ink = 0;
    int wrong = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QRgb want = fresh.picture.pixel(x, y);
        if (distance(want, dominant) > 90) ++ink;
        if (distance(want, switched.picture.pixel(x, y)) > 90) ++wrong;
      }
    const int area = r.width() * r.height();
    if (wrong >= 30 && (wrong * 10 >= ink * 3 || wrong * 4 >= area))
      faults << where + QStringLiteral(": ") + it->name +
                    QStringLiteral(": keeps the colours of the theme before the switch (%1 of %2 px differ)")
                        .arg(wrong)
                        .arg(area);
  }
  return faults;
}

// ---- the pages ----

struct Size {
  int width;
  int height;
};

// The key of a list's first row among the keys of a page's buttons.
const QString kFirstRowKey = QStringLiteral("FirstRow|primera fila|");
// The first row's dialog with the first location it lists open for editing (a store's
// locations are edited in place, inside the store's dialog).
const QString kLocationRowKey = QStringLiteral("LocationRow|ubicación de la primera fila|");
QWidget* firstListRow(QWidget* window);
QAbstractButton* findButton(QWidget* window, const QString& key);

class LayoutAuditTest : public AuditShellTest {
 protected:
  QWidget* showPage(const QString& location, Size size) {
    QWidget* window = programWindow(location, size.width, size.height);
    settle();
    clock->advance(1000);  // debounces and first loads
    settle();
    return window;
  }

  // Every call the pages made answered, and the window's widgets stopped moving.
  void settle() {
    settleCalls();
    settleLayouts();
  }

  // A change deep in a dialog reaches the scroll area that holds it through a chain of
  // layout requests, each posted in turn: what is read is the window once its widgets
  // stopped moving, as the user sees it, not a step of that chain.
  static void settleLayouts() {
    const auto placing = [] {
      QList<QRect> places;
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
          for (QWidget* w : top->findChildren<QWidget*>())
            if (w->isVisible()) places << QRect(w->mapTo(top, QPoint()), w->size());
      return places;
    };
    QList<QRect> before = placing();
    for (int round = 0; round < 20; ++round) {
      flushEvents();
      QList<QRect> now = placing();
      if (now == before) return;
      before = std::move(now);
    }
  }

  // Presses a button, closing at once any menu or Qt dialog that runs its own loop.
  void press(QAbstractButton* button) {
    act([button] { button->click(); });
  }

  // Does `what` (a press, a click on a row), closing at once any menu or Qt dialog that
  // runs its own loop.
  void act(const std::function<void()>& what) {
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [] {
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
      if (QWidget* modal = QApplication::activeModalWidget(); modal && !qobject_cast<ModalOverlay*>(modal))
        modal->close();
    });
    closer.start();
    what();
    settle();
    closer.stop();
  }

  // Opens what `key` names on the page in `window`: its button, or its list's first row
  // (kFirstRowKey). False where the page has neither.
  bool pressOpener(QWidget* window, const QString& key) {
    if (key == kLocationRowKey) {
      if (!pressOpener(window, kFirstRowKey) || ModalOverlay::openOverlays().isEmpty()) return false;
      QWidget* row = nullptr;
      for (QWidget* w : ModalOverlay::openOverlays().last()->findChildren<QWidget*>(QStringLiteral("LocationRow")))
        if (w->isVisible()) {
          row = w;
          break;
        }
      if (!row) return false;
      act([row] { QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() / 2)); });
      return true;
    }
    if (key == kFirstRowKey) {
      QWidget* row = firstListRow(window);
      if (!row) return false;
      act([row] {
        // A click where the row shows its own text (a label passes it on), not on a button
        // it holds: the row's own action.
        QPoint at = row->rect().center();
        for (int x = 12; x < row->width(); x += 16)
          if (QWidget* hit = row->childAt(x, row->height() / 2); !hit || qobject_cast<QLabel*>(hit)) {
            at = QPoint(x, row->height() / 2);
            break;
          }
        QTest::mouseClick(row, Qt::LeftButton, {}, at);
      });
      return true;
    }
    QAbstractButton* button = findButton(window, key);
    if (!button) return false;
    press(button);
    return true;
  }

  // Switches what the server and the local database give the pages next.
  void show(AuditData next) {
    if (next == data.load()) return;
    if (next == AuditData::loaded) putAuditRows(scope);
    else if (data.load() == AuditData::loaded) removeAuditRows(scope);
    data = next;
  }

  // ---- what the user typed, refusals, refresh ----

  // The fields the discard guard counts: text the user types, but a search or a secret.
  static QList<QWidget*> typedFields(QWidget* form) {
    QList<QWidget*> out;
    for (QWidget* w : form->findChildren<QWidget*>()) {
      if (!w->isVisible() || !w->isEnabled()) continue;
      if (qobject_cast<SearchTextField*>(w) || qobject_cast<SearchTextField*>(w->parentWidget())) continue;
      if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (edit->echoMode() == QLineEdit::Normal && !edit->isReadOnly() && !qobject_cast<QComboBox*>(w->parentWidget()) &&
            !qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
          out << w;
      } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w); plain && !plain->isReadOnly()) {
        out << w;
      }
    }
    return out;
  }

  static ModalOverlay* discardQuestionOpen() {
    for (ModalOverlay* o : ModalOverlay::openOverlays())
      if (o->objectName() == QLatin1String("DiscardChangesConfirm")) return o;
    return nullptr;
  }

  // A message in the error colour shows in the form (a field's line, a red frame).
  static bool showsRefusal(QWidget* form) {
    for (QLabel* label : form->findChildren<QLabel*>())
      if (label->isVisible() && label->property("role") == QVariant(QStringLiteral("error")) && !label->text().isEmpty())
        return true;
    for (FieldFrame* frame : form->findChildren<FieldFrame*>())
      if (frame->isVisible() && frame->property("error").toBool()) return true;
    return false;
  }

  static QPushButton* saveButtonIn(QWidget* form) {
    for (QPushButton* b : form->findChildren<QPushButton*>()) {
      const QString text = b->text().remove(QLatin1Char('&')).trimmed();
      if (b->isVisible() && b->isEnabled() && !isDestructiveButton(b) &&
          (text.startsWith(QStringLiteral("Guardar")) || text.startsWith(QStringLiteral("Crear"))))
        return b;
    }
    return nullptr;
  }

  // Where leaving a form that holds typed text ended.
  enum class Leaving { asked, stayed, dropped };

  // After a way out was taken: the question open (answered "Cancelar" here, after checking
  // that the keyboard waits on it), the form still there, or the form gone.
  Leaving afterLeaving(const QPointer<QWidget>& form, const QPointer<ModalOverlay>& dialog, const QString& location,
                       QStringList& faults, const QString& where) {
    settle();
    if (ModalOverlay* question = discardQuestionOpen()) {
      waitUntilActive(question);
      QAbstractButton* keep = nullptr;
      for (QAbstractButton* b : question->findChildren<QAbstractButton*>())
        if (b->text() == QLatin1String("Cancelar")) keep = b;
      if (QApplication::focusWidget() != keep)
        faults << where + QStringLiteral(": \"Descartar cambios\" opens with the keyboard off \"Cancelar\"");
      if (keep) keep->click();
      else question->dismiss();
      settle();
      return Leaving::asked;
    }
    const bool open = dialog ? ModalOverlay::openOverlays().contains(dialog.data()) : router->location() == location;
    return form && form->isVisible() && open ? Leaving::stayed : Leaving::dropped;
  }

  // Saves the form as it opened twice, by the keyboard on its save button: each refusal
  // puts the keyboard in a field, whole in view, never on the button. Then types into its
  // first field and leaves by Escape, then by ← (a page) or × (a dialog): each asks before
  // what was typed goes; Escape on a dialog closes it or asks.
  // Opens the page or the dialog again: the form, and the dialog that holds it (none
  // for a page).
  using Opener = std::function<std::pair<QWidget*, ModalOverlay*>()>;

  void checkForm(const Opener& open, const QString& location, const QString& where, QStringList& faults) {
    auto [form, overlay] = open();
    if (!form || typedFields(form).isEmpty()) return;
    // One value to enter in a dialog is a question: Escape cancels it.
    if (overlay && typedFields(form).size() < 2) return;
    QPointer<QWidget> guarded = form;
    QPointer<ModalOverlay> dialog = overlay;
    const qsizetype overlays = ModalOverlay::openOverlays().size();
    for (int round = 1; round <= 2; ++round) {
      QPointer<QPushButton> save = saveButtonIn(form);
      if (!save) break;
      save->setFocus(Qt::TabFocusReason);
      QTest::keyClick(save, Qt::Key_Space);
      settle();
      if (ModalOverlay::openOverlays().size() > overlays) break;  // it asks to confirm: nothing to refuse
      if (!guarded || !guarded->isVisible() || discardQuestionOpen() || !showsRefusal(form)) break;
      QWidget* focused = QApplication::focusWidget();
      const bool inField = focused && form->isAncestorOf(focused) && !qobject_cast<QAbstractButton*>(focused) &&
                           focused->visibleRegion().boundingRect().size() == focused->size();
      if (!inField)
        faults << where + QStringLiteral(": refusal %1 of the empty form leaves the keyboard on %2, not in the field in error")
                              .arg(round)
                              .arg(focused ? nameOf(focused) : QStringLiteral("nothing"));
      // The field's label comes into view with it: a field scrolled in alone, at the
      // view's edge, reads as nameless.
      QWidget* row = focused;
      while (row && !qobject_cast<FormRow*>(row) && row != form) row = row->parentWidget();
      if (inField)
        if (auto* formRow = qobject_cast<FormRow*>(row); formRow && formRow->label() && formRow->label()->isVisible() &&
                                                          formRow->label()->visibleRegion() != QRegion(formRow->label()->rect()))
          faults << where + QStringLiteral(": refusal %1 scrolls %2 into view without its label")
                                .arg(round)
                                .arg(nameOf(focused));
    }
    // Saved (the form went) or asked to confirm: the typing starts from a fresh opening.
    if (!guarded || !guarded->isVisible() || (overlay && !dialog) || ModalOverlay::openOverlays().size() > overlays) {
      closeOverlays();
      std::tie(form, overlay) = open();
      if (!form) return;
      guarded = form;
      dialog = overlay;
    }
    QWidget* field = nullptr;
    for (QWidget* candidate : typedFields(form)) {
      if (candidate->visibleRegion().isEmpty()) continue;
      candidate->setFocus(Qt::TabFocusReason);
      const auto text = [candidate] {
        auto* edit = qobject_cast<QLineEdit*>(candidate);
        return edit ? edit->text() : qobject_cast<QPlainTextEdit*>(candidate)->toPlainText();
      };
      const QString before = text();
      QTest::keyClicks(candidate, QStringLiteral("7"));
      if (text() == before) QTest::keyClicks(candidate, QStringLiteral("a"));
      if (text() != before) {
        field = candidate;
        break;
      }
    }
    if (!field || ModalOverlay::openOverlays().size() > overlays) return;
    const QString what = QStringLiteral(" (typed into %1)").arg(nameOf(field));
    QTest::keyClick(field, Qt::Key_Escape);
    const Leaving escaped = afterLeaving(guarded, dialog, location, faults, where);
    if (escaped == Leaving::dropped) {
      faults << where + QStringLiteral(": Escape drops what was typed without asking") + what;
      return;
    }
    if (overlay && escaped == Leaving::stayed) faults << where + QStringLiteral(": Escape neither closes nor asks") + what;
    QAbstractButton* out = nullptr;
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
      if (!b->isVisible() || !b->isEnabled()) continue;
      const bool back = b->objectName().endsWith(QStringLiteral("BackButton")) || b->text().trimmed() == QStringLiteral("←") ||
                        b->toolTip() == QStringLiteral("Volver");
      // A form laid over the page may close by its own ← (the promotion editor).
      if (overlay ? isDismissButton(b) || back : back) {
        out = b;
        break;
      }
    }
    if (!out) return;
    QTest::mouseClick(out, Qt::LeftButton);
    if (afterLeaving(guarded, dialog, location, faults, where) == Leaving::dropped)
      faults << where + QStringLiteral(": %1 drops what was typed without asking").arg(overlay ? QStringLiteral("×") : QStringLiteral("←")) +
                    what;
  }

  // A list page refreshes in place: F5, Ctrl+R and the ⟳ of its bar. A list page shows
  // the kit's list or its states; a form that shows its loading with them is no list, nor
  // is a page that edits (a price list's editor pages through its items): a refresh would
  // drop what is typed in it.
  static void checkRefresh(QWidget* page, const QString& where, QStringList& faults) {
    bool list = false;
    bool edits = pageIsWatchedForDiscard(page);
    for (QWidget* w : page->findChildren<QWidget*>()) {
      if ((qobject_cast<ListStateView*>(w) || qobject_cast<PagedRowList*>(w)) && w->isVisible()) list = true;
      edits = edits || pageIsWatchedForDiscard(w);
    }
    if (!list || edits || typedFields(page).size() >= 2) return;
    for (RefreshButton* b : page->window()->findChildren<RefreshButton*>())
      if (b->isVisible()) return;
    faults << where + QStringLiteral(": a list page without refresh (F5, Ctrl+R, ⟳)");
  }

};

// The pages of the table, their locations with sample ids where the route has one.
QStringList pageLocations() {
  QStringList out;
  for (const RouteDef& route : appRoutes()) {
    QString location = route.pattern;
    // Every parameter, whatever its name, takes the sample rows' id.
    location.replace(QRegularExpression(QStringLiteral(":[A-Za-z]+")), QStringLiteral("audit-1"));
    // The sign-in and enrolment pages are never shown to a signed-in user of an enrolled
    // terminal: the redirect takes them home.
    if (location == QLatin1String("/login") || location == QLatin1String("/device-setup")) continue;
    out << location;
  }
  // By hand, MORVIA_AUDIT_PAGES (a pattern) keeps the pages whose location it matches.
  if (const QString only = qEnvironmentVariable("MORVIA_AUDIT_PAGES"); !only.isEmpty())
    out = out.filter(QRegularExpression(only));
  return out;
}

QString buttonKey(const QAbstractButton* b) {
  return b->objectName() + QLatin1Char('|') + b->text() + QLatin1Char('|') + b->toolTip();
}

// The button of `key`, or where the window's width shows the action as another button
// (a list's floating "Nuevo usuario" at 1024, the same action in the page bar at 1440),
// the one with its text and tip: the dialog is read at every size.
QAbstractButton* findButton(QWidget* window, const QString& key) {
  const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
  for (QAbstractButton* b : buttons)
    if (buttonKey(b) == key && b->isVisible() && b->isEnabled()) return b;
  const QString words = key.section(QLatin1Char('|'), 1);
  if (words == QLatin1String("|")) return nullptr;  // neither text nor tip: the name is all there is
  for (QAbstractButton* b : buttons)
    if (buttonKey(b).section(QLatin1Char('|'), 1) == words && b->isVisible() && b->isEnabled()) return b;
  return nullptr;
}

// The first row of the page's list, where a list's rows open an editor ("Editar servicio",
// "Editar compromiso", a location's): the edit dialogs are read as those a button opens.
QWidget* firstListRow(QWidget* window) {
  auto* view = window->findChild<RouterView*>();
  if (!view) return nullptr;
  for (PagedRowList* list : view->findChildren<PagedRowList*>()) {
    // Only the rows need to show: a list whose viewport paints its own background is
    // covered whole by it, and its own visible region is empty (the roles' cards).
    if (!list->isVisible()) continue;
    list->finishBuilding();
    // The rows sit in blocks inside the rows' widget.
    for (QObject* block : list->rowsWidget()->children())
      if (auto* b = qobject_cast<QWidget*>(block); b && b->isVisible())
        for (QObject* child : b->children())
          if (auto* row = qobject_cast<QWidget*>(child); row && row->isVisible() && !row->visibleRegion().isEmpty() &&
                                                         !qobject_cast<QAbstractButton*>(row)) {
            // A calendar entry is opened by the card it holds, not by its own frame.
            if (row->inherits("morvia::CalendarEntryCard"))
              if (auto* card = row->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) return card;
            return row;
          }
  }
  // Lists laid out as cards rather than as a paged list's rows: the services', the
  // stores' and the promotions' (whose editor opened with data is read only from there).
  for (QWidget* card : view->findChildren<QWidget*>())
    if (card->isVisible() && !card->visibleRegion().isEmpty() &&
        (card->objectName() == QLatin1String("ServiceCard") || card->objectName() == QLatin1String("StoreCard") ||
         card->inherits("morvia::PromotionCard")))
      return card;
  return nullptr;
}

TEST_F(LayoutAuditTest, EveryPageAndItsDialogsFitReadAndTakeTheKeyboardAtBothSizesInBothThemes) {
  QElapsedTimer took;
  took.start();
  // Which buttons of each page open a dialog or a sheet: found once, by pressing every
  // button of the page.
  QHash<QString, QStringList> openers;
  applyAppTheme(AppTheme::light());
  for (const QString& location : pageLocations()) {
    QWidget* window = showPage(location, {1024, 700});
    QStringList keys;
    // The page's buttons (the title bar's bell and account are the same on every page).
    for (QAbstractButton* b : window->findChild<RouterView*>()->findChildren<QAbstractButton*>())
      if (b->isVisible() && b->isEnabled() && !b->visibleRegion().isEmpty()) keys << buttonKey(b);
    keys.removeDuplicates();
    keys << kFirstRowKey;
    for (const QString& key : keys) {
      if (router->location() != location || !ModalOverlay::openOverlays().isEmpty()) {
        closeOverlays();
        window = showPage(location, {1024, 700});
      }
      if (pressOpener(window, key) && !ModalOverlay::openOverlays().isEmpty()) openers[location] << key;
    }
    // Only a row that opens a dialog may hold locations to edit.
    if (openers.value(location).contains(kFirstRowKey)) {
      closeOverlays();
      if (pressOpener(showPage(location, {1024, 700}), kLocationRowKey) && !ModalOverlay::openOverlays().isEmpty())
        openers[location] << kLocationRowKey;
    }
    closeOverlays();
  }

  // Once per page and dialog, light, narrow, with data: what the user typed is never
  // dropped without the question, a refusal puts the keyboard in its field every time,
  // and a list page refreshes.
  QStringList faults;
  for (const QString& location : pageLocations()) {
    const QString where = QStringLiteral("light 1024x700 ") + location;
    const auto page = [&]() -> std::pair<QWidget*, ModalOverlay*> {
      auto* view = showPage(location, {1024, 700})->findChild<RouterView*>();
      if (!view || !view->currentPage()) return {nullptr, nullptr};
      // A page still reading its record from the local database (the product's detail)
      // shows its form a few turns later.
      const auto loading = [view] {
        for (BusyIndicator* busy : view->currentPage()->findChildren<BusyIndicator*>())
          if (busy->isVisible()) return true;
        return false;
      };
      for (int turn = 0; turn < 100 && loading(); ++turn) QTest::qWait(10);
      return {view->currentPage(), nullptr};
    };
    if (QWidget* shown = page().first) checkRefresh(shown, where, faults);
    checkForm(page, location, where, faults);
    for (const QString& key : openers.value(location)) {
      const auto dialog = [&]() -> std::pair<QWidget*, ModalOverlay*> {
        closeOverlays();
        if (!pressOpener(showPage(location, {1024, 700}), key)) return {nullptr, nullptr};
        const QList<ModalOverlay*> open = ModalOverlay::openOverlays();
        if (open.isEmpty() || !open.last()->content()) return {nullptr, nullptr};
        return {open.last()->content(), open.last()};
      };
      checkForm(dialog, location,
                where + QStringLiteral(" after \"") + key.section(QLatin1Char('|'), 1, 2).left(40) + QStringLiteral("\""), faults);
    }
    closeOverlays();
  }

  // Every page and dialog with data at both sizes in both themes; the pages alone with
  // nothing to show and with failing calls at the narrow size, where text runs out of room.
  struct Pass {
    Size size;
    AuditData data;
  };
  const Pass passes[] = {{{1024, 700}, AuditData::loaded},
                         {{1440, 900}, AuditData::loaded},
                         {{1024, 700}, AuditData::empty},
                         {{1024, 700}, AuditData::failing}};
  for (const AppTheme& theme : {AppTheme::light(), AppTheme::dark()}) {
    applyAppTheme(theme);
    for (const Pass& pass : passes) {
      show(pass.data);
      const Size size = pass.size;
      const QString state = pass.data == AuditData::loaded  ? QString()
                            : pass.data == AuditData::empty ? QStringLiteral(" empty")
                                                            : QStringLiteral(" failing");
      for (const QString& location : pageLocations()) {
        const QString where = QStringLiteral("%1 %2x%3%4 %5")
                                  .arg(theme.isDark() ? QStringLiteral("dark") : QStringLiteral("light"))
                                  .arg(size.width)
                                  .arg(size.height)
                                  .arg(state, location);
        QWidget* window = showPage(location, size);
        Audit page(where);
        page.window(window, false);
        keepAuditShot(window, where);
        faults << page.faults();
        if (pass.data != AuditData::loaded) continue;
        for (const QString& key : openers.value(location)) {
          closeOverlays();
          window = showPage(location, size);
          if (!pressOpener(window, key)) continue;
          Audit dialog(where + QStringLiteral(" after \"") + key.section(QLatin1Char('|'), 1, 2).left(40) +
                       QStringLiteral("\""));
          for (ModalOverlay* o : ModalOverlay::openOverlays()) dialog.window(o, true);
          keepAuditShot(window, where + QStringLiteral(" after ") + key);
          faults << dialog.faults();
        }
        closeOverlays();
      }
    }
  }
  faults.removeDuplicates();
  dropKnownFaults(faults, kNotMendedYet);
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) dropKnownFaults(faults, kOffscreenNotMendedYet);
  EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(QLatin1Char('\n')).toStdString();
  std::cout << "layout audit: " << openers.size() << " pages open dialogs; " << took.elapsed() << " ms\n";
}

// The selling screen's Total read in the window's picture: the rows its digits' ink spans
// against the height the font gives them, so a digit cut by what is drawn below it (the
// charge button over the lower quarter of the Total) or by a box too short shows, as
// the cashier sees it.
std::optional<QString> totalDigitsCut(QWidget* window) {
  auto* plate = window->findChild<CheckoutTotalPlate*>();
  if (!plate || !plate->isVisible()) return QStringLiteral("the Total is not shown");
  QLabel* total = nullptr;
  for (QLabel* l : plate->findChildren<QLabel*>())
    if (l->isVisible() && l->text() == plate->totalText()) total = l;
  if (!total) return QStringLiteral("the Total's digits are not shown");
  // As the label paints them: one line, scaled down to its width when wider.
  QFont font = total->font();
  if (const qreal needs = QFontMetricsF(font).horizontalAdvance(total->text()); needs > total->width() && needs > 0)
    font.setPixelSize(std::max(10, static_cast<int>(font.pixelSize() * total->width() / needs)));
  QString digits = total->text();
  digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
  const int expected = QFontMetrics(font).tightBoundingRect(digits).height();
  const QImage picture = window->grab().toImage();
  const QRect box(total->mapTo(window, QPoint(0, 0)), total->size());
  const QColor ink = total->palette().color(QPalette::Active, total->foregroundRole());
  const std::optional<QColor> paper = backgroundBehind(picture, box, ink);
  if (!paper) return std::nullopt;
  const auto distance = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
  };
  int top = -1, bottom = -1;
  const QRect seen = box.intersected(picture.rect());
  for (int y = seen.top(); y <= seen.bottom(); ++y)
    for (int x = seen.left(); x <= seen.right(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      if (distance(c, ink) < distance(c, *paper)) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
    }
  const int inked = top < 0 ? 0 : bottom - top + 1;
  if (inked + 2 < expected)
    return QStringLiteral("the Total's digits \"%1\" are cut: their ink spans %2 px of the %3 px they need")
        .arg(total->text())
        .arg(inked)
        .arg(expected);
  return std::nullopt;
}

// The selling screen with manual facturas left pending and a cart that shows every line
// of its totals (a discount, an exempt line, the tax and the total): the list of pending
// documents never squeezes the totals or the charge button, in either theme. At 1024x700
// it folds to one line whose "Ver" opens the list; the home says they are pending too.
TEST_F(LayoutAuditTest, PendingFacturasLeaveTheSellingScreensTotalsWholeAtBothSizes) {
  db::AppDatabase& database = *scope.read(db::appDatabaseProvider);
  const auto pending = [&](int count) {
    const auto failure = failureOf(database.write({QStringLiteral("manual_invoices_local")}, [count](db::SqliteConnection& c) {
      c.exec(QStringLiteral("DELETE FROM manual_invoices_local"));
      for (int i = 1; i <= count; ++i)
        c.exec(QStringLiteral("INSERT INTO manual_invoices_local (id, org_id, dte_code, receptor_rut, receptor_razon_social, "
                              "detalle_json, status, last_error) VALUES ('manual-%1', 'org-1', 33, '77654321-7', "
                              "'Comercial Andes del Pacífico y la Cordillera Ltda.', "
                              "'[{\"nombre\":\"Mesa\",\"cantidad\":1,\"precio\":15000}]', 'pending', "
                              "'Sin folios disponibles offline para DTE 33.')")
                   .arg(i));
    }));
    ASSERT_FALSE(failure) << failure->detail().toStdString();
  };
  // A cart whose totals show every line: an exempt product with a discount and a taxed one.
  const auto fillCart = [&] {
    PosNotifier& sale = *scope.read(posNotifierProvider);
    ASSERT_TRUE(waitUntil([&] { return !sale.terminalId().isEmpty(); }));
    if (!sale.state().isEmpty()) return;
    CartItemEntity exempt;
    exempt.product = ProductEntity{.id = QStringLiteral("p-3"), .orgId = QStringLiteral("org-1"),
                                   .name = QStringLiteral("Pan amasado"), .sku = QStringLiteral("PAN"),
                                   .unitPriceCents = 250000, .isTaxExempt = true};
    exempt.quantity = 2;
    exempt.manualDiscountCents = 50000;
    ASSERT_FALSE(failureOf(sale.restoreItem(0, exempt)));
    CartItemEntity taxed;
    taxed.product = ProductEntity{.id = QStringLiteral("audit-1"), .orgId = QStringLiteral("org-1"),
                                  .name = QStringLiteral("Queso"), .sku = QStringLiteral("QUESO"), .unitPriceCents = 1290000};
    ASSERT_FALSE(failureOf(sale.restoreItem(1, taxed)));
    settle();
    clock->advance(2000);  // the new lines' flash fades
    settle();
  };

  QStringList faults;
  for (const AppTheme& theme : {AppTheme::light(), AppTheme::dark()}) {
    applyAppTheme(theme);
    const QString shade = theme.isDark() ? QStringLiteral("dark") : QStringLiteral("light");
    for (const int count : {1, 2}) {
      pending(count);
      for (const Size size : {Size{1024, 700}, Size{1440, 900}}) {
        const QString where =
            QStringLiteral("%1 %2 pending %3x%4 /pos").arg(shade).arg(count).arg(size.width).arg(size.height);
        QWidget* window = showPage(QStringLiteral("/pos"), size);
        fillCart();
        settle();
        auto* waiting = window->findChild<WaitingFacturasPanel*>();
        ASSERT_TRUE(waiting) << where.toStdString();
        ASSERT_TRUE(waitUntil([&] { return waiting->isVisible() && waiting->rows().size() == count; })) << where.toStdString();
        settle();
        Audit page(where);
        page.window(window, false);
        keepAuditShot(window, where);
        faults << page.faults();
        if (const std::optional<QString> cut = totalDigitsCut(window)) faults << where + QStringLiteral(": ") + *cut;
        if (size.height == 700) {
          EXPECT_TRUE(waiting->isFolded()) << where.toStdString();
          // The folded line opens the whole list over the screen.
          press(waiting->openListButton());
          ASSERT_EQ(ModalOverlay::openOverlays().size(), 1) << where.toStdString();
          auto* listed = ModalOverlay::openOverlays().last()->findChild<WaitingFacturasPanel*>();
          ASSERT_TRUE(listed);
          EXPECT_EQ(listed->rows().size(), count);
          Audit dialog(where + QStringLiteral(" after \"Ver\""));
          for (ModalOverlay* o : ModalOverlay::openOverlays()) dialog.window(o, true);
          keepAuditShot(window, where + QStringLiteral(" after Ver"));
          faults << dialog.faults();
          closeOverlays();
        }
      }
      QWidget* home = showPage(QStringLiteral("/home"), {1024, 700});
      auto* notice = home->findChild<QLabel*>(QStringLiteral("HomePendingDocumentsText"));
      ASSERT_TRUE(notice);
      EXPECT_TRUE(notice->isVisible());
      EXPECT_TRUE(notice->text().startsWith(count == 1 ? QStringLiteral("1 documento pendiente de emisión")
                                                       : QStringLiteral("2 documentos pendientes de emisión")))
          << notice->text().toStdString();
      Audit homeAudit(QStringLiteral("%1 %2 pending 1024x700 /home").arg(shade).arg(count));
      homeAudit.window(home, false);
      keepAuditShot(home, QStringLiteral("%1 %2 pending 1024x700 /home").arg(shade).arg(count));
      faults << homeAudit.faults();
    }
  }
  applyAppTheme(AppTheme::light());
  pending(0);
  EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(QLatin1Char('\n')).toStdString();
}

// Every page opened in the light theme and switched to the dark one paints as the same
// page opened in the dark theme: nothing keeps the colours it took when it was built. At
// both sizes: the module's menu column, with its selected row, shows only on the wide one.
TEST_F(LayoutAuditTest, EveryPageFollowsAThemeSwitchAsIfOpenedInTheNewTheme) {
  QStringList faults;
  for (const Size size : {Size{1024, 700}, Size{1440, 900}}) {
    for (const QString& location : pageLocations()) {
      const QString where = QStringLiteral("light to dark %1x%2 %3").arg(size.width).arg(size.height).arg(location);
      applyAppTheme(AppTheme::light());
      QWidget* window = showPage(location, size);
      applyAppTheme(AppTheme::dark());
      settle();
      const PaintedWindow switched = paintedWindow(window);
      keepAuditShot(window, where + QStringLiteral(" switched"));
      window = showPage(location, size);
      PaintedWindow fresh = paintedWindow(window);
      keepAuditShot(window, where + QStringLiteral(" fresh"));
      QStringList found = themeSwitchFaults(switched, fresh, where);
      if (!found.isEmpty()) {
        // A colour kept from the theme before stays on every picture; a page still
        // settling (a button between two states on a loaded machine) does not.
        settle();
        fresh = paintedWindow(window);
        found = themeSwitchFaults(switched, fresh, where);
      }
      faults << found;
    }
  }
  dropKnownFaults(faults, kThemeNotMendedYet);
  EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(QLatin1Char('\n')).toStdString();
}

// Every page taken from narrow to wide and back, and from light to dark and back, several
// times, as a user resizing the window and switching themes does: each step rebuilds what
// depends on the width or the colours, and a view that kept a pointer into what a previous
// rebuild deleted reads freed memory (the commitments calendar crashed this way). After the
// cycles the page still reads as the audit wants it.
TEST_F(LayoutAuditTest, EveryPageSurvivesRebuildsBetweenSizesAndThemes) {
  const Size narrow{1024, 700};
  const Size wide{1440, 900};
  // A window snapped to half a screen: the views that stack their parts below 900 px
  // (the calendar) take their narrow layout too.
  const Size half{800, 700};
  QStringList faults;
  for (const QString& location : pageLocations()) {
    applyAppTheme(AppTheme::light());
    QWidget* window = showPage(location, narrow);
    for (int round = 0; round < 3; ++round) {
      for (const bool dark : {true, false}) {
        for (const Size& size : {half, wide}) {
          window->resize(size.width, size.height);
          settle();
        }
        applyAppTheme(dark ? AppTheme::dark() : AppTheme::light());
        settle();
        window->resize(narrow.width, narrow.height);
        settle();
      }
    }
    Audit page(QStringLiteral("light %1x%2 after size and theme cycles %3").arg(narrow.width).arg(narrow.height).arg(location));
    page.window(window, false);
    faults << page.faults();
  }
  EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(QLatin1Char('\n')).toStdString();
}


// ---- the Tab walk ----

// Stops found without a mark and not mended yet, each by its page and widget (a piece of
// the fault's line), as the lists above.
const QStringList kTabNotMendedYet{};

// What the window shows of `stop` (its own rectangle, as the window paints it: a ring
// drawn over its children counts).
QImage stopPicture(QWidget* window, QWidget* stop) {
  const QRect at = QRect(stop->mapTo(window, QPoint(0, 0)), stop->size()) & window->rect();
  return at.isEmpty() ? QImage() : window->grab(at).toImage().convertToFormat(QImage::Format_RGB32);
}

// The pixels of two pictures of one stop that differ (a ring, an outline, a filled row),
// leaving out `beside`: a part of the picture another control paints (the next stop
// inside or over this one, its own ring there).
int markedPixels(const QImage& focused, const QImage& unfocused, const QRect& beside) {
  if (focused.isNull() || focused.size() != unfocused.size()) return 0;
  int differ = 0;
  for (int y = 0; y < focused.height(); ++y)
    for (int x = 0; x < focused.width(); ++x) {
      if (beside.contains(x, y)) continue;
      const QRgb a = focused.pixel(x, y);
      const QRgb b = unfocused.pixel(x, y);
      if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 60) ++differ;
    }
  return differ;
}

// A stop marked by a caret the user types at (a text field), which blinks: the pictures
// may both catch it off.
bool marksWithCaret(const QWidget* stop) {
  return qobject_cast<const QLineEdit*>(stop) || qobject_cast<const QPlainTextEdit*>(stop) ||
         qobject_cast<const QTextEdit*>(stop);
}

// Tabs through the page shown in `window`, from where the keyboard is, round the whole
// chain: every stop the keyboard reaches must show it holds it, where the user sees it.
// Each stop is read as the keyboard holds it and again once Tab took the keyboard on.
QStringList tabStopFaults(QWidget* window, const std::function<void()>& settle, const QString& where) {
  QStringList faults;
  QSet<const QWidget*> seen;
  QPointer<QWidget> previous;
  QImage previousFocused;
  for (int step = 0; step < 200; ++step) {
    QWidget* from = QApplication::focusWidget();
    QTest::keyClick(from && from->window() == window ? from : window, Qt::Key_Tab);
    settle();
    QWidget* now = QApplication::focusWidget();
    const bool inWindow = now && now->window() == window;
    if (previous && previous->isVisible() && previous->window() == window && !marksWithCaret(previous)) {
      const QImage unfocused = stopPicture(window, previous);
      QRect beside;
      if (inWindow && now != previous)
        beside = QRect(now->mapTo(window, QPoint(0, 0)) - previous->mapTo(window, QPoint(0, 0)), now->size())
                     .adjusted(-3, -3, 3, 3);
      if (previousFocused.isNull())
        faults << where + QStringLiteral(": ") + nameOf(previous) + QStringLiteral(": a Tab stop out of sight");
      else if (markedPixels(previousFocused, unfocused, beside) < 8)
        faults << where + QStringLiteral(": ") + nameOf(previous) + QStringLiteral(": a Tab stop that shows no mark");
    }
    if (!inWindow || now == from || seen.contains(now)) break;  // round the chain, or out of it
    // By hand, MORVIA_AUDIT_TABS prints each page's stops in the order Tab reaches them.
    if (qEnvironmentVariableIsSet("MORVIA_AUDIT_TABS")) std::cout << where.toStdString() << " | " << nameOf(now).toStdString() << "\n";
    seen.insert(now);
    previous = now;
    // What the edges of the widgets around it leave of it: a scroll area covered whole by
    // its own view is in sight; one scrolled away or cut off by what holds it is not.
    QRect shown(now->mapTo(window, QPoint(0, 0)), now->size());
    for (const QWidget* holder = now->parentWidget(); holder && holder != window; holder = holder->parentWidget())
      shown &= QRect(holder->mapTo(window, QPoint(0, 0)), holder->size());
    previousFocused = shown.isEmpty() ? QImage() : stopPicture(window, now);
  }
  return faults;
}

// Every page, at both sizes, tabbed through from where it opens with the keyboard: each
// stop shows it holds the keyboard (a stop with no mark takes the keys the user presses
// and shows nothing of it: Return and the arrows act on something unseen, or nothing).
TEST_F(LayoutAuditTest, EveryTabStopOfEveryPageShowsTheKeyboardAtBothSizes) {
  QElapsedTimer took;
  took.start();
  QStringList faults;
  applyAppTheme(AppTheme::light());
  for (const Size size : {Size{1024, 700}, Size{1440, 900}})
    for (const QString& location : pageLocations()) {
      const QString where = QStringLiteral("light %1x%2 %3").arg(size.width).arg(size.height).arg(location);
      QWidget* window = showPage(location, size);
      // A Tab calls no server: the posted work of the step (a scroll into view, a ring's
      // cover, a stop passing the keyboard on) is all there is to wait for.
      faults << tabStopFaults(window, [] {
        flushEvents();
        flushEvents();
      }, where);
      closeOverlays();
    }
  faults.removeDuplicates();
  dropKnownFaults(faults, kTabNotMendedYet);
  EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(QLatin1Char('\n')).toStdString();
  std::cout << "tab walk: " << took.elapsed() << " ms\n";
}


}  // namespace
}  // namespace morvia::test
