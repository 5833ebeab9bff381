#pragma once
#include "platform/future.h"
// The keyboard help of the selling screen (F1): every key the cashier can use, by section.
#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QPushButton;

namespace morvia {

struct PosShortcutEntry {
  QString keys;
  QString description;
};

struct PosShortcutSection {
  QString name;
  QList<PosShortcutEntry> entries;
};

const QList<PosShortcutSection>& posShortcutSections();

class PosShortcutsHelp : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 420;
  explicit PosShortcutsHelp(QWidget* parent = nullptr);
  QPushButton* okButton() const { return ok_; }

 Q_SIGNALS:
  void closed();

 private:
  QPushButton* ok_ = nullptr;
};

// Finishes when the help has been closed.
Future<void> showPosShortcutsHelp(QWidget* context);

}  // namespace morvia
