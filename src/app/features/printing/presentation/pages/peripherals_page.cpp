#include "features/printing/presentation/pages/peripherals_page.h"

#include "features/printing/presentation/widgets/printer_settings_card.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

PeripheralsPage::PeripheralsPage(Scope& scope, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PeripheralsPage"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget(scroll);
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(24, 24, 24, 24);
  auto* column = new QVBoxLayout;
  column->setSpacing(16);
  printer_ = new PrinterSettingsCard(scope, body);
  column->addWidget(printer_);
  column->addStretch();
  auto* constrained = new QWidget(body);
  constrained->setLayout(column);
  constrained->setMaximumWidth(800);
  row->addStretch();
  row->addWidget(constrained, 1);
  row->addStretch();
  scroll->setWidget(body);
  outer->addWidget(scroll);
}

}  // namespace morvia
