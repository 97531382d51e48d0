// Button sounds: a real WAV file from the lesson folder played through the audio
// output (a machine without an audio device only logs), names resolved inside the
// lesson folder, the lesson sound stopped first, and the click sound of a press.
#include "ButtonFixture.h"

#include "objects/ButtonEvents.h"
#include "objects/PendingFeatures.h"
#include "vars/Variables.h"

#include <QDataStream>
#include <QDir>
#include <QTest>

using namespace sx;
using namespace objtest;
using namespace buttontest;

namespace {

// A PCM WAV file: 8000 Hz, mono, 16-bit, a short tone.
QByteArray Wav(int ms)
{
    const int samples = 8000 * ms / 1000;
    QByteArray data;
    QDataStream d(&data, QIODevice::WriteOnly);
    d.setByteOrder(QDataStream::LittleEndian);
    for (int i = 0; i < samples; ++i)
        d << qint16((i / 8) % 2 ? 4000 : -4000);
    QByteArray out;
    QDataStream o(&out, QIODevice::WriteOnly);
    o.setByteOrder(QDataStream::LittleEndian);
    o.writeRawData("RIFF", 4);
    o << quint32(36 + data.size());
    o.writeRawData("WAVEfmt ", 8);
    o << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2) << quint16(16);
    o.writeRawData("data", 4);
    o << quint32(data.size());
    o.writeRawData(data.constData(), data.size());
    return out;
}

class ButtonSounds : public ButtonFixture {
protected:
    void SetUp() override
    {
        ButtonFixture::SetUp();
    }
    void TearDown() override
    {
        InstallMedia(std::make_unique<MediaPlayback>());
        ButtonFixture::TearDown();
    }
    void WriteWav(const QString& relative)
    {
        QDir(dir.path()).mkpath(QFileInfo(dir.filePath(relative)).path());
        QFile f(dir.filePath(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Wav(200));
    }
    int NumberLogged(const LogRecorder& log, const QString& part) const
    {
        for (const auto& e : log.events)
            if (e.proc.contains(part))
                return e.number;
        return 0;
    }
};

// A lesson sound that plays on the first sound control until it is stopped.
class PlayingSound : public MediaPlayback {
public:
    explicit PlayingSound(LessonObject* sound) : sound_(sound) {}
    LessonObject* CurrentSound() override { return sound_; }
    void StopSoundControl(LessonObject& o, int) override
    {
        stopped += &o == sound_;
    }
    LessonObject* sound_;
    int stopped = 0;
};

} // namespace

TEST_F(ButtonSounds, AWaveFilePlaysOrLogsWithoutFailing)
{
    LogRecorder log;
    WriteWav(QStringLiteral("sounds/beep.wav"));
    // A Windows-style name of any case is found inside the lesson folder.
    PlayButtonSound(QStringLiteral("SOUNDS\\BEEP.WAV"));
    EXPECT_TRUE(ButtonSound().wavePlaying);
    EXPECT_FALSE(ButtonSound().mp3Playing);
    EXPECT_EQ(QFileInfo(ButtonSound().path).canonicalFilePath(), QFileInfo(dir.filePath(QStringLiteral("sounds/beep.wav"))).canonicalFilePath());
    // The short tone plays through and the player forgets it; a machine without an audio
    // device only logs the failure under the sound's name.
    QTRY_VERIFY_WITH_TIMEOUT(!ButtonSound().wavePlaying || !log.events.isEmpty(), 5000);
    for (const auto& e : log.events)
        EXPECT_TRUE(e.proc.startsWith(QStringLiteral("PlayButtonSound"))) << e.proc.toStdString() << " " << e.text.toStdString();
    // Playing again restarts it; stopping forgets it.
    PlayButtonSound(QStringLiteral("sounds/beep.wav"));
    EXPECT_TRUE(ButtonSound().wavePlaying);
    StopButtonSound();
    EXPECT_FALSE(ButtonSound().wavePlaying);
    EXPECT_TRUE(ButtonSound().path.isEmpty());
    QTest::qWait(50);
}

TEST_F(ButtonSounds, MissingAndEscapingNamesAreLoggedAndNotPlayed)
{
    LogRecorder log;
    PlayButtonSound(QStringLiteral("gone.wav"));
    EXPECT_EQ(NumberLogged(log, QStringLiteral("SorvexForm: PlayButtonSound gone.wav")), 53);
    PlayButtonSound(QStringLiteral("..\\outside.wav"));
    EXPECT_EQ(NumberLogged(log, QStringLiteral("SorvexForm: PlayButtonSound ..\\outside.wav")), 52);
    PlayButtonSound(QStringLiteral("/etc/passwd.mp3"));
    EXPECT_FALSE(ButtonSound().wavePlaying);
    EXPECT_FALSE(ButtonSound().mp3Playing);
    // An empty name only stops what plays.
    const int before = log.events.size();
    PlayButtonSound(QString());
    EXPECT_EQ(log.events.size(), before);
}

TEST_F(ButtonSounds, MP3NamesGoToTheMp3PlayerAndBadFilesOnlyLog)
{
    LogRecorder log;
    QFile f(dir.filePath(QStringLiteral("Tune.Mp3")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4000, '\x55')); // not a real MP3
    f.close();
    PlayButtonSound(QStringLiteral("tune.mp3"));
    EXPECT_TRUE(ButtonSound().mp3Playing);
    EXPECT_FALSE(ButtonSound().wavePlaying);
    QTest::qWait(400);
    for (const auto& e : log.events)
        EXPECT_TRUE(e.proc.startsWith(QStringLiteral("PlayButtonSound"))) << e.proc.toStdString();
    StopButtonSound();
    EXPECT_FALSE(ButtonSound().mp3Playing);
}

TEST_F(ButtonSounds, EveryPlayingSoundStopsFirstAlsoAPersistentOne)
{
    auto sound = std::make_shared<ImageButtonClass>(); // any object stands for the lesson sound
    sound->PersistentSound = -1;
    auto playing = std::make_unique<PlayingSound>(sound.get());
    PlayingSound& media = *playing;
    InstallMedia(std::move(playing));
    WriteWav(QStringLiteral("click.wav"));
    PlayButtonSound(QStringLiteral("click.wav"));
    EXPECT_EQ(media.stopped, 1);
    EXPECT_TRUE(ButtonSound().wavePlaying);
    // The engine's sound stop also stops the button sound.
    InstallMedia(std::make_unique<MediaPlayback>());
    Stop_Sound(false);
    EXPECT_FALSE(ButtonSound().wavePlaying);
}

TEST_F(ButtonSounds, APressPlaysTheClickSoundUnlessAKeyAskedForNone)
{
    BuildVariableTable();
    WriteWav(QStringLiteral("click.wav"));
    Load(INTERACTION_LIST, MainRecord(1, MainPS(), {QStringLiteral("ButtonSound1=click.wav")}));
    auto b = Get<MainButtonClass>(1);
    ASSERT_TRUE(b);
    b->ActionControl->SetEnabledControl(true);
    b->Activate();
    Engine().CurrentPos = 2;
    ButtonPresses().SuppressClickSound = true;
    MainButton_MouseUp(*b->ActionControl, 1, 0, 0, 0);
    EXPECT_FALSE(ButtonSound().wavePlaying);
    EXPECT_FALSE(ButtonPresses().SuppressClickSound);
    MainButton_MouseUp(*b->ActionControl, 1, 0, 0, 0);
    EXPECT_TRUE(ButtonSound().wavePlaying);
    EXPECT_EQ(raised.size(), 2);
    StopButtonSound();
    ClearVariableTable();
}
