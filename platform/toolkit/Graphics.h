// Colours, fonts, pens, brushes, the drawing canvas and bitmaps.
//
// TColor is the toolkit's colour value: 24-bit blue-green-red (0x00BBGGRR, so clRed is 255) or,
// with the high byte 0xFF, a system colour (clBtnFace, clWindow, ...) that maps to the running
// palette. TFont, TPen and TBrush are plain persistent values that raise OnChange after every
// change; whoever holds one (a control, a canvas) owns it and listens to that event.
//
// TCanvas draws only while a control paints (it is then bound to the paint device); outside a
// paint its drawing calls do nothing, but text measuring works at any time with the canvas font.
// TBitmap owns its pixels; Assign copies them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/toolkit/Events.h"
#include "platform/toolkit/Persistent.h"

namespace qf {

// A colour (see the file notes).
using TColor = uint32_t;

constexpr TColor clBlack = 0x000000;  // black
constexpr TColor clMaroon = 0x000080;  // maroon (dark red)
constexpr TColor clGreen = 0x008000;  // dark green
constexpr TColor clOlive = 0x008080;  // olive
constexpr TColor clNavy = 0x800000;  // navy (dark blue)
constexpr TColor clPurple = 0x800080;  // purple
constexpr TColor clTeal = 0x808000;  // teal
constexpr TColor clGray = 0x808080;  // gray
constexpr TColor clSilver = 0xC0C0C0;  // silver (light gray)
constexpr TColor clRed = 0x0000FF;  // red
constexpr TColor clLime = 0x00FF00;  // lime (bright green)
constexpr TColor clYellow = 0x00FFFF;  // yellow
constexpr TColor clBlue = 0xFF0000;  // blue
constexpr TColor clFuchsia = 0xFF00FF;  // fuchsia (magenta)
constexpr TColor clAqua = 0xFFFF00;  // aqua (cyan)
constexpr TColor clWhite = 0xFFFFFF;  // white

// System colours: 0xFF000000 + the system colour index. Each shows as a colour of the running
// palette; the ones that the palette has no place for (scroll bar, desktop, captions, menu,
// window frame, borders, workspace) show as the button face.
constexpr TColor clSystemColor = 0xFF000000;
constexpr TColor clScrollBar = clSystemColor | 0;  // scroll bar track
constexpr TColor clBackground = clSystemColor | 1;  // desktop
constexpr TColor clActiveCaption = clSystemColor | 2;  // active window caption
constexpr TColor clInactiveCaption = clSystemColor | 3;  // inactive window caption
constexpr TColor clMenu = clSystemColor | 4;  // menu background
constexpr TColor clWindow = clSystemColor | 5;  // background of edits, lists and grids
constexpr TColor clWindowFrame = clSystemColor | 6;  // window frame
constexpr TColor clMenuText = clSystemColor | 7;  // menu text (shows as the window text)
constexpr TColor clWindowText = clSystemColor | 8;  // text of windows and edits
constexpr TColor clCaptionText = clSystemColor | 9;  // caption text (shows as the window text)
constexpr TColor clActiveBorder = clSystemColor | 10;  // active window border
constexpr TColor clInactiveBorder = clSystemColor | 11;  // inactive window border
constexpr TColor clAppWorkSpace = clSystemColor | 12;  // application workspace
constexpr TColor clHighlight = clSystemColor | 13;  // background of selected items
constexpr TColor clHighlightText = clSystemColor | 14;  // text of selected items
constexpr TColor clBtnFace = clSystemColor | 15;  // face of buttons and dialogs
constexpr TColor clBtnShadow = clSystemColor | 16;  // shadow of 3-D elements
constexpr TColor clGrayText = clSystemColor | 17;  // disabled text
constexpr TColor clBtnText = clSystemColor | 18;  // text on buttons
constexpr TColor clInactiveCaptionText = clSystemColor | 19;  // inactive caption text
constexpr TColor clBtnHighlight = clSystemColor | 20;  // highlight of 3-D elements
constexpr TColor cl3DDkShadow = clSystemColor | 21;  // dark shadow of 3-D elements
constexpr TColor cl3DLight = clSystemColor | 22;  // light edge of 3-D elements
constexpr TColor clInfoText = clSystemColor | 23;  // text of hints
constexpr TColor clInfoBk = clSystemColor | 24;  // background of hints
// No colour (TBitmap::Pixel outside the bitmap); drawn, it shows white.
constexpr TColor clNone = 0x1FFFFFFF;
// The default colour, named in stored forms; drawn, it shows black.
constexpr TColor clDefault = 0x20000000;

// The 24-bit value a colour shows as now (system colours looked up in the palette; any other
// value keeps its low 24 bits).
TColor ColorToRGB(TColor Color);
// Colour names as a stored form writes them ("clBtnFace"); false when the value has no name.
bool ColorToIdent(int32_t Color, std::string& Ident);
// The colour of a name ("clBtnFace"; letter case ignored) in Color; false, Color untouched, when
// the name is no colour's.
bool IdentToColor(const std::string& Ident, int32_t& Color);
// The stored-form value of a colour: the bit pattern as a signed 32-bit number, so system
// colours are negative (clBtnFace is -16777201).
inline int32_t ColorToInt(TColor Color) { return static_cast<int32_t>(Color); }
struct TPropInfo;
// Gives an Integer property holding a colour (or a charset) its names in stored forms.
TPropInfo& WithColorIdents(TPropInfo& P);
// The same for a charset: ANSI_CHARSET ... CHINESEBIG5_CHARSET.
TPropInfo& WithCharsetIdents(TPropInfo& P);

// A point in pixels.
struct TPoint {
  int X = 0;  // across, from the left
  int Y = 0;  // down, from the top
  // Both coordinates equal.
  bool operator==(const TPoint&) const = default;
};

// A size in pixels.
struct TSize {
  int cx = 0;  // the width
  int cy = 0;  // the height
  // Both extents equal.
  bool operator==(const TSize&) const = default;
};

// Right and Bottom are exclusive, as the toolkit's rectangles are.
struct TRect {
  int Left = 0;  // the first column inside
  int Top = 0;  // the first row inside
  int Right = 0;  // the first column past the right edge
  int Bottom = 0;  // the first row past the bottom edge
  // Right - Left (negative for a reversed rectangle).
  int Width() const { return Right - Left; }
  // Bottom - Top (negative for a reversed rectangle).
  int Height() const { return Bottom - Top; }
  // All four edges equal.
  bool operator==(const TRect&) const = default;
};

// The rectangle of those edges.
inline TRect Rect(int Left, int Top, int Right, int Bottom) { return TRect{Left, Top, Right, Bottom}; }
// The rectangle at Left, Top of that width and height.
inline TRect Bounds(int Left, int Top, int Width, int Height) {
  return TRect{Left, Top, Left + Width, Top + Height};
}
// The point X, Y.
inline TPoint Point(int X, int Y) { return TPoint{X, Y}; }

// ---- Font ---------------------------------------------------------------------------------------

// One style of a font: bold, italic, underlined, struck out.
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = uint32_t;  // bit n = TFontStyle n
// The set holding the one style S.
constexpr TFontStyles FontStyle(TFontStyle S) { return 1u << S; }

// A font's pitch: the family's own, variable or fixed. Kept and stored; the drawn font follows
// the family alone.
enum TFontPitch { fpDefault, fpVariable, fpFixed };

// Character sets a stored form may name for a font. Kept and stored; the text is Unicode and the
// drawn font follows the family alone.
constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;  // the system's (a font's default)
constexpr int SYMBOL_CHARSET = 2;  // symbols
constexpr int GB2312_CHARSET = 134;  // Simplified Chinese
constexpr int CHINESEBIG5_CHARSET = 136;  // Traditional Chinese
// Charset names as a stored form writes them ("DEFAULT_CHARSET").
bool CharsetToIdent(int Charset, std::string& Ident);
// The charset of a name (letter case ignored) in Charset; false, Charset untouched, when the name
// is no charset's.
bool IdentToCharset(const std::string& Ident, int& Charset);

// A font description. Height < 0 is the character height in pixels (-11 is 8 points at 96 dots
// per inch); Height > 0 the cell height. Size is in points and kept in step with Height.
// A family that this machine lacks ("MS Sans Serif") is drawn with the default sans-serif
// family, and characters that family lacks (Traditional Chinese) with a CJK fallback.
class TFont : public TPersistent {
  T_DECLARE_CLASS()

