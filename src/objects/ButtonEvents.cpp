/*
 * Turns the control events of main buttons and image buttons into lesson interactions, and plays
 * the button sounds. Events arrive through RouteButtonEvent, which picks the handlers by the
 * control's set name. Each handler runs inside LoggedStep or LoggedOr and finds its listed object
 * through the control's Tag. A click walks numbered steps, and PressOnCurrent decides whether the
 * list handler's current object (a loop, pause, sound, video or media) takes the click before an
 * interaction is raised. Shared state lives in the ButtonPressRecord singleton: ClickInProgress
 * stops a second click while one is handled and is cleared again on each path after it is set,
 * PressedButtonID marks the mouse-over highlighted main button, and HoveredButtonIndex marks the
 * element shown down. Button sounds use two players made on first use, one for MP3 files and one
 * for all others, and each player's playing flag is cleared when it reaches the stopped state.
 */
#include "objects/ButtonEvents.h"

#include "data/ObjectRecords.h"
#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "display/Display.h"
#include "display/ObjectList.h"
#include "engine/EngineObserver.h"
#include "engine/EngineState.h"
#include "engine/EngineTimers.h"
#include "engine/ListHandler.h"
#include "engine/RunLoop.h"
#include "objects/ImageButtonClass.h"
#include "objects/MainButtonClass.h"
#include "objects/PendingFeatures.h"
#include "objects/WindowEvents.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "shell/PlayerSettings.h"
#include "vars/Variables.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>

