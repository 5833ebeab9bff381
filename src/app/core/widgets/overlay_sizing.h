#pragma once
// How tall the shared overlays (overlays.h) make their panel, shared by the overlay base
// and its kinds.
class QWidget;

namespace morvia {

class ModalOverlay;

// The height the overlay's content asks for at `width`: its wish, never under its own
// minimum nor over its maximum, nor under the height it was held at; a form held at a set
// height that scrolls inside itself asks for what its scroll areas hold too, so it shows
// whole when the window has room.
int overlayContentHeight(const ModalOverlay& overlay, int width);

// The height of what the panel holds besides the content's scroll (a sheet's drag handle).
int overlayPanelExtras(const ModalOverlay& overlay);

// The height the content was held at before the overlay took it (none: 0).
int overlayHeldHeight(const ModalOverlay& overlay);

}  // namespace morvia
