#pragma once
// The code-entry bar of the selling screen and the small views that show keys: the key
// cap, the "F1 Ayuda" hint and the payment-kind chip with its key.
#include "features/payments/domain/payment_kind_entity.h"

#include <QtCore/QMargins>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace morvia {

class SearchTextField;

// One text field with a search icon and the hint "Buscar o escanear". Every edit made
// by the cashier emits `changed` (text set by the program does not); Enter emits
// `submitted` and leaves the keyboard in the field. Line breaks never enter the text.
// While it holds text, a clear button ("Limpiar (Esc)") empties it without emitting
// `changed` and gives it the keyboard back.
class PosInputBar : public QWidget {
  Q_OBJECT
 public:
  explicit PosInputBar(QMargins padding = QMargins(24, 16, 24, 12), QWidget* parent = nullptr);

  SearchTextField* field() const { return field_; }
  QString text() const;
  // Puts text into the field with the caret at its end (no `changed`).
  void setText(const QString& text);
  // Empties the field (no `changed`) and gives it the keyboard.
  void clearAndFocus();

 Q_SIGNALS:
  void changed(const QString& text);
  void submitted(const QString& text);

 private:
  SearchTextField* field_ = nullptr;
};

// A key in a rounded outline: the text in small semi-bold type in `color` at 80 %
// opacity, the outline in `color` at 50 %.
class PosKeyCap : public QWidget {
  Q_OBJECT
 public:
  PosKeyCap(const QString& key, const QColor& color, QWidget* parent = nullptr);

  QString key() const { return key_; }
  QColor color() const { return color_; }
  void setColor(const QColor& color);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString key_;
  QColor color_;
};

// The key cap "F1" and the word "Ayuda" in the muted colour; a click opens the keyboard
// shortcuts help (through `clicked`).
class KeyHint : public QAbstractButton {
  Q_OBJECT
 public:
  explicit KeyHint(QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A payment kind as a pill-shaped button filling its grid cell: the kind's icon, its
// label on one line and, when a key text is given, that key's cap at the end. A chip
// without a click action (a disabled grid) ignores clicks.
class KindChip : public QAbstractButton {
  Q_OBJECT
 public:
  KindChip(PaymentKindEntity kind, std::optional<QString> keyText, bool selected, bool disabled,
           std::function<void()> onClick, QWidget* parent = nullptr);

  const PaymentKindEntity& kind() const { return kind_; }
  const std::optional<QString>& keyText() const { return keyText_; }
  bool isSelected() const { return selected_; }
  bool isDisabledLook() const { return disabled_; }
  bool hasClickAction() const { return static_cast<bool>(onClick_); }
  void setSelected(bool selected);
  void setDisabledLook(bool disabled);
  void setClickAction(std::function<void()> onClick);

  // The colours of the chip's content and fill for its state, in the context's theme.
  QColor contentColor() const;
  QColor fillColor() const;  // transparent without a fill

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PaymentKindEntity kind_;
  std::optional<QString> keyText_;
  bool selected_ = false;
  bool disabled_ = false;
  std::function<void()> onClick_;
};

}  // namespace morvia
