/*
 * Runs each video object's play in its own QMediaPlayer, created on first use and kept per object
 * id, and paints the sink's frames into the still-picture element. Display sets up a play. Player
 * signals are deferred through zero-delay timers into Ended or Failed, and Ended either replays or
 * finishes the object. Controller bar buttons reach the same play through Button and Resume. A
 * per-play generation number, bumped at each restart or stop, turns any callback queued by an
 * earlier play into a no-op.
 */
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
#include "objects/controls/MediaControls.h"
#include "platform/SxError.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>

namespace sx {

// Lives on the heap behind a unique_ptr, so the references to it that the player's lambdas capture
// stay valid as the map grows.
struct VideoPlays::Play {
    QPointer<QMediaPlayer> player;
    QVideoSink* sink = nullptr;      // owned by the player
    QAudioOutput* output = nullptr;  // owned by the player
    QPointer<HostedControl> video;   // the video element (a black box under the frames)
    QPointer<ImageControl> picture;  // the still-picture element: the frames are shown here
    QPointer<ControllerBar> bar;     // the controller bar, when the video has one
    QMetaObject::Connection barButtons;
    QMetaObject::Connection gone;    // the video element is unloaded: the play ends
    int32_t id = 0;
    QString file;
    // A value of -1 repeats without end, since Ended only counts down positive values.
    int playsLeft = 1;
    bool playing = false;            // a play runs and reports its end
    bool started = false;            // its start was reported and its end not yet
    bool waitingForPlay = false;     // loaded without auto-play: its first frame waits for Play
    // Deferred callbacks compare it with the value they captured and do nothing if it has moved.
    int generation = 0;

    void Report(const char* event) const
    {
        if (Observer().sound)
            Observer().sound(id, file, QString::fromLatin1(event));
    }
};

VideoPlays::VideoPlays() = default;

// Deleting a player also deletes its child sink and output, and drops the connections that use it
// as context.
VideoPlays::~VideoPlays()
{
    for (auto& [id, p] : plays_)
        delete p->player.data();
}

// The player is parented to the application and the sink and output to the player. Its three
// handlers are wired only here, once per id.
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
        // A first frame shown while the video waits for Play is no start yet.
        if (!p.started && p.player->playbackState() == QMediaPlayer::PlayingState) {
            p.started = true;
            p.Report("start");
        }
    });
    // Status handling waits for a zero-delay timer, so Ended and Failed run after the player's
    // signal has returned. The captured generation discards them if the play was restarted or
    // stopped in the meantime.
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
            // A clip that ended before any frame was shown while playing still reports start
            // before its end.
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
    // An empty resource path means a missing file: it is logged, marked with FileNotFound -1, the
    // engine is set busy, and no play is set up.
    if (path.isEmpty()) {
        LogError(QStringLiteral("Set_File File does not exist:  ") + video.PictureName +
                     QStringLiteral(" in Display_Object: VIDEOOBJECT"),
                 SxError(ErrFileNotFound));
        video.FileNotFound = -1;
        SetEngineBusy(true);
        return false;
    }
    Play& p = PlayOf(video.ID);
    if (p.playing && p.started)
        p.Report("stop"); // shown again (after a change) while it plays
    p.file = video.PictureName;
    // PlayVideoTimes 0 counts as one play, 3 gives three plays, and -1 repeats endlessly.
    p.playsLeft = video.PlayVideoTimes == 0 ? 1 : video.PlayVideoTimes;
    p.video = video.ActionControl;
    // The previous element's destroyed handler is dropped first, so only the current video element
    // can stop the play.
    QObject::disconnect(p.gone);
    if (video.ActionControl)
        p.gone = QObject::connect(video.ActionControl.data(), &QObject::destroyed, p.player, [&p] {
            if (!p.playing)
                return;
            if (p.started)
                p.Report("stop");
            p.started = false;
            p.playing = false;
            ++p.generation;
            p.player->stop();
        });
    p.picture = qobject_cast<ImageControl*>(video.PictureControl.data());
    video.UsingImage = 0;
    video.ActionCompleted = 0;
    if (p.video) {
        p.video->SetProp(QStringLiteral("BackColor"), 0);
        p.video->SetShown(true);
        p.video->ZOrder();
    }
    if (p.picture) {
        // The picture is cleared so that no frame from an earlier play shows before the first new
        // one.
        p.picture->SetPicture(QImage());
        p.picture->SetProp(QStringLiteral("BackColor"), 0);
        p.picture->SetShown(true);
        p.picture->ZOrder();
    }
    if (video.PlayAudio && audioOutput) {
        // The video's own sound replaces the lesson's sound.
        Stop_Sound(true);
        // SoundVolume is clamped to 0..255 and scaled to 0..1; for example, 128 gives about 0.502
        // before the player volume multiplies it.
        SetOutputVolume(p.output, static_cast<float>(std::clamp<int>(video.SoundVolume, 0, 255)) / 255.0f);
        p.player->setAudioOutput(p.output);
    } else {
        // With no audio output set, Resume later leaves the lesson's sounds playing.
        p.player->setAudioOutput(nullptr);
    }
    video.PauseState = 0;
    p.playing = true;
    p.started = false;
    p.waitingForPlay = !video.vAutoPlay;
    // Bumping the generation before stop and setSource makes callbacks still queued from the
    // previous source do nothing.
    ++p.generation;
    p.player->stop();
    p.player->setSource(QUrl::fromLocalFile(path));
    if (p.waitingForPlay)
        p.player->pause(); // loads the video and shows its first frame
    else
        p.player->play();
    ShowController(video, p);
    video.Displayed = -1;
    return false;
}

