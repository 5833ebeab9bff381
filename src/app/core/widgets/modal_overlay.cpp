#include "core/widgets/modal_overlay.h"

#include "core/widgets/discard_guard.h"
#include "core/widgets/initial_focus.h"
#include "core/widgets/once_per_intent.h"
#include "core/widgets/overlay_sizing.h"
#include "core/widgets/window_compositing.h"

#include <QtGui/QBackingStore>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRegion>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace morvia {

namespace {
QList<QPointer<ModalOverlay>>& registry() {
  static QList<QPointer<ModalOverlay>> overlays;
  return overlays;
}
constexpr int kScrimAlpha = 82;  // black at 32 %
constexpr const char* kHeldHeight = "overlayHeldHeight";
// Whether the keyboard was offered a field of the content yet.
constexpr const char* kFieldOffered = "overlayFieldOffered";

// What holds the content in the panel: the content at its full height, scrolling
// vertically when the window is shorter than the content needs, instead of squeezing its
// rows over each other. It never scrolls sideways, and it asks for what the content
// asks (a plain scroll area caps its wish at 24 lines, which cut tall forms short).
// The content's own scroll areas, those not inside another of its scroll areas.
QList<QScrollArea*> innerScrolls(QWidget* content) {
  QList<QScrollArea*> found;
  if (!content) return found;
  for (QScrollArea* area : content->findChildren<QScrollArea*>()) {
    bool nested = false;
    for (QWidget* p = area->parentWidget(); p && p != content && !nested; p = p->parentWidget())
      nested = qobject_cast<QAbstractScrollArea*>(p) != nullptr;
    if (!nested) found << area;
  }
  return found;
}

// A window's last frame, as its backing store keeps it (none where the store keeps no
// picture of its own).
const QImage* lastFrameOf(QWidget* window) {
  QBackingStore* store = window->backingStore();
  QPaintDevice* device = store ? store->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image) return nullptr;
  const auto* frame = static_cast<const QImage*>(device);
  return frame->isNull() ? nullptr : frame;
}

class OverlayScroll : public QScrollArea {
 public:
  explicit OverlayScroll(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("OverlayScroll"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only the content's own parts take the keyboard: a scroll area in the Tab order (or
    // taking the focus from a button that was disabled) would leave the content's keys
    // without a home.
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("QScrollArea#OverlayScroll, QScrollArea#OverlayScroll > QWidget > QWidget "
                                 "{ background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);
  }
  void hold(QWidget* content) {
    setWidget(content);
    content->setAutoFillBackground(false);  // setWidget fills it; the panel paints
  }
  QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QScrollArea::sizeHint(); }
  QSize minimumSizeHint() const override {
    // As narrow as the content allows, as short as a few lines.
    const QSize content = widget() ? widget()->minimumSizeHint() : QSize();
    return {content.width(), std::min(content.height(), 120)};
  }
  bool hasHeightForWidth() const override { return widget() && widget()->hasHeightForWidth(); }
  // The panel's layout keeps what this asked for until told otherwise: content that
  // grows (rows that arrive, an error line) must tell it, as it would without the scroll.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
  }
  int heightForWidth(int width) const override { return widget() ? widget()->heightForWidth(width) : -1; }

  // The panel's frame draws its rounded corners, but a content that fills its own
  // background (a page with its bar and body) would paint square corners over them.
  void clipToCorners(int radius, bool bottomCorners) {
    radius_ = radius;
    roundBottom_ = bottomCorners;
    clip();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QScrollArea::resizeEvent(event);
    clip();
  }
  void moveEvent(QMoveEvent* event) override {
    QScrollArea::moveEvent(event);
    clip();
  }

 private:
  void clip() {
    QWidget* panel = parentWidget();
    if (radius_ <= 0 || !panel) {
      clearMask();
      return;
    }
    // The panel's shape in this widget's coordinates; a sheet's bottom corners fall
    // below it, so only its top ones round.
    QRectF shape = QRectF(panel->rect()).translated(-pos());
    if (!roundBottom_) shape.setBottom(shape.bottom() + radius_);
    QPainterPath path;
    path.addRoundedRect(shape, radius_, radius_);
    setMask(QRegion(path.toFillPolygon().toPolygon()).intersected(rect()));
  }

  int radius_ = 0;
  bool roundBottom_ = true;
};
}  // namespace