 public:
  // "MS Sans Serif", Height -11 (8 points), clWindowText, no style, DEFAULT_CHARSET, fpDefault.
  TFont();

  // From another TFont: takes all its values and raises OnChange once, unless they are the same
  // already. Any other source raises EConvertError.
  void Assign(TPersistent* Source) override;
  // Are all the values (name, height, colour, style, charset, pitch) equal?
  bool SameAs(const TFont& Other) const;

  // The family; setting an empty name changes nothing.
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value);
  // The height in pixels (see the class notes).
  int Height() const { return FHeight; }
  void SetHeight(int Value);
  // The size in points, -Height * 72 / 96 rounded; setting it sets Height to -Value * 96 / 72
  // rounded.
  int Size() const;
  void SetSize(int Value);
  // The colour of the text.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // The styles (FontStyle bits).
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value);
  // The character set (kept and stored only).
  int Charset() const { return FCharset; }
  void SetCharset(int Value);
  // The pitch (kept and stored only).
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch Value);
  // Always 96: heights are stored in pixels at 96 dots per inch.
  int PixelsPerInch() const { return 96; }

  // Raised after every change (setting a value it already has is none).
  TNotifyEvent OnChange;

 private:
  void Changed();

  std::string FName = "MS Sans Serif";
  int FHeight = -11;
  TColor FColor = clWindowText;
  TFontStyles FStyle = 0;
  int FCharset = DEFAULT_CHARSET;
  TFontPitch FPitch = fpDefault;
};

