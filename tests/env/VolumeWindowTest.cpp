// The volume window in a real lesson on the offscreen screen: opened by Ctrl+Shift+S on
// the lesson window, placed at its bottom-right corner, the slider moved by the learner's
// keys, closed by Ctrl+Shift+S or Escape; the master volume of a mixer with a known range,
// the value offered again at the next opening, the player's own volume where there is no
// mixer, and no window at all without a sound output.
#include "engine/InProcess.h"

#include "media/LessonMedia.h"
#include "media/PlayerVolume.h"
#include "media/VolumeWindow.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Mixer.h"
#include "shell/Forms.h"
#include "support/PrivateAudio.h"

#include <QApplication>
#include <QRegularExpression>
#include <QAudioOutput>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace sx;

namespace {

// A mixer of 0 to 65535 that writes down every volume it is given.
struct KnownMixers : MixerDevices {
    explicit KnownMixers(QList<long>* set, long max = 65535) : set_(set), max_(max) {}
    std::unique_ptr<VolumeMixer> openFirst() override
    {
        struct Master : VolumeMixer {
            QList<long>* set;
            long max;
            long minimum() const override { return 0; }
            long maximum() const override { return max; }
            bool setVolume(long v) override
            {
                set->append(v);
                return true;
            }
        };
        auto m = std::make_unique<Master>();
        m->set = set_;
        m->max = max_;
        return m;
    }
    QList<long>* set_;
    long max_;
};

struct NoMixer : MixerDevices {
    std::unique_ptr<VolumeMixer> openFirst() override { return nullptr; }
};

// The player's sounds on a computer with (or without) one sound output.
struct Outputs : LessonMedia {
    explicit Outputs(int n) : n_(n) {}
    int WaveOutputDevices() override { return n_; }
    int n_;
};

// Runs `act` on the volume window as soon as it is up, from inside its own event loop;
// the window is closed afterwards in any case, so that a failed check cannot hang. The
// watch ends with its scope.
class VolumeWindowWatch {
public:
    explicit VolumeWindowWatch(std::function<void(SoundWindow&)> act) : act_(std::move(act))
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* w = qobject_cast<SoundWindow*>(QApplication::activeModalWidget());
            if (!w || !w->isVisible())
                return;
            poll_.stop();
            opened = true;
            act_(*w);
            if (w->isVisible())
                w->reject();
        });
        poll_.start(5);
    }
    bool opened = false;

private:
    std::function<void(SoundWindow&)> act_;
    QTimer poll_;
};

class VolumeWindowTest : public enginetest::InProcessTest {
protected:
    void SetUp() override
    {
        InProcessTest::SetUp();
        ResetRememberedVolume();
        SetPlayerVolume(1.0f);
    }
    void TearDown() override
    {
        Services::setMixers(nullptr);
        ResetRememberedVolume();
        SetPlayerVolume(1.0f);
        InProcessTest::TearDown();
    }
    // A lesson whose page waits for the learner, on a computer with `outputs` sound outputs.
    void StartLesson(int outputs)
    {
        InstallMedia(std::make_unique<Outputs>(outputs));
        const QJsonObject lesson = enginetest::LessonJson(
            "VOLUME", {{0, "Root", 0, 1, enginetest::Image(1, "Bg")}, {1, "Opt", 10, 3},
                       {2, "P1", 100, 5, enginetest::Image(101)}});
        Start(Build(lesson));
        ASSERT_FALSE(Ended());
        ASSERT_TRUE(Forms().lesson && Forms().lesson->isVisible());
    }
    void PressCtrlShiftS() { QTest::keyClick(Forms().lesson, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); }
};

} // namespace

