#pragma once
// A panorama with known colours: an equirectangular picture whose longitudes are painted
// in eight bands of 45 degrees (centred on 0, 45, ... 315 degrees) and whose polar caps
// (beyond 60 degrees of latitude) are black at the bottom and, at the top, white on the
// eastern half (longitudes 0 to 180) and grey on the western half, so that the north pole
// is a meeting point that a view must draw sharply. A probe of a view names the band or
// cap it sees.
#include <QColor>
#include <QImage>
#include <QString>
#include <cmath>

namespace panotest {

// Band k is centred on longitude k * 45 degrees (4 is 180, 6 is -90, 7 is -45).
inline const QColor kBands[8] = {
    QColor(255, 0, 0),   // 0: red, straight ahead
    QColor(255, 255, 0), // 45: yellow
    QColor(0, 255, 0),   // 90: green
    QColor(0, 255, 255), // 135: cyan
    QColor(0, 0, 255),   // 180: blue
    QColor(255, 0, 255), // -135: magenta
    QColor(255, 128, 0), // -90: orange
    QColor(128, 0, 255), // -45: violet
};
inline const char* const kBandNames[8] = {"red", "yellow", "green", "cyan", "blue", "magenta", "orange", "violet"};

inline int BandOfLongitude(double lon)
{
    const double k = std::floor((lon + 22.5) / 45.0);
    return ((static_cast<int>(k) % 8) + 8) % 8;
}

inline const QColor kGrey(128, 128, 128);

// "red", ... or "white" / "grey" (north cap) / "black" (south cap) for a longitude and
// latitude.
inline QString NameAt(double lon, double lat)
{
    if (lat > 60)
        return std::remainder(lon, 360.0) >= 0 ? QStringLiteral("white") : QStringLiteral("grey");
    if (lat < -60)
        return QStringLiteral("black");
    return QString::fromLatin1(kBandNames[BandOfLongitude(lon)]);
}

inline QImage BandedPanorama(int width = 720)
{
    const int height = width / 2;
    QImage p(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const double lat = 90.0 - (y + 0.5) * 180.0 / height;
        for (int x = 0; x < width; ++x) {
            const double lon = (x + 0.5) * 360.0 / width - 180.0;
            QColor c;
            if (lat > 60)
                c = lon >= 0 ? QColor(Qt::white) : kGrey;
            else if (lat < -60)
                c = Qt::black;
            else
                c = kBands[BandOfLongitude(lon)];
            p.setPixel(x, y, c.rgb());
        }
    }
    return p;
}

// The name of the palette colour nearest to a probed colour, "?" when none is close.
inline QString NameOf(const QColor& c)
{
    QString best = QStringLiteral("?");
    int bestD = 60 * 60 * 3;
    auto consider = [&](const QColor& k, const QString& name) {
        const int dr = c.red() - k.red(), dg = c.green() - k.green(), db = c.blue() - k.blue();
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestD) {
            bestD = d;
            best = name;
        }
    };
    for (int k = 0; k < 8; ++k)
        consider(kBands[k], QString::fromLatin1(kBandNames[k]));
    consider(Qt::white, QStringLiteral("white"));
    consider(kGrey, QStringLiteral("grey"));
    consider(Qt::black, QStringLiteral("black"));
    return best;
}

} // namespace panotest
