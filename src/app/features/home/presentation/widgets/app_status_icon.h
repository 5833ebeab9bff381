#pragma once
// The service status icon of the title bar: a warning while the terminal is offline (no
// network, or a sync server that does not answer) or
// a synchronisation reports "ERROR", a check otherwise, hidden while the rows are
// unknown and when there is nothing to report. Pressing it opens the status sheet.
#include "core/providers/scope.h"
#include "core/providers/stream.h"
#include "core/providers/modal_guard.h"
#include "features/home/presentation/providers/app_status_provider.h"

#include <QtWidgets/QToolButton>

#include <memory>
#include <optional>

namespace morvia {

class IsOnlineNotifier;
class ServerReachability;

class AppStatusIcon : public QToolButton {
  Q_OBJECT
 public:
  enum class Shown { hidden, ok, warning };

  explicit AppStatusIcon(Scope& scope, QWidget* parent = nullptr);
  ~AppStatusIcon() override;

  Shown shown() const { return shown_; }
  // Hidden while loading or failed, and online with no rows; a warning offline or when
  // a row's status is "ERROR".
  static Shown shownFor(const std::optional<AppStatusRows>& rows, bool online);

  // One guard for the process: a second press while the sheet is open does nothing.
  static ModalGuard& guard();

 private:
  void render();
  void showStatusModal();
  // The machine has a network and the sync server answers.
  bool isOnline() const;

  std::shared_ptr<IsOnlineNotifier> online_;
  std::shared_ptr<ServerReachability> server_;
  bool visible_ = true;
  std::optional<AppStatusRows> rows_;
  Subscription subscription_;
  Shown shown_ = Shown::hidden;
};

// The sheet's content: "Estado de servicios", the connection row, then one row per
// status row, as they were when the sheet opened.
class AppStatusModal : public QWidget {
  Q_OBJECT
 public:
  AppStatusModal(const AppStatusRows& rows, bool online, QWidget* parent = nullptr);

  struct Row {
    QString name;
    QString status;
    bool good;
  };
  // The rows listed, "Conexión" first.
  static QList<Row> rowsFor(const AppStatusRows& rows, bool online);
};

}  // namespace morvia
