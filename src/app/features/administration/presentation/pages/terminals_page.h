#pragma once
// The terminals tab: the organisation's enrolled terminals by store with, per document
// type, the leased folios used and left, the open and exhausted blocks, and the unused
// folios of deactivated terminals. Read-only; each visit asks the server.
#include "core/providers/scope.h"
#include "features/administration/presentation/widgets/admin_form_parts.h"
#include "features/administration/domain/terminal_entity.h"

#include <QtWidgets/QWidget>

#include <memory>

class QLabel;
class QVBoxLayout;

namespace morvia {

class PagedRowList;

class AppRouter;
class SettingsErrorView;
template <class T>
class LoadedValueNotifier;

// The card of one terminal; `showStore` puts the store's name in its heading line.
QWidget* makeTerminalCard(const TerminalEntity& terminal, bool showStore, QWidget* parent = nullptr);
// "Consumidos 1.250", "1–100  ·  siguiente 96", "+2 bloques más", "1 bloque agotado" and
// the notice of unused folios, as the card words them.
QString strandedFoliosText(qint64 free);
QString moreBlocksText(qint64 more);
QString exhaustedBlocksText(qint64 count);
QString openBlockText(const TerminalFolioBlock& block);

class TerminalsPage : public QWidget {
  Q_OBJECT
 public:
  TerminalsPage(Scope& scope, AppRouter& router, QWidget* parent = nullptr);
  ~TerminalsPage() override;

  LoadedValueNotifier<QList<TerminalEntity>>* notifier() const { return notifier_.get(); }
  SettingsErrorView* errorView() const { return error_; }
  QLabel* emptyLabel() const { return empty_; }
  QWidget* list() const { return listPage_; }
  // Pull-to-refresh: asks the server again, keeping the list shown meanwhile.
  void refresh();

 private:
  void render();

  std::shared_ptr<LoadedValueNotifier<QList<TerminalEntity>>> notifier_;
  AdminPageStack faces_;  // loading, error and the content faces
  SettingsErrorView* error_ = nullptr;
  QWidget* emptyPage_ = nullptr;
  QLabel* empty_ = nullptr;
  QWidget* listPage_ = nullptr;
  PagedRowList* list_ = nullptr;
};

}  // namespace morvia
