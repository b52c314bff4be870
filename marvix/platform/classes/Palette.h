#pragma once

// The component palette: what a form designer would offer, and a way to create components by name.

#include <marvix/platform/base/Bytes.h>
#include <marvix/platform/classes/Component.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace marvix {

struct TComponentClass {
    template <class Component>
    static TComponentClass Of() {
        return {ClassNameOf(typeid(Component)),
                [](TComponent* owner) -> TComponent* { return new Component(owner); }};
    }

    AnsiString ClassName;
    /// The result belongs to `owner`, or to the caller when that is null.
    TComponent* (*Create)(TComponent* owner);
};

struct TPaletteEntry {
    AnsiString Page;
    TComponentClass Class;
    Bytes Bitmap;  ///< a BMP file: the resource named by the class name in capitals
};

/// Puts classes on a page. A class that is registered again moves there.
void RegisterComponents(const AnsiString& page, std::initializer_list<TComponentClass> classes);

void AddBitmapResource(const AnsiString& name, Bytes bmpFile);

/// The registered classes, in the order of their registration.
[[nodiscard]] std::vector<TPaletteEntry> ComponentPalette();

}  // namespace marvix
