/*
 * Walks the current list segment one position at a time, shows the objects gathered since
 * PendingFrom in composed batches, and stops the pass at pauses, waiting sounds or media, jumps
 * and loop ends. When the segment runs out, it either starts the wait for the learner's answer or
 * moves the engine to the next list. All of this works on Engine()'s shared fields: CurrentList,
 * CurrentPos, ListEnd, PendingFrom (-1 when nothing is pending), CurrentLoop and the loop-jump
 * fields. g_loops is rebuilt by LoopPreScan on the first pass after ClearLoopTable empties it.
 * Interrupting_Loop and Interrupting_Pause run on the learner's input and leave state that the
 * next pass or timer tick acts on.
 */
#include "engine/ListHandler.h"

#include "data/ObjectRecords.h"
#include "data/Outline.h"
#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "display/ChangeActions.h"
#include "display/Display.h"
#include "display/ObjectList.h"
#include "display/Overlap.h"
#include "display/UndoMasks.h"
#include "engine/EngineObserver.h"
#include "engine/EngineState.h"
#include "engine/EngineTimers.h"
#include "engine/FlowControl.h"
#include "engine/Interactions.h"
#include "engine/Navigation.h"
#include "engine/ObjectListLoading.h"
#include "engine/Options.h"
#include "engine/Responses.h"
#include "engine/RunLoop.h"
#include "objects/ButtonEvents.h"
#include "objects/DividerClass.h"
#include "objects/LabelClass.h"
#include "objects/LessonObject.h"
#include "objects/PauseClass.h"
#include "objects/PendingFeatures.h"
#include "objects/controls/ControlRegistry.h"
#include "objects/controls/HostedControl.h"
#include "platform/Convert.h"
#include "platform/Services.h"
#include "shell/Messages.h"
#include "shell/Preferences.h"
#include "shell/Startup.h"
#include "vars/Conditions.h"
#include "vars/Variables.h"

#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace sx {

// These are declared ahead of the anonymous namespace so that EndOfList can call them; both are
// defined further down in this file.
int ElementRecordType();
void RunResponseHandler();