TEST_F(VolumeWindowTest, TheKeyOpensItAtTheCornerAndTheLearnersValueIsOfferedAgain)
{
    QList<long> volumes;
    Services::setMixers(std::make_unique<KnownMixers>(&volumes));
    StartLesson(1);
    QRect lessonRect, windowRect;
    int top = 0, shown = 0;
    VolumeWindowWatch first([&](SoundWindow& w) {
        lessonRect = Forms().lesson->frameGeometry();
        windowRect = w.frameGeometry();
        top = w.vsVolume->maximum();
        shown = w.vsVolume->value();
        // The learner turns it up by two steps with the keys, then closes it with the
        // key that opened it.
        w.vsVolume->setFocus();
        QTest::keyClick(w.vsVolume, Qt::Key_Up);
        QTest::keyClick(w.vsVolume, Qt::Key_Up);
        QTest::keyClick(w.vsVolume, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_FALSE(w.isVisible());
    });
    PressCtrlShiftS();
    ASSERT_TRUE(first.opened);
    EXPECT_EQ(windowRect.bottomRight(), lessonRect.bottomRight());
    EXPECT_LT(windowRect.width(), lessonRect.width() / 4);
    // First opening on a mixer of 0 to 65535: the slider at 21299 of 32767 (top is
    // loud), the volume 42598 (about 65 percent); each step of the slider sets twice its
    // value.
    EXPECT_EQ(top, 32767);
    EXPECT_EQ(shown, 21299);
    EXPECT_EQ(volumes, QList<long>({42598, 44598, 46598}));
    EXPECT_EQ(RememberedVolume(), 23299);
    EXPECT_TRUE(QApplication::activeModalWidget() == nullptr);

    // Opened again: the value the learner left; Escape closes it.
    volumes.clear();
    VolumeWindowWatch second([&](SoundWindow& w) {
        shown = w.vsVolume->value();
        QTest::keyClick(w.vsVolume, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    });
    PressCtrlShiftS();
    ASSERT_TRUE(second.opened);
    EXPECT_EQ(shown, 23299);
    EXPECT_EQ(volumes, QList<long>({46598}));
    // The lesson goes on waiting for the learner.
    EXPECT_FALSE(Ended());
    EXPECT_TRUE(Forms().lesson->isVisible());
}

TEST_F(VolumeWindowTest, WithoutAMixerTheSliderSetsTheVolumeOfWhatThePlayerPlays)
{
    Services::setMixers(std::make_unique<NoMixer>());
    // An output that plays at the lesson's half volume follows the player's volume.
    QAudioOutput output;
    SetOutputVolume(&output, 0.5f);
    EXPECT_FLOAT_EQ(output.volume(), 0.5f);
    StartLesson(1);
    float atOpening = 0;
    VolumeWindowWatch watch([&](SoundWindow& w) {
        atOpening = PlayerVolume();
        w.vsVolume->setValue(0);
    });
    PressCtrlShiftS();
    ASSERT_TRUE(watch.opened);
    EXPECT_FLOAT_EQ(atOpening, 42598.0f / 65535.0f);
    EXPECT_FLOAT_EQ(PlayerVolume(), 0.0f);
    EXPECT_FLOAT_EQ(output.volume(), 0.0f);
    SetPlayerVolume(0.5f);
    EXPECT_FLOAT_EQ(output.volume(), 0.25f);
}

TEST_F(VolumeWindowTest, WithoutASoundOutputTheWindowDoesNotOpen)
{
    QList<long> volumes;
    Services::setMixers(std::make_unique<KnownMixers>(&volumes));
    StartLesson(0);
    VolumeWindowWatch watch([](SoundWindow&) {});
    PressCtrlShiftS();
    // The key was taken and nothing came up; the mixer was not touched.
    QApplication::processEvents();
    EXPECT_FALSE(watch.opened);
    EXPECT_TRUE(QApplication::activeModalWidget() == nullptr);
    EXPECT_TRUE(volumes.isEmpty());
    EXPECT_EQ(RememberedVolume(), 0);
}

TEST_F(VolumeWindowTest, ASmallMixerRangeGetsStepsThatFitIt)
{
    // ALSA cards often count 0 to 87: the window keeps the same proportions.
    QList<long> volumes;
    Services::setMixers(std::make_unique<KnownMixers>(&volumes, 87));
    StartLesson(1);
    int top = -1, shown = -1;
    VolumeWindowWatch watch([&](SoundWindow& w) {
        top = w.vsVolume->maximum();
        shown = w.vsVolume->value();
        QTest::keyClick(w.vsVolume, Qt::Key_Down);
    });
    PressCtrlShiftS();
    ASSERT_TRUE(watch.opened);
    EXPECT_EQ(top, 43);
    EXPECT_EQ(shown, 28); // 87 / 4 * 1.3 = 28.3
    EXPECT_EQ(volumes, QList<long>({56, 54}));
}

TEST_F(VolumeWindowTest, TheRealMixerSetsTheMasterVolumeOfTheDefaultCard)
{
    // A private sound server with one null sink: ALSA's default card is that server, and
    // its "Master" control is the sink's volume (0 to 65536, taken as 0 to 65535).
    const sxtest::PrivateAudio audio;
    ASSERT_TRUE(audio.Running()) << audio.Error().toStdString();
    Services::setMixers(nullptr);
    ASSERT_TRUE(Services::mixers().openFirst() != nullptr) << "no Master control on ALSA's default card";
    StartLesson(1);
    VolumeWindowWatch watch([](SoundWindow& w) { QTest::keyClick(w.vsVolume, Qt::Key_Escape); });
    PressCtrlShiftS();
    ASSERT_TRUE(watch.opened);
    QByteArray out;
    ASSERT_EQ(sxtest::RunProgram("pactl", {"--server", audio.Server(), "get-sink-volume", "lesson_null"}, &out), 0);
    static const QRegularExpression level(R"(front-left:\s*(\d+))");
    const auto m = level.match(QString::fromUtf8(out));
    ASSERT_TRUE(m.hasMatch()) << out.constData();
    EXPECT_EQ(m.captured(1).toInt(), 42598);
}