ModalOverlay::ModalOverlay(QWidget* context)
    : QDialog(context ? context->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      host_(context ? context->window() : nullptr) {
  setAttribute(Qt::WA_TranslucentBackground);
  setWindowModality(host_ ? Qt::WindowModal : Qt::ApplicationModal);
  panel_ = new QFrame(this);
  auto* layout = new QVBoxLayout(panel_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (host_) host_->installEventFilter(this);
  registry().append(this);
}

ModalOverlay::~ModalOverlay() {
  registry().removeIf([this](const QPointer<ModalOverlay>& o) { return !o || o.data() == this; });
  if (!finished_) {
    finished_ = true;
    Q_EMIT closedWith(QVariant(), false);
  }
}

void ModalOverlay::setContent(QWidget* content) {
  if (content_) {
    content_->removeEventFilter(this);
    QWidget* holder = content_->parentWidget() ? content_->parentWidget()->parentWidget() : nullptr;
    content_->deleteLater();
    if (auto* scroll = qobject_cast<QScrollArea*>(holder)) scroll->deleteLater();
  }
  content_ = content;
  if (!content) return;
  // A set height suits one window only: taller windows would leave the form scrolling
  // inside itself with room to spare, shorter ones would scroll it once more in the
  // panel. The panel takes it as the least it asks and grows to the window.
  if (content->minimumHeight() > 0 && content->minimumHeight() == content->maximumHeight()) {
    content->setProperty(kHeldHeight, content->minimumHeight());
    content->setMinimumHeight(0);
    content->setMaximumHeight(QWIDGETSIZE_MAX);
  }
  // So does a cap on its height: a form capped for one window scrolled inside a dialog
  // with room to spare in a taller one, or cut its last button where its rows took more
  // than the cap (larger text, an extra row in an edit). The panel takes what the content
  // asks for, as far as the window has room.
  if (content->maximumHeight() < QWIDGETSIZE_MAX) content->setMaximumHeight(QWIDGETSIZE_MAX);
  auto* scroll = new OverlayScroll(panel_);
  scroll->clipToCorners(cornerRadius_, roundBottom_);
  scroll->hold(content);
  panel_->layout()->addWidget(scroll);
  // A part of the content that appears or goes (an error line, a second step) changes
  // its height: the panel is placed again rather than clipping it.
  if (content_) content_->installEventFilter(this);
  panel_->installEventFilter(this);
  // So does a row of a form held at a set height, in the form's own scroll, which keeps
  // that news to itself.
  if (overlayHeldHeight(*this) > 0)
    for (QScrollArea* inner : innerScrolls(content_))
      if (inner->widget()) inner->widget()->installEventFilter(this);
}

int overlayContentHeight(const ModalOverlay& overlay, int width) {
  QWidget* content = overlay.content();
  if (!content) return 0;
  int height = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
  // A form held at a set height scrolls inside itself. Laid out, it shows how much its
  // own scroll areas lack: what each one's rows need at the width they have, over the
  // height they got; that lack does not depend on the height the form got, so the panel
  // does not swing between two heights. (A list in its own scroll keeps its height: it
  // is meant to scroll.)
  const int held = overlayHeldHeight(overlay);
  if (held > 0 && content->isVisible()) {
    int lack = 0;
    for (QScrollArea* inner : innerScrolls(content)) {
      QWidget* rows = inner->widget();
      if (!inner->isVisible() || !rows || inner->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) continue;
      const int wide = inner->viewport()->width();
      const int needs = std::max(rows->hasHeightForWidth() ? rows->heightForWidth(wide) : rows->sizeHint().height(),
                                 rows->minimumSizeHint().height());
      lack = std::max(lack, needs - inner->viewport()->height());
    }
    if (lack > 0) height = std::max(height, content->height() + lack);
  }
  // A content is never squeezed under its own minimum (a page that scrolls inside itself
  // at a set height would scroll once more inside the panel: two scroll bars), nor grown
  // past its maximum.
  const int least = content->minimumHeight() > 0 ? content->minimumHeight() : content->minimumSizeHint().height();
  height = std::clamp(height, std::min(least, content->maximumHeight()), content->maximumHeight());
  return std::max(height, held);
}

int overlayPanelExtras(const ModalOverlay& overlay) {
  QWidget* content = overlay.content();
  int extras = 0;
  QLayout* layout = overlay.panel()->layout();
  for (int i = 0; i < layout->count(); ++i) {
    QWidget* w = layout->itemAt(i)->widget();
    if (!w || w->isHidden() || (content && w->isAncestorOf(content))) continue;
    extras += w->sizeHint().height() + std::max(0, layout->spacing());
  }
  return extras;
}

int overlayHeldHeight(const ModalOverlay& overlay) {
  return overlay.content() ? overlay.content()->property(kHeldHeight).toInt() : 0;
}

void ModalOverlay::scheduleRelayout() {
  if (relayoutPending_) return;
  relayoutPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        relayoutPending_ = false;
        if (!isVisible()) return;
        relayout();
        // A form that arrives after the overlay opened (loaded from the server) takes the
        // keyboard once, in its first field, as if it had been there at the start: until
        // then the keyboard waited on the overlay or on a button.
        if (!property(kFieldOffered).toBool() && isActiveWindow())
          if (QWidget* field = firstFieldIn(content_, this)) {
            setProperty(kFieldOffered, true);
            if (!isTextField(focusWidget())) field->setFocus(Qt::TabFocusReason);
          }
      },
      Qt::QueuedConnection);
}