namespace {

// Filled by LoopPreScan with one record per matched start/end divider pair, in order of their
// start dividers. Because of the placeholder at index 0, a CurrentLoop of 0 means no loop. An
// empty vector tells List_Handler to scan again.
QVector<LoopRecord> g_loops; // index 0 unused while built

const QString kProc = QStringLiteral("List_Handler");

void FormPreview(bool on)
{
    SetKeyPreview(on);
}

// Observer hooks are optional; each is called only when set, and it is given the list the engine
// currently stands on.
void NotifyWait()
{
    if (Observer().wait)
        Observer().wait(Engine().CurrentList);
}

void NotifyList()
{
    if (Observer().list)
        Observer().list(Engine().CurrentList);
}

// Section 5 steps 3 and 4.
void BeginWaitCore()
{
    EngineState& en = Engine();
    // ButtonsLive is set before the controls are enabled, and EngineBusy is cleared afterwards, so
    // the answer controls are live once the wait begins.
    en.ButtonsLive = true;
    ToggleButtons_Enabled(true);
    en.EngineBusy = false;
    // Whole seconds since midnight, from which the response time of this interaction is later
    // measured.
    en.InteractionStart = static_cast<int32_t>(SecondsSinceMidnight(Services::clock().now()));
    if (en.CurrentList == INTERACTION_LIST) {
        const ElementClass& el = CurrentElement();
        // Only interaction lists of an element with a timeout arm TimeoutTimer. TIMEOUT is reset
        // to 0 first. The timer is disabled before its tag and interval change, so a countdown
        // already running starts over. A TimeoutValue of 30 gives 30000 ms.
        if (el.Timeout) {
            IgnoringErrors([&] {
                SetSystemValue(VarTIMEOUT, VarValue::Number(0));
            });
            FormTimer& t = TimeoutTimer();
            t.SetEnabled(false);
            t.Tag = QString::number(en.CurrentID);
            t.SetInterval(CLng(static_cast<double>(el.TimeoutValue) * 1000.0));
            t.SetEnabled(true);
        }
    }
    NotifyWait();
}

// Section 5: the wait for the interaction after the pending objects have been shown.
void BeginWait()
{
    EngineState& en = Engine();
    // The list now waiting will not loop any further, so the table is emptied and rebuilt for
    // whichever list runs next.
    ClearLoopTable();
    if (DisplayState().ScreenFrozen)
        UnfreezeScreen();
    FormPreview(true);
    if (FlowControlVisible())
        FlowControlField(FlowCorrect, ValueByName(QStringLiteral("CORRECTANSWER")).toText());
    // Tab order.
    LoggedStep(kProc, [&] {
        bool first = true;
        bool anyFocus = false;
        int16_t tab = 0;
        // Only field texts, main buttons, radio buttons and check boxes take part. Each control
        // gets strong focus. Focus goes only to the first such object, and only if its control is
        // enabled. Key preview is turned off when that object is a text field.
        if (SegmentCount(en.CurrentList) > 0) {
            for (int p = SegmentFirst(en.CurrentList); p <= SegmentLast(en.CurrentList); ++p) {
                ObjectPtr o = ObjectList().item(p);
                const int k = o->ActionType;
                if (k != KindFieldText && k != KindMainButton && k != KindRadioButton && k != KindCheckBox)
                    continue;
                if (o->ActionControl) {
                    o->ActionControl->setFocusPolicy(Qt::StrongFocus);
                    Q_UNUSED(tab);
                    ++tab;
                    if (first && o->ActionControl->IsEnabledControl()) {
                        o->ActionControl->SetFocusControl();
                        anyFocus = true;
                        if (k == KindFieldText)
                            FormPreview(false);
                    }
                }
                first = false;
            }
        }
        // Here first is still true, which means the segment holds no answer object at all, so key
        // preview stays on.
        if (!anyFocus && first)
            FormPreview(true);
    });
    BeginWaitCore();
}

void LoopStartRule()
{
    EngineState& en = Engine();
    // If no record starts at the current position, CurrentLoop is left as it was. A match stamps
    // the start time that duration loops (mode 0) measure from.
    for (int i = 1; i < g_loops.size(); ++i) {
        if (g_loops[i].LoopStartPos == en.CurrentPos) {
            g_loops[i].LoopStartTime = static_cast<int32_t>(SecondsSinceMidnight(Services::clock().now()));
            en.CurrentLoop = static_cast<int16_t>(i);
            return;
        }
    }
}

// Returns true when the handler jumped back to the loop's start.
void LoopEndRule()
{
    EngineState& en = Engine();
    // Mode 0 goes back while the elapsed time is under the duration: started at 100 s, now 130 s,
    // duration 60 means back. Mode 1 counts down: with LoopTimes 3 the count goes 3→2 (back), 2→1
    // (back), 1→0 (leave, count reset to 3), so there are three passes. Mode 2 always goes back;
    // only Interrupting_Loop leaves it. On leaving, CurrentLoop steps back one index.
    for (int i = 1; i < g_loops.size(); ++i) {
        LoopRecord& r = g_loops[i];
        if (r.LoopEndPos != en.CurrentPos)
            continue;
        bool back = false;
        switch (r.LoopMode) {
        case 0:
            if (TimerSeconds() - static_cast<float>(r.LoopStartTime) < r.LoopDuration)
                back = true;
            else
                en.CurrentLoop -= 1;
            break;
        case 1:
            r.LoopCount -= 1;
            if (r.LoopCount > 0) {
                back = true;
            } else {
                r.LoopCount = r.LoopTimes;
                en.CurrentLoop -= 1;
            }
            break;
        case 2: back = true; break;
        default: break;
        }
        // CurrentPos lands on the start divider, and List_Handler's following increment moves the
        // pass to the object after it. Before that, the objects shown since the start divider are
        // hidden, with Rewinding set around the hiding.
        if (back) {
            en.Rewinding = true;
            en.RewindEnd = en.CurrentPos;
            en.CurrentPos = r.LoopStartPos;
            HideActionsToDivider(r.LoopStartPos, en.RewindEnd);
            en.Rewinding = false;
            // The next pass collects its objects afresh from the one after the start divider;
            // a range still open from this pass would leave them out.
            en.PendingFrom = -1;
        }
        return;
    }
}

void StartPause(PauseClass& pause)
{
    EngineState& en = Engine();
    // The part is unfrozen and any pending objects are shown before the pause, so what precedes
    // the pause is visible while it runs. RichText stays disabled until Interrupting_Pause enables
    // it again.
    UnfreezePart();
    FormPreview(true);
    if (en.PendingFrom != -1)
        ComposedDisplay(true);
    RichText().SetEnabled(false);
    // Every mode tags the event timer "PAUSE". RunningPauseType and Interrupting_Pause test this
    // tag to know a pause is running.
    FormTimer& t = EventTimer();
    switch (pause.PauseMode) {
    case 0:
        t.SetEnabled(false);
        // Mode 0 is a plain timed pause: a duration of 1.5 gives a 1500 ms interval.
        t.SetInterval(CLng(1000.0 * pause.PauseDuration));
        t.Tag = QStringLiteral("PAUSE");
        en.EngineBusy = false;
        t.SetEnabled(true);
        break;
    // Mode 1 arms no timer; only the learner's input ends it.
    case 1:
        t.SetEnabled(false);
        t.Tag = QStringLiteral("PAUSE");
        FormPreview(true);
        en.EngineBusy = false;
        break;
    case 2: {
        // Mode 2 measures from PauseClockStart, which is set the first time a pause is reached (0
        // means unset). If the time has already passed, the engine ticks at once. Otherwise only
        // the remainder is armed, at least 1 ms: duration 10 with 7.2 s elapsed gives 2800 ms.
        const float now = TimerSeconds();
        if (en.PauseClockStart == 0)
            en.PauseClockStart = now;
        const float elapsed = now - en.PauseClockStart;
        t.Tag = QStringLiteral("PAUSE");
        en.EngineBusy = false;
        if (elapsed > pause.PauseDuration) {
            EngineTick();
        } else {
            t.SetEnabled(false);
            t.SetInterval(std::max<int32_t>(1, CLng(1000.0 * (pause.PauseDuration - elapsed))));
            t.SetEnabled(true);
        }
        break;
    }
    default:
        // A mode that names no way to end: nothing is armed; the learner's click or key
        // (by the pause's type) still ends it.
        t.SetEnabled(false);
        t.Tag = QStringLiteral("PAUSE");
        en.EngineBusy = false;
        break;
    }
    if (Observer().pause)
        Observer().pause(pause.PauseType);
}

// Section 1 step 7: nothing is pending at the end of the list.
void EndOfList()
{
    EngineState& en = Engine();
    switch (en.CurrentList) {
    // An empty menu interaction leaves the learner nothing to do, so the lesson ends with a
    // message.
    case MENUINTERACTION_LIST:
        ShowMessage(MSG_NOINTERACTION, MB_ICONINFORMATION, MSGT_INFORMATION);
        End_Lesson();
        return;
    case ACTION_LIST:
        Services::events().processEvents();
        RefreshLiveLabels(1);
        // ListEnd is the segment's first position plus its count minus one: first 40 and count 5
        // give 44. With a count of 0 it is 39, so the next pass runs no objects and comes straight
        // back here for the interaction list.
        en.CurrentList = INTERACTION_LIST;
        en.CurrentPos = SegmentFirst(INTERACTION_LIST);
        en.ListEnd = static_cast<int16_t>(en.CurrentPos + SegmentCount(INTERACTION_LIST) - 1);
        ClearLoopTable();
        NotifyList();
        KickEventTimer();
        return;
    case INTRODUCTION_LIST:
        ClearLoopTable();
        // Type 2 replaces the introduction with the menu action list. Otherwise the option's start
        // time is stamped, unless the option is a no-class one or it is the option at list
        // position 1 that already has a start time.
        if (en.CurrentType == 2) {
            FreezeScreen();
            Remove_List_From_Collection(true, INTRODUCTION_LIST);
            en.CurrentList = MENUACTION_LIST;
            Load_Object_List();
            en.CurrentPos = SegmentFirst(MENUACTION_LIST);
            en.ListEnd = SegmentLast(MENUACTION_LIST);
            NotifyList();
            KickEventTimer();
        } else {
            OptionPtr opt = CurrentOption();
            if (!opt->IsNoClass && !(opt->ListPos == 1 && !opt->StartTime.isEmpty())) {
                opt->StartTime = ShortTime(Services::clock().now().time());
                en.OptionStartTime = opt->StartTime;
            }
            Get_Next_Entity(0, 0);
            KickEventTimer();
        }
        return;
    case MENUACTION_LIST:
        ClearLoopTable();
        Hide_Navigation_Buttons(false);
        en.CurrentList = MENUINTERACTION_LIST;
        en.CurrentPos = SegmentFirst(MENUINTERACTION_LIST);
        en.ListEnd = SegmentLast(MENUINTERACTION_LIST);
        NotifyList();
        KickEventTimer();
        return;
    case RESPONSEACTION_LIST:
        ClearLoopTable();
        // For elements with ExitIf on, the points lost are RUNTOTAL minus SCORE: RUNTOTAL 20 and
        // SCORE 12 give 8, and with ExitValue 5 the lesson ends. If either value cannot be read,
        // lost stays 0 and the lesson goes on with the repeat code and divider.
        if (IsElementType(en.CurrentType)) {
            const LessonPreferences& prefs = Preferences();
            if (prefs.ExitIf) {
                double lost = 0;
                IgnoringErrors([&] {
                    lost = ValueByName(QStringLiteral("RUNTOTAL")).toNumber() -
                           ValueByName(QStringLiteral("SCORE")).toNumber();
                });
                if (lost >= prefs.ExitValue) {
                    ShowMessage(MSG_FORCEEXITLESSON, MB_ICONEXCLAMATION, MSGT_INFORMATION);
                    End_Lesson();
                    return;
                }
            }
            Get_Next_Entity(en.RepeatCode, en.RepeatDividerID);
        } else if (en.ExitEndShown) {
            Get_Next_Entity(StepExit, 0);
        } else {
            Get_Next_Entity(0, 0);
            KickEventTimer();
        }
        return;
    case END_LIST:
        ClearLoopTable();
        FreezeScreen();
        Get_Next_Entity(0, 0);
        return;
    case INTERACTION_LIST: {
        if (FlowControlVisible())
            FlowControlField(FlowCorrect, ValueByName(QStringLiteral("CORRECTANSWER")).toText());
        // A record of type 9 never waits; its responses are handled at once.
        if (ElementRecordType() == 9) {
            RunResponseHandler();
            en.EngineBusy = false;
            return;
        }
        // The wait also happens with an empty interaction segment if any object on the whole list
        // is a visible button, or a visible TX text holding hypertext links.
        bool wait = SegmentCount(INTERACTION_LIST) > 0;
        if (!wait) {
            // An object that cannot say whether it is shown does not keep the lesson waiting.
            for (const ObjectPtr& o : ObjectList().List()) {
                wait = IgnoringErrorsOr(false, [&] {
                    return (IsButton(*o) && o->Visible()) ||
                           (o->ActionType == KindTXText && o->Visible() && RichText().HyperTextCount(*o) > 0);
                });
                if (wait)
                    break;
            }
        }
        if (wait) {
            BeginWaitCore();
            if (DisplayState().ScreenFrozen)
                UnfreezeScreen();
        } else {
            RunResponseHandler();
        }
        return;
    }
    default:
        return;
    }
}

} // namespace

