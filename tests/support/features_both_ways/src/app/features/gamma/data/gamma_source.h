#pragma once

namespace morvia {
class GammaSource {};
}  // namespace morvia
