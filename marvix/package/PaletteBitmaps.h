#pragma once

namespace marvix {

/// Adds the bitmap resource of each component.
void AddPaletteBitmaps();

}  // namespace marvix
