#pragma once

namespace morvia {
class AlphaPage {};
}  // namespace morvia
