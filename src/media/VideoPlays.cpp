#include "media/VideoPlays.h"
#include "media/PlayerVolume.h"

#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "display/Display.h"
#include "display/ObjectList.h"
#include "engine/EngineObserver.h"
#include "engine/EngineState.h"
#include "engine/ListHandler.h"
#include "objects/VideoClass.h"
#include "objects/controls/HostedControl.h"
#include "platform/SxError.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>

namespace sx {

struct VideoPlays::Play {
    QPointer<QMediaPlayer> player;
    QVideoSink* sink = nullptr;      // owned by the player
    QAudioOutput* output = nullptr;  // owned by the player
    QPointer<HostedControl> video;   // the video element (a black box under the frames)
    QPointer<ImageControl> picture;  // the still-picture element: the frames are shown here
    int32_t id = 0;
    QString file;
    int playsLeft = 1;
    bool playing = false;            // a play runs and reports its end
    bool started = false;            // its start was reported and its end not yet
    int generation = 0;

    void Report(const char* event) const
    {
        if (Observer().sound)
            Observer().sound(id, file, QString::fromLatin1(event));
    }
};

VideoPlays::VideoPlays() = default;

VideoPlays::~VideoPlays()
{
    for (auto& [id, p] : plays_)
        delete p->player.data();
}

VideoPlays::Play& VideoPlays::PlayOf(int32_t id)
{
    std::unique_ptr<Play>& slot = plays_[id];
    if (slot)
        return *slot;
    slot = std::make_unique<Play>();
    Play& p = *slot;
    p.id = id;
    auto* player = new QMediaPlayer(QCoreApplication::instance());
    p.sink = new QVideoSink(player);
    p.output = new QAudioOutput(player);
    player->setVideoSink(p.sink);
    p.player = player;
    QObject::connect(p.sink, &QVideoSink::videoFrameChanged, player, [&p](const QVideoFrame& frame) {
        if (!p.playing || !p.picture)
            return;
        const QImage image = frame.toImage();
        if (image.isNull())
            return;
        p.picture->SetPicture(image);
        if (!p.started) {
            p.started = true;
            p.Report("start");
        }
    });
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [this, &p](QMediaPlayer::MediaStatus s) {
        if (!p.playing)
            return;
        const int generation = p.generation;
        if (s == QMediaPlayer::InvalidMedia) {
            QTimer::singleShot(0, p.player, [this, &p, generation] {
                if (p.generation == generation)
                    Failed(p.id, p.player->errorString());
            });
        } else if (s == QMediaPlayer::EndOfMedia) {
            if (!p.started)
                p.Report("start");
            p.started = false;
            p.Report("end");
            QTimer::singleShot(0, p.player, [this, &p, generation] {
                if (p.generation == generation)
                    Ended(p.id, true);
            });
        }
    });
    QObject::connect(player, &QMediaPlayer::errorOccurred, player, [this, &p](QMediaPlayer::Error, const QString& why) {
        if (!p.playing)
            return;
        const int generation = p.generation;
        QTimer::singleShot(0, p.player, [this, &p, generation, why] {
            if (p.generation == generation)
                Failed(p.id, why);
        });
    });
    return p;
}

bool VideoPlays::Display(VideoClass& video, bool audioOutput)
{
    const QString path = GetResource(video.PictureName);
    if (path.isEmpty()) {
        LogError(QStringLiteral("Set_File File does not exist:  ") + video.PictureName +
                     QStringLiteral(" in Display_Object: VIDEOOBJECT"),
                 SxError(ErrFileNotFound));
        video.FileNotFound = -1;
        SetEngineBusy(true);
        return false;
    }
    Play& p = PlayOf(video.ID);
    p.file = video.PictureName;
    p.playsLeft = video.PlayVideoTimes == 0 ? 1 : video.PlayVideoTimes;
    p.video = video.ActionControl;
    p.picture = qobject_cast<ImageControl*>(video.PictureControl.data());
    video.UsingImage = 0;
    video.ActionCompleted = 0;
    if (p.video) {
        p.video->SetProp(QStringLiteral("BackColor"), 0);
        p.video->SetShown(true);
        p.video->ZOrder();
    }
    if (p.picture) {
        p.picture->SetPicture(QImage());
        p.picture->SetProp(QStringLiteral("BackColor"), 0);
        p.picture->SetShown(true);
        p.picture->ZOrder();
    }
    if (video.PlayAudio && audioOutput) {
        // The video's own sound replaces the lesson's sound.
        Stop_Sound(true);
        SetOutputVolume(p.output, static_cast<float>(std::clamp<int>(video.SoundVolume, 0, 255)) / 255.0f);
        p.player->setAudioOutput(p.output);
    } else {
        p.player->setAudioOutput(nullptr);
    }
    p.playing = true;
    p.started = false;
    ++p.generation;
    p.player->stop();
    p.player->setSource(QUrl::fromLocalFile(path));
    p.player->play();
    video.Displayed = -1;
    return false;
}

bool VideoPlays::Notifying(const LessonObject& video) const
{
    const auto it = plays_.find(video.ID);
    return it != plays_.end() && it->second->playing;
}

void VideoPlays::CutShort(LessonObject& video)
{
    const auto it = plays_.find(video.ID);
    if (it == plays_.end() || !it->second->playing)
        return;
    Play& p = *it->second;
    if (p.started)
        p.Report("stop");
    p.started = false;
    p.playsLeft = 0;
    ++p.generation;
    p.player->pause();
    Ended(p.id, true);
}

// CheckVideo: the end of one play.
void VideoPlays::Ended(int32_t id, bool fromEvent)
{
    LoggedStep(QStringLiteral("CheckVideo"), [&] {
        Play& p = PlayOf(id);
        ObjectPtr o = ObjectList().itemById(id);
        auto* video = dynamic_cast<VideoClass*>(o.get());
        if (!video) {
            p.playing = false;
            p.player->stop();
            return;
        }
        if (p.playsLeft > 0)
            p.playsLeft -= 1;
        if (p.playsLeft > 0 || p.playsLeft == -1) {
            ++p.generation;
            p.player->setPosition(0);
            p.player->play();
            return;
        }
        p.playing = false;
        if (video->RemainAfterPlay && !video->UseVideoControl) {
            // The last decoded frame stays as the still picture.
            if (p.picture) {
                p.picture->SetEnabledControl(false);
                p.picture->ZOrder();
            }
            video->UsingImage = -1;
            if (p.video)
                p.video->SetShown(false);
        } else if (!video->UseVideoControl) {
            if (p.picture)
                p.picture->SetShown(false);
            if (p.video)
                p.video->SetShown(false);
        }
        p.player->stop();
        video->ActionCompleted = -1;
        if (fromEvent && video->WaitUntilComplete)
            ContinueAfter(id);
    });
}

// The platform cannot play the file: the lesson treats it as a missing file.
void VideoPlays::Failed(int32_t id, const QString& why)
{
    Play& p = PlayOf(id);
    LogError(QStringLiteral("Display_Object: the video file ") + p.file + QStringLiteral(" cannot be played"),
             ErrDeviceIO, why.isEmpty() ? QStringLiteral("The file could not be decoded") : why);
    if (p.started)
        p.Report("stop");
    p.playing = false;
    p.started = false;
    ++p.generation;
    p.player->stop();
    if (p.picture)
        p.picture->SetShown(false);
    if (p.video)
        p.video->SetShown(false);
    ContinueAsMissing(id);
}

} // namespace sx
