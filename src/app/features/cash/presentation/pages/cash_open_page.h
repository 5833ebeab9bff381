#pragma once
// "/cash/open": starts a cash session on the enrolled terminal with the opening float
// and an optional note, then goes back to where it was opened from.
#include "core/providers/clock.h"
#include "core/providers/scope.h"

#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace morvia {

class CashAmountInput;
class CashPageFrame;
class CashSessionActions;
class DeviceInfoNotifier;
class SessionNotifier;

class CashOpenPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 560;

  // `leave` goes back to where the page was opened from.
  CashOpenPage(Scope& scope, std::function<void()> leave, QWidget* parent = nullptr);

  std::optional<int64_t> openingCents() const { return openingCents_; }
  bool isBusy() const { return busy_; }
  CashAmountInput* amountInput() const { return amount_; }
  QPlainTextEdit* noteField() const { return note_; }
  QPushButton* openButton() const { return open_; }
  QLabel* noTerminalNote() const { return noTerminal_; }
  QWidget* header() const { return header_; }

  void submit();

 private:
  void rebuildHeader();
  void render();

  std::function<void()> leave_;
  std::shared_ptr<CashSessionActions> actions_;
  std::shared_ptr<DeviceInfoNotifier> device_;
  std::shared_ptr<SessionNotifier> session_;
  std::shared_ptr<Clock> clock_;

  CashPageFrame* frame_ = nullptr;
  QWidget* header_ = nullptr;
  CashAmountInput* amount_ = nullptr;
  QPlainTextEdit* note_ = nullptr;
  QPushButton* open_ = nullptr;
  QWidget* spinner_ = nullptr;
  QLabel* noTerminal_ = nullptr;
  std::optional<int64_t> openingCents_ = 0;
  bool busy_ = false;
};

}  // namespace morvia
