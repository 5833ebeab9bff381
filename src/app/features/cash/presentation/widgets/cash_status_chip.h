#pragma once
// The drawer's state in the selling screen's bar: closed (a lock; a "Caja cerrada" pill
// on wide windows when selling needs an open session) or open with the time it has
// been open. A tap asks to open "/cash/open" or "/cash/close".
#include "core/providers/clock.h"
#include "core/providers/scope.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QHBoxLayout;

namespace morvia {

class CashParametersNotifier;
class CurrentCashSessionNotifier;

class CashStatusChip : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWideAbove = 900;

  // `open` takes the location to push.
  CashStatusChip(Scope& scope, std::function<void(const QString&)> open, QWidget* parent = nullptr);

  // What is shown: the pill's text ("" for the icon button) and the tooltip.
  QString shownText() const { return text_; }
  QString toolTipText() const { return tooltip_; }
  QWidget* control() const { return control_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();
  bool isWide() const;
  void paintLock();

  std::shared_ptr<CurrentCashSessionNotifier> session_;
  std::shared_ptr<CashParametersNotifier> parameters_;
  std::shared_ptr<Clock> clock_;
  std::function<void(const QString&)> open_;
  QHBoxLayout* row_ = nullptr;
  QWidget* control_ = nullptr;
  QString text_;
  QString tooltip_;
  QString target_;
  bool lockOpen_ = false;
  QPointer<QWidget> watched_;  // the window whose width decides the look
  TimerHandle tick_;
};

}  // namespace morvia
