#pragma once
// The footer under the home and login screens: the application's version and a short
// notice. Holding the version for 5 seconds opens the developer-tools password dialog.
#include "core/providers/clock.h"
#include "core/providers/scope.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace morvia {

// Opens the developer-tools password dialog over `context`. The developer tools bind it
// at start-up; unbound, a completed hold does nothing.
struct DevToolsPasswordPrompt {
  std::function<void(QWidget* context)> open;
};
inline const Provider<DevToolsPasswordPrompt> devToolsPasswordPromptProvider{
    [](Scope&) { return std::make_shared<DevToolsPasswordPrompt>(); }, "devToolsPasswordPromptProvider"};

class AppFooter : public QWidget {
  Q_OBJECT
 public:
  static constexpr qint64 kHoldMs = 5000;
  static constexpr const char* kSeparator = "  \u00B7  ";
  static constexpr const char* kNotice = "Morvia";

  explicit AppFooter(Scope& scope, QWidget* parent = nullptr);
  ~AppFooter() override;

  // The version text ("v0.1.0"), or null while the version is unknown.
  QLabel* versionLabel() const { return version_; }
  QLabel* noticeLabel() const { return notice_; }
  bool isHolding() const { return holding_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void startHold();
  void cancelHold();
  void onHoldComplete();

  std::shared_ptr<Clock> clock_;
  std::shared_ptr<DevToolsPasswordPrompt> prompt_;
  QLabel* version_ = nullptr;
  QLabel* notice_ = nullptr;
  TimerHandle hold_;
  bool holding_ = false;
};

}  // namespace morvia
