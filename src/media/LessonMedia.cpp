/*
 * Plays the lesson's sound objects on three media players (wave, MIDI, MP3), and hands video and
 * media objects to VideoPlays and MediaPlays. DisplayMedia picks a channel by the sound's
 * AudioType, and Play tags the channel with the object's ID and a new generation. The player's
 * signals report start, end and stop to the observer. On a zero timer they also run CheckAudio,
 * which either replays while plays remain or clears the channel, marks the object complete and
 * moves the list on if it waits. Each deferred callback carries the generation it was queued under
 * and does nothing if a later Play, Replay or Clear has changed it. Undecodable files and clicks
 * (Notify) end a play early through the same paths.
 */
#include "media/LessonMedia.h"

#include "media/MediaPlays.h"
#include "media/PlayerVolume.h"
#include "media/VideoPlays.h"
#include "media/VolumeWindow.h"
#include "objects/MediaClass.h"
#include "objects/VideoClass.h"

#include "data/ObjectRecords.h"
#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "display/Display.h"
#include "display/ObjectList.h"
#include "engine/EngineObserver.h"
#include "engine/EngineState.h"
#include "engine/RunLoop.h"
#include "objects/ButtonEvents.h"
#include "objects/FXSndClass.h"
#include "platform/SxError.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace sx {

namespace {

// The shared sound controls of the lesson window.
enum ChannelIndex : int { WaveChannel = 0, MidiChannel = 1, Mp3Channel = 2, ChannelCount = 3 };

// A channel belongs to an object only while tagged is set; ChannelOf and the stop paths test both
// tagged and tag, so an ID left in tag after Clear is never matched.
struct Channel {
    QPointer<QMediaPlayer> player;
    QAudioOutput* output = nullptr; // owned by the player
    bool tagged = false;            // the control plays (or keeps) a sound object
    int32_t tag = 0;                // that object's ID
    QString file;                   // the file as the lesson names it
    bool notify = false;            // the end of a play is reported to CheckAudio
    bool started = false;           // the play's start was reported and its end not yet
    int generation = 0;             // counts the plays, so that late reports are dropped
};

// The lesson's volume (0 to 100, larger values as 100) as the output's level.
float OutputVolume(int soundVolume)
{
    // Example: 150 gives 1.0, -5 gives 0.0, 40 gives 0.4.
    return static_cast<float>(std::clamp(soundVolume, 0, 100)) / 100.0f;
}

void Report(const Channel& c, const char* event)
{
    // With no sound observer installed, nothing is reported.
    if (Observer().sound)
        Observer().sound(c.tag, c.file, QString::fromLatin1(event));
}

} // namespace

// Moves the list handler on only while the object is still the current entry. An object not in the
// list (position below 1) or one the list has already passed is ignored. Example: an object at
// position 5 that ends while CurrentPos is 6 changes nothing.
void ContinueAfter(int32_t id)
{
    const int position = ObjectList().PositionOf(id);
    if (position < 1 || EngineNow().CurrentPos != position)
        return;
    MoveToNextObject();
    KickEventTimer();
}

// Treats an object whose file cannot be played like a missing file: it is marked both missing and
// completed, and the list goes on if it was waiting.
void ContinueAsMissing(int32_t id)
{
    ObjectPtr o = ObjectList().itemById(id);
    if (o->ActionType < 0)
        return;
    o->FileNotFound = -1;
    o->ActionCompleted = -1;
    if (o->WaitUntilComplete)
        ContinueAfter(id);
}

// All playback state behind LessonMedia's pointer. The ObjectPtr slots keep the current sound and
// the current MIDI object alive while their channels play.
struct LessonMedia::Channels {
    Channel ch[ChannelCount];
    ObjectPtr currentSound; // wave or MP3
    ObjectPtr currentMidi;
    ObjectPtr lastStopped; // the sound StopSoundControl took out of its slot
    VideoPlays videos;
    MediaPlays clips;
    // The output count is -1 until WaveOutputDevices first asks the platform; after that it is
    // never refreshed.
    int devices = -1;
    // Ensures the no-device error is logged once per LessonMedia.
    bool noDeviceLogged = false;

