#pragma once
// What the sound, video and media-clip lessons share: a private PulseAudio null sink for
// the run, a picture file, the lesson's files (a sine tone written as WAV, videos encoded by
// GStreamer from its test source), one-page lessons, pixel probes of the shots, and the
// trace's sound events and errors read short.
#include "engine/LessonFixture.h"
#include "support/MediaFiles.h"
#include "support/PrivateAudio.h"

#include <QDir>
#include <QImage>

#include <memory>

namespace mediatest {

using namespace enginetest;

using sxtest::SineWav;

class MediaLessonTest : public LessonTest {
protected:
    void SetUp() override
    {
        LessonTest::SetUp();
        audio = std::make_unique<sxtest::PrivateAudio>();
        ASSERT_TRUE(audio->Running()) << audio->Error().toStdString();
        QImage red(40, 30, QImage::Format_RGB32);
        red.fill(Qt::red);
        QDir().mkpath(root + "src");
        red.save(root + "src/pic.png");
        files.insert("PIC.PNG", "pic.png");
    }
    void TearDown() override { audio.reset(); }

    void AddFile(const QString& name, const QByteArray& bytes)
    {
        sxtest::WriteFile(root + "src/" + name.toLower(), bytes);
        files.insert(name, name.toLower());
    }

    // A WebM video of `frames` frames at 15 a second in one of videotestsrc's plain colours.
    void AddVideo(const QString& name, int frames, const QString& pattern)
    {
        const QString path = root + "src/" + name.toLower();
        QByteArray err;
        ASSERT_EQ(sxtest::RunProgram("gst-launch-1.0",
                                     {"-q", "videotestsrc", "num-buffers=" + QString::number(frames),
                                      "pattern=" + pattern, "!", "video/x-raw,width=160,height=120,framerate=15/1",
                                      "!", "videoconvert", "!", "vp8enc", "!", "webmmux", "!", "filesink",
                                      "location=" + path},
                                     nullptr, &err),
                  0)
            << err.constData();
        files.insert(name, name.toLower());
    }

    // A lesson of one page with the list.
    QString BuildPage(const QString& name, const QJsonArray& list)
    {
        QJsonObject lesson = LessonJson(name, {{0, "Root", 0, 1}, {1, "Opt", 10, 3}, {2, "Page", 100, 9, list}});
        lesson.insert("files", files);
        return Build(lesson);
    }

    QColor PixelOf(const QString& shot, int x, int y) const
    {
        const QImage image(root + "shots/" + shot + ".png");
        EXPECT_FALSE(image.isNull()) << shot.toStdString();
        return image.isNull() ? QColor() : image.pixelColor(x, y);
    }

    // The index in the trace of the first event of a kind for an ID (-1 when none); for
    // "input", the first command with that text.
    static int IndexOf(const PlayResult& r, const QString& ev, int id, const QString& event = {})
    {
        for (int i = 0; i < r.events.size(); ++i) {
            const TraceEvent& e = r.events[i];
            if (e.ev() != ev)
                continue;
            if (ev == "input" ? e.o.value("cmd").toString() == event
                              : e.o.value("id").toInteger() == id &&
                                    (event.isEmpty() || e.o.value("event").toString() == event))
                return i;
        }
        return -1;
    }

    // The sound events of the trace as "id:event", in order.
    static QStringList Sounds(const PlayResult& r)
    {
        QStringList out;
        for (const TraceEvent& e : r.Of("sound"))
            out << QString::number(e.o.value("id").toInteger()) + ":" + e.o.value("event").toString();
        return out;
    }
    static QStringList Errors(const PlayResult& r)
    {
        QStringList out;
        for (const TraceEvent& e : r.Of("error"))
            out << e.o.value("proc").toString() + " | " + e.o.value("desc").toString();
        return out;
    }

    std::unique_ptr<sxtest::PrivateAudio> audio;
    QJsonObject files;
};

} // namespace mediatest
