#pragma once

#include <marvix/platform/classes/Streams.h>
#include <marvix/platform/drawing/Canvas.h>
#include <marvix/platform/drawing/Clipboard.h>

namespace marvix {

/// An operation that the class of the object leaves to its descendants.
class EAbstractError : public Exception {
public:
    EAbstractError() : Exception("Abstract Error") {}
};

/// A picture that cannot be read, written or made.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

/// Anything that can draw itself on a canvas.
class TGraphic : public TPersistent {
public:
    /// An empty object of the same class, for whoever wants to keep a copy.
    [[nodiscard]] virtual std::unique_ptr<TGraphic> NewInstance() const = 0;

    virtual void Draw(TCanvas* canvas, const TRect& rect) = 0;

    [[nodiscard]] virtual bool GetEmpty() const = 0;
    [[nodiscard]] virtual int GetWidth() const = 0;
    [[nodiscard]] virtual int GetHeight() const = 0;

    virtual void LoadFromStream(TStream* stream) = 0;
    virtual void SaveToStream(TStream* stream) = 0;

    /// Both raise EInvalidGraphic when the file cannot be opened.
    void LoadFromFile(const WideString& fileName);
    void SaveToFile(const WideString& fileName);

    virtual void LoadFromClipboardFormat(WORD format, const THandle& data,
                                         const HPALETTE& palette) = 0;
    virtual void SaveToClipboardFormat(WORD& format, THandle& data, HPALETTE& palette) = 0;

    ReadOnly<bool> Empty = Getter<&TGraphic::GetEmpty>(this);

    /// Writing them raises EAbstractError unless the class can be resized that way.
    Property<int> Width = Accessors<&TGraphic::GetWidth, &TGraphic::SetWidth>(this);
    Property<int> Height = Accessors<&TGraphic::GetHeight, &TGraphic::SetHeight>(this);

protected:
    virtual void SetWidth(int) { throw EAbstractError(); }
    virtual void SetHeight(int) { throw EAbstractError(); }
};

enum class TPixelFormat { pf1bit = 1, pf4bit = 4, pf8bit = 8, pf24bit = 24 };

/// A bitmap that is stored as a BMP file. Its failures raise EInvalidGraphic.
class TBitmap : public TGraphic {
public:
    [[nodiscard]] std::unique_ptr<TGraphic> NewInstance() const override;
    void Assign(TPersistent* source) override;
    void Draw(TCanvas* canvas, const TRect& rect) override;

    [[nodiscard]] bool GetEmpty() const override { return !GetHandle(); }
    [[nodiscard]] int GetWidth() const override { return FWidth; }
    [[nodiscard]] int GetHeight() const override { return FHeight; }

    void LoadFromStream(TStream* stream) override;
    void SaveToStream(TStream* stream) override;
    void LoadFromClipboardFormat(WORD format, const THandle& data, const HPALETTE&) override;
    void SaveToClipboardFormat(WORD& format, THandle& data, HPALETTE&) override;

    /// Null while a side is 0.
    Property<HBITMAP> Handle = Accessors<&TBitmap::GetHandle, &TBitmap::SetHandle>(this);

    /// A new size or format keeps what was drawn; new pixels take the colour of the brush. A new
    /// format of 8 bits or fewer has a palette of greys.
    Property<TPixelFormat> PixelFormat =
        Accessors<&TBitmap::FPixelFormat, &TBitmap::SetPixelFormat>(this);

    ReadOnly<TCanvas*> Canvas = Getter<&TBitmap::GetCanvas>(this);

private:
    [[nodiscard]] HBITMAP GetHandle() const { return FContext->Bitmap; }
    TCanvas* GetCanvas() { return &FCanvas; }
    void SetHandle(HBITMAP handle);
    void SetWidth(int width) override { Rebuild(width, FHeight, FPixelFormat); }
    void SetHeight(int height) override { Rebuild(FWidth, height, FPixelFormat); }
    void SetPixelFormat(TPixelFormat format) { Rebuild(FWidth, FHeight, format); }
    void Rebuild(int width, int height, TPixelFormat format);

    int FWidth = 0;
    int FHeight = 0;
    TPixelFormat FPixelFormat = TPixelFormat::pf24bit;
    HDC FContext = CreateCompatibleDC();
    TCanvas FCanvas{FContext};
};

/// Names a class of graphics, by the function that makes one.
using TGraphicClass = std::unique_ptr<TGraphic> (*)();

/// Holds a graphic of any class.
class TPicture : public TPersistent {
public:
    /// Takes a copy of a graphic, of another picture or of what the clipboard offers; null empties
    /// the picture. Raises EInvalidGraphic when no class is registered for the clipboard's content.
    void Assign(TPersistent* source) override;

    /// Of several classes for one format, the latest is used.
    static void RegisterClipboardFormat(WORD format, TGraphicClass graphicClass);
    static void UnregisterGraphicClass(TGraphicClass graphicClass);

    /// The picture's own graphic, or null. Writing it replaces that object by a new copy.
    Property<TGraphic*> Graphic = Accessors<&TPicture::GetGraphic, &TPicture::SetGraphic>(this);

private:
    [[nodiscard]] TGraphic* GetGraphic() const { return FGraphic.get(); }
    void SetGraphic(TGraphic* graphic);
    void LoadFromClipboard(const TClipboard& clipboard);

    std::unique_ptr<TGraphic> FGraphic;
};

}  // namespace marvix
