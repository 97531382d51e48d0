#include "media/VolumeWindow.h"

#include "media/PlayerVolume.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/Mixer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace sx {

namespace {

// The highest master volume the window works with.
constexpr long MaximumVolume = 65535;

int g_remembered = 0;

// A computer without a mixer: the player's own volume, as a mixer of 0 to 65535.
class PlayerVolumeMixer : public VolumeMixer {
public:
    long minimum() const override { return 0; }
    long maximum() const override { return MaximumVolume; }
    bool setVolume(long value) override
    {
        SetPlayerVolume(static_cast<float>(value) / static_cast<float>(MaximumVolume));
        return true;
    }
};

} // namespace

SoundWindow::SoundWindow(QWidget* lessonWindow, VolumeMixer& mixer, long maximum)
    : QDialog(lessonWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                                Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      lesson_(lessonWindow), mixer_(mixer)
{
    setObjectName(QStringLiteral("Sound"));
    setWindowTitle(QStringLiteral("Volume"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    // The bordered label behind the slider.
    auto* frame = new QLabel(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setObjectName(QStringLiteral("Label1"));
    QPalette framePal = frame->palette();
    framePal.setColor(QPalette::WindowText, Qt::gray);
    frame->setPalette(framePal);
    vsVolume = new QSlider(Qt::Vertical, frame);
    vsVolume->setObjectName(QStringLiteral("vsVolume"));
    const long top = maximum / 2;
    vsVolume->setRange(static_cast<int>(mixer.minimum()), static_cast<int>(top));
    // Steps of 1000 on a full range of 0 to 32767; a smaller range gets proportionally
    // smaller steps, so that a key press never jumps from one end to the other.
    const int step = static_cast<int>(std::clamp((top - mixer.minimum()) / 32, 1L, 1000L));
    vsVolume->setSingleStep(step);
    vsVolume->setPageStep(step);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(4, 6, 4, 6);
    inner->addWidget(vsVolume, 0, Qt::AlignHCenter);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(frame);
    setFixedSize(40, 140);
    connect(vsVolume, &QSlider::valueChanged, this, &SoundWindow::Moved);
}

void SoundWindow::Moved(int value)
{
    g_remembered = value;
    // A failing mixer call leaves the volume as it was.
    mixer_.setVolume(static_cast<long>(value) * 2);
    QApplication::beep();
}

void SoundWindow::PlaceAtCorner()
{
    if (!lesson_)
        return;
    const QRect outer = lesson_->frameGeometry();
    const QSize own = frameGeometry().size();
    move(outer.right() - own.width() + 1, outer.bottom() - own.height() + 1);
}

void SoundWindow::keyPressEvent(QKeyEvent* e)
{
    const bool ctrlShiftS = e->key() == Qt::Key_S && (e->modifiers() & Qt::ControlModifier) &&
                            (e->modifiers() & Qt::ShiftModifier);
    if (e->key() == Qt::Key_Escape || ctrlShiftS) {
        e->accept();
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

void SoundWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Where the window system draws a frame, its size is known now.
    PlaceAtCorner();
}

void OpenVolumeWindow(int waveOutputDevices)
{
    if (waveOutputDevices <= 0)
        return;
    std::unique_ptr<VolumeMixer> mixer = Services::mixers().openFirst();
    if (!mixer)
        mixer = std::make_unique<PlayerVolumeMixer>();
    const long maximum = std::min(mixer->maximum(), MaximumVolume);
    if (g_remembered == 0)
        g_remembered = static_cast<int>(RoundHalfEven(maximum / 4.0 * 1.3));
    SoundWindow window(LessonWindow(), *mixer, maximum);
    {
        const QSignalBlocker quiet(window.vsVolume);
        window.vsVolume->setValue(g_remembered);
    }
    mixer->setVolume(static_cast<long>(g_remembered) * 2);
    window.PlaceAtCorner();
    window.exec();
}

int RememberedVolume() { return g_remembered; }

void ResetRememberedVolume() { g_remembered = 0; }

} // namespace sx