namespace sx {

namespace {

// Passes the object's ID as text and a kind code to the window's interaction handling; the kind is
// KindMainButton or KindImageButton here.
void RaiseInteraction(const QString& key, int16_t kind) { WindowEvents().Interaction(key, kind); }

// Runs pending events, such as the repaint after a picture has just been loaded, before the caller
// goes on.
void Yield() { Services::events().processEvents(); }

// The listed object an element's Tag names (nullptr when none).
ObjectPtr ObjectOf(const HostedControl& control)
{
    const QString tag = control.Tag();
    // An element without a Tag names no object, so nothing is looked up.
    if (tag.isEmpty())
        return nullptr;
    ObjectPtr o = ObjectList().item(tag);
    // Objects with a negative ActionType count as not listed, so the handlers see nullptr for
    // them.
    return o && o->ActionType >= 0 ? o : nullptr;
}

// The list handler's current object (nullptr when its position is not a list position).
ObjectPtr CurrentObject()
{
    // Positions are 1-based: only 1 to Count are list positions, so 0, or Count+1 after the last
    // object, gives nullptr.
    const int pos = EngineNow().CurrentPos;
    if (pos < 1 || pos > ObjectList().Count())
        return nullptr;
    ObjectPtr o = ObjectList().item(pos);
    return o && o->ActionType >= 0 ? o : nullptr;
}

// The main button whose ID is PressedButtonID; nullptr when nothing is highlighted or the ID names
// an object that is not a MainButtonClass.
MainButtonClass* HighlightedButton()
{
    const QString& id = ButtonPresses().PressedButtonID;
    if (id.isEmpty())
        return nullptr;
    return dynamic_cast<MainButtonClass*>(ObjectList().item(id).get());
}

// Cycles 4 to 7 count as multi-state: a press toggles cc3DDownFrame between 1 and 2 instead of
// setting it to 1.
bool IsMultiStateCycle(int cycle) { return cycle >= 4 && cycle <= 7; }

// A missing or non-numeric Cycle reads as 0, which is not multi-state.
int CycleOf(const HostedControl& c) { return c.Prop(QStringLiteral("Cycle")).toInt(); }

// The move offsets of a main button's control back to those it was read with.
void RestoreMoves(MainButtonClass& b)
{
    // ActionControl is dereferenced unchecked; every caller checks it first.
    HostedControl& c = *b.ActionControl;
    c.SetProp(QStringLiteral("ImageMoveX"), int(b.OriginalIX));
    c.SetProp(QStringLiteral("ImageMoveY"), int(b.OriginalIY));
    c.SetProp(QStringLiteral("CaptionMoveX"), int(b.OriginalTX));
    c.SetProp(QStringLiteral("CaptionMoveY"), int(b.OriginalTY));
}

// Puts back the cycle and speed the button was read with; SpecialOp 2 follows the Cycle and Speed
// change, as in PressButton.
void RestoreAnimation(MainButtonClass& b)
{
    HostedControl& c = *b.ActionControl;
    c.SetProp(QStringLiteral("Cycle"), int(b.OriginalCycle));
    c.SetProp(QStringLiteral("Speed"), int(b.OriginalSpeed));
    c.SetProp(QStringLiteral("SpecialOp"), 2);
}

// The list handler moves on to the next position and restarts.
void AdvanceListHandler()
{
    // The event timer is stopped and its Tag cleared before the position moves; KickEventTimer
    // then starts it again at the new position.
    EventTimer().SetEnabled(false);
    EventTimer().Tag.clear();
    MoveToNextObject();
    KickEventTimer();
}

bool VideoRefusesClick(LessonObject& current)
{
    // Only a video can refuse a click, and Media decides whether it does.
    return current.ActionType == KindVideo && Media().VideoRefusesClick(current);
}

// Steps 6 to 9 of a press, shared by main and image buttons. `advance`: the button moves
// the list handler on when it cuts the current object short (a "NEXT" or answer
// button); otherwise `interruptCode` is raised. Done: the press was dealt with here.
enum class PressEnd { Done, Continue };
// ClickInProgress is set at step 6 and cleared on every Done return after that; on Continue it
// stays set, and the caller clears it after raising the interaction. The Done returns before it is
// set leave it untouched.
PressEnd PressOnCurrent(LessonObject& button, int buttonType, const QString& value, bool advance,
                        int16_t interruptCode, bool imageButton)
{
    const EngineState& en = EngineNow();
    // While a loop runs, the ClickInProgress guard is skipped, so a click during a loop always
    // reaches Interrupting_Loop.
    const bool loopRuns = en.CurrentLoop != 0;
    ObjectPtr current = CurrentObject();

    // 6. A video that a click may not interrupt; a click already being handled.
    if (current && VideoRefusesClick(*current))
        return PressEnd::Done;
    if (ButtonPresses().ClickInProgress && !loopRuns)
        return PressEnd::Done;
    ButtonPresses().ClickInProgress = true;

    // 7. A running loop takes the click.
    if (loopRuns) {
        const bool left = Interrupting_Loop(0, QString());
        // Interrupting_Loop tells whether the loop was left; when it was and the current object is
        // a pause, the timer is kicked so the list handler resumes.
        if (left && current && current->ActionType == KindPause)
            KickEventTimer();
        ButtonPresses().ClickInProgress = false;
        return PressEnd::Done;
    }

    // 8. A pause, sound, video or media object that the click cuts short.
    // Ending the pause restarted the list handler; the button's own way on replaces that
    // restart, as for keys and hot spots: left running, the list would run on to the
    // next step while a Back or menu choice is still being handled.
    if (current && WindowEvents().ClickInterrupts(*current, buttonType, value)) {
        // The engine is marked busy first, so presses that arrive while this one is handled stop
        // at their EngineBusy checks.
        SetEngineBusy(true);
        EventTimer().SetEnabled(false);
        if (advance)
            AdvanceListHandler();
        else
            RaiseInteraction(QString::number(button.ID), interruptCode);
        ButtonPresses().ClickInProgress = false;
        return PressEnd::Done;
    }

    // 9. Objects the click reaches without cutting them short (image buttons: a video or
    // a sound only; any other object goes on to the interaction).
    if (current) {
        // For example, with a pause as the current object, a main button ends here, while an image
        // button falls through to Continue and raises its interaction.
        const int kind = current->ActionType;
        if (kind == KindVideo) {
            ButtonPresses().ClickInProgress = false;
            return PressEnd::Done;
        }
        if (kind == KindSound) {
            Media().ClickOnSound(*current);
            ButtonPresses().ClickInProgress = false;
            return PressEnd::Done;
        }
        // A media object holds the click only when it waits until complete; otherwise the click
        // goes on to the interaction.
        if (!imageButton && kind == KindMedia && current->WaitUntilComplete) {
            Media().ClickOnMedia(*current);
            ButtonPresses().ClickInProgress = false;
            return PressEnd::Done;
        }
        if (!imageButton && kind == KindPause) {
            ButtonPresses().ClickInProgress = false;
            return PressEnd::Done;
        }
    }
    return PressEnd::Continue;
}

// Every frame of a main button loaded into its control again.
void ReloadFrames(MainButtonClass& b, const QString& context)
{
    // A button with an empty picture list keeps the frames it has.
    if (!b.PictureList.isEmpty())
        b.LoadFrames(context);
}

} // namespace

// ---------------------------------------------------------------- record helpers

QString ReturnKeyString() { return QString(QChar(13)) + QChar(8); }

// Example: in "ButtonResponseValue=5\r\nValue=NEXT\r\n" with key "Value=", the hit at index 14
// follows 'e' and is skipped, and the hit at line start gives "NEXT". The search ignores case. A
// line-start match with no following "\r\n" gives an empty string rather than falling back.
QString ReadButtonKey(const QString& body, const QString& key)
{
    qsizetype s = 0;
    while ((s = body.indexOf(key, s, Qt::CaseInsensitive)) >= 0) {
        if (s == 0 || body[s - 1] == u'\n') {
            const qsizetype from = s + key.size();
            const qsizetype e = body.indexOf(QStringLiteral("\r\n"), from);
            return e < 0 ? QString() : body.mid(from, e - from);
        }
        s += key.size();
    }
    // With no match at a line start, ReadKey may still find the key inside a longer name.
    return ReadKey(body, key);
}

// ---------------------------------------------------------------- PressButton

void PressButton(const QString& id)
{
    LoggedStep(QStringLiteral("PressButton"), [&] {
        // Pressing the highlighted button again does nothing. Otherwise the old highlighted
        // button's animation is put back first. PressedButtonID changes only when the new ID names
        // a main button with a control; if not, the old ID stays even though its animation was
        // restored.
        if (ButtonPresses().PressedButtonID == id)
            return;
        if (MainButtonClass* other = HighlightedButton(); other && other->ActionControl)
            RestoreAnimation(*other);
        auto* b = dynamic_cast<MainButtonClass*>(ObjectList().item(id).get());
        if (!b || !b->ActionControl)
            return;
        HostedControl& c = *b->ActionControl;
        c.SetProp(QStringLiteral("Cycle"), int(b->ButtonFeedbackOrder));
        c.SetProp(QStringLiteral("Speed"), int(b->ButtonFeedbackFrameDelay));
        c.SetProp(QStringLiteral("SpecialOp"), 2);
        ButtonPresses().PressedButtonID = id;
    });
}

// ---------------------------------------------------------------- key clicks

void ButtonClick(LessonObject& button)
{
    HostedControl* c = button.ActionControl.data();
    // A button without a control ignores its key.
    if (!c)
        return;
    if (button.ActionType == KindMainButton) {
        LoggedStep(QStringLiteral("MainButton_MouseUp"), [&] {
            // SpecialOp 1 is set before the release runs, so the key press shows the pressed look.
            c->SetProp(QStringLiteral("SpecialOp"), 1);
        });
        // Runs as a left-button release.
        MainButton_MouseUp(*c, 1, 0, 0, 0);
    } else if (button.ActionType == KindImageButton) {
        FXImage_Click(*c);
    }
}

// ---------------------------------------------------------------- main buttons

void MainButton_KeyDown(HostedControl&, int key, int shift)
{
    LoggedStep(QStringLiteral("MainButton_KeyDown"), [&] {
        WindowEvents().ButtonKey(key, shift);
    });
}

void MainButton_MouseMove(HostedControl& control, int, int, double, double)
{
    // The static flag drops a move that arrives re-entrantly while another is still being handled.
    static bool busy = false;
    if (busy)
        return;
    busy = true;
    LoggedStep(QStringLiteral("MainButton_MouseMove"), [&] {
        WindowEvents().MouseOver(control.Tag());
    });
    busy = false;
}

void MainButton_MouseDown(HostedControl& control, int button, int shift, double x, double y)
{
    // LoggedOr gives false when an error is caught or a file is loading, so the right-button
    // release below runs only for a press that was handled.
    const bool pressed = LoggedOr(QStringLiteral("MainButton_MouseDown"), false, [&] {
        if (DisplayState().FileLoading)
            return false;
        // The highlighted button's moves are put back. When it does not reset on click, the
        // clicked control is left disabled; MouseUp then sets Value 2, reloads frames and enables
        // it again.
        if (MainButtonClass* hb = HighlightedButton(); hb && hb->ActionControl) {
            RestoreMoves(*hb);
            if (!hb->ResetOnClick) {
                control.SetEnabledControl(false);
                ReloadFrames(*hb, QStringLiteral("MainButton_MouseDown"));
                control.SetEnabledControl(false);
            }
        } else if (ButtonPresses().PressedButtonID.isEmpty()) {
            ObjectPtr o = ObjectOf(control);
            auto* b = dynamic_cast<MainButtonClass*>(o.get());
            // The drawn 3D down frame is used only when Ubound_PictureList() is 0.
            if (b && b->Ubound_PictureList() == 0) {
                const QString down = QStringLiteral("cc3DDownFrame");
                // Multi-state: 1 becomes 2 and any other value 1. Otherwise the frame is set to 1
                // and the element's index is kept so MouseUp can set it back to 2.
                if (IsMultiStateCycle(CycleOf(control))) {
                    control.SetProp(down, control.Prop(down).toInt() == 1 ? 2 : 1);
                } else {
                    control.SetProp(down, 1);
                    ButtonPresses().HoveredButtonIndex = int16_t(control.Index());
                }
            }
        }
        // Set from this press; a middle button (3) sets both to false.
        SetSystemValue(VarLEFTMOUSE, VarValue::Boolean(button == 1));
        SetSystemValue(VarRIGHTMOUSE, VarValue::Boolean(button == 2));
        return true;
    });
    // A right press runs its release at once; RouteButtonEvent drops the real right release so it
    // does not run twice.
    if (pressed && button == 2)
        MainButton_MouseUp(control, button, shift, x, y);
}

void MainButton_MouseUp(HostedControl& control, int, int, double, double)
{
    LoggedStep(QStringLiteral("MainButton_MouseUp"), [&] {
        if (DisplayState().FileLoading)
            return;
        const EngineState& en = EngineNow();

        // 1. The pressed look ends.
        if (ButtonPresses().HoveredButtonIndex != -1) {
            // The element is found by set name "MainButton" and the kept index; the index goes
            // back to -1 even when no element is found.
            if (HostedControl* pressed = Controls().Element(QStringLiteral("MainButton"), ButtonPresses().HoveredButtonIndex))
                pressed->SetProp(QStringLiteral("cc3DDownFrame"), 2);
            ButtonPresses().HoveredButtonIndex = -1;
        }
        ObjectPtr o = ObjectOf(control);
        auto* b = dynamic_cast<MainButtonClass*>(o.get());
        // A control disabled by MouseDown is restored here.
        if (!control.IsEnabledControl()) {
            control.SetProp(QStringLiteral("Value"), 2);
            if (b)
                ReloadFrames(*b, QStringLiteral("MainButton_MouseUp"));
            control.SetEnabledControl(true);
        }
        const bool loopRuns = en.CurrentLoop != 0;
        // While buttons are not live or the engine is busy, a multi-state button's Value goes down
        // by one but never below 1; a missing Value reads as 1.
        if (IsMultiStateCycle(CycleOf(control)) && (!en.ButtonsLive || en.EngineBusy)) {
            const int v = control.Prop(QStringLiteral("Value"), 1).toInt();
            if (v > 1)
                control.SetProp(QStringLiteral("Value"), v - 1);
        }

        // 2. Only while the engine waits; only for a listed button.
        if (en.EngineBusy && !loopRuns)
            return;
        Tips().Hide();
        // For an unlisted control, tips are hidden, but no sound plays and no interaction is
        // raised.
        if (!b)
            return;

        // 3. The click sound, unless a key asked for none.
        if (ButtonPresses().SuppressClickSound)
            ButtonPresses().SuppressClickSound = false;
        else
            PlayButtonSound(b->ButtonSound1);

        // 4. The mouse-over highlight ends.
        if (MainButtonClass* hb = HighlightedButton(); hb && hb->ActionControl) {
            // A highlighted button that resets on click gets back its moves and animation. A
            // clicked multi-state button that does not reset only loses its highlight and returns
            // focus to the window.
            if (hb->ResetOnClick) {
                RestoreMoves(*hb);
                RestoreAnimation(*hb);
            } else if (hb == b && IsMultiStateCycle(hb->OriginalCycle)) {
                ButtonPresses().PressedButtonID.clear();
                if (QWidget* w = LessonWindow())
                    w->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
        ButtonPresses().PressedButtonID.clear();

        // 5. A multi-state button that does not answer clicks only changes its state.
        if (!b->RespondToClick && IsMultiStateCycle(CycleOf(control))) {
            if (QWidget* w = LessonWindow())
                w->setFocus(Qt::OtherFocusReason);
            return;
        }

        // 6 to 9. The current object of the list handler.
        const QString value = b->Value.toUpper();
        // Example: ButtonType 2 with Value "next" advances, and ButtonType 2 with "BACK" raises
        // the interrupt code. Type 3 never advances, and every other type always advances.
        const bool advance = (b->ButtonType == 2 && value == u"NEXT") || (b->ButtonType != 2 && b->ButtonType != 3);
        if (PressOnCurrent(*b, b->ButtonType, value, advance, KindMainButton, false) == PressEnd::Done)
            return;

        // 10. The interaction.
        TimeoutTimer().SetEnabled(false);
        RaiseInteraction(QString::number(b->ID), KindMainButton);
        // Clears the flag that PressOnCurrent left set on Continue.
        ButtonPresses().ClickInProgress = false;
    });
}

// ---------------------------------------------------------------- image buttons

void FXImage_MouseDown(HostedControl& control, int, int, double, double)
{
    LoggedStep(QStringLiteral("FXImage_MouseDown"), [&] {
        // Image buttons ignore presses while the engine is busy; main buttons check only
        // FileLoading here.
        if (EngineNow().EngineBusy)
            return;
        auto* b = dynamic_cast<ImageButtonClass*>(ObjectOf(control).get());
        if (!b)
            return;
        control.SetAutoRedraw(true);
        // ButtonClickType 1 toggles: at frame 2 the picture from TemporaryFileName returns with
        // frame 1, otherwise the pressed picture shows with frame 2. Type 0 gets its picture back
        // in MouseUp.
        if (b->ButtonClickType == 1 && b->ButtonFrame == 2) {
            b->LoadPicture(b->TemporaryFileName, QStringLiteral("SorvexForm: FXImage_MouseDown CurrentObject.TemporaryFileName"));
            b->ButtonFrame = 1;
        } else {
            // Without a pressed picture the normal one stays.
            if (!b->mouseClickImage.isEmpty())
                b->LoadPicture(b->mouseClickImage, QStringLiteral("SorvexForm: FXImage_MouseDown CurrentObject.mouseClickImage"));
            b->ButtonFrame = 2;
        }
        Yield();
        if (!b->mouseClickSound.isEmpty())
            PlayButtonSound(b->mouseClickSound);
    });
}

void FXImage_MouseUp(HostedControl& control, int, int, double, double)
{
    LoggedStep(QStringLiteral("FXImage_MouseUp"), [&] {
        if (EngineNow().EngineBusy)
            return;
        auto* b = dynamic_cast<ImageButtonClass*>(ObjectOf(control).get());
        // Only ButtonClickType 0 gets its normal picture back on release; a toggling button keeps
        // the frame MouseDown set.
        if (!b || b->ButtonClickType != 0)
            return;
        control.SetAutoRedraw(true);
        b->LoadPicture(b->TemporaryFileName, QStringLiteral("SorvexForm: FXImage_MouseUp CurrentObject.TemporaryFileName"));
    });
}

void FXImage_Click(HostedControl& control)
{
    LoggedStep(QStringLiteral("FXimage_Click"), [&] {
        const EngineState& en = EngineNow();
        if (en.EngineBusy || DisplayState().FileLoading)
            return;
        Tips().Hide();
        // A click while another is handled is dropped before the object is even looked up.
        if (ButtonPresses().ClickInProgress)
            return;
        ObjectPtr o = ObjectOf(control);
        if (!o)
            return;
        TimeoutTimer().SetEnabled(false);
        // With no current list position, any listed object raises its interaction directly,
        // skipping the ButtonClickType check and leaving ClickInProgress unset.
        if (en.CurrentPos < 1 || en.CurrentPos > ObjectList().Count()) {
            RaiseInteraction(QString::number(o->ID), KindImageButton);
            return;
        }
        auto* b = dynamic_cast<ImageButtonClass*>(o.get());
        // Toggling buttons (type not 0) only change their picture and raise nothing.
        if (!b || b->ButtonClickType != 0)
            return;
        const QString value = b->Value.toUpper();
        const bool advance = (b->ButtonType == 2 && value == u"NEXT") || (b->ButtonType != 2 && b->ButtonType != 3);
        // A type 3 image button interrupts with the main-button code; all others use the
        // image-button code.
        const int16_t code = b->ButtonType == 3 ? int16_t(KindMainButton) : int16_t(KindImageButton);
        if (PressOnCurrent(*b, b->ButtonType, value, advance, code, true) == PressEnd::Done)
            return;
        RaiseInteraction(QString::number(b->ID), KindImageButton);
        ButtonPresses().ClickInProgress = false;
    });
}

// ---------------------------------------------------------------- routing

void RouteButtonEvent(HostedControl& control, const ControlEvent& e)
{
    // Any set other than "MainButton" is handled as an image button.
    if (control.SetName() == u"MainButton") {
        switch (e.kind) {
        case ControlEvent::KeyDown: MainButton_KeyDown(control, e.key, e.shift); break;
        case ControlEvent::MouseMove: MainButton_MouseMove(control, e.button, e.shift, e.x, e.y); break;
        case ControlEvent::MouseDown: MainButton_MouseDown(control, e.button, e.shift, e.x, e.y); break;
        case ControlEvent::MouseUp:
            // A right press has already run as a release.
            if (e.button != 2)
                MainButton_MouseUp(control, e.button, e.shift, e.x, e.y);
            break;
        default: break;
        }
        return;
    }
    switch (e.kind) {
    case ControlEvent::MouseDown: FXImage_MouseDown(control, e.button, e.shift, e.x, e.y); break;
    case ControlEvent::MouseUp: FXImage_MouseUp(control, e.button, e.shift, e.x, e.y); break;
    case ControlEvent::Click:
        // Clicks are made with the left button.
        if (e.button == 1)
            FXImage_Click(control);
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- sounds

namespace {

// QPointer makes a player deleted elsewhere read as null, so it is made again on next use.
struct SoundPlayers {
    QPointer<QMediaPlayer> wave;
    QPointer<QMediaPlayer> mp3;
    ButtonSoundState state;
};

SoundPlayers& Players()
{
    // Made on first use and kept for the life of the program.
    static SoundPlayers players;
    return players;
}

QMediaPlayer* MakePlayer(const QString& name)
{
    // The application owns the player and the player owns its audio output, so both last until the
    // application object goes.
    auto* player = new QMediaPlayer(QCoreApplication::instance());
    player->setObjectName(name);
    auto* output = new QAudioOutput(player);
    player->setAudioOutput(output);
    QObject::connect(player, &QMediaPlayer::errorOccurred, player,
                     [player](QMediaPlayer::Error, const QString& text) {
                         LogError(QStringLiteral("PlayButtonSound ") + player->source().fileName(), ErrDeviceIO, text);
                     });
    // Reaching the stopped state, by stop() or at the end of the file, clears the flag of
    // whichever stored player sent it.
    QObject::connect(player, &QMediaPlayer::playbackStateChanged, player, [player](QMediaPlayer::PlaybackState s) {
        if (s != QMediaPlayer::StoppedState)
            return;
        SoundPlayers& p = Players();
        if (player == p.wave.data())
            p.state.wavePlaying = false;
        else if (player == p.mp3.data())
            p.state.mp3Playing = false;
    });
    return player;
}

QMediaPlayer* WavePlayer()
{
    SoundPlayers& p = Players();
    if (!p.wave)
        p.wave = MakePlayer(QStringLiteral("FxButtonSound"));
    return p.wave;
}

QMediaPlayer* Mp3Player()
{
    SoundPlayers& p = Players();
    if (!p.mp3)
        p.mp3 = MakePlayer(QStringLiteral("ButtonSound"));
    return p.mp3;
}

} // namespace

const ButtonSoundState& ButtonSound() { return Players().state; }

ButtonPressRecord& ButtonPresses()
{
    static ButtonPressRecord s;
    return s;
}

// Assigns a fresh record: no click in progress, no highlighted ID, index -1, and sound not
// suppressed.
void ResetButtonPresses() { ButtonPresses() = ButtonPressRecord{}; }

void PlayButtonSound(const QString& fileName)
{
    LoggedStep(QStringLiteral("PlayButtonSound"), [&] {
        // Sounds stop before the name is checked, so an empty or blank name just stops what plays.
        Stop_Sound(true);
        if (fileName.trimmed().isEmpty())
            return;
        const QString context = QStringLiteral("SorvexForm: PlayButtonSound ") + fileName;
        const QString path = GetResource(fileName);
        if (path.isEmpty()) {
            // When a lesson folder is set and JoinInside gives no path for the name, the error is
            // ErrBadFileName; otherwise it is ErrFileNotFound.
            const bool refused = !Settings().LessonFolder.isEmpty()
                                 && !JoinInside(Settings().LessonFolder, fileName).has_value();
            LogError(QStringLiteral("Set_File File does not exist:  ") + fileName + QStringLiteral(" in ") + context,
                     SxError(refused ? ErrBadFileName : ErrFileNotFound));
            return;
        }
        SoundPlayers& p = Players();
        // ".MP3" anywhere in the name, in any case, picks the MP3 player; for example "intro.mp3"
        // goes there and "click.wav" to the wave player.
        if (fileName.contains(QStringLiteral(".MP3"), Qt::CaseInsensitive)) {
            QMediaPlayer* mp3 = Mp3Player();
            if (p.state.mp3Playing)
                mp3->stop();
            mp3->setSource(QUrl::fromLocalFile(path));
            mp3->play();
            p.state.mp3Playing = true;
        } else {
            QMediaPlayer* wave = WavePlayer();
            // The wave player is stopped and its source emptied before the new file is set, even
            // when that file is the same one.
            wave->stop();
            wave->setSource(QUrl());
            wave->setSource(QUrl::fromLocalFile(path));
            wave->play();
            p.state.wavePlaying = true;
        }
        // The full path is kept for either player.
        p.state.path = path;
    });
}

void StopButtonSound()
{
    LoggedStep(QStringLiteral("StopButtonSound"), [&] {
        SoundPlayers& p = Players();
        // Both flags are cleared whatever their players did; only the wave player also has its
        // source emptied.
        if (p.state.mp3Playing && p.mp3)
            p.mp3->stop();
        p.state.mp3Playing = false;
        if (p.state.wavePlaying && p.wave) {
            p.wave->stop();
            p.wave->setSource(QUrl());
        }
        p.state.wavePlaying = false;
        p.state.path.clear();
    });
}

} // namespace sx
