/*
 * Shows a sale's ticket on screen in a dialog or a bottom sheet and reports how the user left it.
 * showTicketPreview() makes the panel, wraps it in an overlay and returns a future of the result.
 * The panel asks for the ticket bytes while it is being built and shows a busy page until they, or
 * a message, replace it. Buttons, keys and a scanned code all end in finish(), which lets the
 * first one through and emits `finished`; the overlay closes with that result.
 */
#include "features/printing/presentation/ticket_preview_dialog.h"

#include "core/providers/core_providers.h"
#include "core/providers/future_steps.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/overlays.h"
#include "hardware/scanner/scanner_key_capture.h"
#include "features/printing/domain/print_services.h"
#include "features/printing/presentation/widgets/wrapping_button_row.h"
#include "features/tickets/domain/printer_exception.h"
#include "features/tickets/presentation/ticket_preview.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <optional>

namespace morvia {

namespace {

constexpr const char* kReceiptIconSvg =
    R"(<path d="M6 3h12v18l-2-1.4-2 1.4-2-1.4-2 1.4-2-1.4-2 1.4Z"/><path d="M9 8h6"/><path d="M9 12h6"/><path d="M9 16h4"/>)";
constexpr const char* kErrorIconSvg = R"(<circle cx="12" cy="12" r="9"/><path d="M12 7.5v5.5"/><path d="M12 16.2v.3"/>)";

constexpr int kPreviewDialogMinWidth = 901;  // wider windows get the dialog, the rest the sheet

QPixmap previewIcon(const QWidget* w, const char* svg, const QColor& color, int size) {
  return lineIconPixmap(QString::fromLatin1(svg), color, size, w->devicePixelRatioF());
}

}  // namespace

TicketPreviewPanel::TicketPreviewPanel(Inputs inputs, std::shared_ptr<SaleTicketService> tickets,
                                       std::shared_ptr<Clock> clock, MonotonicMs now, std::function<bool()> isCurrent,
                                       QWidget* parent)
    : QWidget(parent), isCurrent_(std::move(isCurrent)) {
  // The panel itself must be able to hold the focus, since keyPressEvent() handles closing and
  // scrolling.
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(inputs.title);
  const AppTheme theme = AppTheme::of(this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 16);
  column->setSpacing(12);
  column->addWidget(buildHeader(inputs.title));

  // The print outcome and the pending text are independent: a failed print with a pending text
  // gives two lines. With no line the box is not built and `warning_` stays null.
  QStringList lines;
  if (inputs.outcome == PrintOutcome::noPrinter)
    lines << QStringLiteral("No se imprimió: el terminal no tiene impresora configurada.");
  if (inputs.outcome == PrintOutcome::failed) lines << QStringLiteral("No se pudo imprimir el documento.");
  if (!inputs.dtePending.isEmpty()) lines << inputs.dtePending;
  if (!lines.isEmpty()) column->addWidget(buildWarning(lines));

  // The ticket area: progress, a message, or the ticket itself on a tinted background.
  auto* areaFrame = new QFrame(this);
  areaFrame->setObjectName(QStringLiteral("ticketPreviewArea"));
  areaFrame->setStyleSheet(QStringLiteral("QFrame#ticketPreviewArea { background: %1; border-radius: 12px; }")
                               .arg(theme.colors.outlineVariant.name()));
  // Pages are addressed by index in the order they are added: 0 busy, 1 message, 2 ticket.
  // showMessage(), messageText(), isBuilding() and the build callback depend on that order.
  area_ = new QStackedLayout(areaFrame);

  auto* busyPage = new QWidget(areaFrame);
  auto* busyLayout = new QVBoxLayout(busyPage);
  busyLayout->addWidget(new BusyIndicator(40, 4, busyPage), 0, Qt::AlignCenter);
  area_->addWidget(busyPage);

  auto* messagePage = new QWidget(areaFrame);
  auto* messageLayout = new QVBoxLayout(messagePage);
  messageLayout->addStretch();
  messageIcon_ = new QLabel(messagePage);
  messageIcon_->setAlignment(Qt::AlignCenter);
  messageLayout->addWidget(messageIcon_);
  message_ = new QLabel(messagePage);
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  messageLayout->addWidget(message_);
  messageLayout->addStretch();
  area_->addWidget(messagePage);

  auto* scroll = new QScrollArea(areaFrame);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A bar that is always there keeps the width left for the ticket the same, whatever the ticket's
  // height.
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  auto* holder = new QWidget(scroll);
  holder->setAutoFillBackground(false);
  auto* holderLayout = new QVBoxLayout(holder);
  holderLayout->setContentsMargins(16, 16, 16, 16);
  ticket_ = new TicketPreview(holder);
  holderLayout->addWidget(ticket_);
  holderLayout->addStretch();
  scroll->setWidget(holder);
  scroll->viewport()->setAutoFillBackground(false);
  // QScrollArea::setWidget() switches the holder's autoFillBackground on, so this rule, set after
  // it, is what lets the tint of the frame show through. Having no selector, it reaches the child
  // widgets too.
  holder->setStyleSheet(QStringLiteral("background: transparent;"));
  area_->addWidget(scroll);
  column->addWidget(areaFrame, 1);

  // The buttons, each only where it helps.
  auto* row = new WrappingButtonRow(8);
  // The helper's reference captures are used only inside the constructor. The click handler
  // outlives it and therefore holds its own copy of `result`.
  auto addButton = [&](const QString& text, const char* variant, const TicketPreviewResult& result) {
    auto* b = new QPushButton(text, this);
    b->setProperty("variant", QString::fromLatin1(variant));
    // Keeps the button from acting as the default button of a surrounding dialog and taking Enter
    // there.
    b->setAutoDefault(false);
    row->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, result] { finish(result); });
    return b;
  };
  // At most one of these two buttons is made, as they test different outcomes; the pointer of a
  // button not made stays null. The button that ends as done is there for every outcome.
  if (inputs.outcome == PrintOutcome::noPrinter)
    configure_ = addButton(QStringLiteral("Configurar impresora"), "text", TicketPreviewResult::configurePrinter());
  if (inputs.outcome == PrintOutcome::failed)
    reprint_ = addButton(QStringLiteral("Reimprimir"), "text", TicketPreviewResult::reprint());
  done_ = addButton(QStringLiteral("Listo (Enter)"), "filled", TicketPreviewResult::done());
  column->addLayout(row);

  // A reader's burst closes it with the code. The capture judges each key before any
  // widget sees it and takes the Enter that ends a code, so that Enter never reaches
  // keyPressEvent and the panel closes once.
  capture_ = new ScannerKeyCapture(
      ScannerKeyActions{.isActive = [this] { return !finished_ && (!isCurrent_ || isCurrent_()); },
                        .onBuffer = [](const QString&) {},
                        .onScan = [this](const QString& code) { finish(TicketPreviewResult::scanned(code)); }},
      std::move(clock), std::move(now), this);

  // The ticket is built once, when the panel is made.
  area_->setCurrentIndex(0);
  // Three endings: bytes show the ticket, no value means the sale has no document, and a failure
  // shows the error page. The last two share the message page and differ in icon and text.
  auto built = attempt([&] { return tickets->buildForSale(inputs.saleLocalId); });
  onUi(
      built, this,
      [this](const std::optional<QByteArray>& bytes) {
        if (!bytes) {
          showMessage(false, QStringLiteral("Esta venta no tiene documento para mostrar."));
          return;
        }
        ticket_->setBytes(*bytes);
        // Must follow setBytes(), so that the accessible name carries the text of this ticket.
        ticket_->setAccessibleName(ticket_->render().plainText());
        area_->setCurrentIndex(2);
      },
      [this](const Failure& failure) {
        // The message of a PrinterException is written for the user and shown as it is; another
        // failure gets a general sentence instead of its own text.
        showMessage(true, failure.is<PrinterException>() ? failure.message()
                                                         : QStringLiteral("No se pudo generar la vista del documento."));
      });
}