// ---------------------------------------------------------------- seams used above

int ElementRecordType()
{
    // The element record's TYPE field; the outline's type stands for it.
    return Engine().CurrentType;
}

void RunResponseHandler()
{
    Response_Handler(true);
}

// ---------------------------------------------------------------- the loop table

QVector<LoopRecord>& LoopTable() { return g_loops; }
void ClearLoopTable()
{
    // Emptying the table completely, index 0 included, is what makes the next List_Handler pass
    // scan again.
    g_loops.clear();
    Engine().CurrentLoop = 0;
}

void LoopPreScan(int list)
{
    LoggedStep(QStringLiteral("LoopPreScan"), [&] {
        g_loops.clear();
        // For an empty segment the table keeps just this placeholder. Since it is then not empty,
        // it is not scanned again on later passes.
        g_loops.append(LoopRecord{}); // index 0
        if (SegmentCount(list) <= 0) {
            return;
        }
        int open = 0;
        for (int p = SegmentFirst(list); p <= SegmentLast(list); ++p) {
            ObjectPtr o = ObjectList().item(p);
            if (o->ActionType != KindDivider)
                continue;
            auto* d = dynamic_cast<DividerClass*>(o.get());
            if (!d)
                continue;
            // A divider flagged as a loop start is taken as a start even if it is also flagged as
            // an end. LoopCount is the countdown used by mode 1, and LoopTimes is the value it is
            // reset to.
            if (d->LoopStart) {
                LoopRecord r;
                r.LoopStartPos = static_cast<int16_t>(p);
                r.LoopCount = d->LoopTimes;
                r.LoopTimes = d->LoopTimes;
                r.LoopType = d->LoopType;
                r.LoopMode = d->LoopMode;
                r.LoopDuration = d->LoopDuration;
                r.Key1 = d->Key1;
                r.Key2 = d->Key2;
                r.LoopEndPos = -1;
                g_loops.append(r);
                open = static_cast<int>(g_loops.size()) - 1;
            } else if (d->LoopEnd && g_loops.size() > 1 && open > 0) {
                g_loops[open].LoopEndPos = static_cast<int16_t>(p);
                // The record before it becomes the open one.
                int prev = open - 1;
                while (prev > 0 && g_loops[prev].LoopEndPos != -1)
                    --prev;
                open = prev;
            }
        }
        // Starts that never met an end are dropped, and LoopIndex is renumbered to the record's
        // place in the kept table.
        QVector<LoopRecord> kept;
        kept.append(LoopRecord{});
        for (int i = 1; i < g_loops.size(); ++i)
            if (g_loops[i].LoopEndPos != -1)
                kept.append(g_loops[i]);
        for (int i = 1; i < kept.size(); ++i)
            kept[i].LoopIndex = static_cast<int16_t>(i);
        g_loops = kept;
    });
}

