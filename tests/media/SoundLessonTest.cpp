// Lessons with sounds, played whole through `lessonkit play` into a private PulseAudio
// null sink: play counts with the list waiting, a click cutting a sound short, MIDI, a
// missing and an undecodable file, and a machine without any audio output. The sound
// files are made here: a sine tone written as WAV, an MP3 encoded by GStreamer from its
// own test source, a MIDI file written byte by byte.
#include "media/MediaLessons.h"

#include <QDataStream>
#include <QtMath>

#include <memory>

using namespace mediatest;

namespace {

using sxtest::MidiFile;

// A sound record: plays (-1 for ever), the list waits, volume, persistent.
QJsonArray Sound(int id, const QString& file, int times, bool wait, int volume = 80, bool persistent = false)
{
    const QString ps = QString::number(times).rightJustified(2, u' ') + (wait ? "-1" : " 0") +
                       QString::number(volume).rightJustified(3, u' ') + (persistent ? "-1" : " 0");
    return Record("[SOUNDOBJECT]", id, "Snd" + QString::number(id),
                  {"FileName=" + file.leftJustified(12, u' ') + file, "PropertyString=" + ps});
}

class SoundLessons : public MediaLessonTest {
protected:

    // An MP3 of about `seconds` encoded by GStreamer from its test tone.
    void AddMp3(const QString& name, double seconds)
    {
        const QString path = root + "src/" + name.toLower();
        const int buffers = qRound(seconds * 44100 / 1024);
        QByteArray err;
        ASSERT_EQ(sxtest::RunProgram("gst-launch-1.0",
                                     {"-q", "audiotestsrc", "num-buffers=" + QString::number(buffers),
                                      "samplesperbuffer=1024", "!", "audio/x-raw,rate=44100,channels=1", "!",
                                      "audioconvert", "!", "lamemp3enc", "!", "filesink", "location=" + path},
                                     nullptr, &err),
                  0)
            << err.constData();
        files.insert(name, name.toLower());
    }

    // One linear option of pages, each with its list.
    QString BuildPages(const QString& name, const QVector<QJsonArray>& pages)
    {
        QVector<Item> items{{0, "Root", 0, 1}, {1, "Opt", 10, 3}};
        int id = 100;
        for (const QJsonArray& list : pages) {
            items.append({2, "Page" + QString::number(id), id, 9, list});
            id += 100;
        }
        QJsonObject lesson = LessonJson(name, items);
        lesson.insert("files", files);
        return Build(lesson);
    }
};

} // namespace

TEST_F(SoundLessons, WavePlayedTwiceHoldsTheListUntilItsSecondEnd)
{
    AddFile("TONE.WAV", SineWav(300));
    const QString svx = BuildPages("SWAVE", {Concat({Sound(101, "TONE.WAV", 2, true), Image(102)})});
    const PlayResult r = Play({svx, "--real"});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(Sounds(r), QStringList({"101:start", "101:end", "101:start", "101:end"}));
    for (const TraceEvent& e : r.Of("sound"))
        EXPECT_EQ(e.o.value("file").toString(), "TONE.WAV");
    // The picture after the sound came only once the second play had ended.
    const int shown = IndexOf(r, "show", 102);
    ASSERT_GE(shown, 0);
    int lastEnd = -1;
    for (int i = 0; i < r.events.size(); ++i)
        if (r.events[i].ev() == "sound" && r.events[i].o.value("event").toString() == "end")
            lastEnd = i;
    EXPECT_GT(shown, lastEnd);
    EXPECT_EQ(r.Summary({"end"}), QStringList({"end:1"}));
    EXPECT_TRUE(Errors(r).isEmpty()) << Errors(r).join('\n').toStdString();
}

