#pragma once
// "/cash/close": the cashier counts the drawer of the terminal's open session (as one
// total or by notes and coins), may record last movements, confirms, and sees the
// result of the count. Under a blind count the expected cash stays hidden until then.
#include "core/providers/clock.h"
#include "core/providers/scope.h"
#include "features/cash/domain/cash_arqueo.h"
#include "features/cash/domain/cash_session_entity.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace morvia {

class CashAmountInput;
class CashArqueoDetail;
class CashArqueoNotifier;
class CashArqueoPrintService;
class CashPageFrame;
class CashParametersNotifier;
class CashSessionActions;
class CurrentCashSessionNotifier;
class DeviceInfoNotifier;
class SessionNotifier;
namespace db {
class AppDatabase;
}

class CashClosePage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 560;
  enum class Phase { counting, result };
  enum class Shown { loading, error, noSession, counting, result };

  // `leave` goes back to where the page was opened from.
  CashClosePage(Scope& scope, std::function<void()> leave, QWidget* parent = nullptr);
  ~CashClosePage() override;

  Phase phase() const { return phase_; }
  Shown shown() const { return shown_; }
  bool isBusy() const { return busy_; }
  std::optional<int64_t> countedCents() const { return counted_; }
  CashPageFrame* frame() const { return frame_; }
  // The counting view's parts (null outside it).
  CashAmountInput* amountInput() const { return amount_; }
  QPlainTextEdit* noteField() const { return note_; }
  QPushButton* closeButton() const { return close_; }
  QPushButton* movementButton() const { return movement_; }
  QLabel* blindNote() const { return blindNote_; }
  CashArqueoDetail* detail() const { return detail_; }
  QLabel* headerSpan() const { return span_; }
  // The result's parts (null before it).
  QWidget* resultView() const { return result_; }
  QPushButton* printButton() const { return print_; }
  QPushButton* doneButton() const { return done_; }

  void submit();
  // After the question was answered "no": the keyboard in the count, its figure selected.
  void keyboardToCount();

 private:
  void onSession();
  void clearView();
  void showState(QWidget* view, Shown shown);
  QWidget* buildCounting(const CashSessionEntity& session);
  void renderBlind();
  void renderButton();
  void showResult(const CashSessionEntity& session, const CashArqueo& arqueo);
  void print(const QString& sessionId, bool report);

  std::function<void()> leave_;
  std::shared_ptr<db::AppDatabase> database_;
  std::shared_ptr<CashArqueoPrintService> printer_;
  std::shared_ptr<CashSessionActions> actions_;
  std::shared_ptr<CurrentCashSessionNotifier> current_;
  std::shared_ptr<CashParametersNotifier> parameters_;
  std::shared_ptr<DeviceInfoNotifier> device_;
  std::shared_ptr<SessionNotifier> session_;
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<CashArqueoNotifier> arqueo_;

  CashPageFrame* frame_ = nullptr;
  QPointer<QWidget> view_;
  QString countingFor_;  // the session id the counting view was built for
  std::optional<CashSessionEntity> open_;
  Phase phase_ = Phase::counting;
  Shown shown_ = Shown::loading;
  bool busy_ = false;
  std::optional<int64_t> counted_ = 0;

  CashAmountInput* amount_ = nullptr;
  QPlainTextEdit* note_ = nullptr;
  QPushButton* close_ = nullptr;
  QWidget* closeSpinner_ = nullptr;
  QPushButton* movement_ = nullptr;
  QWidget* blindHolder_ = nullptr;
  QLabel* blindNote_ = nullptr;
  CashArqueoDetail* detail_ = nullptr;
  QLabel* span_ = nullptr;
  QWidget* result_ = nullptr;
  QPushButton* print_ = nullptr;
  QPushButton* done_ = nullptr;
};

}  // namespace morvia