// Returns unless UseVideoControl is set and the controller is a ControllerBar. The Pressed
// connection is remade only when the bar changes, and it captures the id so that Button looks the
// play up afresh.
void VideoPlays::ShowController(VideoClass& video, Play& p)
{
    auto* bar = qobject_cast<ControllerBar*>(video.VideoController());
    if (!video.UseVideoControl || !bar)
        return;
    if (p.bar != bar) {
        QObject::disconnect(p.barButtons);
        const int32_t id = video.ID;
        p.barButtons = QObject::connect(bar, &ControllerBar::Pressed, p.player, [this, id](int button) {
            Button(id, button);
        });
        p.bar = bar;
    }
    video.PlaceController();
    bar->SetProp(QStringLiteral("BorderStyle"), video.ControllerBorderStyle);
    bar->SetShown(true);
    bar->ZOrder();
}

namespace {
const char* const kButtonProcs[] = {"Controller_PrevClick",  "Controller_NextClick", "Controller_PlayClick",
                                    "Controller_PauseClick", "Controller_BackClick", "Controller_StepClick",
                                    "Controller_StopClick"};
} // namespace

// The buttons of the controller bar act on the video's play.
void VideoPlays::Button(int32_t id, int button)
{
    // Checks the range before kButtonProcs is indexed by the button number.
    if (button < 0 || button >= ControllerBar::ButtonCount)
        return;
    LoggedStep(QLatin1String(kButtonProcs[button]), [&] {
        ObjectPtr o = ObjectList().itemById(id);
        auto* video = dynamic_cast<VideoClass*>(o.get());
        const auto it = plays_.find(id);
        // A press on an object that is no longer a video, or has no play, is ignored.
        if (!video || it == plays_.end())
            return;
        Play& p = *it->second;
        QMediaPlayer& player = *p.player;
        switch (button) {
        case ControllerBar::Prev:
            player.setPosition(0);
            break;
        case ControllerBar::Next:
            // Seeks to the last millisecond, or to 0 when the duration is 0 or unknown.
            player.setPosition(std::max<qint64>(0, player.duration() - 1));
            break;
        case ControllerBar::Back:
        case ControllerBar::Step: {
            // One frame back or on.
            const QVariant rate = player.metaData().value(QMediaMetaData::VideoFrameRate);
            // Without a frame rate, 15 fps is assumed: 1000/15 rounds to a 67 ms step, while 25
            // fps gives 40 ms. The target is then clamped to 0..duration.
            const double fps = rate.toDouble() > 0 ? rate.toDouble() : 15.0;
            const qint64 step = std::max<qint64>(1, qRound64(1000.0 / fps));
            const qint64 at = player.position() + (button == ControllerBar::Back ? -step : step);
            player.setPosition(std::clamp<qint64>(at, 0, std::max<qint64>(0, player.duration())));
            break;
        }
        case ControllerBar::Play:
            video->PauseState = 0;
            Resume(*video, p);
            break;
        case ControllerBar::Pause:
            // A second Pause press resumes, as Play does.
            if (!video->PauseState) {
                player.pause();
                video->PauseState = -1;
            } else {
                video->PauseState = 0;
                Resume(*video, p);
            }
            break;
        case ControllerBar::Stop:
            // A later Display of this object then plays it once. CutShort runs the end check at
            // once.
            video->PlayVideoTimes = 0;
            CutShort(*video);
            break;
        default:
            break;
        }
    });
}

