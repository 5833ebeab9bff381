#pragma once
// The peso input field: "$" before the amount, digits grouped with dots while typing,
// optionally limited to a number of digits. A text that is not an amount ("-1", "1,5",
// sixteen digits) stays as typed with the reader's message under the field, never
// turned into another amount. Its line edit is the text controller that the owner and
// the hint notes read.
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

// The field's input formatter (`pesoEditUpdate`), as the validator of one line edit: an
// amount is Acceptable, a text the reader refuses Intermediate (kept, but Return does not
// submit it).
class ClpPriceFormatter : public QValidator {
  Q_OBJECT
 public:
  explicit ClpPriceFormatter(std::optional<int> maxDigits = std::nullopt, QObject* parent = nullptr);

  State validate(QString& input, int& pos) const override;
  std::optional<int> maxDigits() const { return maxDigits_; }

 private:
  std::optional<int> maxDigits_;
  mutable QString shown_;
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
  // The whole pesos in a controller's text for figures only shown: 0 when it is not an
  // amount.
  static int64_t rawValue(const QLineEdit* controller);
  static int64_t rawValue(const QString& text);

  int64_t value() const { return rawValue(edit_); }
  // The amount to send: 0 for an empty field, nothing while the text is not an amount.
  std::optional<int64_t> amount() const;
  void setValue(int64_t pesos);
  void setHintAmount(std::optional<int64_t> pesos);
  // Reads the text and runs the validator, and shows the first message under the field;
  // true when there is none.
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
