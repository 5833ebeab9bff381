#pragma once
// The three steps of a credit note: find the earlier document by its internal code,
// choose the operation, complete receptor and detail. It issues nothing: it closes with
// the credit note's draft for the preview.
#include "core/providers/scope.h"
#include "features/dte/domain/credit_note_draft.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace morvia {

class SiiBusyButton;
class FormTextField;

// Finds an issued document by its internal code (none when the server does not know it),
// and the credit notes this terminal holds, to subtract what they already took from it
// (none known when `heldCreditNotes` is not set).
struct DteLookup {
  std::function<Future<std::optional<DteLookupResult>>(qint64 internalCode)> find;
  std::function<Future<QList<HeldCreditNote>>()> heldCreditNotes;
};
extern const Provider<DteLookup> dteLookupProvider;

class CreditNoteModal : public QWidget {
  Q_OBJECT
 public:
  CreditNoteModal(Scope& scope, QString orgId, QWidget* parent = nullptr);
  ~CreditNoteModal() override;

  int step() const { return step_; }
  QLineEdit* codeField() const { return code_; }
  SiiBusyButton* searchButton() const { return search_; }
  QLabel* searchError() const { return searchError_; }
  QPushButton* leftButton() const { return left_; }
  QPushButton* rightButton() const { return right_; }
  QPushButton* operationCard(NcOperationType type) const;
  FormTextField* field(const QString& label) const;
  QList<QLineEdit*> returnFields() const;
  // The rows holding those inputs, with their messages.
  const QList<FormTextField*>& returnRows() const { return returnRows_; }
  QLabel* detailError() const { return detailError_; }
  QLabel* operationError() const { return operationError_; }
  QPlainTextEdit* correctedField() const { return corrected_; }
  const std::optional<DteLookupResult>& found() const { return found_; }
  const PriorCredits& prior() const { return prior_; }

  void runSearch();
  void resetSearch();
  void selectOperation(NcOperationType type);
  void confirmDetail();
  // Enter: the search, or the step's "Continuar" once it is complete; never a way out.
  void submitStep();

 Q_SIGNALS:
  void confirmed(const FacturaDraft& draft);
  void closeRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // The overlay gives the keyboard to the part its content chose when it opens.
  void showEvent(QShowEvent* event) override;

 private:
  void goTo(int step);
  // The keyboard to where the step is filled first.
  void focusStep();
  void refresh();
  void buildDetail();
  void takeFound(const DteLookupResult& result, PriorCredits prior);
  void searchFailed(const Failure& failure);

  std::shared_ptr<DteLookup> lookup_;
  QString orgId_;
  int step_ = 0;
  bool searching_ = false;
  std::optional<DteLookupResult> found_;
  PriorCredits prior_;
  std::optional<NcOperationType> operation_;
  QStringList returnTexts_;
  QString ciudad_;

  QStackedWidget* pages_ = nullptr;
  QLineEdit* code_ = nullptr;
  SiiBusyButton* search_ = nullptr;
  QLabel* searchError_ = nullptr;
  QWidget* summary_ = nullptr;
  QLabel* summaryText_ = nullptr;
  QList<QPushButton*> cards_;
  QLabel* operationError_ = nullptr;
  QWidget* detail_ = nullptr;
  QVBoxLayout* detailLayout_ = nullptr;
  QList<FormTextField*> fields_;
  QList<QLineEdit*> returnFields_;
  QList<FormTextField*> returnRows_;
  QPlainTextEdit* corrected_ = nullptr;
  QLabel* correctedError_ = nullptr;
  QLabel* detailError_ = nullptr;
  QPushButton* left_ = nullptr;
  QPushButton* right_ = nullptr;
};

// Opens the modal; the draft on confirmation, none on every other way out.
Future<std::optional<FacturaDraft>> showCreditNoteModal(QWidget* context, Scope& scope, const QString& orgId);

}  // namespace morvia