TicketPreviewPanel::~TicketPreviewPanel() = default;

QWidget* TicketPreviewPanel::buildHeader(const QString& title) {
  auto* header = new QWidget(this);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  auto* icon = new QLabel(header);
  icon->setPixmap(previewIcon(this, kReceiptIconSvg, AppTheme::of(this).colors.onSurface, 24));
  row->addWidget(icon);
  auto* label = new QLabel(title, header);
  QFont font = AppTextStyles::headerTitle().font();
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  // The stretch gives the title the width that the icon leaves.
  row->addWidget(label, 1);
  return header;
}

// Joins the lines into one label and keeps it in `warning_`, from which warningText() reads. The
// colours come from the warning tone for the current brightness.
QWidget* TicketPreviewPanel::buildWarning(const QStringList& lines) {
  const AppTheme theme = AppTheme::of(this);
  ToneColors tone = AppColors::warning(theme.brightness);
  auto* box = new QFrame(this);
  box->setObjectName(QStringLiteral("ticketPreviewWarning"));
  box->setStyleSheet(QStringLiteral("QFrame#ticketPreviewWarning { background: %1; border-radius: 10px; }")
                         .arg(tone.background.name()));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(10);
  auto* icon = new QLabel(box);
  icon->setPixmap(iconPixmap(AppIcon::warning, tone.foreground, 20, devicePixelRatioF()));
  // Aligned to the top, so the icon stays beside the first line when the text wraps or has two
  // lines.
  row->addWidget(icon, 0, Qt::AlignTop);
  warning_ = new QLabel(lines.join(QLatin1Char('\n')), box);
  warning_->setWordWrap(true);
  warning_->setStyleSheet(QStringLiteral("color: %1;").arg(tone.foreground.name()));
  row->addWidget(warning_, 1);
  return box;
}

// Fills the message page before bringing it to the front. `error` chooses only the icon; the
// colour is the same muted one in both cases.
void TicketPreviewPanel::showMessage(bool error, const QString& text) {
  const QColor muted = AppTheme::of(this).colors.onSurfaceVariant;
  messageIcon_->setPixmap(previewIcon(this, error ? kErrorIconSvg : kReceiptIconSvg, muted, 32));
  message_->setText(text);
  area_->setCurrentIndex(1);
}

