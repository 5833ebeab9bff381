#pragma once
// The two editors the commitments pages open over themselves: the commitment form in a
// dialog (create, edit, delete, mark done or pending) and the mark-paid sheet of a
// supplier invoice. Both write through the one CommitmentFormNotifier and tell their
// opener whether anything changed, so that it reloads.
#include "features/commitments/domain/commitment_entities.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace morvia {

class Clock;
class ClpPriceField;
class CommitmentFormNotifier;
class FormTextField;
class ModalOverlay;
class OrgNotifyDaysNotifier;
class Scope;

struct CommitmentEditorDeps {
  std::shared_ptr<CommitmentFormNotifier> form;
  std::shared_ptr<OrgNotifyDaysNotifier> notifyDays;
  std::shared_ptr<Clock> clock;
  static CommitmentEditorDeps from(Scope& scope);
};

// True when the form saved, deleted or changed the done state; false when closed.
// `occurrenceDay` is the occurrence the user opened (a repeating commitment's December
// entry, say): the one the form marks done or pending. Without it, the occurrence on the
// commitment's own due date.
Future<bool> openCommitmentForm(QWidget* context, const CommitmentEditorDeps& deps,
                                 const std::optional<CommitmentEntity>& commitment = std::nullopt,
                                 const std::optional<QDate>& occurrenceDay = std::nullopt);
// True when the payment date was recorded or cleared; false when cancelled.
Future<bool> openMarkPaidSheet(QWidget* context, const CommitmentEditorDeps& deps, const PayableEntity& payable);

class CommitmentForm : public QWidget {
  Q_OBJECT
 public:
  CommitmentForm(const CommitmentEditorDeps& deps, const std::optional<CommitmentEntity>& commitment,
                 QWidget* parent = nullptr, const std::optional<QDate>& occurrenceDay = std::nullopt);

  QLineEdit* titleEdit() const { return title_; }
  QLabel* titleError() const;
  QPushButton* dueDateButton() const { return dueButton_; }
  QLabel* dueDateError() const { return dueError_; }
  ClpPriceField* amountField() const { return amount_; }
  QComboBox* categoryBox() const { return category_; }
  QComboBox* noticeBox() const { return notice_; }
  QPlainTextEdit* notesEdit() const { return notes_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* doneButton() const { return done_; }
  QLabel* doneLine() const { return doneLine_; }
  QPushButton* deleteButton() const { return delete_; }
  std::optional<QDate> dueDate() const { return dueDate_; }
  void setDueDate(QDate date);

  // "Guardar": validates, then saves through the notifier.
  void submit();
  void toggleDone();
  void askDelete();

 Q_SIGNALS:
  void finished(bool changed);

 private:
  void render();
  void refreshNoticeLabel();
  void setBusy(bool busy);

  CommitmentEditorDeps deps_;
  std::optional<CommitmentEntity> commitment_;
  std::optional<QDate> occurrenceDay_;  // the occurrence "Marcar como …" resolves
  std::optional<QDate> dueDate_;
  QString initialAmountText_;
  FormTextField* titleField_ = nullptr;
  QLineEdit* title_ = nullptr;
  QPushButton* dueButton_ = nullptr;
  QLabel* dueError_ = nullptr;
  ClpPriceField* amount_ = nullptr;
  QComboBox* category_ = nullptr;
  QComboBox* notice_ = nullptr;
  QPlainTextEdit* notes_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* done_ = nullptr;
  QLabel* doneLine_ = nullptr;
  QPushButton* delete_ = nullptr;
  bool asking_ = false;
};

class MarkPaidSheet : public QWidget {
  Q_OBJECT
 public:
  MarkPaidSheet(const CommitmentEditorDeps& deps, const PayableEntity& payable, QWidget* parent = nullptr);

  QDate chosenDate() const { return chosen_; }
  void setChosenDate(QDate date);
  QPushButton* dateButton() const { return dateButton_; }
  QPushButton* payButton() const { return pay_; }
  QPushButton* reopenButton() const { return reopen_; }
  QPushButton* cancelButton() const { return cancel_; }
  // Where a refused change is told (hidden until one is).
  QLabel* errorLabel() const { return error_; }

 Q_SIGNALS:
  void finished(bool changed);

 private:
  void render();

  CommitmentEditorDeps deps_;
  PayableEntity payable_;
  QDate chosen_;
  QPushButton* dateButton_ = nullptr;
  QPushButton* pay_ = nullptr;
  QPushButton* reopen_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QLabel* error_ = nullptr;
};

}  // namespace morvia
