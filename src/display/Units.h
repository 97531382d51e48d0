#pragma once
// Lesson units: positions and sizes are twips (1440 to the inch) of the lesson window,
// colours are Windows colour values 0x00BBGGRR written as decimal numbers. Everything
// that turns them into pixels or QColor goes through here.
#include <QColor>
#include <cstdint>

namespace sx {

// Twips per pixel of the screen (1440 / logical DPI); 15 on the offscreen platform or
// when no screen is known. A test may fix it with SetTwipsPerPixel (0 returns to the screen's).
double TwipsPerPixel();
void SetTwipsPerPixel(double twipsPerPixel);

// Twips to whole pixels (rounded to the nearest) and back.
int TwipsToPixels(double twips);
double PixelsToTwips(int pixels);

// 0x00BBGGRR to a colour and back. Bits above the low 24 are ignored (system colour
// numbers with the high bit set give their low 24 bits).
QColor WinColor(int64_t value);
int32_t WinColorValue(const QColor& colour);

} // namespace sx
