#pragma once
// The log viewer ("/dev/logs"): the logs folder and the last lines of the log, read
// again each time the page opens; "Copiar todo" copies the whole log for support.
#include <QtWidgets/QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace morvia {

class AppRouter;
class LoadStack;

class AppLogsPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kShownLines = 400;
  explicit AppLogsPage(AppRouter& router, QWidget* parent = nullptr);

  void reload();
  void copyAll();
  QPlainTextEdit* logView() const { return log_; }
  QLabel* folderLine() const { return folder_; }
  QLabel* emptyNote() const { return empty_; }
  QPushButton* copyButton() const { return copy_; }

 private:
  void show(const QString& full, const QString& folder);

  int generation_ = 0;
  QString full_;
  LoadStack* body_ = nullptr;
  QLabel* folder_ = nullptr;
  QLabel* empty_ = nullptr;
  QPlainTextEdit* log_ = nullptr;
  QPushButton* copy_ = nullptr;
};

}  // namespace morvia
