#pragma once
// The status chips of the selling screen's bar: the connection (only while offline), the
// sales waiting for upload (only while there are some) and the selected printer.
#include "core/widgets/status_dot.h"
#include "features/pos/presentation/pages/pos_page_hooks.h"

#include <QtWidgets/QFrame>

#include <functional>
#include <optional>

class QLabel;

namespace morvia {

// A compact chip in the warning colours, with an icon and a label.
class PosWarningChip : public QFrame {
  Q_OBJECT
 public:
  PosWarningChip(const QString& iconSvg, const QString& tooltip, QWidget* parent = nullptr);
  void setText(const QString& text);
  QString text() const;

 private:
  void restyle();
  QString iconSvg_;
  QLabel* icon_ = nullptr;
  QLabel* label_ = nullptr;
};

// "Sin conexión" while offline; takes no space while online.
class PosConnectionChip : public PosWarningChip {
  Q_OBJECT
 public:
  explicit PosConnectionChip(QWidget* parent = nullptr);
  void setOnline(bool online) { setVisible(!online); }
};

// "1 venta por enviar", "N ventas por enviar"; takes no space at 0.
class PosSyncChip : public PosWarningChip {
  Q_OBJECT
 public:
  explicit PosSyncChip(QWidget* parent = nullptr);
  void setPending(int64_t count);
  static QString textFor(int64_t count);
};

class PosPrinterChip : public StatusDotButton {
  Q_OBJECT
 public:
  explicit PosPrinterChip(QWidget* parent = nullptr);
  void setPrinter(const std::optional<PosPrinterInfo>& printer);
  bool hasPrinter() const { return hasPrinter_; }

 private:
  bool hasPrinter_ = false;
};

}  // namespace morvia
