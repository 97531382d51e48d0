#pragma once
// The picture an immersive-picture control shows: a rectilinear (pinhole camera) view of
// the sphere that an equirectangular panorama covers, for a direction and a field of view.
//
// The panorama is a picture twice as wide as high: its columns run through the longitudes
// from -180 degrees at the left edge to +180 at the right edge (longitude 0, straight
// ahead, is the middle column); its rows through the latitudes from +90 (straight up) at
// the top edge to -90 at the bottom. The view looks at longitude `pan` (degrees, positive
// turns right) and latitude `tilt` (degrees, positive looks up); `fov` is the angle (in
// degrees) that the view's width covers.
#include <QImage>
#include <QPointF>
#include <QSize>

namespace sx {

struct PanoramaAngles {
    double pan = 0;   // degrees, any value (taken round the circle)
    double tilt = 0;  // degrees, -90 to 90
    double fov = 90;  // degrees across the view's width
};

// The limits the control keeps the angles in.
constexpr double kPanoramaMinFov = 10;
constexpr double kPanoramaMaxFov = 150;
constexpr double kPanoramaDefaultFov = 90;

// Whether a picture of this size is an equirectangular panorama: twice as wide as high,
// within one percent (and at least 8 pixels high).
bool IsPanoramaSize(QSize size);

// Where in the panorama (pixel coordinates, x not yet taken round the width) the ray
// through the centre of view pixel (i, j) of a view of `view` pixels lands.
QPointF PanoramaSourcePoint(QSize panorama, QSize view, const PanoramaAngles& angles, double i, double j);

// Renders the view into `target` (its size is the view's; it is made RGB32 when it is not
// already). `panorama` must be RGB32 or ARGB32. The mapping is computed exactly at the
// corners of 8-pixel blocks and interpolated inside them, except near the poles and across
// a wide turn of longitude, where every pixel is computed; the colour is sampled
// bilinearly, round the seam at +/-180 degrees.
void RenderPanorama(const QImage& panorama, const PanoramaAngles& angles, QImage& target);

} // namespace sx