// ---- Pen and brush ------------------------------------------------------------------------------

// How a pen draws: solid, dashed, dotted, dash-dot, dash-dot-dot, not at all (psClear), or solid
// (psInsideFrame draws as psSolid).
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

// How a canvas draws lines and frames: a black solid pen 1 pixel wide by default.
class TPen : public TPersistent {
  T_DECLARE_CLASS()

 public:
  // From another TPen: takes its values and raises OnChange (also when they were the same).
  // Any other source raises EConvertError.
  void Assign(TPersistent* Source) override;
  // The colour of the lines.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // The width of the lines in pixels.
  int Width() const { return FWidth; }
  void SetWidth(int Value);
  // The pattern of the lines.
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle Value);

  // Raised after every change (setting a value it already has is none).
  TNotifyEvent OnChange;

 private:
  void Changed();
  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = psSolid;
};

// How a brush fills: solid, not at all (bsClear), or with a hatch of lines (horizontal,
// vertical, forward and backward diagonals, crosses, diagonal crosses).
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

// How a canvas fills areas: a white solid brush by default.
class TBrush : public TPersistent {
  T_DECLARE_CLASS()

 public:
  // From another TBrush: takes its values and raises OnChange (also when they were the same).
  // Any other source raises EConvertError.
  void Assign(TPersistent* Source) override;
  // The fill colour; setting it turns a bsClear brush to bsSolid (and counts as a change then,
  // even with the same colour).
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // The fill pattern.
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Value);

  // Raised after every change (setting a value it already has is none).
  TNotifyEvent OnChange;

 private:
  void Changed();
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
};

// ---- Bitmap -------------------------------------------------------------------------------------

struct TBitmapImage;  // the pixels; defined inside the toolkit

// An owned picture. A stored form keeps its pixels in Data, the PNG bytes as hexadecimal text;
// an empty bitmap stores nothing.
class TBitmap : public TPersistent {
  T_DECLARE_CLASS()

 public:
  // An empty bitmap.
  TBitmap();
  ~TBitmap() override;

  // From another TBitmap: copies its pixels; nullptr empties the bitmap. Raises OnChange (not for
  // itself as the source). Any other source raises EConvertError.
  void Assign(TPersistent* Source) override;
  // Has it no pixels (a width or height of 0)?
  bool Empty() const;
  // The width in pixels; 0 when empty.
  int Width() const;
  // The height in pixels; 0 when empty.
  int Height() const;
  // SetSize(Value, Height()).
  void SetWidth(int Value);
  // SetSize(Width(), Value).
  void SetHeight(int Value);
  // Resizes to AWidth by AHeight (negative is 0): the pixels that fit stay at the top-left, the
  // new ones are white. Raises OnChange unless the size is the same.
  void SetSize(int AWidth, int AHeight);
  // Replaces the pixels with the picture in FileName, in any image format the platform reads
  // (BMP, PNG, XPM, ...), and raises OnChange; raises Exception on failure (the bitmap unchanged).
  void LoadFromFile(const std::string& FileName);
  // Writes the pixels to FileName as PNG; raises Exception when it cannot be written.
  void SaveToFile(const std::string& FileName) const;
  // The 24-bit colour of one pixel, for tests and drawing code; clNone outside the bitmap. The
  // setter paints one pixel and raises OnChange; outside the bitmap it does nothing.
  TColor Pixel(int X, int Y) const;
  void SetPixel(int X, int Y, TColor Color);

