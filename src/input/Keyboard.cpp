/*
 * Handles the lesson window's key presses. Form_KeyDown passes each key through ordered stages:
 * file loading or exit, a stoppable video, a busy engine, tester shortcuts, and the exit and
 * testing keys. Then, while the engine waits or a loop runs, it tries an object bound to the key
 * (found by FindKeyedObject), an any-key answer, the running loop, or the current pause or media
 * entry. Interrupting_Pause ends a waiting pause, sound, video or media entry, while KeyToLoop and
 * MoveOn hand control back to the loop and the list handler. The only file-level state is the
 * process ID of the notes editor that F7 starts.
 */
#include "input/Keyboard.h"

#include "data/Outline.h"
#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "display/Display.h"
#include "display/ObjectList.h"
#include "display/Overlap.h"
#include "engine/EngineObserver.h"
#include "engine/EngineState.h"
#include "engine/EngineTimers.h"
#include "engine/FlowControl.h"
#include "engine/Interactions.h"
#include "engine/ListHandler.h"
#include "engine/Options.h"
#include "engine/RunLoop.h"
#include "input/KeyNames.h"
#include "input/Mouse.h"
#include "objects/ButtonEvents.h"
#include "objects/PauseClass.h"
#include "objects/PendingFeatures.h"
#include "objects/controls/HostedControl.h"
#include "platform/Services.h"
#include "shell/Forms.h"
#include "shell/PlayerSettings.h"
#include "shell/Preferences.h"
#include "shell/RunParameters.h"
#include "shell/Startup.h"

