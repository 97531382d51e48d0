#pragma once
// IpixX: the immersive-picture control, one element of the Ipix set. It shows an
// equirectangular panorama (docs/panoramas.md) as a rectilinear view that the learner turns
// by dragging and zooms with the wheel.
//
// Settings the lesson writes (SetProp) and reads (Prop):
//   "IpxFileLoad"  the panorama's full path; empty clears the view. A file that cannot be
//                  read or is not twice as wide as high throws SxError (the view is then
//                  empty and the setting too).
//   "Pan"          the direction looked at, degrees of longitude (positive: right)
//   "Tilt"         degrees of latitude (positive: up), kept within -90 to 90
//   "Zoom"         the field of view across the control's width, degrees; 0 or less gives
//                  90, other values are kept within 10 to 150
//   "IpxAutoSpin"  non-zero: the view turns by itself while the control is shown
//   "IpixSpeed"    the turn of the auto spin in degrees per second (negative: to the
//                  left); 0 gives 10 degrees per second
// A drag turns the view and stops the auto spin ("IpxAutoSpin" becomes 0); the wheel
// zooms. The turns the learner makes are written back into "Pan", "Tilt" and "Zoom".
#include "objects/controls/HostedControl.h"
#include "objects/controls/PanoramaProjection.h"
#include "platform/Services.h"

namespace sx {

class PanoramaControl : public HostedControl {
    Q_OBJECT
public:
    PanoramaControl(QWidget* window, QString setName, QString typeName, int index);
    ~PanoramaControl() override;

    void SetProp(const QString& name, const QVariant& value) override;
    void SetShown(bool on) override;
    void ClearPicture() override { SetProp(QStringLiteral("IpxFileLoad"), QString()); }

    bool HasPanorama() const { return !panorama_.isNull(); }
    const QImage& Panorama() const { return panorama_; }
    PanoramaAngles Angles() const;
    bool Spinning() const { return spinTimer_ != 0; }
    // The view as it is drawn now (for tests and the benchmark).
    QImage RenderView(QSize size) const;

    // The angle units the learner's input turns by.
    static constexpr double kWheelStepFactor = 0.9; // one wheel notch forward zooms in 10%

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void Load(const QString& path);
    void SetAngle(const char* name, double value); // writes the setting without side effects
    void UpdateSpin();
    void SpinTick();

    QImage panorama_;
    QString loadedPath_;
    QImage frame_;            // the last rendered view, kept while the angles stay
    PanoramaAngles frameAngles_;
    bool frameValid_ = false;
    TimerId spinTimer_ = 0;
    qint64 spinLastMs_ = 0;
    bool dragging_ = false;
    QPointF dragLast_;
};

} // namespace sx