// Play: the video's own sound replaces the lesson's sounds; a video whose plays are over
// plays once more.
void VideoPlays::Resume(VideoClass& video, Play& p)
{
    if (video.PlayAudio && p.player->audioOutput())
        Stop_Sound(true);
    p.waitingForPlay = false;
    // A play that has already ended restarts from 0 for one more play under a new generation. A
    // paused or waiting play simply continues.
    if (!p.playing) {
        const QString path = GetResource(video.PictureName);
        if (path.isEmpty())
            return;
        p.playing = true;
        p.started = false;
        p.playsLeft = 1;
        ++p.generation;
        video.UsingImage = 0;
        video.ActionCompleted = 0;
        if (p.video)
            p.video->SetShown(true);
        if (p.picture) {
            p.picture->SetEnabledControl(true);
            p.picture->SetShown(true);
        }
        // The source from Display survives stop, so it is set again only when the player has none.
        if (p.player->mediaStatus() == QMediaPlayer::NoMedia)
            p.player->setSource(QUrl::fromLocalFile(path));
        p.player->setPosition(0);
    }
    p.player->play();
}

bool VideoPlays::Notifying(const LessonObject& video) const
{
    const auto it = plays_.find(video.ID);
    return it != plays_.end() && it->second->playing;
}

void VideoPlays::CutShort(LessonObject& video)
{
    const auto it = plays_.find(video.ID);
    // Only a running play can be cut short. playsLeft 0 makes Ended finish the object, and the
    // generation bump discards any EndOfMedia already queued.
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
        // With playsLeft 2 the count becomes 1 and the clip replays from 0. With 1 it becomes 0,
        // and the object finishes below.
        if (p.playsLeft > 0)
            p.playsLeft -= 1;
        if (p.playsLeft > 0 || p.playsLeft == -1) {
            ++p.generation;
            p.player->setPosition(0);
            p.player->play();
            return;
        }
        p.playing = false;
        p.waitingForPlay = false;
        if (!video->RemainAfterPlay) {
            if (p.picture)
                p.picture->SetShown(false);
            if (p.video)
                p.video->SetShown(false);
            if (p.bar)
                p.bar->SetShown(false);
        } else if (!video->UseVideoControl) {
            // The last decoded frame stays as the still picture.
            if (p.picture) {
                p.picture->SetEnabledControl(false);
                p.picture->ZOrder();
            }
            video->UsingImage = -1;
            if (p.video)
                p.video->SetShown(false);
        }
        // With a controller the video stays as it is, its last frame shown, and its bar's
        // Play plays it again.
        p.player->stop();
        video->ActionCompleted = -1;
        // The list goes on only when it waits for this object.
        if (fromEvent && video->WaitUntilComplete)
            ContinueAfter(id);
    });
}

// The platform cannot play the file: the lesson treats it as a missing file.
void VideoPlays::Failed(int32_t id, const QString& why)
{
    // Logs the player's reason, or a fixed text when it gave none. Ends the play without any end
    // check and hands the object to ContinueAsMissing.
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
