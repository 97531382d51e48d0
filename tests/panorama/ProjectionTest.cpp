// The view of a panorama for a direction and a field of view: probes at the centre and
// edges of a 320 x 240 view of the banded panorama name the colours a learner looking
// that way must see; and the block-wise interpolation agrees with the exact mapping at
// every probed pixel, at the seam and with a pole in view.
#include "objects/controls/PanoramaProjection.h"
#include "panorama/PanoramaPictures.h"

#include <QPoint>
#include <gtest/gtest.h>

using namespace sx;
using namespace panotest;

namespace {

struct Probe {
    QPoint at;
    const char* colour;
};

struct Row {
    double pan, tilt, fov;
    std::vector<Probe> probes;
};

const QPoint kCentre(160, 120), kLeft(3, 120), kRight(316, 120), kTop(160, 3), kBottom(160, 236);

} // namespace

TEST(PanoramaProjection, ViewsShowTheColoursOfTheirDirection)
{
    const QImage panorama = BandedPanorama();
    const std::vector<Row> rows = {
        // Turning round the horizon: the centre shows the band looked at, the edges the
        // bands 45 degrees to either side (a 90-degree view).
        {0, 0, 90, {{kCentre, "red"}, {kLeft, "violet"}, {kRight, "yellow"}, {kTop, "red"}, {kBottom, "red"}}},
        {90, 0, 90, {{kCentre, "green"}, {kLeft, "yellow"}, {kRight, "cyan"}, {kTop, "green"}, {kBottom, "green"}}},
        {180, 0, 90, {{kCentre, "blue"}, {kLeft, "cyan"}, {kRight, "magenta"}, {{150, 120}, "blue"}, {{170, 120}, "blue"}}},
        {-90, 0, 90, {{kCentre, "orange"}, {kLeft, "magenta"}, {kRight, "violet"}}},
        {405, 0, 90, {{kCentre, "yellow"}, {kLeft, "red"}, {kRight, "green"}}},
        // Looking straight up: the north pole in the centre, with the eastern half of the
        // cap on the right and the western on the left, and round it the bands behind
        // (top edge), ahead (bottom edge), left and right.
        {0, 90, 90, {{{170, 120}, "white"}, {{150, 120}, "grey"}, {kTop, "blue"}, {kBottom, "red"}, {kLeft, "orange"}, {kRight, "green"}}},
        {0, -90, 90, {{kCentre, "black"}, {kTop, "red"}, {kBottom, "blue"}, {kLeft, "orange"}, {kRight, "green"}}},
        {0, 45, 90, {{kCentre, "red"}, {{170, 3}, "white"}, {{150, 3}, "grey"}, {kBottom, "red"}}},
        {0, -45, 90, {{kCentre, "red"}, {kTop, "red"}, {kBottom, "black"}}},
        // Zoomed in, the edges stay in the band ahead; zoomed out they reach the bands
        // 90 degrees away and the caps.
        {0, 0, 30, {{kCentre, "red"}, {kLeft, "red"}, {kRight, "red"}}},
        {0, 0, 150, {{kLeft, "orange"}, {kRight, "green"}, {{170, 3}, "white"}, {{150, 3}, "grey"}, {kBottom, "black"}}},
    };
    for (const Row& row : rows) {
        QImage view(320, 240, QImage::Format_RGB32);
        RenderPanorama(panorama, {row.pan, row.tilt, row.fov}, view);
        for (const Probe& p : row.probes)
            EXPECT_EQ(NameOf(view.pixelColor(p.at)).toStdString(), p.colour)
                << "pan " << row.pan << " tilt " << row.tilt << " fov " << row.fov << " at " << p.at.x() << ","
                << p.at.y();
    }
}

TEST(PanoramaProjection, BlocksAgreeWithTheExactMapping)
{
    const QImage panorama = BandedPanorama();
    const QSize viewSize(331, 247); // not a whole number of blocks
    const PanoramaAngles cases[] = {{170, 0, 90}, {0, 80, 90}, {10, 90, 60}, {33, -70, 100}, {200, 30, 120}, {-45, 10, 20}};
    for (const PanoramaAngles& a : cases) {
        QImage view(viewSize, QImage::Format_RGB32);
        RenderPanorama(panorama, a, view);
        int compared = 0, wrong = 0;
        for (int j = 0; j < viewSize.height(); j += 2) {
            for (int i = 0; i < viewSize.width(); i += 2) {
                const QPointF s = PanoramaSourcePoint(panorama.size(), viewSize, a, i, j);
                const double lon = s.x() * 360.0 / panorama.width() - 180.0;
                const double lat = 90.0 - s.y() * 180.0 / panorama.height();
                // Leave out pixels within a degree of an edge between colours, where they blend.
                const double toBandEdge = std::abs(std::remainder(lon - 22.5, 45.0));
                const double toCapEdge = std::abs(std::remainder(lon, 180.0));
                if (std::abs(std::abs(lat) - 60.0) < 1.0 || (std::abs(lat) <= 61.0 && toBandEdge < 1.0) ||
                    (lat >= 59.0 && toCapEdge < 1.0))
                    continue;
                ++compared;
                const QString seen = NameOf(view.pixelColor(i, j));
                if (seen != NameAt(lon, lat) && ++wrong <= 5)
                    ADD_FAILURE() << "pan " << a.pan << " tilt " << a.tilt << " at " << i << "," << j << ": "
                                  << seen.toStdString() << " instead of " << NameAt(lon, lat).toStdString();
            }
        }
        EXPECT_GT(compared, 2000);
        EXPECT_EQ(wrong, 0) << "pan " << a.pan << " tilt " << a.tilt;
    }
}

TEST(PanoramaProjection, OnlyPicturesTwiceAsWideAsHighArePanoramas)
{
    const struct {
        QSize size;
        bool panorama;
    } cases[] = {
        {{720, 360}, true},  {{4096, 2048}, true}, {{727, 360}, true}, // within one percent
        {{740, 360}, false}, {{360, 360}, false},  {{360, 720}, false}, {{8, 4}, false}, {{0, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPanoramaSize(c.size), c.panorama) << c.size.width() << "x" << c.size.height();
}