void ModalOverlay::finishWith(const QVariant& value) {
  if (finished_) return;
  value_ = value;
  hasValue_ = true;
  done(QDialog::Accepted);
}

void ModalOverlay::dismiss() { done(QDialog::Rejected); }

void ModalOverlay::present() {
  // A cap given to the content after the overlay took it (set once its dialog was made) is
  // lifted too: it held a form that grew (a row opened for editing) under its dialog's edge
  // with the window's height unused.
  if (content_ && content_->maximumHeight() < QWIDGETSIZE_MAX && content_->minimumHeight() != content_->maximumHeight())
    content_->setMaximumHeight(QWIDGETSIZE_MAX);
  showHostBelow();
  followHost();
  watchForDiscard(this);
  // What is under the pointer and the keyboard changes: the second press of the click that
  // opened it (or a second Enter) must not answer it before it can be read.
  noteIntentChange(this);
  open();
  activateWindow();
  QWidget* first = firstStop();
  // A content with a field now, or one that chose its own first stop, keeps its choice;
  // one still loading gets its first field when it comes (see scheduleRelayout).
  const bool chosen = first && content_ && first == content_->focusWidget();
  setProperty(kFieldOffered, !content_ || chosen || firstFieldIn(content_, this) != nullptr);
  if (first) first->setFocus(Qt::TabFocusReason);
}

QWidget* ModalOverlay::firstStop() const {
  if (!content_) return nullptr;
  auto usable = [this](QWidget* w) {
    return w && content_->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus);
  };
  // What the content chose (a picker that comes before the fields, a default step),
  // unless it destroys or merely closes; else its first field; else its default button,
  // then the first button that neither destroys nor merely closes. A destructive button
  // or the close button never takes the keyboard first.
  QWidget* chosen = content_->focusWidget();
  if (usable(chosen) && !isDestructiveButton(chosen) && !isDismissButton(chosen)) return chosen;
  if (QWidget* field = firstFieldIn(content_, const_cast<ModalOverlay*>(this))) return field;
  QWidget* fallback = nullptr;
  QWidget* w = content_->nextInFocusChain();
  for (int guard = 0; w && w != content_ && guard < 10000; ++guard, w = w->nextInFocusChain()) {
    if (!usable(w) || isDestructiveButton(w)) continue;
    if (auto* button = qobject_cast<QPushButton*>(w); button && button->isDefault()) return w;
    if (isDismissButton(w)) continue;
    if (!fallback) fallback = w;
  }
  return fallback;
}

QList<ModalOverlay*> ModalOverlay::openOverlays() {
  QList<ModalOverlay*> result;
  for (const auto& o : registry())
    if (o && o->isVisible() && !o->finished_) result.append(o.data());
  return result;
}

void ModalOverlay::showHostBelow() {
  if (finished_) return;
  paintsHost_ = host_ && host_->isVisible() && !desktopComposesWindows();
  // The host's own last frame is painted as it stands at each paint: copied, a window-sized
  // picture costs as much as drawing the window anew. A rendered picture only where the
  // host's store keeps none.
  hostPicture_ = paintsHost_ && !lastFrameOf(host_) ? host_->grab() : QPixmap();
  // The host goes on painting under the overlay (a theme switch, rows that arrive, a
  // page that changes): each of its paints is shown again, or the overlay would show a
  // mix of the frame it copied and the pieces it painted later.
  if (paintsHost_ && host_->windowHandle() && !watchesHostWindow_) {
    host_->windowHandle()->installEventFilter(this);
    watchesHostWindow_ = true;
  }
  update();
}

