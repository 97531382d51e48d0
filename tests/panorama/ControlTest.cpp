// The immersive-picture control as a real widget on an offscreen lesson window: the wheel
// zooms, a drag turns the view and stops the auto spin, and the settings a lesson writes
// are kept within their ranges.
#include "objects/controls/ControlRegistry.h"
#include "objects/controls/PanoramaControl.h"
#include "panorama/PanoramaPictures.h"
#include "platform/Services.h"
#include "platform/SxError.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace sx;
using namespace panotest;

namespace {

// Each test gets a fresh temporary folder holding the banded panorama, an 800 x 600 lesson window
// that is shown, and an "Ipix" control. The control is placed at the window's corner at 320 x 240
// pixels, given in twips at 15 a pixel, then loaded with the picture and shown.
class PanoramaControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("pano.png");
        ASSERT_TRUE(BandedPanorama().save(path));
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        // The lesson window is set before the control is loaded. TearDown clears it again before
        // the window is destroyed.
        SetLessonWindow(window.get());
        window->show();
        control = qobject_cast<PanoramaControl*>(Controls().Load(QStringLiteral("Ipix")));
        ASSERT_NE(control, nullptr);
        control->Move(0, 0, 320 * 15, 240 * 15);
        control->SetProp(QStringLiteral("IpxFileLoad"), path);
        control->SetShown(true);
    }
    void TearDown() override
    {
        SetLessonWindow(nullptr);
        window.reset();
    }

    // Renders the control on its own and names the nearest palette colour at a point in the
    // control's pixels; "?" means no palette colour is close.
    std::string SeenAt(QPoint p) { return NameOf(control->grab().toImage().pixelColor(p)).toStdString(); }

    void Wheel(int notches)
    {
        // The event sits at the centre of the 320 x 240 view and carries 120 units of vertical
        // angle delta per notch, so a positive count rolls forward.
        QWheelEvent e(QPointF(160, 120), QPointF(160, 120), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(control, &e);
    }

    void Drag(QPoint from, QPoint to)
    {
        QMouseEvent press(QEvent::MouseButtonPress, from, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(control, &press);
        // Sends four moves with the left button held, each a quarter of the way. For example,
        // (160,20) to (160,220) passes y 70, 120, 170 and 220 before the release.
        for (int i = 1; i <= 4; ++i) {
            const QPointF at = from + (to - from) * i / 4.0;
            QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(control, &move);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, to, to, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(control, &release);
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<QWidget> window;
    PanoramaControl* control = nullptr;
};

} // namespace

TEST_F(PanoramaControlTest, WheelZoomsInAndOutWithinTheLimits)
{
    const QPoint left(3, 120);
    // At the starting pan 0 and 90-degree view, the left edge looks 45 degrees left, into the
    // violet band.
    EXPECT_EQ(SeenAt(left), "violet");
    // Eleven notches forward: from 90 degrees to under 30, the edges come into the band ahead.
    Wheel(11);
    EXPECT_LT(control->Prop("Zoom").toDouble(), 30.0);
    EXPECT_EQ(SeenAt(left), "red");
    // Far more notches than the range needs, so the field of view must stop at its limits instead
    // of overshooting.
    Wheel(100);
    EXPECT_DOUBLE_EQ(control->Angles().fov, kPanoramaMinFov);
    Wheel(-200);
    EXPECT_DOUBLE_EQ(control->Angles().fov, kPanoramaMaxFov);
    // At the widest view the top edge reaches the northern cap, and x 170, just right of centre,
    // lies in its white eastern half.
    EXPECT_EQ(SeenAt({170, 3}), "white");
}

TEST_F(PanoramaControlTest, LessonSettingsAreKeptInRange)
{
    // A zoom of zero falls back to the default field of view rather than the minimum, while an
    // oversized zoom is held at the maximum.
    control->SetProp("Zoom", 0.0f);
    EXPECT_DOUBLE_EQ(control->Angles().fov, kPanoramaDefaultFov);
    control->SetProp("Zoom", 500.0f);
    EXPECT_DOUBLE_EQ(control->Angles().fov, kPanoramaMaxFov);
    // A tilt of 120 is held at 90, straight up. The centre then shows the pole, with white just to
    // its right.
    control->SetProp("Tilt", 120.0f);
    EXPECT_DOUBLE_EQ(control->Angles().tilt, 90.0);
    EXPECT_EQ(SeenAt({170, 120}), "white");
    // A drag cannot tilt past the pole either.
    Drag({160, 20}, {160, 220});
    EXPECT_DOUBLE_EQ(control->Angles().tilt, 90.0);
}

TEST_F(PanoramaControlTest, DragStopsTheAutoSpinAndAFileThatIsNoPanoramaEmptiesTheView)
{
    // A value of -1 turns the spin on. Hiding the control stops it and showing it again restarts
    // it, until a drag both stops it and writes 0 back.
    control->SetProp("IpxAutoSpin", -1);
    EXPECT_TRUE(control->Spinning());
    control->SetShown(false);
    EXPECT_FALSE(control->Spinning());
    control->SetShown(true);
    EXPECT_TRUE(control->Spinning());
    Drag({160, 120}, {100, 120});
    EXPECT_FALSE(control->Spinning());
    EXPECT_EQ(control->Prop("IpxAutoSpin").toInt(), 0);

    // A 200 x 200 picture is not twice as wide as high, so loading it throws. The old panorama is
    // dropped, the file property is emptied and the view draws black.
    QImage square(200, 200, QImage::Format_RGB32);
    square.fill(Qt::white);
    const QString squarePath = dir.filePath("square.png");
    ASSERT_TRUE(square.save(squarePath));
    EXPECT_THROW(control->SetProp("IpxFileLoad", squarePath), SxError);
    EXPECT_FALSE(control->HasPanorama());
    EXPECT_EQ(control->Prop("IpxFileLoad").toString(), QString());
    EXPECT_EQ(SeenAt({160, 120}), "black");
}
