#pragma once
// The small parts the tax-authority screens share: their line icons, cards, labels and
// the button that turns into a spinner while its work runs.
#include "core/theme/app_text_styles.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace morvia {

class BusyIndicator;

enum class SiiIcon { upload, block, document, folder, lock, eye, eyeOff, tag, ticket, calendar, check };

QPixmap siiIconPixmap(SiiIcon icon, const QColor& color, int size, qreal devicePixelRatio = 1.0);

// A rounded card with a column inside (24 around, 12 between).
QFrame* makeSiiCard(QWidget* parent, QVBoxLayout** column);
// Plain text in a style; `muted` for the secondary text colour.
QLabel* makeSiiLabel(const QString& text, const TextStyle& style, QWidget* parent, bool muted = false);
// A small error line in the error colour, hidden while empty.
QLabel* makeSiiErrorLine(QWidget* parent);
void setSiiErrorLine(QLabel* label, const std::optional<QString>& text);
QColor siiErrorColor(const QWidget* context);

// A button that shows a small spinner and another text while busy (and is disabled).
class SiiBusyButton : public QPushButton {
  Q_OBJECT
 public:
  SiiBusyButton(const QString& text, const QString& busyText, const char* variant, QWidget* parent = nullptr);
  void setIdleIcon(SiiIcon icon, const QColor& color);
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  BusyIndicator* spinner() const { return spinner_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString text_, busyText_;
  QIcon icon_;
  BusyIndicator* spinner_ = nullptr;
  bool busy_ = false;
};

}  // namespace morvia

class QLayout;

namespace morvia {

// Empties a layout, nested layouts included: its widgets are hidden and deleted later.
void clearSiiLayout(QLayout* layout);

// The scrolling body of a tax-document modal: vertical only, frameless, and see-through,
// so the panel's colour shows behind the fields in both themes (a scroll area paints its
// own base colour, a darker band between the header and the buttons in the dark theme).
QScrollArea* makeSiiModalScroll(const QString& objectName, QWidget* parent = nullptr);
// Gives `body` to `scroll`, see-through as well.
void holdInSiiModalScroll(QScrollArea* scroll, QWidget* body);

// The flat round "Cerrar" cross of the tax-document modals, 36 square.
QPushButton* makeSiiCloseButton(const QString& objectName, QWidget* owner);
// The top row of a tax-document modal, added to its `outer` column: the title at the
// left and the "Cerrar" cross (named `closeName`) at the right. Gives the cross.
QPushButton* addSiiModalHeader(QVBoxLayout* outer, const QString& title, const QString& closeName, QWidget* owner);

// The part of a tax-authority card that is drawn again on every change of its state
// (no margins, 12 between its rows).
class SiiCardBody : public QWidget {
  Q_OBJECT
 public:
  explicit SiiCardBody(QWidget* parent = nullptr);
  QVBoxLayout* column() const { return column_; }
  // Empties it for the next drawing.
  void clear();
  // While the card's data loads: a spinner in the middle.
  void showLoading();
  // A failed load: the message in the error colour and "Reintentar" under it, which runs
  // `retry`; named `name` + "Failure" and `name` + "Retry".
  void showFailure(const QString& message, const QString& name, std::function<void()> retry);

 private:
  QVBoxLayout* column_ = nullptr;
};

}  // namespace morvia
