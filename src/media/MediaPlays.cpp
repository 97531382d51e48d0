#include "media/MediaPlays.h"

#include "media/PlayerVolume.h"
#include "media/VideoPlays.h"

#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "display/Display.h"
#include "display/ObjectList.h"
#include "display/Units.h"
#include "engine/EngineObserver.h"
#include "engine/EngineState.h"
#include "objects/MediaClass.h"
#include "objects/controls/ControlRegistry.h"
#include "objects/controls/MediaControls.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

namespace sx {

struct MediaPlays::Play {
    QPointer<QMediaPlayer> player;
    QVideoSink* sink = nullptr;     // owned by the player
    QAudioOutput* output = nullptr; // owned by the player
    QPointer<ClipControl> clip;     // the player element: a video clip's frames are shown here
    int32_t id = 0;
    QString file;
    int playsLeft = 1;              // 0: for ever
    bool playing = false;           // the clip plays (or waits to be started) and reports its end
    bool started = false;           // its start was reported and its end not yet
    bool muted = false;
    int generation = 0;
    QMetaObject::Connection gone;   // the clip's player element is unloaded: the play ends
    bool parked = false;            // the box was moved beyond the window's right edge
    int32_t parkedFrom = 0;         // its left before

    void Report(const char* event) const
    {
        if (Observer().sound)
            Observer().sound(id, file, QString::fromLatin1(event));
    }

    // A play has started once the player plays a file it has loaded.
    void CheckStarted()
    {
        if (!playing || started || !player || player->playbackState() != QMediaPlayer::PlayingState)
            return;
        const QMediaPlayer::MediaStatus s = player->mediaStatus();
        if (s != QMediaPlayer::LoadedMedia && s != QMediaPlayer::BufferingMedia && s != QMediaPlayer::BufferedMedia)
            return;
        started = true;
        Report("start");
    }