  // The pixels as hexadecimal PNG bytes (upper case); empty for an empty bitmap. Setting empty
  // text empties the bitmap; text that is no PNG raises Exception.
  std::string Data() const;
  void SetData(const std::string& Hex);

  // Raised after every change of the pixels.
  TNotifyEvent OnChange;

  // The pixels, for the toolkit's drawing code (TBitmapImage is defined inside the toolkit).
  TBitmapImage& Image() const { return *FImage; }

 private:
  void Changed();
  std::unique_ptr<TBitmapImage> FImage;
};

// ---- Canvas -------------------------------------------------------------------------------------

struct TCanvasDevice;  // the paint device while bound; defined inside the toolkit

// A drawing surface with a font, a pen and a brush. A control's canvas is bound to the control's
// paint device for the duration of its Paint; between paints only measuring works. Coordinates
// are the control's client pixels.
class TCanvas : public TPersistent {
  T_DECLARE_CLASS()

 public:
  // An unbound canvas with a default font, pen and brush.
  TCanvas();
  ~TCanvas() override;

  // The font of the text drawn and measured (owned by the canvas).
  TFont* Font() const { return FFont.get(); }
  // The pen of lines and frames (owned by the canvas).
  TPen* Pen() const { return FPen.get(); }
  // The brush of fills and text backgrounds (owned by the canvas).
  TBrush* Brush() const { return FBrush.get(); }
  // Copies Value into the canvas font.
  void SetFont(TFont* Value) { FFont->Assign(Value); }

  // The width of Text in pixels in the canvas font; works outside a paint.
  int TextWidth(const std::string& Text) const;
  // The line height of the canvas font, whatever Text is; works outside a paint.
  int TextHeight(const std::string& Text) const;
  // TextWidth and TextHeight together.
  TSize TextExtent(const std::string& Text) const;

  // Text with its top-left corner at (X, Y); the brush fills the text's box unless its style is
  // bsClear. The pen position moves to the end of the text.
  void TextOut(int X, int Y, const std::string& Text);
  // As TextOut, clipped to R; the brush fills all of R first (unless bsClear). Unlike TextOut it
  // leaves the pen position, and outside a paint it does nothing at all.
  void TextRect(const TRect& R, int X, int Y, const std::string& Text);
  // Fills R with the brush (nothing with bsClear); the pen is not used.
  void FillRect(const TRect& R);
  // A one-pixel frame inside R in the brush colour (whatever the brush style); nothing for an
  // empty R.
  void FrameRect(const TRect& R);
  // Outline with the pen, inside filled with the brush, from (X1, Y1) to (X2 - 1, Y2 - 1);
  // nothing when X2 <= X1 or Y2 <= Y1.
  void Rectangle(int X1, int Y1, int X2, int Y2);
  // Rectangle(R.Left, R.Top, R.Right, R.Bottom).
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  // Moves the pen position to (X, Y) without drawing.
  void MoveTo(int X, int Y);
  // A line with the pen from the pen position to (X, Y), the end point itself not drawn; the pen
  // position moves there (also outside a paint).
  void LineTo(int X, int Y);
  // Where the next LineTo starts (0, 0 at first).
  TPoint PenPos() const { return FPenPos; }
  // Draws Bitmap unscaled with its top-left corner at (X, Y); nothing for nullptr or an empty one.
  void Draw(int X, int Y, const TBitmap* Bitmap);

  // True while bound to a paint device.
  bool Drawing() const { return FDevice != nullptr; }
  // The paint device the canvas is bound to, or nullptr; the toolkit binds it around a Paint.
  TCanvasDevice* Device() const { return FDevice; }
  void SetDevice(TCanvasDevice* Device) { FDevice = Device; }

 private:
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
  TPoint FPenPos;
  TCanvasDevice* FDevice = nullptr;
};

}  // namespace qf
