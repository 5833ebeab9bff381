#pragma once

class QLayout;

namespace morvia {

// Empties a layout that is about to be filled again: its widgets are hidden, taken out of
// the widget tree at once and deleted once control returns to the event loop (one of them
// may be the sender of the signal being handled); nested layouts are emptied and deleted.
void clearLayout(QLayout* layout);

}  // namespace morvia
