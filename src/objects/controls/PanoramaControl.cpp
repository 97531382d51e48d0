/*
 * Shows a panorama picture as a turned view and keeps its viewing angles in the settings Pan, Tilt
 * and Zoom. SetProp routes both file settings to Load, which reads and checks the picture and
 * writes the loaded path back into both; loading, showing and the spin settings all go through
 * UpdateSpin, which keeps at most one pending tick on the timer service. Each tick advances Pan by
 * the elapsed time and schedules the next, while drags and the wheel write the angles directly
 * through SetAngle. paintEvent renders the view again only when the size or the angles change and
 * otherwise draws the cached frame.
 */
#include "objects/controls/PanoramaControl.h"

#include "platform/SxError.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace sx {

namespace {
constexpr qint64 kSpinTickMs = 40; // 25 frames a second
constexpr double kDefaultSpinSpeed = 10; // degrees per second

// NaN, zero and negative zoom fail the z > 0 test and, like infinity, give the default; other
// values are clamped, so a Zoom of 200 becomes kPanoramaMaxFov.
double Fov(const QVariant& zoom)
{
    const double z = zoom.toDouble();
    if (!(z > 0) || !std::isfinite(z))
        return kPanoramaDefaultFov;
    return std::clamp(z, kPanoramaMinFov, kPanoramaMaxFov);
}

// A non-finite setting reads as 0 so it never reaches the clamps or the trigonometry.
double Finite(const QVariant& v)
{
    const double d = v.toDouble();
    return std::isfinite(d) ? d : 0.0;
}
} // namespace

