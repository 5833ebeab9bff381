#pragma once
// The hint lines under the price fields of the catalogue forms: the net and tax of a
// gross price, the margin between cost and price, and a pack's price against its
// components. Each redraws whenever the line edits it watches change.
#include "core/widgets/app_icons.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <optional>

class QLabel;
class QLineEdit;

namespace morvia {

// One note: a 14 px icon and the text in the small label style, in the note's colour,
// indented 12 from the left and 4 below the field.
class HintNote : public QWidget {
  Q_OBJECT
 public:
  enum class Tone { muted, primary, error };
  explicit HintNote(QWidget* parent = nullptr);

  // The text shown; empty while the note is hidden.
  QString text() const;
  Tone tone() const { return tone_; }
  AppIcon icon() const { return icon_; }

 protected:
  // Shows a text and icon in the tone's colour; `outlineIcon` paints the icon in the
  // outline colour instead (the net note's calculator).
  void showNote(AppIcon icon, Tone tone, const QString& text, bool outlineIcon = false);
  void hideNote();
  virtual void refresh() = 0;
  QColor toneColor(Tone tone) const;

 private:
  void paintNote();

  QLabel* iconLabel_ = nullptr;
  QLabel* textLabel_ = nullptr;
  AppIcon icon_ = AppIcon::info;
  Tone tone_ = Tone::muted;
  bool outlineIcon_ = false;
  bool noteHidden_ = false;
};

class NetPriceNote : public HintNote {
  Q_OBJECT
 public:
  NetPriceNote(QLineEdit* grossController, double taxRate, bool exempt, QWidget* parent = nullptr);
  void setTaxRate(double rate);
  void setExempt(bool exempt);
  // The rate without decimals when whole (19), else its shortest decimal text (19.5).
  static QString ratePct(double rate);

 protected:
  void refresh() override;

 private:
  QPointer<QLineEdit> gross_;
  double rate_;
  bool exempt_;
};

class MarginNote : public HintNote {
  Q_OBJECT
 public:
  MarginNote(QLineEdit* costController, QLineEdit* priceController, QWidget* parent = nullptr);

 protected:
  void refresh() override;

 private:
  QPointer<QLineEdit> cost_;
  QPointer<QLineEdit> price_;
};

class PackCompositionNote : public HintNote {
  Q_OBJECT
 public:
  // `componentsSum`: the sum of the components' prices in whole pesos.
  PackCompositionNote(QLineEdit* priceController, int64_t componentsSum, QWidget* parent = nullptr);
  void setComponentsSum(int64_t sum);

 protected:
  void refresh() override;

 private:
  QPointer<QLineEdit> price_;
  int64_t sum_;
};

}  // namespace morvia
