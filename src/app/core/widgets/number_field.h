#pragma once
// The number rule every form's amount, quantity and decimal input follows, put on the
// form's own line edit so that its layout and look stay those of the form kit:
// - pesos: whole pesos, "." groups thousands ("1.000" is a thousand pesos);
// - quantities (three decimals) and decimals (two): the Chilean comma and the dot both
//   mark decimals ("1,5", "1.5"), see `parseDecimalText`;
// - counts (whole units): "." groups thousands ("1.000"); a comma or a decimal is kept
//   as typed and refused, see `parseWholeCount`;
// - a unit suffix ("g", "kg", "h") drawn at the right end of the field;
// - what cannot be read is refused with the field's message, never read as 0 or
//   dropped.
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

class QLabel;
class QLineEdit;

namespace morvia {

class NumberField : public QObject {
  Q_OBJECT
 public:
  enum class Kind { Pesos, Quantity, Decimal, Count };

  // Attaches to `edit` (and is owned by it).
  NumberField(QLineEdit* edit, Kind kind, const QString& suffix = QString(),
              const QString& invalidMessage = QStringLiteral("Valor inválido"));

  QLineEdit* lineEdit() const { return edit_; }
  Kind kind() const { return kind_; }
  int maxDecimals() const;

  // The unit shown at the field's right end; an empty text hides it.
  void setSuffix(const QString& suffix);
  QString suffix() const;

  bool isEmpty() const;
  // The number typed; nothing when the field is empty or its text cannot be read.
  std::optional<double> value() const;
  // The whole number of `Kind::Count` (nothing when empty or unreadable).
  std::optional<int64_t> count() const;
  // Whole pesos for `Kind::Pesos` (nothing when empty or unreadable).
  std::optional<int64_t> pesos() const;
  // The field's message when its text is not empty and cannot be read, else empty.
  QString errorText() const;

  void setValue(double value);
  void clear();

  // The text a quantity or decimal is shown with in the field: the comma as the
  // decimal mark, trailing zeros dropped ("1,5", "2").
  static QString displayText(double value, int maxDecimals);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeSuffix();

  QPointer<QLineEdit> edit_;
  Kind kind_;
  QString invalidMessage_;
  QLabel* suffix_ = nullptr;
};

}  // namespace morvia
