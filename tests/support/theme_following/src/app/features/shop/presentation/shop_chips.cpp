// Fixture for scripts/check-theme-following: each way a feature's widget could watch a
// theme switch itself. Not compiled.
namespace morvia {
void ShopChip::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) restyle();
}
bool ShopBadge::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::HoverEnter:
    case QEvent::PaletteChange: paintIcon(); break;
    default: break;
  }
  return QToolButton::event(e);
}
bool ShopRow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ApplicationPaletteChange) render();
  return false;
}
ShopTile::ShopTile() {
  connect(qGuiApp, &QGuiApplication::paletteChanged, this, [this] { render(); });
  // A comment about PaletteChange and a text "PaletteChange" are not watching.
  setObjectName(QStringLiteral("PaletteChange"));
  redrawOnThemeChange(this, [this] { render(); });
}
}  // namespace morvia
