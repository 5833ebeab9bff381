#pragma once
// "/cash/history": the terminal's last 20 closed sessions, newest closing first, read
// once when the page opens, each with its count and a button to reprint its arqueo.
#include "core/providers/clock.h"
#include "core/providers/scope.h"
#include "features/cash/domain/cash_session_entity.h"

#include <QtWidgets/QFrame>

#include <functional>
#include <memory>

class QLabel;
class QToolButton;

namespace morvia {

class CashArqueoPrintService;
class CashPageFrame;
class ClosedCashSessionsNotifier;

class CashHistoryCard : public QFrame {
  Q_OBJECT
 public:
  // `printer` reprints the session's arqueo.
  CashHistoryCard(std::shared_ptr<CashArqueoPrintService> printer, const CashSessionEntity& session,
                  QWidget* parent = nullptr);

  QLabel* titleLabel() const { return title_; }
  QLabel* amountsLabel() const { return amounts_; }
  QLabel* notesLabel() const { return notes_; }  // null without a note
  QLabel* badge() const { return badge_; }
  QToolButton* reprintButton() const { return reprint_; }

 private:
  QLabel* title_ = nullptr;
  QLabel* amounts_ = nullptr;
  QLabel* notes_ = nullptr;
  QLabel* badge_ = nullptr;
  QToolButton* reprint_ = nullptr;
};

class CashHistoryPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 640;
  enum class Shown { loading, error, empty, list };

  CashHistoryPage(Scope& scope, std::function<void()> leave, QWidget* parent = nullptr);

  Shown shown() const { return shown_; }
  QList<CashHistoryCard*> cards() const { return cards_; }
  QLabel* errorLabel() const { return error_; }

 private:
  void render();

  std::shared_ptr<ClosedCashSessionsNotifier> sessions_;
  std::shared_ptr<CashArqueoPrintService> printer_;
  CashPageFrame* frame_ = nullptr;
  QWidget* view_ = nullptr;
  QLabel* error_ = nullptr;
  QList<CashHistoryCard*> cards_;
  Shown shown_ = Shown::loading;
};

}  // namespace morvia