namespace sx {

namespace {

// The notes editor that F7 started (its process ID; 0 when none).
qint64 g_editorPid = 0;

// Besides a non-zero ID, the process must still be running, so an editor the tester has closed
// counts as none.
bool EditorRunning() { return g_editorPid != 0 && Services::programs().running(g_editorPid); }

// The list handler goes on with the object after the current one (the pause that was
// cut short is over: its timer tag goes, so the tick does not step a second time).
void MoveOn()
{
    MoveToNextObject();
    EventTimer().Tag.clear();
    KickEventTimer();
}

// A key offered to the running loop; true when it left it.
bool KeyToLoop(const QString& keyString)
{
    const EngineState& en = EngineNow();
    const bool left = Interrupting_Loop(1, keyString);
    if (left) {
        const int pos = en.CurrentPos;
        // Only when the entry under the loop is a pause is the event timer stopped and then
        // kicked.
        if (pos >= 1 && pos <= ObjectList().Count() && ObjectList().item(pos)->ActionType == KindPause) {
            EventTimer().SetEnabled(false);
            KickEventTimer();
        }
    }
    // ClickInProgress is cleared whether or not the key left the loop.
    ButtonPresses().ClickInProgress = false;
    return left;
}

// Ctrl+Alt+P: the engine state in a message box.
void Diagnostic()
{
    const EngineState& en = EngineNow();
    // The two flags are shown as -1 for true and 0 for false.
    const QString text = QStringLiteral("Entity %1, list %2, position %3 of %4, pending %5, busy %6, buttons live %7, loop %8")
                             .arg(en.CurrentID)
                             .arg(en.CurrentList)
                             .arg(en.CurrentPos)
                             .arg(en.ListEnd)
                             .arg(en.PendingFrom)
                             .arg(en.EngineBusy ? -1 : 0)
                             .arg(en.ButtonsLive ? -1 : 0)
                             .arg(en.CurrentLoop);
    Services::messages().show(text, QStringLiteral("Engine State"), MsgButtons::Ok, MsgIcon::Information);
}

// F7: the quality-control notes in an editor, started with an argument list.
void OpenNotes()
{
    PlayerSettings& s = Settings();
    // The screen is covered before anything starts, and WaitOnSplash runs at the end even when no
    // new editor is opened.
    Cover().Cover(true);
    // A second editor is not started while the first is still running.
    if (!EditorRunning()) {
        const QString file = s.TempPath + QStringLiteral("QC.TXT");
        // The editor setting is read only while it is empty, and the result is cached in Settings
        // for later presses.
        if (s.TextEditor.isEmpty()) {
            // A setting that cannot be read names no editor: the error is ignored.
            IgnoringErrors([&] { s.TextEditor = ReadStoredSetting(QStringLiteral("TextEditor")).trimmed(); });
        }
        g_editorPid = 0;
        // With no editor named, the file opens with its default program. The ID then stays 0, so
        // the next F7 opens the file again.
        if (s.TextEditor.isEmpty())
            Services::programs().openDocument(file);
        else
            g_editorPid = Services::programs().start(s.TextEditor, {file});
    }
    Cover().WaitOnSplash();
}

} // namespace

// Returns the first visible object whose key strings match. An empty key string, or no match,
// gives the default KeyedObject, whose position is checked against -1.
KeyedObject FindKeyedObject(const QString& keyString)
{
    KeyedObject found;
    if (keyString.isEmpty())
        return found;
    // The lists are searched in this order, and positions within each list ascending, so an
    // earlier list wins over a later one that has the same key.
    for (int list : {FOREGROUND_LIST, INTERACTION_LIST, MENUINTERACTION_LIST}) {
        if (SegmentCount(list) < 1)
            continue;
        for (int p = SegmentFirst(list); p <= SegmentLast(list); ++p) {
            // An entry that cannot answer is passed over: its error is ignored.
            IgnoringErrors([&] {
                ObjectPtr o = ObjectList().item(p);
                if (!o->HasKey)
                    return;
                QString k1, k2;
                if (!o->KeysOf(k1, k2))
                    return;
                if (keyString != k1 && keyString != k2)
                    return;
                if (!o->Visible())
                    return;
                // The ID is passed on as decimal text.
                found.id = QString::number(o->ID);
                found.position = p;
            });
            if (found.position != -1)
                return found;
        }
    }
    return found;
}

// Returns true when the current entry was cut short. Types other than pause, sound, video and
// media, and entries not waiting to complete, give false, and false is also LoggedOr's fallback
// value.
bool Interrupting_Pause(LessonObject& object, int input, int buttonType, const QString& buttonText)
{
    return LoggedOr(QStringLiteral("Interrupting_Pause"), false, [&]() -> bool {
        switch (object.ActionType) {
        case KindPause: {
            auto* p = dynamic_cast<PauseClass*>(&object);
            // Only pause types 1 and 3 give way here.
            if (!p || (p->PauseType != 1 && p->PauseType != 3))
                return false;
            RichText().SetEnabled(true);
            SetEngineBusy(true);
            KickEventTimer();
            return true;
        }
        case KindSound:
            if (!object.WaitUntilComplete)
                return false;
            SetEngineBusy(true);
            Media().SoundCompleted(object);
            return true;
        case KindVideo:
            // buttonType and buttonText matter only for video and media, and only through
            // InterruptVideo.
            if (!object.WaitUntilComplete || !InterruptVideo(input, buttonType, buttonText))
                return false;
            SetEngineBusy(true);
            Media().VideoCompleted(object);
            return true;
        case KindMedia:
            if (!object.WaitUntilComplete || !InterruptVideo(input, buttonType, buttonText))
                return false;
            SetEngineBusy(true);
            // Media is completed twice, first with false and then with true.
            Media().MediaCompleted(object, false);
            Media().MediaCompleted(object, true);
            return true;
        default:
            return false;
        }
    });
}

// The screen stays frozen while the non-background objects and the additions to the background are
// removed, and the lesson ends only after it is unfrozen.
void ExitByKey()
{
    MarkExitKeyPressed();
    FreezeScreen();
    Remove_NonBackground_Objects(true);
    RemoveObjectsAddedToBackground(false);
    UnfreezeScreen();
    End_Lesson(true);
}

// Returns 0 unless the editor started by F7 is still running.
qint64 NotesEditorProcessId() { return EditorRunning() ? g_editorPid : 0; }

void Form_KeyDown(int16_t& keyCode, int16_t shift)
{
    const EngineState& en = EngineNow();
    const PlayerSettings& s = Settings();
    const int key = keyCode;
    // The log label is passed as a lambda, so its text is built only when LoggedStep calls it.
    const bool handled = LoggedStep([&] { return QStringLiteral("SorvexForm.Form_KeyDown ") + QString::number(key); }, [&] {
        // 1. Files are loading or the lesson is ending: Escape abandons a fetch.
        if (DisplayState().FileLoading || en.ExitKeyPressed) {
            if (key == VK_ESCAPE)
                DragState().DownloadAbort = true;
            // Every path through the stages ends with keyCode at 0, so the lesson window's filter
            // swallows each key it hands here.
            keyCode = 0;
            return;
        }
        // 2. A video that a key may stop.
        if (CancelVideoByInput(0)) {
            keyCode = 0;
            return;
        }
        // 3. The engine is busy and keys are not wanted.
        if (en.CurrentLoop == 0 && en.EngineBusy && !s.ExitKeyEnabled) {
            keyCode = 0;
            return;
        }
        // 4. Tester keys.
        if (shift == (CtrlBit | AltBit) && key == 80) {
            keyCode = 0;
            Diagnostic();
            return;
        }
        // Ctrl+Alt+E shows the element name but does not return, so the key goes on through the
        // later stages.
        if (shift == (CtrlBit | AltBit) && key == 69)
            Services::messages().show(CurrentElement().Name, QStringLiteral("Current Element"), MsgButtons::Ok,
                                      MsgIcon::Information);
        // Shift+Ctrl+S opens the volume window.
        if (shift == (ShiftBit | CtrlBit) && key == 83) {
            UpdateOn();
            Media().ShowVolumeWindow();
            UpdateOff();
            keyCode = 0;
            return;
        }
        // 5.
        const QString ks = KeyString(key, shift);
        // 6. The exit key and the keys of lesson testing.
        if (s.ExitKeyEnabled) {
            // The match is on the whole two-character string, so the modifiers must equal the
            // stored ones exactly.
            if (ks == Preferences().ExitKeyValue) {
                keyCode = 0;
                ExitByKey();
                return;
            }
            // Shift+Ctrl+Z turns on the debug display and lets the key continue.
            if (shift == (ShiftBit | CtrlBit) && key == 90) {
                Services::messages().show(QStringLiteral("Debug display is on"), QString(), MsgButtons::Ok,
                                          MsgIcon::Information);
                ShowFlowControl();
            }
            // F11 toggles the outline form. A hidden outline is shown and the key stops there; a
            // shown outline is hidden and the key goes on.
            if (key == VK_F11 && shift == 0 && FlowControlVisible()) {
                if (QWidget* outline = Forms().outline) {
                    if (outline->isHidden()) {
                        outline->show();
                        keyCode = 0;
                        return;
                    }
                    outline->hide();
                }
            }
            if (key == VK_F7 && FlowControlVisible())
                OpenNotes();
        }
        // 7. The engine waits for the learner (or a loop runs).
        if (en.CurrentLoop > 0 || !en.EngineBusy) {
            const KeyedObject kf = FindKeyedObject(ks);
            if (kf.position != -1) {
                ObjectPtr keyed = ObjectList().item(kf.position);
                bool cut = false;
                if (en.CurrentPos >= 1) {
                    ObjectPtr cur = ObjectList().item(en.CurrentPos);
                    if (cur->ActionType == KindVideo) {
                        const int ct = Media().CancelType(*cur);
                        // A current video that waits to complete, with cancel type 0 or 2, blocks
                        // every keyed object. Any other current video is marked with
                        // ActionCompleted -1 before it is interrupted.
                        if (cur->WaitUntilComplete && (ct == 0 || ct == 2)) {
                            keyCode = 0;
                            return;
                        }
                        cur->ActionCompleted = -1;
                    }
                    cut = Interrupting_Pause(*cur, 0);
                }
                if (en.CurrentLoop == 0) {
                    if (cut) {
                        SetEngineBusy(true);
                        EventTimer().SetEnabled(false);
                        // A type-2 main button whose value is not NEXT (compared
                        // case-insensitively) goes through Handle_User_Interaction. Any other
                        // object that cut a pause short just moves on to the next entry.
                        if (keyed->ButtonTypeOf() == 2 && keyed->Value.toUpper() != u"NEXT")
                            Handle_User_Interaction(kf.id, KindMainButton);
                        else
                            MoveOn();
                    } else if (keyed->ActionType == KindMainButton) {
                        // SpecialOp is set to 1 on the control before the click.
                        if (keyed->ActionControl)
                            keyed->ActionControl->SetProp(QStringLiteral("SpecialOp"), 1);
                        ButtonClick(*keyed);
                    } else if (keyed->ActionType == KindHotSpot) {
                        HotSpot_Click(kf.id);
                    } else if (keyed->ActionType == KindImageButton) {
                        ButtonClick(*keyed);
                    }
                } else {
                    // While a loop runs, a keyed object's key is offered to the loop rather than
                    // to the object.
                    KeyToLoop(ks);
                }
                keyCode = 0;
                return;
            }
            // The testing F10 works only when no keyed object claims F10 first.
            if (key == VK_F10 && shift == 0 && s.LaunchedForTesting) {
                keyCode = 0;
                ExitByKey();
                return;
            }
            if (IsElementType() && en.ButtonsLive && CurrentElement().AnyKey == 1) {
                keyCode = 0;
                // Bare Shift, Ctrl or Alt do not answer, but they are still swallowed. For
                // example, key 65 answers with "A", and a code without a name answers with empty
                // text.
                if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU)
                    return;
                AnyKeyInteraction(KeyName(key));
                return;
            }
            // A running loop that a key may leave is left; otherwise the current entry.
            if (en.CurrentLoop > 0 && KeyToLoop(ks)) {
                keyCode = 0;
                return;
            }
            const int pos = en.CurrentPos;
            if (pos >= 1 && pos <= ObjectList().Count()) {
                ObjectPtr cur = ObjectList().item(pos);
                switch (cur->ActionType) {
                case KindPause: {
                    auto* p = dynamic_cast<PauseClass*>(cur.get());
                    // Pause types 1, 2 and 4 are offered the key; other pause types ignore it.
                    if (p && (p->PauseType == 1 || p->PauseType == 2 || p->PauseType == 4))
                        Interrupting_Pause(1, ks); // type 4 ends only on its keys
                    break;
                }
                case KindSound:
                    if (cur->WaitUntilComplete)
                        Media().SoundNotify();
                    break;
                case KindMedia: {
                    const int ct = Media().CancelType(*cur);
                    // Media with cancel type 1 or 2 is completed. Video is not handled at this
                    // point.
                    if (cur->WaitUntilComplete && (ct == 1 || ct == 2))
                        Media().MediaCompleted(*cur, true);
                    break;
                }
                default:
                    break;
                }
            }
            keyCode = 0;
            return;
        }
        // 8. The engine is busy and the exit key is on: only the testing F10 works.
        if (s.ExitKeyEnabled) {
            keyCode = 0;
            if (key == VK_F10 && shift == 0 && s.LaunchedForTesting)
                ExitByKey();
            return;
        }
        keyCode = 0;
    });
    // If the steps failed partway, the key is still swallowed.
    if (!handled)
        keyCode = 0;
}

} // namespace sx
