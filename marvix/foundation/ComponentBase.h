#pragma once

#include <marvix/foundation/Errors.h>
#include <marvix/platform/classes/Component.h>
#include <marvix/platform/loop/Application.h>
#include <marvix/platform/loop/Windows.h>

#include <optional>

namespace marvix {

inline constexpr const char* PackageVersion = "3.6 (Build 75)";
inline constexpr const char* PalettePage = "Marvix Tools";

/// False only on a system that has no wide-character functions at all.
[[nodiscard]] bool gfProbeWideFunctions();

/// What all of the package's components share, on top of a visual or a non-visual base class.
template <class Base>
class TCMP_AncestorOn : public Base {
public:
    explicit TCMP_AncestorOn(TComponent* owner = nullptr) : Base(owner) {}

    /// The English text of a package error code; empty for a code that has none.
    [[nodiscard]] AnsiString GetErrorMsg(int errorCode) const { return gfErrorText(errorCode); }

    /// Whether the wide-character functions may be used. Found out once for each component.
    [[nodiscard]] bool cfIsUni() const {
        if (!FUniAvailable) FUniAvailable = gfProbeWideFunctions();
        return *FUniAvailable;
    }

    /// Writing it has no effect.
    Property<AnsiString> Version =
        Accessors<&TCMP_AncestorOn::cfGetVersion, &TCMP_AncestorOn::cfSetVersion>(this);

protected:
    /// The procedure of HiddenWindow. An override calls this one first, handles its own messages,
    /// and gives all others to DefWindowProcA.
    virtual void cfWndProc(TMessage&) {}

    /// Where timers, devices and other components reach this one. It outlasts the destructors of
    /// derived classes.
    const UniqueWindow HiddenWindow{[this](TMessage& message) { cfWndProc(message); }};

private:
    [[nodiscard]] AnsiString cfGetVersion() const { return PackageVersion; }
    void cfSetVersion(const AnsiString&) {}

    mutable std::optional<bool> FUniAvailable;
};

/// Adds the test for design mode to an ancestor.
template <class Ancestor>
class TCMP_ComponentOn : public Ancestor {
public:
    using Ancestor::Ancestor;

    [[nodiscard]] bool cfGetDM() const {
        return this->ComponentState.Get().Has(TComponentFlag::csDesigning);
    }
};

using TCMP_Ancestor = TCMP_AncestorOn<TComponent>;
using TCMP_ComponentVCL = TCMP_ComponentOn<TCMP_Ancestor>;

// The same for a visual component, which also includes platform/controls/ScrollingWinControl.h.
class TScrollingWinControl;
using TCMP_Ancestor2 = TCMP_AncestorOn<TScrollingWinControl>;
using TCMP_ComponentVCL2 = TCMP_ComponentOn<TCMP_Ancestor2>;

}  // namespace marvix