bool Interrupting_Loop(int source, const QString& key)
{
    return LoggedOr(QStringLiteral("Interrupting_Loop"), false, [&] {
        EngineState& en = Engine();
        // Source 0 ends loop types 1 and 3. Any other source ends types 1 and 2, and type 4 when
        // the key matches Key1 or Key2.
        if (en.CurrentLoop < 1 || en.CurrentLoop >= g_loops.size())
            return false;
        const LoopRecord& r = g_loops[en.CurrentLoop];
        bool leave = false;
        if (source == 0)
            leave = r.LoopType == 1 || r.LoopType == 3;
        else
            leave = r.LoopType == 1 || r.LoopType == 2 || (r.LoopType == 4 && (key == r.Key1 || key == r.Key2));
        if (!leave)
            return false;
        en.EngineBusy = true;
        // The loop is left by jumping past its end divider: an end at 18 gives 19. List_Handler
        // consumes LoopJumpPending either at the top of its loop or right after a composed
        // display.
        en.LoopJumpTo = static_cast<int16_t>(r.LoopEndPos + 1);
        en.CurrentLoop -= 1;
        en.LoopJumpPending = true;
        return true;
    });
}

int RunningPauseType()
{
    const EngineState& en = Engine();
    // Returns -1 unless the event timer is tagged as a pause and the current position holds a
    // pause object.
    if (EventTimer().Tag != u"PAUSE" || en.CurrentPos < 1 || en.CurrentPos > ObjectList().Count())
        return -1;
    ObjectPtr o = ObjectList().item(en.CurrentPos);
    auto* p = dynamic_cast<PauseClass*>(o.get());
    return p ? p->PauseType : -1;
}