    // Builds the channel's player on first use and reuses it afterwards. The player's parent is
    // the application, so the destructor must delete it explicitly.
    QMediaPlayer* Player(int index)
    {
        Channel& c = ch[index];
        if (c.player)
            return c.player;
        auto* player = new QMediaPlayer(QCoreApplication::instance());
        player->setObjectName(index == WaveChannel ? QStringLiteral("FxSound0")
                              : index == MidiChannel ? QStringLiteral("FxSound1")
                                                     : QStringLiteral("MP3Sound0"));
        c.output = new QAudioOutput(player);
        player->setAudioOutput(c.output);
        // The connections use the player as their context, so they are removed along with the
        // player.
        QObject::connect(player, &QMediaPlayer::playbackStateChanged, player,
                         [this, index](QMediaPlayer::PlaybackState) { Started(index); });
        QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player,
                         [this, index](QMediaPlayer::MediaStatus s) {
                             Channel& c = ch[index];
                             // An undecodable file is handled one event-loop turn later, and only
                             // if no newer play has started on the channel since (same
                             // generation).
                             if (s == QMediaPlayer::InvalidMedia && c.tagged) {
                                 const int generation = c.generation;
                                 QTimer::singleShot(0, c.player, [this, index, generation] {
                                     if (ch[index].generation == generation)
                                         Undecodable(index, ch[index].player->errorString());
                                 });
                                 return;
                             }
                             // Any other status, or the end of an untagged play, only rechecks
                             // whether the play has started.
                             if (s != QMediaPlayer::EndOfMedia || !c.tagged) {
                                 Started(index);
                                 return;
                             }
                             // A short file may end before Started saw it playing, so a start is
                             // reported first to keep every end paired with a start.
                             if (!c.started)
                                 Report(c, "start");
                             c.started = false;
                             Report(c, "end");
                             // Once notify is off (after the last play, or after Clear), the end
                             // is still reported, but no check runs.
                             if (!c.notify)
                                 return;
                             // The check runs after the player's own report is over.
                             const int generation = c.generation;
                             QTimer::singleShot(0, c.player, [this, index, generation] {
                                 if (ch[index].generation == generation)
                                     CheckAudio(index, true);
                             });
                         });
        QObject::connect(player, &QMediaPlayer::errorOccurred, player,
                         [this, index](QMediaPlayer::Error, const QString& why) {
                             Channel& c = ch[index];
                             // Errors on a channel that plays no lesson sound are ignored.
                             if (!c.tagged)
                                 return;
                             const int generation = c.generation;
                             QTimer::singleShot(0, c.player, [this, index, generation, why] {
                                 if (ch[index].generation == generation)
                                     Undecodable(index, why);
                             });
                         });
        c.player = player;
        return player;
    }

    // A play has started once the player plays a file it has loaded (the player says it
    // plays before it knows whether it can decode the file).
    void Started(int index)
    {
        Channel& c = ch[index];
        if (!c.tagged || c.started || !c.player || c.player->playbackState() != QMediaPlayer::PlayingState)
            return;
        const QMediaPlayer::MediaStatus s = c.player->mediaStatus();
        if (s != QMediaPlayer::LoadedMedia && s != QMediaPlayer::BufferingMedia && s != QMediaPlayer::BufferedMedia)
            return;
        c.started = true;
        Report(c, "start");
    }

    void Play(int index, const LessonObject& o, const QString& fileName, const QString& path, int volume)
    {
        QMediaPlayer* player = Player(index);
        Channel& c = ch[index];
        // Stopping first and then bumping the generation turns any queued end or error callback of
        // the previous play into a no-op.
        player->stop();
        c.tagged = true;
        c.tag = o.ID;
        c.file = fileName;
        c.notify = true;
        c.started = false;
        ++c.generation;
        SetOutputVolume(c.output, OutputVolume(volume));
        player->setSource(QUrl::fromLocalFile(path));
        player->play();
    }

    // Restarts the same source for the next repetition; the tag and the file stay as they were.
    void Replay(int index)
    {
        Channel& c = ch[index];
        c.started = false;
        ++c.generation;
        c.player->setPosition(0);
        c.player->play();
    }

    // Command 1, an empty file name, notification off, an empty Tag.
    void Clear(int index)
    {
        Channel& c = ch[index];
        c.tagged = false;
        c.notify = false;
        c.started = false;
        ++c.generation;
        if (c.player) {
            c.player->stop();
            // An empty source releases the file the channel held.
            c.player->setSource(QUrl());
        }
    }

    // Stops a play before its end.
    void Stop(int index)
    {
        Channel& c = ch[index];
        // A stop is reported only for a play whose start was reported, so the observer never sees
        // a stop without a start.
        if (c.tagged && c.started)
            Report(c, "stop");
        Clear(index);
    }

    // Checks the channels in wave, MIDI, MP3 order and returns the first one tagged with the ID,
    // or -1.
    int ChannelOf(int32_t id) const
    {
        for (int i = 0; i < ChannelCount; ++i)
            if (ch[i].tagged && ch[i].tag == id)
                return i;
        return -1;
    }

    // Resetting a slot may release the last reference to the object.
    void EmptySlotOf(int32_t id)
    {
        if (currentSound && currentSound->ID == id)
            currentSound.reset();
        if (currentMidi && currentMidi->ID == id)
            currentMidi.reset();
    }

    // CheckAudio (wave and MIDI controls) and the MP3 check: the end of one play.
    void CheckAudio(int index, bool fromEvent)
    {
        LoggedStep(QStringLiteral("CheckAudio"), [&] {
            Channel& c = ch[index];
            if (!c.tagged)
                return;
            ObjectPtr o = ObjectList().itemById(c.tag);
            // For an object with a negative ActionType, only its channel is cleared; its play
            // count and completion are left untouched.
            if (o->ActionType < 0) {
                Clear(index);
                return;
            }
            auto* sound = dynamic_cast<FXSndClass*>(o.get());
            // A PlaySoundTimes of -1 means play for ever and is never counted down. Example: 3
            // becomes 2 and the sound replays; 1 becomes 0 and the check goes on to finish the
            // sound.
            if (sound && sound->PlaySoundTimes != -1)
                sound->PlaySoundTimes -= 1;
            if (sound && (sound->PlaySoundTimes > 0 || sound->PlaySoundTimes == -1)) {
                c.notify = true;
                Replay(index);
                return;
            }
            c.notify = false;
            // The count is restored so that a later showing plays the full number of times.
            if (sound)
                sound->PlaySoundTimes = sound->OriginalPlaySoundTimes;
            // A persistent MIDI sound keeps its channel and its slot, so it stays the current MIDI
            // object after its play; every other sound loses both.
            if (!(index == MidiChannel && o->PersistentSound)) {
                Clear(index);
                EmptySlotOf(o->ID);
            }
            o->ActionCompleted = -1;
            // The list moves on only when the check comes from an end or a notify and the object
            // waits for its sound.
            if (fromEvent && o->WaitUntilComplete)
                ContinueAfter(o->ID);
        });
    }

    // The platform cannot play the file: the lesson treats it as a missing file.
    void Undecodable(int index, const QString& why)
    {
        Channel& c = ch[index];
        // The ID is read before Stop clears the channel's tagging.
        const int32_t id = c.tag;
        LogError(QStringLiteral("Display_Object: the sound file ") + c.file + QStringLiteral(" cannot be played"),
                 ErrDeviceIO, why.isEmpty() ? QStringLiteral("The file could not be decoded") : why);
        Stop(index);
        EmptySlotOf(id);
        // From here the object goes the same way as a file that was not found.
        ContinueAsMissing(id);
    }

    // Sound_Notify: a click or key while the sound plays counts as the end of its play; an
    // MP3 sound is stopped.
    void Notify(LessonObject& sound)
    {
        LoggedStep(QStringLiteral("Sound_Notify"), [&] {
            const int index = ChannelOf(sound.ID);
            if (index < 0)
                return;
            // An MP3 sound is finished at once: it is stopped, its slot emptied and its count
            // restored, with no replay.
            if (index == Mp3Channel) {
                Stop(index);
                EmptySlotOf(sound.ID);
                if (auto* s = dynamic_cast<FXSndClass*>(&sound))
                    s->PlaySoundTimes = s->OriginalPlaySoundTimes;
                sound.ActionCompleted = -1;
                if (sound.WaitUntilComplete)
                    ContinueAfter(sound.ID);
                return;
            }
            // A wave or MIDI player is stopped, but its channel stays tagged. CheckAudio then
            // counts this as one play ended and decides by the play count between a replay and the
            // end.
            Channel& c = ch[index];
            if (c.started)
                Report(c, "stop");
            c.started = false;
            if (c.player)
                c.player->stop();
            CheckAudio(index, true);
        });
    }
};