PanoramaControl::PanoramaControl(QWidget* window, QString setName, QString typeName, int index)
    : HostedControl(window, std::move(setName), std::move(typeName), index)
{
    // paintEvent covers every pixel, black or the frame, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PanoramaControl::~PanoramaControl()
{
    // The pending tick is cancelled so it cannot fire for this control; the QPointer in the tick
    // is a second guard.
    if (spinTimer_)
        Services::timers().cancel(spinTimer_);
}

PanoramaAngles PanoramaControl::Angles() const
{
    PanoramaAngles a;
    a.pan = Finite(Prop(QStringLiteral("Pan")));
    // The setting may hold any number; the clamp is applied where it is read.
    a.tilt = std::clamp(Finite(Prop(QStringLiteral("Tilt"))), -90.0, 90.0);
    a.fov = Fov(Prop(QStringLiteral("Zoom")));
    return a;
}

void PanoramaControl::SetAngle(const char* name, double value)
{
    // Stored as float like the other settings, and written into props_ directly so neither Load
    // nor UpdateSpin runs.
    props_.insert(QLatin1String(name), QVariant(float(value)));
    update();
}

void PanoramaControl::SetProp(const QString& name, const QVariant& value)
{
    // Both names mean the same file and are handled here alone; Load writes both back.
    if (name == u"IpxFileLoad" || name == u"FileName") {
        Load(value.toString());
        return;
    }
    HostedControl::SetProp(name, value);
    if (name == u"IpxAutoSpin" || name == u"IpixSpeed")
        UpdateSpin();
}

void PanoramaControl::Load(const QString& path)
{
    // The same path already loaded skips the reload; otherwise everything is cleared first, so a
    // throw below leaves the view and both settings empty.
    if (path.isEmpty() || path != loadedPath_ || panorama_.isNull()) {
        panorama_ = QImage();
        loadedPath_.clear();
        frameValid_ = false;
        props_.insert(QStringLiteral("IpxFileLoad"), QString());
        props_.insert(QStringLiteral("FileName"), QString());
        update();
        if (!path.isEmpty()) {
            QString why;
            QImage picture = LoadPictureFile(path, &why);
            if (picture.isNull())
                throw SxError(ErrInvalidCall, QStringLiteral("Cannot read the panorama: ") + why);
            // The width must be within 1% of twice the height: 2020 x 1000 passes, since 20 x 100
            // is not above 2000, while 2030 x 1000 fails.
            if (!IsPanoramaSize(picture.size()))
                throw SxError(ErrInvalidCall,
                              QStringLiteral("The picture is %1 x %2 pixels, not a panorama twice as wide as high")
                                  .arg(picture.width())
                                  .arg(picture.height()));
            // RGB32, because the renderer reads the rows as QRgb.
            panorama_ = picture.convertToFormat(QImage::Format_RGB32);
            loadedPath_ = path;
        }
    }
    props_.insert(QStringLiteral("IpxFileLoad"), loadedPath_);
    props_.insert(QStringLiteral("FileName"), loadedPath_);
    // A new or cleared picture may start or stop the spin.
    UpdateSpin();
}

void PanoramaControl::SetShown(bool on)
{
    HostedControl::SetShown(on);
    UpdateSpin();
}

void PanoramaControl::UpdateSpin()
{
    // The spin runs only while shown, with a picture and with IpxAutoSpin non-zero.
    const bool wanted = IsShown() && HasPanorama() && Prop(QStringLiteral("IpxAutoSpin")).toInt() != 0;
    if (wanted && !spinTimer_) {
        // The baseline for the first tick's elapsed time.
        spinLastMs_ = Services::clock().elapsedMs();
        QPointer<PanoramaControl> self(this);
        spinTimer_ = Services::timers().schedule(kSpinTickMs, [self] {
            if (self)
                self->SpinTick();
        });
    } else if (!wanted && spinTimer_) {
        Services::timers().cancel(spinTimer_);
        spinTimer_ = 0;
    }
}

void PanoramaControl::SpinTick()
{
    // Cleared first, so the UpdateSpin below schedules a fresh tick instead of seeing one pending.
    spinTimer_ = 0;
    const qint64 now = Services::clock().elapsedMs();
    double speed = Finite(Prop(QStringLiteral("IpixSpeed")));
    if (speed == 0)
        speed = kDefaultSpinSpeed;
    // At 10 degrees a second and 40 ms elapsed Pan grows by 0.4; remainder keeps it within -180 to
    // 180, so 190 becomes -170.
    const double pan = Finite(Prop(QStringLiteral("Pan"))) + speed * double(now - spinLastMs_) / 1000.0;
    SetAngle("Pan", std::remainder(pan, 360.0));
    UpdateSpin(); // the next tick, unless the spin was stopped meanwhile
    // Replaces the baseline UpdateSpin just took with this tick's own reading, so the next step
    // counts from the time the pan was computed for.
    spinLastMs_ = now;
}

QImage PanoramaControl::RenderView(QSize size) const
{
    QImage view(size, QImage::Format_RGB32);
    RenderPanorama(panorama_, Angles(), view);
    return view;
}

void PanoramaControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (panorama_.isNull()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    const PanoramaAngles a = Angles();
    // The cached frame is reused only when the size and all three angles are unchanged.
    if (!frameValid_ || frame_.size() != size() || a.pan != frameAngles_.pan || a.tilt != frameAngles_.tilt ||
        a.fov != frameAngles_.fov) {
        frame_ = RenderView(size());
        frameAngles_ = a;
        frameValid_ = true;
    }
    p.drawImage(0, 0, frame_);
}

void PanoramaControl::mousePressEvent(QMouseEvent* e)
{
    // The base class raises the lesson's mouse events first.
    HostedControl::mousePressEvent(e);
    if (e->button() == Qt::LeftButton) {
        dragging_ = true;
        dragLast_ = e->position();
    }
}

void PanoramaControl::mouseMoveEvent(QMouseEvent* e)
{
    HostedControl::mouseMoveEvent(e);
    // The width check keeps the per-pixel angle below from dividing by zero.
    if (!dragging_ || !(e->buttons() & Qt::LeftButton) || width() <= 0)
        return;
    const QPointF d = e->position() - dragLast_;
    dragLast_ = e->position();
    if (d.isNull())
        return;
    // The learner takes the turning over.
    if (Prop(QStringLiteral("IpxAutoSpin")).toInt() != 0)
        HostedControl::SetProp(QStringLiteral("IpxAutoSpin"), 0);
    // With IpxAutoSpin now 0 this cancels any pending tick.
    UpdateSpin();
    // The picture follows the pointer: dragging to the left turns the view to the right.
    const PanoramaAngles a = Angles();
    // A 90-degree view 450 pixels wide turns 0.2 degrees a pixel: 10 pixels to the left add 2
    // degrees of Pan, and dragging down raises Tilt.
    const double perPixel = a.fov / width();
    SetAngle("Pan", std::remainder(a.pan - d.x() * perPixel, 360.0));
    SetAngle("Tilt", std::clamp(a.tilt + d.y() * perPixel, -90.0, 90.0));
}

void PanoramaControl::mouseReleaseEvent(QMouseEvent* e)
{
    HostedControl::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton)
        dragging_ = false;
}

void PanoramaControl::wheelEvent(QWheelEvent* e)
{
    // 120 angle units make one notch; one notch forward takes a 90-degree view to 81, one back to
    // 100.
    const double notches = e->angleDelta().y() / 120.0;
    if (notches == 0) {
        // Events with no vertical turn are ignored so they pass on to the parent.
        e->ignore();
        return;
    }
    const double fov = std::clamp(Angles().fov * std::pow(kWheelStepFactor, notches), kPanoramaMinFov, kPanoramaMaxFov);
    SetAngle("Zoom", fov);
    e->accept();
}

} // namespace sx
