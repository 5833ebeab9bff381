#pragma once
// The small views inside the checkout: the document selector, the tile of a committed
// payment, the grid of payment kinds, the amount field, the row that tells what a
// payment will apply, the bill chips, the change box and the list of other kinds. Each
// shows the values it is given and reports through its signals; the checkout view
// decides what they mean.
#include "features/payments/domain/payment_kind_entity.h"
#include "features/pos/domain/checkout/checkout_state.h"
#include "features/pos/domain/sale_doc_type.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QGridLayout;

namespace morvia {

class ClpPriceField;
class KindChip;

// "DOCUMENTO", a chip per document type and, for a factura, a chip per factura kind.
class DocSelector : public QWidget {
  Q_OBJECT
 public:
  explicit DocSelector(QWidget* parent = nullptr);
  void setValues(SaleDocType docType, FacturaTipo tipoFactura, bool enabled);
  QPushButton* docChip(SaleDocType type) const;
  QPushButton* facturaChip(FacturaTipo tipo) const;

 Q_SIGNALS:
  void docTypeChosen(morvia::SaleDocType type);
  void tipoFacturaChosen(morvia::FacturaTipo tipo);

 private:
  QList<QPushButton*> docChips_;
  QList<QPushButton*> facturaChips_;
  QWidget* facturaRow_ = nullptr;
};

// One accepted payment: its kind, "Ref. …" or "Vuelto …", the applied amount and a
// remove button (disabled without a remove action).
class CommittedTile : public QFrame {
  Q_OBJECT
 public:
  CommittedTile(const CommittedPayment& payment, std::function<void()> onRemove, QWidget* parent = nullptr);
  // "Ref. " and the reference, else "Vuelto " and the change, else empty.
  static QString subtitleFor(const CommittedPayment& payment);
  QToolButton* removeButton() const { return remove_; }

 private:
  QToolButton* remove_ = nullptr;
};

// The payment kinds as chips with their keys, 2 columns from 300 wide, 1 below.
class KindGrid : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTwoColumnsFrom = 300;
  static constexpr int kTileHeight = 44;  // three rows of kinds leave the amount and change in sight
  static constexpr int kGap = 8;

  explicit KindGrid(QWidget* parent = nullptr);
  void setValues(const QList<PaymentKindEntity>& kinds, const std::optional<QString>& exactCashCode,
                 const std::optional<QString>& selectedCode, bool locked);
  static int columnsFor(int width) { return width >= kTwoColumnsFrom ? 2 : 1; }
  int columns() const { return columnsFor(width()); }
  QList<KindChip*> tiles() const { return tiles_; }
  // The key shown on a kind's tile: "F2" for the exact-cash kind, else its table key.
  static std::optional<QString> keyFor(const PaymentKindEntity& kind, const std::optional<QString>& exactCashCode);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 Q_SIGNALS:
  void selectRequested(const morvia::PaymentKindEntity& kind);
  void clearRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();

  QList<PaymentKindEntity> kinds_;
  std::optional<QString> exactCashCode_;
  std::optional<QString> selectedCode_;
  bool locked_ = false;
  QList<KindChip*> tiles_;
};

// The amount received (a kind that gives change) or to apply: a peso field of at most
// 7 digits whose label follows the kind and partial mode.
class AmountField : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxDigits = 7;
  explicit AmountField(QWidget* parent = nullptr);
  // "Efectivo recibido" for a kind that gives change outside partial mode, else
  // "Monto a aplicar".
  static QString labelFor(const std::optional<PaymentKindEntity>& kind, bool partial);
  void setLabel(const QString& label);
  QString label() const { return label_; }
  QLineEdit* lineEdit() const;
  ClpPriceField* field() const { return field_; }

 Q_SIGNALS:
  void submitted();
  void edited();

 private:
  QString label_;
  ClpPriceField* field_ = nullptr;
};

// "Se aplicará $…" and, when asked for, the "Monto parcial" action.
class AppliedRow : public QWidget {
  Q_OBJECT
 public:
  explicit AppliedRow(QWidget* parent = nullptr);
  void setValues(int64_t cents, bool partialAction);
  QString text() const;
  QPushButton* partialButton() const { return partial_; }

 Q_SIGNALS:
  void partialRequested();

 private:
  QLabel* text_ = nullptr;
  QPushButton* partial_ = nullptr;
};

// "Exacto" and the bills of at least the exact amount, selected when they equal the
// entered pesos.
class Denominations : public QWidget {
  Q_OBJECT
 public:
  explicit Denominations(QWidget* parent = nullptr);
  // The remaining amount rounded up to whole pesos.
  static int64_t exactPesos(int64_t remainingCents);
  // The bills (pesos) offered for a remaining amount.
  static QList<int64_t> billsFor(int64_t remainingCents);
  void setValues(int64_t remainingCents, int64_t enteredPesos);
  QList<QPushButton*> chips() const { return chips_; }

 Q_SIGNALS:
  void picked(int64_t pesos);

 private:
  QList<QPushButton*> chips_;
};

// "VUELTO" and the change to hand back.
class ChangeBox : public QFrame {
  Q_OBJECT
 public:
  explicit ChangeBox(QWidget* parent = nullptr);
  void setChange(int64_t cents);
  QString amountText() const;

 private:
  QLabel* amount_ = nullptr;
};

// "Otros medios de pago": the first 9 kinds, picked by a tap or their digit; Esc or
// "Cancelar (Esc)" answer none.
class OtherKindsDialog : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxRows = 9;
  explicit OtherKindsDialog(const QList<PaymentKindEntity>& kinds, QWidget* parent = nullptr);
  QList<KindChip*> rows() const { return rows_; }

 Q_SIGNALS:
  void chosen(const morvia::PaymentKindEntity& kind);
  void cancelled();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QList<PaymentKindEntity> kinds_;
  QList<KindChip*> rows_;
};

Future<std::optional<PaymentKindEntity>> openOtherKindsDialog(QWidget* context, const QList<PaymentKindEntity>& kinds);

// "Vuelto inusualmente alto": true only for "Es correcto".
Future<bool> confirmLargeChange(QWidget* context, int64_t totalCents, int64_t changeCents);

}  // namespace morvia
