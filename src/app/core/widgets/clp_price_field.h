#pragma once
// The peso input field: "$" before the amount, digits only, grouped with dots while
// typing, optionally limited to a number of digits. Its line edit is the text
// controller that the owner and the hint notes read.
#include "core/utils/peso_input.h"

#include <QtGui/QIcon>
#include <QtGui/QValidator>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace morvia {

struct AppTheme;

class FieldFrame;

// The field's input formatter, as a validator so that a refused keystroke leaves the
// text and the caret exactly as they were.
class ClpPriceFormatter : public QValidator {
  Q_OBJECT
 public:
  explicit ClpPriceFormatter(std::optional<int> maxDigits = std::nullopt, QObject* parent = nullptr);

  // The edited value: digits only, grouped, caret at the end; the old value when the
  // digits are more than the maximum; an empty text when no digit is left.
  PesoEditValue formatEditUpdate(const PesoEditValue& oldValue, const PesoEditValue& newValue) const;

  State validate(QString& input, int& pos) const override;
  std::optional<int> maxDigits() const { return maxDigits_; }

 private:
  std::optional<int> maxDigits_;
};

class ClpPriceField : public QWidget {
  Q_OBJECT
 public:
  using Validator = std::function<std::optional<QString>(const QString& text)>;

  struct Options {
    QString label{};
    bool enabled = true;
    bool dense = false;
    Qt::Alignment textAlignment = Qt::AlignLeft;
    Validator validator{};
    // Drawn from the theme in force, and again after a theme switch.
    std::function<QIcon(const AppTheme&)> prefixIcon{};
    bool autofocus = false;
    std::optional<int> maxDigits{};
    std::optional<int64_t> hintAmount{};  // whole pesos
  };

  explicit ClpPriceField(const Options& options, QWidget* parent = nullptr);
  explicit ClpPriceField(QWidget* parent = nullptr) : ClpPriceField(Options{}, parent) {}

  // The text controller.
  QLineEdit* lineEdit() const { return edit_; }

  // The text for an amount of whole pesos: empty for 0, else grouped digits without "$".
  static QString display(int64_t pesos);
  // The whole pesos in a controller's text: dots removed, trimmed, read as an integer;
  // 0 when that fails.
  static int64_t rawValue(const QLineEdit* controller);
  static int64_t rawValue(const QString& text);

  int64_t value() const { return rawValue(edit_); }
  void setValue(int64_t pesos);
  void setHintAmount(std::optional<int64_t> pesos);
  // Runs the validator and shows its message under the field; true when there is none.
  bool validate();
  QString errorText() const;

 Q_SIGNALS:
  void submitted(const QString& text);

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  Options options_;
  FieldFrame* frame_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QLabel* label_ = nullptr;
  QLabel* error_ = nullptr;
  bool focusedOnce_ = false;
};

}  // namespace morvia