    // A play ends before its end.
    void Halt()
    {
        if (started)
            Report("stop");
        started = false;
        playing = false;
        ++generation;
        if (player)
            player->pause(); // the last frame stays in the player
    }
};

MediaPlays::MediaPlays() = default;

MediaPlays::~MediaPlays()
{
    for (auto& [id, p] : plays_)
        delete p->player.data();
}

MediaPlays::Play& MediaPlays::PlayOf(int32_t id)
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
    SetOutputVolume(p.output, 1.0f); // a clip plays at full level, times the player's volume
    player->setVideoSink(p.sink);
    p.player = player;
    QObject::connect(p.sink, &QVideoSink::videoFrameChanged, player, [&p](const QVideoFrame& frame) {
        if (!p.playing || !p.clip)
            return;
        const QImage image = frame.toImage();
        if (!image.isNull())
            p.clip->SetFrame(image);
    });
    QObject::connect(player, &QMediaPlayer::playbackStateChanged, player,
                     [&p](QMediaPlayer::PlaybackState) { p.CheckStarted(); });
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
                    Ended(p.id);
            });
        } else {
            p.CheckStarted();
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

bool MediaPlays::Display(MediaClass& media, bool audioOutput)
{
    if (!media.ActionControl)
        throw SxError(ErrObjectNotSet);
    HostedControl& player = *media.ActionControl;
    player.SetProp(QStringLiteral("AutoStart"), 0);
    player.SetShown(false);
    const QString path = GetResource(media.PictureName);
    if (path.isEmpty()) {
        LogError(QStringLiteral("Set_File File does not exist:  ") + media.PictureName +
                     QStringLiteral(" in Display_Object: MEDIAOBJECT"),
                 SxError(ErrFileNotFound));
        media.FileNotFound = -1;
        SetEngineBusy(true);
        return false;
    }
    if (media.StopsOtherAudio)
        StopsOthers(media);

    Play& p = PlayOf(media.ID);
    if (p.playing && p.started)
        p.Report("stop"); // shown again while it plays
    p.file = media.PictureName;
    p.clip = qobject_cast<ClipControl*>(media.ActionControl.data());
    QObject::disconnect(p.gone);
    if (media.ActionControl)
        p.gone = QObject::connect(media.ActionControl.data(), &QObject::destroyed, p.player, [&p] {
            if (!p.playing)
                return;
            p.Halt();
            p.player->stop();
        });
    p.playsLeft = std::max<int>(0, media.PlayVideoTimes);
    p.muted = !media.PlayAudio;
    HostedControl* box = media.PicControl();
    if (p.parked)
        media.oLeft(p.parkedFrom);
    p.parked = false;
    if (audioOutput) {
        p.output->setMuted(p.muted);
        p.player->setAudioOutput(p.output);
    } else {
        p.player->setAudioOutput(nullptr);
    }
    if (p.clip)
        p.clip->SetFrame(QImage());
    media.UsingImage = 0;
    if (media.PictureControl)
        media.PictureControl->SetShown(false);
    player.SetProp(QStringLiteral("AutoStart"), media.AutoPlay ? -1 : 0);

    p.playing = true;
    p.started = false;
    ++p.generation;
    p.player->stop();
    p.player->setSource(QUrl::fromLocalFile(path));
    if (media.AutoPlay)
        p.player->play();
    else
        p.player->pause(); // loaded, its first picture shown, waiting to be started

    if (media.ShouldBeVisible() && box) {
        box->SetEnabledControl(true);
        box->ZOrder();
        box->SetShown(true);
        player.SetShown(true);
        player.ZOrder();
    }
    media.ActionCompleted = TruthValue(!media.WaitUntilComplete);
    media.Displayed = -1;
    return true;
}

// Starting a clip that stops other audio: every other clip on the list is muted, and those
// that are audio stop.
void MediaPlays::StopsOthers(const MediaClass& media)
{
    for (const ObjectPtr& o : ObjectList().List()) {
        auto* other = dynamic_cast<MediaClass*>(o.get());
        if (!other || other->ID == media.ID)
            continue;
        const auto it = plays_.find(other->ID);
        if (it == plays_.end() || it->second->muted)
            continue;
        Play& p = *it->second;
        p.muted = true;
        p.output->setMuted(true);
        if (other->FileIsAudio() && p.playing) {
            p.Halt();
            p.player->stop();
            CheckMedia(other->ID, true);
        }
    }
}

// The end of one play: the next play, or the clip's end check.
void MediaPlays::Ended(int32_t id)
{
    Play& p = PlayOf(id);
    if (p.playsLeft == 0 || p.playsLeft > 1) {
        if (p.playsLeft > 1)
            --p.playsLeft;
        ++p.generation;
        p.player->setPosition(0);
        p.player->play();
        return;
    }
    p.playing = false;
    CheckMedia(id, true);
}

void MediaPlays::Completed(LessonObject& media, bool stopped)
{
    const auto it = plays_.find(media.ID);
    if (it == plays_.end())
        return;
    Play& p = *it->second;
    if (stopped && p.playing) {
        p.playsLeft = 1;
        p.Halt();
    }
    CheckMedia(media.ID, true);
}

// CheckMedia: a clip that no longer plays leaves the screen, or leaves its last picture as
// its still picture; the list goes on when it waits for the clip.
void MediaPlays::CheckMedia(int32_t id, bool fromEvent)
{
    LoggedStep(QStringLiteral("CheckMedia"), [&] {
        Play& p = PlayOf(id);
        ObjectPtr o = ObjectList().itemById(id);
        auto* media = dynamic_cast<MediaClass*>(o.get());
        if (!media || p.playing)
            return;
        if (!media->ActionControl)
            return;
        HostedControl& player = *media->ActionControl;
        HostedControl* box = media->PicControl();
        QWidget* window = Controls().Window();
        const int32_t beyond = CLng(PixelsToTwips(window ? window->width() : 0)) + 1000;
        auto park = [&] {
            if (box && !p.parked) {
                p.parked = true;
                p.parkedFrom = media->oLeft();
                media->oLeft(beyond);
            }
            player.SetShown(false);
        };
        if (!media->RemainAfterPlay) {
            park();
        } else if (media->ShouldBeVisible() && player.Prop(QStringLiteral("ShowControls"), 0).toInt() == 0 && box) {
            // What the learner saw last stays as the still picture, where the box was.
            if (auto* still = qobject_cast<ImageControl*>(media->PictureControl.data())) {
                const QImage last = box->isVisible() && window ? window->grab(box->geometry()).toImage() : QImage();
                still->Move(box->Left(), box->Top(), box->Width(), box->Height());
                still->SetPicture(last);
                still->ZOrder();
                still->SetShown(true);
                still->SetEnabledControl(false);
            }
            park();
            media->UsingImage = -1;
        }
        p.player->stop();
        media->ActionCompleted = -1;
        if (fromEvent && media->WaitUntilComplete)
            ContinueAfter(id);
    });
}

// The platform cannot play the file: the lesson treats it as a missing file.
void MediaPlays::Failed(int32_t id, const QString& why)
{
    Play& p = PlayOf(id);
    LogError(QStringLiteral("Display_Object: the media file ") + p.file + QStringLiteral(" cannot be played"),
             ErrDeviceIO, why.isEmpty() ? QStringLiteral("The file could not be decoded") : why);
    p.Halt();
    p.player->stop();
    ObjectPtr o = ObjectList().itemById(id);
    if (auto* media = dynamic_cast<MediaClass*>(o.get())) {
        if (media->ActionControl)
            media->ActionControl->SetShown(false);
        if (HostedControl* box = media->PicControl())
            box->SetShown(false);
    }
    ContinueAsMissing(id);
}

} // namespace sx