TEST_F(SoundLessons, SoundThatDoesNotWaitPlaysOnUnderTheNextObjects)
{
    AddFile("TONE.WAV", SineWav(400));
    // The page waits on a pause the learner ends, while the sound plays under it.
    const QString svx = BuildPages("SNOWAIT", {Concat({Sound(101, "TONE.WAV", 1, false), Image(102), Pause(103, 1, 0, 1)})});
    const PlayResult r = Play({svx, "--real"}, "wait 3000\nclick 10,10\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(Sounds(r), QStringList({"101:start", "101:end"}));
    EXPECT_LT(IndexOf(r, "show", 102), IndexOf(r, "sound", 101, "end"));
}

TEST_F(SoundLessons, ClickCutsAWaitingMp3Short)
{
    AddMp3("LONG.MP3", 8.0);
    const QString svx = BuildPages("SMP3", {Concat({Sound(101, "LONG.MP3", 1, true), Image(102)})});
    const PlayResult r = Play({svx, "--real"}, "wait 2500\n!click 10,10\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(Sounds(r), QStringList({"101:start", "101:stop"}));
    EXPECT_GT(IndexOf(r, "show", 102), IndexOf(r, "sound", 101, "stop"));
    EXPECT_TRUE(Errors(r).isEmpty()) << Errors(r).join('\n').toStdString();
}

TEST_F(SoundLessons, ClickOnAWaveWithPlaysLeftCountsAsTheEndOfOnePlay)
{
    AddFile("LONG.WAV", SineWav(8000));
    const QString svx = BuildPages("SCLICK", {Concat({Sound(101, "LONG.WAV", 2, true), Image(102)})});
    const PlayResult r = Play({svx, "--real"}, "wait 2500\n!click 10,10\nwait 2500\n!click 10,10\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(Sounds(r), QStringList({"101:start", "101:stop", "101:start", "101:stop"}));
    EXPECT_GT(IndexOf(r, "show", 102), 0);
}

TEST_F(SoundLessons, MidiPlaysThroughTheSoundFont)
{
    AddFile("TUNE.MID", MidiFile({60, 64, 67}, 240));
    const QString svx = BuildPages("SMIDI", {Concat({Sound(101, "TUNE.MID", 1, true), Image(102)})});
    const PlayResult r = Play({svx, "--real"});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(Sounds(r), QStringList({"101:start", "101:end"}));
    EXPECT_GT(IndexOf(r, "show", 102), IndexOf(r, "sound", 101, "end"));
    EXPECT_TRUE(Errors(r).isEmpty()) << Errors(r).join('\n').toStdString();
}

TEST_F(SoundLessons, MissingAndUndecodableFilesAreSkippedWithOneLineEach)
{
    AddFile("BROKEN.WAV", QByteArray("this is not a sound at all\n").repeated(40));
    const QString svx = BuildPages("SBAD", {Concat({Sound(101, "GONE.WAV", 1, true), Sound(102, "BROKEN.WAV", 1, true),
                                                    Image(103)})});
    const PlayResult r = Play({svx, "--real"});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(r.Summary({"end"}), QStringList({"end:1"}));
    EXPECT_GT(IndexOf(r, "show", 103), 0);
    EXPECT_EQ(IndexOf(r, "sound", 101, "start"), -1);
    EXPECT_EQ(IndexOf(r, "sound", 102, "end"), -1);
    const QStringList errors = Errors(r);
    ASSERT_EQ(errors.size(), 2) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].contains("GONE.WAV")) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].contains("BROKEN.WAV")) << errors[1].toStdString();
}

TEST_F(SoundLessons, WithoutAnyAudioOutputSoundsAreSkippedAndWaitsEnd)
{
    AddFile("TONE.WAV", SineWav(300));
    const QString svx = BuildPages("SNODEV", {Concat({Sound(101, "TONE.WAV", 2, true), Image(102)}),
                                              Concat({Sound(201, "TONE.WAV", -1, true), Image(202)})});
    // The daemon goes: nothing is left to play into.
    audio.reset();
    qputenv("PULSE_SERVER", (root + "no-such-server").toLocal8Bit());
    const PlayResult r = Play({svx, "--real"});
    qunsetenv("PULSE_SERVER");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(r.Summary({"end"}), QStringList({"end:1"}));
    EXPECT_GT(IndexOf(r, "show", 102), 0);
    EXPECT_GT(IndexOf(r, "show", 202), 0);
    EXPECT_TRUE(Sounds(r).isEmpty()) << Sounds(r).join(' ').toStdString();
    const QStringList errors = Errors(r);
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].contains("audio output")) << errors[0].toStdString();
}

