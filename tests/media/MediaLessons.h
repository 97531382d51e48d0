#pragma once
// What the sound and video lessons share: a private PulseAudio null sink for the run, a
// picture file, the lesson's files, and the trace's sound events and errors read short.
#include "engine/LessonFixture.h"
#include "support/PrivateAudio.h"

#include <QDir>
#include <QImage>

#include <memory>

namespace mediatest {

using namespace enginetest;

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
