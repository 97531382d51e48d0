#include "objects/controls/PanoramaProjection.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sx {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr int kBlock = 8;

// The camera of one frame: the rotation from view rays to world directions and the
// scale from panorama angles to pixels.
struct Camera {
    double focal;         // pixels from the eye to the view plane
    double cx, cy;        // view centre in pixels
    double cp, sp, ct, st;
    double uScale, vScale;
    double pw, ph;

    Camera(QSize panorama, QSize view, const PanoramaAngles& a)
    {
        const double fov = std::clamp(a.fov, kPanoramaMinFov, kPanoramaMaxFov) * kDeg;
        focal = (view.width() / 2.0) / std::tan(fov / 2.0);
        cx = view.width() / 2.0;
        cy = view.height() / 2.0;
        const double tilt = std::clamp(a.tilt, -90.0, 90.0) * kDeg;
        const double pan = a.pan * kDeg;
        cp = std::cos(pan);
        sp = std::sin(pan);
        ct = std::cos(tilt);
        st = std::sin(tilt);
        pw = panorama.width();
        ph = panorama.height();
        uScale = pw / (2.0 * kPi);
        vScale = ph / kPi;
    }

    // Panorama pixel coordinates of the ray through view point (px, py) (pixel edges at
    // whole numbers, so a pixel's centre is at + 0.5).
    void Map(double px, double py, double& u, double& v) const
    {
        const double x = px - cx;
        const double y = cy - py;
        const double z = focal;
        // Tilt about the horizontal axis, then pan about the vertical one.
        const double y1 = y * ct + z * st;
        const double z1 = -y * st + z * ct;
        const double x2 = x * cp + z1 * sp;
        const double z2 = -x * sp + z1 * cp;
        const double lon = std::atan2(x2, z2);
        const double lat = std::atan2(y1, std::hypot(x2, z2));
        u = lon * uScale + pw / 2.0;
        v = ph / 2.0 - lat * vScale;
    }
};

// Bilinear sample at panorama pixel coordinates in 1/256 pixel (pixel centres at + 128),
// with u within [-pw, 2 pw); x runs round the seam, y stops at the poles.
inline QRgb Sample(const QRgb* const* rows, int pw, int ph, int u, int v)
{
    u -= 128;
    v -= 128;
    int x0 = u >> 8, y0 = v >> 8;
    const int ax = u & 255, ay = v & 255;
    if (x0 < 0)
        x0 += pw;
    else if (x0 >= pw)
        x0 -= pw;
    if (x0 < 0 || x0 >= pw) // far outside: only a broken mapping gets here
        x0 = ((x0 % pw) + pw) % pw;
    int x1 = x0 + 1;
    if (x1 == pw)
        x1 = 0;
    int y1 = y0 + 1;
    y0 = std::clamp(y0, 0, ph - 1);
    y1 = std::clamp(y1, 0, ph - 1);
    const QRgb a = rows[y0][x0], b = rows[y0][x1], c = rows[y1][x0], d = rows[y1][x1];
    const quint32 w00 = (256 - ax) * (256 - ay), w10 = ax * (256 - ay), w01 = (256 - ax) * ay, w11 = ax * ay;
    // Red and blue together, green apart: 8 bits each times weights summing to 65536.
    const quint64 rb = quint64(a & 0xff00ff) * w00 + quint64(b & 0xff00ff) * w10 + quint64(c & 0xff00ff) * w01 +
                       quint64(d & 0xff00ff) * w11;
    const quint64 g = quint64(a & 0x00ff00) * w00 + quint64(b & 0x00ff00) * w10 + quint64(c & 0x00ff00) * w01 +
                      quint64(d & 0x00ff00) * w11;
    return 0xff000000u | (QRgb(rb >> 16) & 0xff00ff) | (QRgb(g >> 16) & 0x00ff00);
}

inline int Fixed(double x) { return static_cast<int>(std::lround(x * 256.0)); }

} // namespace

bool IsPanoramaSize(QSize size)
{
    if (size.height() < 8 || size.width() < 16)
        return false;
    const int twice = 2 * size.height();
    return std::abs(size.width() - twice) * 100 <= twice;
}

QPointF PanoramaSourcePoint(QSize panorama, QSize view, const PanoramaAngles& angles, double i, double j)
{
    const Camera cam(panorama, view, angles);
    double u = 0, v = 0;
    cam.Map(i + 0.5, j + 0.5, u, v);
    return {u, v};
}