LessonMedia::LessonMedia() : channels_(std::make_unique<Channels>()) {}

LessonMedia::~LessonMedia()
{
    // A QPointer already cleared by an earlier deletion yields null, which delete ignores.
    for (Channel& c : channels_->ch)
        delete c.player.data();
}

LessonObject* LessonMedia::CurrentSound() { return channels_->currentSound.get(); }
LessonObject* LessonMedia::CurrentMidi() { return channels_->currentMidi.get(); }

void LessonMedia::ShowVolumeWindow() { OpenVolumeWindow(WaveOutputDevices()); }

int LessonMedia::WaveOutputDevices()
{
    // The platform's outputs are counted once, at the first call; later device changes are not
    // seen.
    if (channels_->devices < 0)
        channels_->devices = static_cast<int>(QMediaDevices::audioOutputs().size());
    return channels_->devices;
}

void LessonMedia::StopSoundControl(LessonObject& sound, int control)
{
    Channels& m = *channels_;
    // Control 2 stops only the MIDI channel; any other value stops whichever of the wave and MP3
    // channels is tagged with the sound.
    if (control == 2) {
        if (m.ch[MidiChannel].tagged && m.ch[MidiChannel].tag == sound.ID)
            m.Stop(MidiChannel);
    } else {
        for (int index : {WaveChannel, Mp3Channel})
            if (m.ch[index].tagged && m.ch[index].tag == sound.ID)
                m.Stop(index);
    }
    if (auto* s = dynamic_cast<FXSndClass*>(&sound))
        s->PlaySoundTimes = s->OriginalPlaySoundTimes;
    // The slot is emptied, but the object lives on until the next stop: the caller (the
    // list handler's Stop_Sound) still reads it, and a persistent sound may be held by the
    // slot alone once the object list has let it go.
    ObjectPtr& slot = control == 2 ? m.currentMidi : m.currentSound;
    if (slot.get() == &sound)
        m.lastStopped = std::move(slot);
}