bool Interrupting_Pause(int source, const QString& key)
{
    return LoggedOr(QStringLiteral("Interrupting_Pause"), false, [&] {
        EngineState& en = Engine();
        if (EventTimer().Tag != u"PAUSE" || en.CurrentPos < 1 || en.CurrentPos > ObjectList().Count())
            return false;
        ObjectPtr o = ObjectList().item(en.CurrentPos);
        auto* p = dynamic_cast<PauseClass*>(o.get());
        if (!p)
            return false;
        // The pause types follow the same source and key rules as the loop types in
        // Interrupting_Loop, using PauseKey1 and PauseKey2.
        const int t = p->PauseType;
        bool ends = false;
        if (source == 0)
            ends = t == 1 || t == 3;
        else
            ends = t == 1 || t == 2 || (t == 4 && (key == p->PauseKey1 || key == p->PauseKey2));
        if (!ends)
            return false;
        // Re-enables the RichText that StartPause disabled, then hands on through the event timer.
        RichText().SetEnabled(true);
        en.EngineBusy = true;
        KickEventTimer();
        return true;
    });
}

// ---------------------------------------------------------------- back markers

int FindPreviousDividerPos()
{
    return LoggedOr(QStringLiteral("FindPreviousDividerPos"), 0, [&] {
        const EngineState& en = Engine();
        const int first = SegmentFirst(en.CurrentList);
        if (SegmentCount(en.CurrentList) <= 0 || first <= 0)
            return 0;
        bool passedReal = false;
        // Walks back from the position before the current one. A fake marker counts unless it sits
        // directly before the current position. The first real marker met is skipped and the
        // second is returned: with real markers at 5 and 12 and the current position 20, it
        // returns 5. The result is 0 when there is no such marker.
        for (int p = en.CurrentPos - 1; p >= first; --p) {
            ObjectPtr o = ObjectList().item(p);
            auto* d = dynamic_cast<DividerClass*>(o.get());
            if (!d || !d->BackMarker)
                continue;
            if (d->FakeBackMarker) {
                if (p == en.CurrentPos - 1)
                    continue;
                return p;
            }
            if (!passedReal) {
                passedReal = true;
                continue;
            }
            return p;
        }
        return 0;
    });
}

