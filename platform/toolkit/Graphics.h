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

using TColor = uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

// System colours: 0xFF000000 + the system colour index.
constexpr TColor clSystemColor = 0xFF000000;
constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clActiveBorder = clSystemColor | 10;
constexpr TColor clInactiveBorder = clSystemColor | 11;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// The 24-bit value a colour shows as now (system colours looked up in the palette).
TColor ColorToRGB(TColor Color);
// Colour names as a stored form writes them ("clBtnFace"); false when the value has no name.
bool ColorToIdent(int32_t Color, std::string& Ident);
bool IdentToColor(const std::string& Ident, int32_t& Color);
// The stored-form value of a colour: the bit pattern as a signed 32-bit number, so system
// colours are negative (clBtnFace is -16777201).
inline int32_t ColorToInt(TColor Color) { return static_cast<int32_t>(Color); }
struct TPropInfo;
// Gives an Integer property holding a colour (or a charset) its names in stored forms.
TPropInfo& WithColorIdents(TPropInfo& P);
TPropInfo& WithCharsetIdents(TPropInfo& P);

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TSize {
  int cx = 0;
  int cy = 0;
  bool operator==(const TSize&) const = default;
};

// Right and Bottom are exclusive, as the toolkit's rectangles are.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

inline TRect Rect(int Left, int Top, int Right, int Bottom) { return TRect{Left, Top, Right, Bottom}; }
inline TRect Bounds(int Left, int Top, int Width, int Height) {
  return TRect{Left, Top, Left + Width, Top + Height};
}
inline TPoint Point(int X, int Y) { return TPoint{X, Y}; }

// ---- Font ---------------------------------------------------------------------------------------

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = uint32_t;  // bit n = TFontStyle n
constexpr TFontStyles FontStyle(TFontStyle S) { return 1u << S; }

enum TFontPitch { fpDefault, fpVariable, fpFixed };

constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;
constexpr int SYMBOL_CHARSET = 2;
constexpr int GB2312_CHARSET = 134;
constexpr int CHINESEBIG5_CHARSET = 136;
// Charset names as a stored form writes them ("DEFAULT_CHARSET").
bool CharsetToIdent(int Charset, std::string& Ident);
bool IdentToCharset(const std::string& Ident, int& Charset);

// A font description. Height < 0 is the character height in pixels (-11 is 8 points at 96 dots
// per inch); Height > 0 the cell height. Size is in points and kept in step with Height.
// A family that this machine lacks ("MS Sans Serif") is drawn with the default sans-serif
// family, and characters that family lacks (Traditional Chinese) with a CJK fallback.
class TFont : public TPersistent {
  T_DECLARE_CLASS()

 public:
  TFont();

  void Assign(TPersistent* Source) override;
  bool SameAs(const TFont& Other) const;

  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value);
  int Height() const { return FHeight; }
  void SetHeight(int Value);
  int Size() const;
  void SetSize(int Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value);
  int Charset() const { return FCharset; }
  void SetCharset(int Value);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch Value);
  // Always 96: heights are stored in pixels at 96 dots per inch.
  int PixelsPerInch() const { return 96; }

  // Raised after every change.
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

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

class TPen : public TPersistent {
  T_DECLARE_CLASS()

 public:
  void Assign(TPersistent* Source) override;
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  int Width() const { return FWidth; }
  void SetWidth(int Value);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle Value);

  TNotifyEvent OnChange;

 private:
  void Changed();
  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = psSolid;
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBrush : public TPersistent {
  T_DECLARE_CLASS()

 public:
  void Assign(TPersistent* Source) override;
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Value);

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
  TBitmap();
  ~TBitmap() override;

  void Assign(TPersistent* Source) override;
  bool Empty() const;
  int Width() const;
  int Height() const;
  void SetWidth(int Value);
  void SetHeight(int Value);
  void SetSize(int AWidth, int AHeight);
  // Any image format the platform reads (BMP, PNG, XPM, ...); raises Exception on failure.
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName) const;  // PNG
  // The 24-bit colour of one pixel, for tests and drawing code; clNone outside the bitmap.
  TColor Pixel(int X, int Y) const;
  void SetPixel(int X, int Y, TColor Color);

  std::string Data() const;  // hexadecimal PNG bytes; empty for an empty bitmap
  void SetData(const std::string& Hex);

  TNotifyEvent OnChange;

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
  TCanvas();
  ~TCanvas() override;

  TFont* Font() const { return FFont.get(); }
  TPen* Pen() const { return FPen.get(); }
  TBrush* Brush() const { return FBrush.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }

  int TextWidth(const std::string& Text) const;
  int TextHeight(const std::string& Text) const;
  TSize TextExtent(const std::string& Text) const;

  // Text with its top-left corner at (X, Y); the brush fills the text's box unless its style is
  // bsClear. The pen position moves to the end of the text.
  void TextOut(int X, int Y, const std::string& Text);
  // As TextOut, clipped to R; the brush fills all of R first (unless bsClear).
  void TextRect(const TRect& R, int X, int Y, const std::string& Text);
  void FillRect(const TRect& R);
  void FrameRect(const TRect& R);
  // Outline with the pen, inside filled with the brush, from (X1, Y1) to (X2 - 1, Y2 - 1).
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  void MoveTo(int X, int Y);
  void LineTo(int X, int Y);
  TPoint PenPos() const { return FPenPos; }
  void Draw(int X, int Y, const TBitmap* Bitmap);

  // True while bound to a paint device.
  bool Drawing() const { return FDevice != nullptr; }
  TCanvasDevice* Device() const { return FDevice; }
  void SetDevice(TCanvasDevice* Device) { FDevice = Device; }

 private:
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
  TPoint FPenPos;
  TCanvasDevice* FDevice = nullptr;
};