void LessonMedia::StopSound(bool force)
{
    LessonObject* sound = CurrentSound();
    // A persistent sound survives unless force is set; StopMidi below follows the same rule for
    // the MIDI slot.
    if (sound && (force || !sound->PersistentSound))
        StopSoundControl(*sound, 1);
}

void LessonMedia::StopMidi(bool force)
{
    LessonObject* midi = CurrentMidi();
    if (midi && (force || !midi->PersistentSound))
        StopSoundControl(*midi, 2);
}

bool LessonMedia::DisplayMedia(LessonObject& entry, int position, bool& noEffect)
{
    // Videos and media objects return their players' result; kinds other than sounds go to the
    // base MediaPlayback. A sound always returns false.
    if (auto* video = dynamic_cast<VideoClass*>(&entry))
        return channels_->videos.Display(*video, WaveOutputDevices() > 0);
    if (auto* clip = dynamic_cast<MediaClass*>(&entry))
        return channels_->clips.Display(*clip, WaveOutputDevices() > 0);
    auto* sound = dynamic_cast<FXSndClass*>(&entry);
    if (!sound)
        return MediaPlayback::DisplayMedia(entry, position, noEffect);
    Channels& m = *channels_;
    sound->ActionCompleted = 0;
    if (WaveOutputDevices() == 0) {
        // Nothing can be heard: the sound counts as played at once.
        if (!m.noDeviceLogged) {
            m.noDeviceLogged = true;
            LogError(QStringLiteral("Display_Object"), ErrDeviceIO,
                     QStringLiteral("No audio output device: the lesson's sounds are skipped"));
        }
        sound->Displayed = -1;
        sound->ActionCompleted = -1;
        if (sound->WaitUntilComplete) {
            const int32_t id = sound->ID;
            // ContinueAfter runs on a zero timer, after DisplayMedia has returned, and acts only
            // if the sound is still the current entry then.
            QTimer::singleShot(0, QCoreApplication::instance(), [id] { ContinueAfter(id); });
        }
        return false;
    }
    const QString path = GetResource(sound->SoundFileName);
    if (path.isEmpty()) {
        // GetResource also refuses a name that would leave the lesson folder.
        LogError(QStringLiteral("Set_File File does not exist:  ") + sound->SoundFileName +
                     QStringLiteral(" in Display_Object"),
                 SxError(ErrFileNotFound));
        // The sound is marked missing; nothing plays and the channels are left as they were.
        sound->FileNotFound = -1;
        SetEngineBusy(true);
        return false;
    }
    // The slot must hold the ObjectPtr that owns this sound. The entry at the position is used
    // when it is this sound; otherwise the list is searched by ID.
    ObjectPtr self = ObjectList().item(position);
    if (self.get() != sound)
        self = ObjectList().itemById(sound->ID);
    // AudioType 1 selects the MIDI channel, 2 the MP3 channel, and any other value the wave
    // channel.
    if (sound->AudioType == 1) {
        // A different MIDI object that is replaced is marked completed here, because Stop clears
        // its channel and its end will never be reported.
        if (m.currentMidi && m.currentMidi.get() != sound)
            m.currentMidi->ActionCompleted = -1;
        m.Stop(MidiChannel);
        m.currentMidi = self;
        m.Play(MidiChannel, *sound, sound->SoundFileName, path, sound->SoundVolume);
    } else {
        // One wave or MP3 sound at a time: the one playing ends here.
        if (m.currentSound) {
            for (int index : {WaveChannel, Mp3Channel})
                if (m.ch[index].tagged && m.ch[index].tag == m.currentSound->ID)
                    m.Stop(index);
            m.currentSound->ActionCompleted = -1;
        }
        // Only a wave sound (AudioType 0) stops a button's sound.
        if (sound->AudioType == 0)
            StopButtonSound();
        m.currentSound = self;
        m.Play(sound->AudioType == 2 ? Mp3Channel : WaveChannel, *sound, sound->SoundFileName, path,
               sound->SoundVolume);
    }
    // Displayed is set at once, while ActionCompleted stays 0 until the play ends or is notified.
    sound->Displayed = -1;
    return false;
}