void HideActionsToDivider(int dividerPos, int endPos)
{
    LoggedStep(QStringLiteral("HideActionsToDivider"), [&] {
        // The mask spans positions 0..endPos, and at least one entry. Positions marked -1 and
        // positions beyond the list's count are left alone.
        DisplayState().MaskArray = QVector<int16_t>(std::max(endPos, 0) + 1, 0);
        SetMaskArray(dividerPos + 1, endPos, false);
        // Walks from the end back to the object after the divider, each object in its own logged
        // step. Labels get their original text back. Objects without a change action are also
        // marked invisible and undisplayed. Visible-kind objects are hidden even though they are
        // not displayable.
        for (int p = endPos; p >= dividerPos + 1; --p) {
            if (p > ObjectList().Count())
                continue;
            if (MaskAt(DisplayState().MaskArray, p) == -1)
                continue;
            ObjectPtr o = ObjectList().item(p);
            LoggedStep(QStringLiteral("HideActionsToDivider"), [&] {
                if (o->IsDisplayable) {
                    if (o->ActionType == KindLabel)
                        static_cast<LabelClass*>(o.get())->RestoreOriginalText();
                    HideObject(p);
                    if (!o->ChangeAction) {
                        o->Visible(false);
                        o->Displayed = 0;
                    }
                } else if (o->ActionType == KindVisible) {
                    HideObject(p);
                }
            });
        }
    });
}

// ---------------------------------------------------------------- sounds

namespace {

// Stops a sound on its control (1: wave or MP3, 2: MIDI); a list waiting for it goes on.
void StopAndGoOn(LessonObject& sound, int control)
{
    Media().StopSoundControl(sound, control);
    // CurrentPos moves one past the object the list stands on, and the next pass starts from
    // there. This is how a pass that ended on a waiting sound goes on.
    if (sound.WaitUntilComplete) {
        Engine().CurrentPos += 1;
        KickEventTimer();
    }
}

} // namespace

void Stop_Sound(bool force)
{
    LoggedStep(QStringLiteral("Stop_Sound"), [&] {
        // The button sound is always stopped. Without force, a persistent current sound keeps
        // playing.
        StopButtonSound();
        // Forced (a button's sound, a video's own sound, the lesson's end), the stop also
        // silences a MIDI sound kept playing across elements.
        // A kept MIDI sound may come from an earlier element: only the list standing on it
        // waits for it.
        if (LessonObject* midi = force ? Media().CurrentMidi() : nullptr) {
            if (ObjectList().PositionOf(midi->ID) == Engine().CurrentPos)
                StopAndGoOn(*midi, 2);
            else
                Media().StopSoundControl(*midi, 2);
        }
        LessonObject* sound = Media().CurrentSound();
        if (!sound)
            return;
        if (!force && sound->PersistentSound)
            return;
        StopAndGoOn(*sound, 1);
    });
}

void Stop_Midi(bool force)
{
    Q_UNUSED(force);
    LoggedStep(QStringLiteral("Stop_Midi"), [&] {
        // A persistent MIDI sound is left playing. Any other is stopped, and a list waiting on it
        // goes on.
        LessonObject* midi = Media().CurrentMidi();
        if (!midi || midi->PersistentSound)
            return;
        StopAndGoOn(*midi, 2);
    });
}

// ---------------------------------------------------------------- conditions