void RenderPanorama(const QImage& panorama, const PanoramaAngles& angles, QImage& target)
{
    if (target.isNull())
        return;
    if (target.format() != QImage::Format_RGB32)
        target = target.convertToFormat(QImage::Format_RGB32);
    const int w = target.width(), h = target.height();
    if (panorama.isNull()) {
        target.fill(Qt::black);
        return;
    }
    const int pw = panorama.width(), ph = panorama.height();
    std::vector<const QRgb*> rows(ph);
    for (int y = 0; y < ph; ++y)
        rows[y] = reinterpret_cast<const QRgb*>(panorama.constScanLine(y));
    const Camera cam(panorama.size(), target.size(), angles);

    // The exact mapping at the block corners (pixel centres of every kBlock-th pixel and
    // of the last pixel of each row and column).
    const int gx = (w + kBlock - 1) / kBlock + 1, gy = (h + kBlock - 1) / kBlock + 1;
    auto gridX = [&](int k) { return std::min(k * kBlock, w - 1); };
    auto gridY = [&](int k) { return std::min(k * kBlock, h - 1); };
    std::vector<double> gu(size_t(gx) * gy), gv(size_t(gx) * gy);
    for (int ky = 0; ky < gy; ++ky)
        for (int kx = 0; kx < gx; ++kx)
            cam.Map(gridX(kx) + 0.5, gridY(ky) + 0.5, gu[size_t(ky) * gx + kx], gv[size_t(ky) * gx + kx]);

    const double half = pw / 2.0;
    const double poleMargin = ph / 60.0; // within 3 degrees of a pole every pixel is exact
    for (int ky = 0; ky + 1 < gy; ++ky) {
        const int y0 = gridY(ky), y1 = gridY(ky + 1);
        const int rowsInBlock = ky + 2 == gy ? h - y0 : y1 - y0;
        if (rowsInBlock <= 0)
            continue;
        for (int kx = 0; kx + 1 < gx; ++kx) {
            const int x0 = gridX(kx), x1 = gridX(kx + 1);
            const int colsInBlock = kx + 2 == gx ? w - x0 : x1 - x0;
            if (colsInBlock <= 0)
                continue;
            const size_t i00 = size_t(ky) * gx + kx, i10 = i00 + 1, i01 = i00 + gx, i11 = i01 + 1;
            double u00 = gu[i00], u10 = gu[i10], u01 = gu[i01], u11 = gu[i11];
            // Corners on both sides of the seam: bring them next to the first.
            auto near = [&](double& u) {
                if (u - u00 > half)
                    u -= pw;
                else if (u00 - u > half)
                    u += pw;
            };
            near(u10);
            near(u01);
            near(u11);
            const double v00 = gv[i00], v10 = gv[i10], v01 = gv[i01], v11 = gv[i11];
            const double uSpan = std::max({u00, u10, u01, u11}) - std::min({u00, u10, u01, u11});
            const double vMin = std::min({v00, v10, v01, v11}), vMax = std::max({v00, v10, v01, v11});
            const bool exact = uSpan > pw / 16.0 || vMin < poleMargin || vMax > ph - poleMargin;
            const double sx = x1 > x0 ? 1.0 / (x1 - x0) : 0.0;
            const double sy = y1 > y0 ? 1.0 / (y1 - y0) : 0.0;
            for (int r = 0; r < rowsInBlock; ++r) {
                const int y = y0 + r;
                auto* out = reinterpret_cast<QRgb*>(target.scanLine(y)) + x0;
                if (exact) {
                    for (int c = 0; c < colsInBlock; ++c) {
                        double u = 0, v = 0;
                        cam.Map(x0 + c + 0.5, y + 0.5, u, v);
                        out[c] = Sample(rows.data(), pw, ph, Fixed(u), Fixed(v));
                    }
                    continue;
                }
                const double fy = r * sy;
                const double uL = u00 + (u01 - u00) * fy, uR = u10 + (u11 - u10) * fy;
                const double vL = v00 + (v01 - v00) * fy, vR = v10 + (v11 - v10) * fy;
                // Along the row in fixed point: 1/65536 pixel.
                const qint64 du = std::llround((uR - uL) * sx * 65536.0), dv = std::llround((vR - vL) * sx * 65536.0);
                qint64 u = std::llround(uL * 65536.0), v = std::llround(vL * 65536.0);
                for (int c = 0; c < colsInBlock; ++c) {
                    out[c] = Sample(rows.data(), pw, ph, int(u >> 8), int(v >> 8));
                    u += du;
                    v += dv;
                }
            }
        }
    }
}

} // namespace sx
