#pragma once

namespace marvix {

/// Puts the package's components on the palette (ComponentPalette), each with its bitmap.
/// A form designer needs this; a program that names its components in code does not.
void RegisterPackage();

}  // namespace marvix