bool ConditionSaysDisplay(int position)
{
    // If the conditions cannot be judged, the object is shown, since true is the fallback.
    return LoggedOr(QStringLiteral("ConditionSaysDisplay"), true, [&] {
        return ConditionsAllowShowing(ObjectList().item(position)->Conditions);
    });
}

// ---------------------------------------------------------------- display

float TimerSeconds()
{
    // The clock for loop durations and pause-mode-2 timing, as float seconds since midnight.
    return static_cast<float>(SecondsSinceMidnight(Services::clock().now()));
}

void DisplayObjectAt(int position, bool noEffect)
{
    Display_Object(position, noEffect);
}

namespace {

// Milliseconds since the process started: its start time in /proc (field 22 of
// /proc/self/stat, in clock ticks after boot) against the boot-time clock; -1 when it
// cannot be read.
qint64 MillisecondsSinceProcessStart()
{
    QFile f(QStringLiteral("/proc/self/stat"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // Fields after the program name (which may hold spaces) start with field 3.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20)
        return -1;
    const double started = fields[19].toDouble() / double(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64((double(now.tv_sec) + double(now.tv_nsec) / 1e9 - started) * 1000.0);
}

// Test seam SORVEX_TEST_FIRST_PICTURE (set: the start-up time a learner waits for): the
// first composed display that leaves the lesson window shown and unfrozen has the window
// painted, writes "first picture: N ms" to standard error (N: milliseconds since the
// process started) and ends the lesson as one left early.
void ReportFirstPicture()
{
    // Both statics are function-local: the variable is read once, and the report is made at most
    // once per process.
    static const bool wanted = qEnvironmentVariableIsSet("SORVEX_TEST_FIRST_PICTURE");
    static bool reported = false;
    if (!wanted || reported || DisplayState().ScreenFrozen)
        return;
    QWidget* window = LessonWindow();
    if (!window || !window->isVisible())
        return;
    reported = true;
    // The repaint comes before the clock is read, so the reported time includes painting the
    // window.
    window->repaint();
    std::fprintf(stderr, "first picture: %lld ms\n", static_cast<long long>(MillisecondsSinceProcessStart()));
    std::fflush(stderr);
    // Outside the list handler, which goes on with the objects it holds.
    QTimer::singleShot(0, [] { End_Lesson(true); });
}

} // namespace

bool ComposedDisplay(bool unfreezeAtEnd)
{
    bool shown = true;
    // The observer sees the pending range, from PendingFrom to CurrentPos, before it is shown.
    if (Observer().composed)
        Observer().composed(Engine().PendingFrom, Engine().CurrentPos);
    Display_Composed_Objects(shown, TruthValue(unfreezeAtEnd));
    // Display_Composed_Objects sets shown. The callers read the result to decide whether a sound
    // or media object holds the pass.
    if (shown)
        ReportFirstPicture();
    return shown;
}

// ---------------------------------------------------------------- the pass

void List_Handler()
{
    EngineState& en = Engine();
    // Nothing runs once the lesson's end was requested or the exit key was pressed.
    if (en.EndRequested || en.ExitKeyPressed)
        return;
    LoggedStep(kProc, [&] {
        if (g_loops.isEmpty())
            LoopPreScan(en.CurrentList);
    });
    // A response action list is skipped entirely when responses are not shown, and goes straight
    // to the end-of-list step.
    bool finished = en.CurrentList == RESPONSEACTION_LIST && Preferences().DontShowResponses;
    while (!finished && en.ListEnd >= 1 && en.CurrentPos <= en.ListEnd) {
        if (en.ExitKeyPressed)
            return;
        // A loop the learner left: go on after its end divider at once, leaving the rest of
        // the pass unshown.
        if (en.LoopJumpPending) {
            en.LoopJumpPending = false;
            en.CurrentPos = en.LoopJumpTo;
            en.PendingFrom = -1;
            continue;
        }
        // PendingFrom marks where the current batch began. It stays there until a composed display
        // or a jump resets it to -1.
        if (en.PendingFrom == -1)
            en.PendingFrom = en.CurrentPos;
        if (ObjectList().Count() < en.CurrentPos) {
            en.CurrentPos += 1;
            continue;
        }
        bool composed = false;
        bool endPass = false;
        bool handedOn = false; // a pause or a jump took over the run
        LoggedStep(kProc, [&] {
            ObjectPtr o = ObjectList().item(en.CurrentPos);
            // AddedBeforeDisplay is true only when no composed display has happened since the list
            // was loaded.
            if (o->ChangeAction)
                o->AddedBeforeDisplay = TruthValue(!en.ComposedSinceLoad);
            // On a response action list, objects tagged with another response ID are passed over.
            // A ResponseID of -1 stands for none.
            const bool otherResponse = en.CurrentList == RESPONSEACTION_LIST && o->ResponseID != -1 &&
                                       o->ResponseID != en.CurrentResponseID;
            if (!otherResponse && ConditionSaysDisplay(en.CurrentPos)) {
                switch (o->ActionType) {
                // A variable object always shows the batch up to it. Images, labels and ipix
                // objects do so only when they wait until complete.
                case KindVariable:
                    ComposedDisplay(true);
                    composed = true;
                    break;
                case KindImage:
                case KindLabel:
                case KindIpix:
                    if (o->WaitUntilComplete) {
                        ComposedDisplay(true);
                        composed = true;
                    }
                    break;
                case KindPause:
                    if (auto* p = dynamic_cast<PauseClass*>(o.get())) {
                        StartPause(*p);
                        handedOn = true;
                        return;
                    }
                    break;
                case KindSpecial:
                    // JumpTargetID is reset before the display, so a value other than -1
                    // afterwards means the display asked for a jump.
                    en.JumpTargetID = -1;
                    ComposedDisplay(true);
                    composed = true;
                    if (en.JumpTargetID != -1) {
                        Get_Next_Entity(StepJump, en.JumpTargetID);
                        handedOn = true;
                        return;
                    }
                    break;
                case KindSound:
                    // A waiting sound ends the pass only if it was shown and its file was found. A
                    // missing file lets the pass go on at once.
                    if (o->WaitUntilComplete) {
                        const bool shown = ComposedDisplay(true);
                        composed = true;
                        if (shown && !o->FileNotFound)
                            endPass = true;
                    }
                    break;
                case KindMedia:
                case KindVideo: {
                    const bool shown = ComposedDisplay(true);
                    composed = true;
                    if (shown && o->WaitUntilComplete && !o->FileNotFound)
                        endPass = true;
                    break;
                }
                case KindDivider: {
                    // An end-of-loop divider decides only the loop and shows nothing. Any other
                    // divider shows the batch first, and a loop start then records its start time.
                    if (PartFrozen())
                        UnfreezePart();
                    auto* d = dynamic_cast<DividerClass*>(o.get());
                    if (d && d->LoopEnd) {
                        LoopEndRule();
                    } else {
                        ComposedDisplay(true);
                        composed = true;
                        if (d && d->LoopStart)
                            LoopStartRule();
                    }
                    break;
                }
                default: break;
                }
            }
        });
        if (handedOn)
            return;
        // If the learner left a loop during the display, the pass resumes after the loop's end
        // divider through the event timer.
        if (composed && en.LoopJumpPending) {
            en.LoopJumpPending = false;
            en.CurrentPos = en.LoopJumpTo;
            KickEventTimer();
            return;
        }
        // CurrentPos stays on the waiting sound or media. Stopping it through StopAndGoOn later
        // moves past it.
        if (endPass) {
            en.EngineBusy = false;
            return;
        }
        en.CurrentPos += 1;
    }
    // The list's objects are exhausted.
    LoggedStep(kProc, [&] {
        // With ListEnd 0, the next pass's loop does not run and comes straight here.
        en.CurrentPos = en.ListEnd;
        en.ListEnd = 0;
        if (en.CurrentPos == -2 && en.CurrentList == INTERACTION_LIST && ElementRecordType() != 9)
            en.PendingFrom = 0;
        // If objects are still pending, they are shown without unfreezing, and the end-of-list
        // step is left to the next pass: there PendingFrom is -1, so EndOfList runs. Interaction
        // lists instead begin the wait at once.
        if (en.PendingFrom != -1) {
            ComposedDisplay(false);
            en.PendingFrom = -1;
            en.ComposedSinceLoad = false;
            if (en.CurrentList != INTERACTION_LIST && en.CurrentList != MENUINTERACTION_LIST) {
                KickEventTimer();
            } else {
                BeginWait();
            }
            return;
        }
        EndOfList();
    });
}

} // namespace sx
