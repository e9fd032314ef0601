/*
 * Holds a picture as a platform image inside TBitmapImage and reports each change through
 * OnChange, which the picture button uses to rebuild its icon. Stored forms keep the picture as
 * the Data property, its PNG bytes written as upper-case hex, and skip that property while the
 * bitmap is empty. Loading a file or data converts the picture to 32-bit ARGB.
 */
#include <QBuffer>
#include <QImage>

#include "platform/toolkit/Graphics.h"
#include "platform/toolkit/QtBridge_p.h"
#include "platform/toolkit/TypInfo.h"

namespace qf {

const TClassInfo& TBitmap::StaticClass() {
  static const TClassInfo Info{"TBitmap",
                               &TPersistent::StaticClass(),
                               {[] {
                                 TPropInfo P = StringProperty<TBitmap>("Data", &TBitmap::Data, &TBitmap::SetData);
                                 P.IsStored = [](TPersistent& O) { return !static_cast<TBitmap&>(O).Empty(); };
                                 return P;
                               }()},
                               {},
                               {}};
  return Info;
}

TBitmap::TBitmap() : FImage(std::make_unique<TBitmapImage>()) {}

TBitmap::~TBitmap() = default;

void TBitmap::Changed() {
  if (OnChange) OnChange(this);
}

void TBitmap::Assign(TPersistent* Source) {
  if (Source == nullptr) {
    // A null source empties the picture and still sends the change notice.
    FImage->Image = QImage();
    Changed();
    return;
  }
  if (auto* B = dynamic_cast<TBitmap*>(Source)) {
    if (B == this) return;
    // A deep copy, so later edits of either bitmap do not reach the other.
    FImage->Image = B->FImage->Image.copy();
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

bool TBitmap::Empty() const { return FImage->Image.isNull() || FImage->Image.width() == 0 || FImage->Image.height() == 0; }
int TBitmap::Width() const { return FImage->Image.isNull() ? 0 : FImage->Image.width(); }
int TBitmap::Height() const { return FImage->Image.isNull() ? 0 : FImage->Image.height(); }
void TBitmap::SetWidth(int Value) { SetSize(Value, Height()); }
void TBitmap::SetHeight(int Value) { SetSize(Width(), Value); }

void TBitmap::SetSize(int AWidth, int AHeight) {
  if (AWidth == Width() && AHeight == Height()) return;
  // Negative sizes become 0; the old picture is drawn at the top-left of a white image, so
  // shrinking crops it and growing pads it with white.
  QImage New(std::max(AWidth, 0), std::max(AHeight, 0), QImage::Format_RGB32);
  New.fill(Qt::white);
  if (!FImage->Image.isNull()) {
    QPainter P(&New);
    P.drawImage(0, 0, FImage->Image);
  }
  FImage->Image = New;
  Changed();
}

void TBitmap::LoadFromFile(const std::string& FileName) {
  QImage Loaded;
  // On failure the current picture is kept and no change is reported.
  if (!Loaded.load(ToQString(FileName))) throw Exception("Cannot load the picture " + FileName);
  FImage->Image = Loaded.convertToFormat(QImage::Format_ARGB32);
  Changed();
}

void TBitmap::SaveToFile(const std::string& FileName) const {
  // Always written as PNG, whatever the file name's extension.
  if (!FImage->Image.save(ToQString(FileName), "PNG")) throw Exception("Cannot write the picture " + FileName);
}

TColor TBitmap::Pixel(int X, int Y) const {
  if (Empty() || !FImage->Image.valid(X, Y)) return clNone;
  QRgb C = FImage->Image.pixel(X, Y);
  // Packed with red in the low byte: red 0x12, green 0x34 and blue 0x56 give 0x563412; a point
  // outside the picture, or an empty bitmap, gives clNone.
  return static_cast<TColor>(qRed(C)) | (static_cast<TColor>(qGreen(C)) << 8) | (static_cast<TColor>(qBlue(C)) << 16);
}

void TBitmap::SetPixel(int X, int Y, TColor Color) {
  if (Empty() || !FImage->Image.valid(X, Y)) return;
  FImage->Image.setPixelColor(X, Y, ToQColor(Color));
  Changed();
}

std::string TBitmap::Data() const {
  if (Empty()) return {};
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  FImage->Image.save(&Buffer, "PNG");
  return Bytes.toHex().toUpper().toStdString();
}

void TBitmap::SetData(const std::string& Hex) {
  // An empty string is what Data gives for an empty bitmap, so reading it back clears the picture.
  if (Hex.empty()) {
    Assign(nullptr);
    return;
  }
  QImage Loaded;
  if (!Loaded.loadFromData(QByteArray::fromHex(QByteArray::fromStdString(Hex)), "PNG"))
    throw Exception("The picture data is not a PNG image");
  FImage->Image = Loaded.convertToFormat(QImage::Format_ARGB32);
  Changed();
}

}  // namespace qf
