#pragma once

// The clipboard of the process. By itself it needs no screen; a desktop library joins it to the
// host's through OnExport and Import.

#include <marvix/platform/classes/Object.h>
#include <marvix/platform/drawing/DibSection.h>
#include <marvix/platform/loop/Windows.h>

#include <map>
#include <variant>

namespace marvix {

inline constexpr WORD CF_BITMAP = 2;   ///< an HBITMAP
inline constexpr WORD CF_DIB = 8;      ///< an HGLOBAL with a packed DIB
inline constexpr WORD CF_PALETTE = 9;  ///< an HPALETTE
inline constexpr WORD CF_WAVE = 12;    ///< an HGLOBAL with a whole WAVE file

/// A block of bytes that lives for as long as somebody holds a handle of it.
using HGLOBAL = std::shared_ptr<const Bytes>;

/// The data of one clipboard format.
using THandle = std::variant<std::monostate, HGLOBAL, HBITMAP, HPALETTE>;

/// Null when `data` is of another kind.
template <class Handle>
[[nodiscard]] Handle HandleAs(const THandle& data) {
    const Handle* handle = std::get_if<Handle>(&data);
    return handle ? *handle : nullptr;
}

class TClipboard : public TPersistent {
public:
    /// What is done between Open and its Close is one change, of which the viewers hear at the
    /// end. A call outside of such a pair is a change by itself.
    void Open() { ++FOpenCount; }
    void Close();

    void Clear();

    /// The first call of a change drops the former content; further ones add formats to the new.
    void SetAsHandle(WORD format, THandle data);

    /// Takes a copy of a TGraphic or of a TPicture's graphic.
    void Assign(TPersistent* source) override;

    [[nodiscard]] bool HasFormat(WORD format) const { return FContent.contains(format); }

    /// Holds nothing when the format is not offered, or its owner has gone.
    [[nodiscard]] THandle GetAsHandle(WORD format) const;

    /// For each format on offer, a function that fetches its data when somebody asks for them.
    using Content = std::map<WORD, std::function<THandle()>>;

    /// Replaces the content by what another program offers. Viewers are told; OnExport is not.
    void Import(Content content);

    /// This process has changed the content. Called before the viewers are told.
    std::function<void()> OnExport;

private:
    Content FContent;
    int FOpenCount = 0;
    bool FChanged = false;
};

[[nodiscard]] TClipboard& Clipboard();

// The viewer chain. The latest viewer gets these two messages, and each passes them to the next.
inline constexpr UINT WM_DRAWCLIPBOARD = 0x0308;  ///< the content has changed
inline constexpr UINT WM_CHANGECBCHAIN = 0x030D;  ///< WParam leaves; LParam came after it

/// Makes `viewer` the first of the chain. The result is the next one, or 0.
[[nodiscard]] HWND SetClipboardViewer(HWND viewer);

/// Takes `leaving`, whose successor is `next`, out of the chain.
void ChangeClipboardChain(HWND leaving, HWND next);

}  // namespace marvix