void LessonMedia::SoundCompleted(LessonObject& sound) { channels_->Notify(sound); }

void LessonMedia::ClickOnSound(LessonObject& sound) { channels_->Notify(sound); }

void LessonMedia::SoundNotify()
{
    // The current entry is used when it is a sound; otherwise the current wave or MP3 sound is
    // used. A MIDI sound is reached this way only as the current entry.
    ObjectPtr current = ObjectList().item(EngineNow().CurrentPos);
    if (current->ActionType != KindSound)
        current = channels_->currentSound;
    if (current)
        channels_->Notify(*current);
}

int LessonMedia::CancelType(const LessonObject& entry)
{
    if (auto* video = dynamic_cast<const VideoClass*>(&entry))
        return video->CancelType;
    if (auto* clip = dynamic_cast<const MediaClass*>(&entry))
        return clip->CancelType;
    // Sounds and all other kinds report 0.
    return 0;
}

void LessonMedia::MediaCompleted(LessonObject& media, bool stopped) { channels_->clips.Completed(media, stopped); }

// A click counts as a stop, so the clip's remaining plays are dropped before its end check.
void LessonMedia::ClickOnMedia(LessonObject& media) { channels_->clips.Completed(media, true); }

bool LessonMedia::VideoNotifying(const LessonObject& video) { return channels_->videos.Notifying(video); }

// Stopping a video and its completion both cut the video short the same way.
void LessonMedia::StopVideo(LessonObject& video) { channels_->videos.CutShort(video); }

void LessonMedia::VideoCompleted(LessonObject& video) { channels_->videos.CutShort(video); }

} // namespace sx