void ModalOverlay::followHostPaint() {
  if (hostPaintPending_) return;
  hostPaintPending_ = true;
  // After the host's paint, which runs from the same event.
  QMetaObject::invokeMethod(
      this,
      [this] {
        hostPaintPending_ = false;
        if (!paintsHost_ || !host_ || finished_) return;
        if (!hostPicture_.isNull()) hostPicture_ = host_->grab();
        update();
      },
      Qt::QueuedConnection);
}

void ModalOverlay::followHost() {
  QRect area;
  if (host_) {
    area = QRect(host_->mapToGlobal(QPoint(0, 0)), host_->size());
    // The host lays itself out for its new size in a turn of its own.
    if (paintsHost_)
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (!hostPicture_.isNull() && host_) hostPicture_ = host_->grab();
            update();
          },
          Qt::QueuedConnection);
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  }
  if (area.isValid()) setGeometry(area);
  relayout();
}

void ModalOverlay::relayout() {
  const QRect geometry = panelGeometry(rect());
  panel_->setGeometry(geometry);
  // The content scrolls only when the panel cannot hold it. A scroll bar that showed while
  // the content grew would narrow it, its text would wrap taller than the panel placed for
  // its full width, and the bar would stay, with the last row on the panel's edge.
  auto* scroll = content_ ? qobject_cast<QScrollArea*>(content_->parentWidget() ? content_->parentWidget()->parentWidget() : nullptr)
                          : nullptr;
  if (!scroll) return;
  const QMargins around = panel_->layout()->contentsMargins();
  const int width = geometry.width() - around.left() - around.right();
  // The room the scroll gets: the panel less its margins and what else it holds (a
  // sheet's drag handle), or the content's end would sit under the panel's edge with no
  // scroll bar to reach it.
  const int room = geometry.height() - around.top() - around.bottom() - overlayPanelExtras(*this);
  const int needs = overlayContentHeight(*this, width);
  scroll->setVerticalScrollBarPolicy(needs <= room ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void ModalOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (paintsHost_ && host_) {
    if (const QImage* frame = lastFrameOf(host_)) painter.drawImage(QPointF(0, 0), *frame);
    else painter.drawPixmap(0, 0, hostPicture_);
  }
  painter.fillRect(rect(), QColor(0, 0, 0, kScrimAlpha));
}

void ModalOverlay::mousePressEvent(QMouseEvent* event) {
  if (!panel_->geometry().contains(event->position().toPoint())) {
    if (dismissible_ && scrimDismisses_) morvia::requestDismiss(this);
    return;
  }
  QDialog::mousePressEvent(event);
}

void ModalOverlay::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  relayout();
}

void ModalOverlay::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (dismissible_) morvia::requestDismiss(this);
    event->accept();
    return;
  }
  // Enter belongs to the content (a search field, a list); it never presses a button
  // that merely happens to be the dialog's default.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (paintsHost_ && host_ && event->type() == QEvent::UpdateRequest &&
      (watched == host_ || watched == host_->windowHandle()))
    followHostPaint();
  if (watched == host_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) && isVisible()) followHost();
  // The host's field gives up the keyboard as the overlay takes it: its frame then shows
  // no caret, once the field has painted itself again.
  if (watched == host_ && event->type() == QEvent::WindowDeactivate && paintsHost_)
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (QWidget* field = host_ ? host_->focusWidget() : nullptr) field->repaint();
          update();
        },
        Qt::QueuedConnection);
  if (event->type() == QEvent::LayoutRequest) {
    const bool inContent = content_ && watched->isWidgetType() && content_->isAncestorOf(static_cast<QWidget*>(watched));
    if (watched == content_ || watched == panel_ || inContent) scheduleRelayout();
  }
  return QDialog::eventFilter(watched, event);
}

void ModalOverlay::done(int code) {
  if (ModalOverlay* question = discardQuestion(this)) question->dismiss();
  if (!finished_) {
    finished_ = true;
    Q_EMIT closedWith(hasValue_ ? value_ : QVariant(), hasValue_);
  }
  // Without a window manager nothing gives the keyboard back when an active window
  // closes: the window it was laid over takes it again.
  const bool wasActive = isActiveWindow();
  QDialog::done(code);
  if (wasActive && host_ && host_->isVisible()) host_->activateWindow();
  deleteLater();
}

}  // namespace morvia
