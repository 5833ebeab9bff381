#pragma once
// Pieces both commitments pages and their editors draw: the module's page frame, the
// status pill and dot colours, the error view, the clickable card row, the day picker
// and the line icons the kit does not have.
#include "core/widgets/list_state_view.h"
#include "core/widgets/page_skeleton.h"
#include "features/commitments/domain/calendar_logic.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>

#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace morvia {

class AppRouter;
class Clock;

// The clock's local calendar date.
QDate todayOn(const Clock& clock);

enum class CommitmentsTab { calendario, porPagar };

enum class CommitmentIcon { note, receipt, shieldCheck, chevronLeft, chevronRight, today, calendar, cloudOff, error,
                            refresh, remove, check, warning };
QPixmap commitmentIconPixmap(CommitmentIcon icon, const QColor& color, int size, qreal devicePixelRatio);
QLabel* commitmentIconLabel(CommitmentIcon icon, const QColor& color, int size, QWidget* parent);

// The dot colour of a status in the light or dark theme.
QColor statusDotColor(EntryStatus status, bool dark);

// A rounded tag in the status's pill colours.
class EntryStatusPill : public QLabel {
  Q_OBJECT
 public:
  EntryStatusPill(EntryStatus status, const QString& label, QWidget* parent = nullptr);
  EntryStatus status() const { return status_; }

 private:
  EntryStatus status_;
};

// The frame of both commitments pages: the page bar titled by the tab with its actions,
// the body under it, and the floating button when there is one.
class CommitmentsModuleScaffold : public PageSkeleton {
  Q_OBJECT
 public:
  CommitmentsModuleScaffold(AppRouter& router, CommitmentsTab tab, QWidget* body, const QList<QWidget*>& actions,
                            QWidget* parent = nullptr);
  static QString titleOf(CommitmentsTab tab);
};

// What a list that failed to load says: a crossed cloud when offline, else an error
// sign; the message; when offline the line that the point of sale goes on working.
ListStateMessage commitmentsFailure(const QString& message, bool offline);

// One row in a card, the whole card a tap target (click, Enter or Space).
class TapCard : public QFrame {
  Q_OBJECT
 public:
  explicit TapCard(QWidget* parent = nullptr);

 Q_SIGNALS:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

// A rounded square tile with an icon in the primary colour.
QLabel* iconTile(CommitmentIcon icon, int size, QWidget* parent);

// A dialog with a month calendar titled `title`, "Cancelar" and "Listo": the chosen
// day, or none when cancelled. Days outside first..last cannot be chosen; a current day
// outside them opens on the nearest one.
Future<std::optional<QDate>> pickDay(QWidget* context, const QString& title, QDate current, QDate first, QDate last);

// Centred in a vertical box: an icon, a text and an optional smaller muted line.
QWidget* centredMessage(CommitmentIcon icon, int iconSize, const QColor& iconColor, const QString& text,
                        const QString& detail, QWidget* parent);

}  // namespace morvia
