/*
 * Converts lesson twips to and from pixels, using a fixed test factor when one is set and
 * otherwise the primary screen's logical DPI. It also converts Windows 0x00BBGGRR colour values to
 * and from QColor.
 */
#include "display/Units.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace sx {

namespace {
double g_fixedTwipsPerPixel = 0;
}

double TwipsPerPixel()
{
    if (g_fixedTwipsPerPixel > 0)
        return g_fixedTwipsPerPixel;
    if (QGuiApplication::platformName() == u"offscreen" || QGuiApplication::platformName().isEmpty())
        return 15.0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 15.0;
    const double dpi = screen->logicalDotsPerInch();
    if (!(dpi > 0))
        return 15.0;
    return 1440.0 / dpi;
}

void SetTwipsPerPixel(double twipsPerPixel) { g_fixedTwipsPerPixel = twipsPerPixel; }

int TwipsToPixels(double twips)
{
    if (!std::isfinite(twips))
        return 0;
    // Example: at 96 DPI the factor is 15, so 100 twips gives 6.67, which rounds to 7 pixels.
    const double px = std::nearbyint(twips / TwipsPerPixel());
    // Keep far-off values inside what a widget geometry can hold.
    if (px > 1000000.0)
        return 1000000;
    if (px < -1000000.0)
        return -1000000;
    return static_cast<int>(px);
}

double PixelsToTwips(int pixels) { return pixels * TwipsPerPixel(); }

QColor WinColor(int64_t value)
{
    // Red is the low byte and blue the third, so 255 gives pure red and 0xFF0000 pure blue.
    const uint32_t v = static_cast<uint32_t>(value) & 0xFFFFFFu;
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

int32_t WinColorValue(const QColor& c)
{
    return int32_t(c.red()) | (int32_t(c.green()) << 8) | (int32_t(c.blue()) << 16);
}

} // namespace sx
