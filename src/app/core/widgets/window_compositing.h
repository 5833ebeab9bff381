#pragma once
// Whether the desktop composes windows. A translucent window (an overlay's scrim) shows
// the windows under it only while a compositing manager runs; on a bare X server or
// under a kiosk's plain window manager its transparent parts show black.
#include <optional>

namespace morvia {

bool desktopComposesWindows();

// The answer given instead of asking the display, for tests (none: ask it).
void overrideDesktopComposesWindows(std::optional<bool> answer);

}  // namespace morvia