TEST_F(SoundLessons, PersistentMidiPlaysOnAcrossTheElementChange)
{
    AddFile("TUNE.MID", MidiFile({60, 64, 67}, 240));
    for (const bool persistent : {true, false}) {
        const QString name = persistent ? "SKEEP" : "SDROP";
        const QString svx = BuildPages(name, {Concat({Sound(101, "TUNE.MID", 1, false, 80, persistent), Image(102)}),
                                              Concat({Image(202), Pause(203, 1, 0, 1)})});
        const PlayResult r = Play({svx, "--real"}, "wait 6000\nclick 10,10\n");
        ASSERT_EQ(r.status, 0) << r.err.constData();
        if (persistent) {
            // Its end came on the second page, by itself.
            EXPECT_EQ(Sounds(r), QStringList({"101:start", "101:end"}));
            EXPECT_GT(IndexOf(r, "sound", 101, "end"), IndexOf(r, "entity", 200));
        } else {
            // The element change stopped it.
            EXPECT_EQ(IndexOf(r, "sound", 101, "end"), -1);
        }
    }
}

namespace {

// A video record at (100, 100) pixels, 160 x 120, played once with its own sound, the list
// waiting for it.
QJsonArray VideoWithSound(int id, const QString& file)
{
    QString ps(160, u' ');
    auto put = [&](int column, int width, const QString& value) {
        ps.replace(column - 1, width, value.rightJustified(width, u' '));
    };
    put(81, 6, "1800");
    put(87, 6, "1500");
    put(93, 6, "1500");
    put(99, 6, "2400");
    put(105, 2, "-1");
    put(107, 10, "0");
    put(119, 2, "-1");
    put(121, 2, "0");
    put(123, 6, "0");
    put(129, 3, "0");
    put(132, 3, "1");
    put(135, 1, "0");
    put(136, 2, "0");
    put(138, 2, "1");
    put(142, 2, "1"); // plays its own sound
    return Record("[VIDEOOBJECT]", id, "Film" + QString::number(id),
                  {"FileName=" + file.leftJustified(12, u' ') + file, "PropertyString=" + ps});
}

} // namespace

TEST_F(SoundLessons, ForcedStopEndsAPersistentMidiFromAnEarlierElement)
{
    // A long tune kept across the element change; the next page's video brings its own
    // sound, which stops every lesson sound, the kept tune too.
    QVector<int> notes;
    for (int i = 0; i < 24; ++i)
        notes << 60 + (i % 12);
    AddFile("TUNE.MID", MidiFile(notes, 480));
    const QString path = root + "src/film.webm";
    QByteArray err;
    ASSERT_EQ(sxtest::RunProgram("gst-launch-1.0",
                                 {"-q", "videotestsrc", "num-buffers=15", "!",
                                  "video/x-raw,width=160,height=120,framerate=15/1", "!", "videoconvert", "!",
                                  "vp8enc", "!", "webmmux", "!", "filesink", "location=" + path},
                                 nullptr, &err),
              0)
        << err.constData();
    files.insert("FILM.WEBM", "film.webm");
    const QString svx = BuildPages("SFORCE", {Concat({Sound(101, "TUNE.MID", 1, false, 80, true), Image(102),
                                                      Pause(103, 1, 0, 1)}),
                                              Concat({Image(202), VideoWithSound(203, "FILM.WEBM"), Image(204)})});
    // The pause waits for the click; by then the tune (12 seconds) has long started.
    const PlayResult r = Play({svx, "--real"}, "wait 5000\nclick 10,10\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    // Still playing when the second element came; stopped when the video started.
    EXPECT_EQ(Sounds(r), QStringList({"101:start", "101:stop", "203:start", "203:end"}));
    const int stop = IndexOf(r, "sound", 101, "stop");
    EXPECT_GT(stop, IndexOf(r, "entity", 200));
    EXPECT_LT(stop, IndexOf(r, "sound", 203, "start"));
    // The list was not waiting on the tune: nothing of the new page was skipped.
    EXPECT_GT(IndexOf(r, "show", 204), stop);
    EXPECT_EQ(r.Summary({"end"}), QStringList({"end:1"}));
    EXPECT_TRUE(Errors(r).isEmpty()) << Errors(r).join('\n').toStdString();
}
