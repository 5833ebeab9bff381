#pragma once
// The selling screen's own dialogs: a yes-or-no question (closing it counts as no) and
// the dialog shown when no folio could be obtained for the sale's tax document.
#include "features/pos/presentation/providers/pos_screen_host.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace morvia {

class PosQuestionView : public QWidget {
  Q_OBJECT
 public:
  explicit PosQuestionView(const PosQuestion& question, QWidget* parent = nullptr);
  QLabel* titleLabel() const { return title_; }
  QLabel* textLabel() const { return text_; }
  QPushButton* noButton() const { return no_; }
  QPushButton* yesButton() const { return yes_; }

 Q_SIGNALS:
  void answered(bool yes);

 private:
  QLabel* title_ = nullptr;
  QLabel* text_ = nullptr;
  QPushButton* no_ = nullptr;
  QPushButton* yes_ = nullptr;
};

class PosFolioErrorView : public QWidget {
  Q_OBJECT
 public:
  explicit PosFolioErrorView(const FolioErrorPrompt& prompt, QWidget* parent = nullptr);
  QLabel* titleLabel() const { return title_; }
  QLabel* textLabel() const { return text_; }
  // "Cancelar", "Cobrar igual", "Reintentar", in that order.
  QList<QPushButton*> buttons() const { return buttons_; }

 Q_SIGNALS:
  void chosen(FolioErrorAction action);

 private:
  QLabel* title_ = nullptr;
  QLabel* text_ = nullptr;
  QList<QPushButton*> buttons_;
};

Future<bool> askPosQuestion(QWidget* context, const PosQuestion& question);
Future<std::optional<FolioErrorAction>> askPosFolioError(QWidget* context, const FolioErrorPrompt& prompt);

}  // namespace morvia