QString TicketPreviewPanel::warningText() const { return warning_ ? warning_->text() : QString(); }

// The label counts only while its page is in front, so this is empty during the build and once the
// ticket shows.
QString TicketPreviewPanel::messageText() const { return area_->currentIndex() == 1 ? message_->text() : QString(); }

bool TicketPreviewPanel::isBuilding() const { return area_->currentIndex() == 0; }

// The capture is attached only while the panel is visible. On a normal close finish() detaches it
// first and hideEvent() calls detach() again, so detach() has to bear a repeated call.
void TicketPreviewPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  capture_->attach();
}

void TicketPreviewPanel::hideEvent(QHideEvent* event) {
  capture_->detach();
  QWidget::hideEvent(event);
}

void TicketPreviewPanel::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape close it as done, while it is the current screen.
  const int key = event->key();
  // Enter on the number pad arrives with KeypadModifier, which is masked out so that it closes
  // too. With Shift or Ctrl held the key does not close the panel.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    if (!isCurrent_ || isCurrent_()) finish(TicketPreviewResult::done());
    // Accepted even when another overlay is on top and nothing closes, so the key does not travel
    // on to the parent widget.
    event->accept();
    return;
  }
  // The panel holds the keyboard, so it scrolls the ticket down to its timbre.
  std::optional<QAbstractSlider::SliderAction> scrolling;
  // A key outside this list leaves `scrolling` empty and goes to the base class below, which
  // passes it on to the parent.
  switch (key) {
    case Qt::Key_Down: scrolling = QAbstractSlider::SliderSingleStepAdd; break;
    case Qt::Key_Up: scrolling = QAbstractSlider::SliderSingleStepSub; break;
    case Qt::Key_PageDown: scrolling = QAbstractSlider::SliderPageStepAdd; break;
    case Qt::Key_PageUp: scrolling = QAbstractSlider::SliderPageStepSub; break;
    case Qt::Key_End: scrolling = QAbstractSlider::SliderToMaximum; break;
    case Qt::Key_Home: scrolling = QAbstractSlider::SliderToMinimum; break;
    default: break;
  }
  auto* scroll = findChild<QScrollArea*>();
  if (scroll && scrolling) {
    // triggerAction() keeps the position within the bar's range, so paging past either end stops
    // there.
    scroll->verticalScrollBar()->triggerAction(*scrolling);
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// `finished_` is set before the signal goes out, so a second click, or a key handled while the
// receivers run, returns at the top and the result is emitted once.
void TicketPreviewPanel::finish(const TicketPreviewResult& result) {
  if (finished_) return;
  finished_ = true;
  capture_->detach();
  Q_EMIT finished(result);
}

Future<std::optional<TicketPreviewResult>> showTicketPreview(Scope& scope, QWidget* context,
                                                              const QString& saleLocalId, PrintOutcome outcome,
                                                              const QString& dtePending, const QString& title) {
  const QWidget* window = context ? context->window() : nullptr;
  // A window 901 wide gets the dialog, one 900 wide the sheet. Without a context there is no
  // window to measure, and the sheet is used.
  const bool asDialog = window && window->width() >= kPreviewDialogMinWidth;
  auto clock = scope.read(clockProvider);
  // The panel needs `isCurrent` when it is built, but the overlay is built around the panel. This
  // shared holder closes the circle: it is empty until the overlay exists, and `isCurrent` answers
  // no until then. As a QPointer it also turns null when the overlay is destroyed.
  auto shared = std::make_shared<QPointer<ModalOverlay>>();
  auto isCurrent = [shared] {
    const QPointer<ModalOverlay>& overlay = *shared;
    const auto open = ModalOverlay::openOverlays();
    // The last open overlay is taken as the top one, so the panel stops being current while
    // another is open above it.
    return overlay && !open.isEmpty() && open.last() == overlay.data();
  };
  // The inputs are positional and three of them are strings, so swapping two would still compile.
  auto* panel = new TicketPreviewPanel({saleLocalId, outcome, dtePending, title}, scope.read(saleTicketServiceProvider),
                                       clock, monotonicMsFor(clock), isCurrent);
  ModalOverlay* overlay = nullptr;
  if (asDialog) {
    overlay = new AppDialog(context, panel, 480);
  } else {
    overlay = new BottomSheet(context, panel, SheetExtent{0.92, 0.5, 0.92});
  }
  *shared = overlay;
  // With the overlay as context object the connection ends when the overlay is destroyed, so the
  // captured raw pointer is not used after that.
  QObject::connect(panel, &TicketPreviewPanel::finished, overlay,
                   [overlay](const TicketPreviewResult& result) { overlay->finishWith(QVariant::fromValue(result)); });
  // The future is taken before present(), so it exists before the user can end the preview.
  auto result = resultOf<TicketPreviewResult>(overlay);
  overlay->present();
  panel->setFocus(Qt::OtherFocusReason);  // the panel takes the keyboard, not its first button
  return result;
}

}  // namespace morvia
