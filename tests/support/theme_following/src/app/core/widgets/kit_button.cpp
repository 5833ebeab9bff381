// Fixture for scripts/check-theme-following: the kit may watch palette changes.
namespace morvia {
void KitButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) paintIcon();
}
}  // namespace morvia
