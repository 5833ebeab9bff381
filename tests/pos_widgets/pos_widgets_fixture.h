#pragma once
// The selling screen's widgets over a real sale notifier and database file, in a shown,
// themed host window, on a fake clock; with key events and screenshots.
#include "core/providers/core_providers.h"
#include "core/providers/scope.h"
#include "pos_fixture.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>

#include <memory>

namespace morvia::test {

class PosWidgetsTest : public PosTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds one unit of a product (or a weighed quantity) and waits for the new state.
  void addUnits(const char* id, int64_t price, int units = 1);
  void addWeighed(const char* id, int64_t pricePerKg, double kg);
  void dark(bool on);

  static QKeyEvent key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString(),
                       bool autoRepeat = false);
  // The host window (and the overlays open over it) as a PNG under
  // $MORVIA_TEST_TMP/pos-widgets; gives whether it was written.
  bool shot(const QString& name);

  std::shared_ptr<PosNotifier> posShared;
  Scope scope;
  std::unique_ptr<QWidget> window;
  QDir out;
};

}  // namespace morvia::test
