#pragma once

namespace morvia {
class BetaSource {};
}  // namespace morvia
