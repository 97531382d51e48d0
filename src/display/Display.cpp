/*
 * Shows lesson objects on screen. Display_Composed_Objects shows the background and foreground
 * segments once, with an optional split that freezes the screen, then shows the pending positions
 * up to CurrentPos. Display_Object dispatches one object by kind: change actions go to
 * Apply_Change_Event and special actions to RunSpecialAction, and shown objects are registered in
 * the overlap lists. The file also has file lookup and loading (GetResource, Set_File), helpers
 * for sound-control properties, the glide of a redisplayed image, and the special actions. The
 * waits poll events and end on a player-timer shot, the same span of real time, or the exit key.
 * State shared across calls lives in the DisplayStateRecord reached through DisplayState().
 */
#include "display/Display.h"

#include "data/Packages.h"

#include "display/ChangeActions.h"
#include "display/Documents.h"
#include "display/UndoMasks.h"

#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "display/Effects.h"
#include "display/LessonRunner.h"
#include "display/ObjectList.h"
#include "display/Overlap.h"
#include "display/Units.h"
#include "engine/EngineState.h"
#include "objects/BackgroundClass.h"
#include "objects/ImageClass.h"
#include "objects/IpixClass.h"
#include "objects/LabelClass.h"
#include "objects/LessonObject.h"
#include "objects/PendingFeatures.h"
#include "objects/SpecialClass.h"
#include "objects/TXTextClass.h"
#include "objects/VariableActionClass.h"
#include "objects/controls/ControlRegistry.h"
#include "objects/controls/HostedControl.h"
#include "objects/controls/PanoramaControl.h"
#include "platform/Convert.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "shell/Messages.h"
#include "shell/PlayerSettings.h"
#include "vars/Conditions.h"
#include "vars/UserVariables.h"
#include "vars/Variables.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <memory>

namespace sx {

namespace {
// This is the single display state of the process. ResetScreenState resets only some of its
// fields; others, such as CursorCount and FileLoading, keep their values.
DisplayStateRecord g_state;

// Yields once to pending window messages, resting a moment so that a wait does not spin.
void YieldBriefly()
{
    Services::events().processEvents();
    // The 1 ms sleep keeps the poll loops from spinning the processor at full speed.
    QThread::msleep(1);
}

bool FlowControlVisible() { return Runner().FlowControlVisible(); }

void LiftRegionFreeze()
{
    if (PartFrozen())
        UnfreezePart();
}

bool HasDisplayEffect(const HostedControl& c)
{
    // A nonzero DEffect1 or MEffect counts as a display effect. Without either one, the image and
    // label paths switch the effect off and set noEffect.
    return c.Prop(QStringLiteral("DEffect1")).toInt() != 0 || c.Prop(QStringLiteral("MEffect")).toInt() != 0;
}

} // namespace

DisplayStateRecord& DisplayState() { return g_state; }

void ResetScreenState()
{
    // A default-constructed record supplies the starting values, so the defaults are written in
    // one place only.
    const DisplayStateRecord fresh;
    g_state.ScreenFrozen = fresh.ScreenFrozen;
    g_state.BackgroundShown = fresh.BackgroundShown;
    g_state.ForegroundShown = fresh.ForegroundShown;
    g_state.BackgroundSplit = fresh.BackgroundSplit;
    g_state.RedisplayingComposed = fresh.RedisplayingComposed;
    g_state.MaskArray = fresh.MaskArray;
    g_state.HeavyDutyMaskArray = fresh.HeavyDutyMaskArray;
    g_state.LastAddPosition = fresh.LastAddPosition;
}

// ---- waiting ----

void WaitSeconds(double seconds)
{
    // Writing !(seconds > 0) also turns away NaN, besides zero and negative values.
    if (!(seconds > 0))
        return;
    // The end is a shot of the player's timers, so that a run on virtual time does not
    // wait in real time.
    // It also ends after as much real time, whichever comes first.
    const qint64 ms = qint64(seconds * 1000.0);
    // The flag is shared with the timer callback, which holds its own reference, so a shot that
    // comes after the cancel check writes to live memory.
    auto done = std::make_shared<bool>(false);
    const TimerId id = Services::timers().schedule(ms, [done] { *done = true; });
    QElapsedTimer real;
    real.start();
    // For example, 0.25 s becomes 250 ms. The loop ends at the timer shot, at the exit key, or
    // after 250 ms of real time, whichever comes first.
    while (!*done && !EngineNow().ExitKeyPressed && real.elapsed() < ms)
        YieldBriefly();
    // The timer is cancelled only when it has not fired yet.
    if (!*done)
        Services::timers().cancel(id);
}

void EffectWait(LessonObject& entry, bool noEffect)
{
    // With noEffect set there is no wait, and ActionCompleted is left as it is.
    if (noEffect)
        return;
    // The wait runs only for an object that is set to wait and is not yet complete. It lasts at
    // most kEffectWaitMs, counted on the player's timers and on the real clock.
    if (entry.WaitUntilComplete && !entry.ActionCompleted) {
        auto timedOut = std::make_shared<bool>(false);
        const TimerId id = Services::timers().schedule(kEffectWaitMs, [timedOut] { *timedOut = true; });
        QElapsedTimer real;
        real.start();
        while (!entry.ActionCompleted && !*timedOut && real.elapsed() < kEffectWaitMs)
            YieldBriefly();
        if (!*timedOut)
            Services::timers().cancel(id);
    }
    // The flag is cleared so that the next showing starts out incomplete.
    entry.ActionCompleted = 0;
}

// ---- the composed display ----

// ConditionSaysDisplay lives with the list handler.

namespace {

void ShowSegment(int list, int first, int last, bool split, bool noEffectMaskOnly)
{
    (void)list;
    for (int pos = first; pos <= last; ++pos) {
        if (EngineNow().ExitKeyPressed)
            return;
        // In the split passes, only positions whose mask entry is 0 are shown, after
        // MaskAllButLastChange has filled the mask.
        if (noEffectMaskOnly && MaskAt(DisplayState().MaskArray, pos) != 0)
            continue;
        // In a split pass every object gets noEffect true and so appears without its display
        // effect.
        if (split) {
            bool noEffect = true;
            Display_Object(pos, noEffect);
        } else {
            Display_Object(pos);
        }
        // processEvents runs after each object, so objects appear one by one instead of all
        // together at the end.
        Services::events().processEvents();
    }
}

} // namespace

void Display_Composed_Objects(bool& allShown, int16_t unfreezeAtEnd)
{
    const EngineState& en = EngineNow();
    if (en.ExitKeyPressed)
        return;
    LoggedStep(QStringLiteral("Display_Composed_Objects"), [&] {
        // allShown stays true unless the last pending position is a response action that belongs
        // to another response.
        allShown = true;
        MarkComposedSinceLoad();

        // Background, once.
        const int bgFirst = SegmentFirst(BACKGROUND_LIST);
        const int bgLast = SegmentLast(BACKGROUND_LIST);
        // The background is pending when it has not been shown yet and its segment is not empty.
        // It is split only when LessonPreferencePos is nonzero.
        const bool bgPending = !DisplayState().BackgroundShown && SegmentCount(BACKGROUND_LIST) > 0;
        const bool split = bgPending && en.LessonPreferencePos != 0;
        if (bgPending) {
            if (split) {
                // Split order: mask, freeze, show the background up to BackgroundEnd, then the
                // foreground, then the rest of the background. For example, with a segment of
                // 1..20 and BackgroundEnd 12, the first pass shows 1..12 and the last pass shows
                // 13..20.
                MaskAllButLastChange(bgFirst, bgLast);
                DisplayState().BackgroundSplit = true;
                FreezeScreen();
                ShowSegment(BACKGROUND_LIST, bgFirst, std::min<int>(bgLast, en.BackgroundEnd), true, true);
            } else {
                ShowSegment(BACKGROUND_LIST, bgFirst, bgLast, false, false);
            }
        }
        // Foreground, once.
        if (!DisplayState().ForegroundShown) {
            if (SegmentCount(FOREGROUND_LIST) > 0)
                ShowSegment(FOREGROUND_LIST, SegmentFirst(FOREGROUND_LIST), SegmentLast(FOREGROUND_LIST), false, false);
            // The flag is set even when the foreground segment is empty, so the segment is not
            // looked at again until the screen state is reset.
            DisplayState().ForegroundShown = true;
        }
        // The rest of the background.
        if (!DisplayState().BackgroundShown) {
            if (split) {
                ShowSegment(BACKGROUND_LIST, std::max<int>(bgFirst, en.BackgroundEnd + 1), bgLast, true, true);
                DisplayState().BackgroundSplit = false;
            }
            // The flag is set whether or not a background was pending.
            DisplayState().BackgroundShown = true;
        }

        if (QWidget* w = LessonWindow())
            w->setFocus(Qt::OtherFocusReason);

        // The pending range is PendingFrom..CurrentPos. The loop runs only when PendingFrom is
        // above 0.
        const int from = en.PendingFrom;
        const int to = en.CurrentPos;
        for (int pos = from; from > 0 && pos <= to; ++pos) {
            if (en.ExitKeyPressed)
                break;
            const ObjectPtr entry = ObjectList().item(pos);
            bool unfreezeAfter = false;
            bool skipToCheck = false;
            // While frozen, the first pending object unfreezes the screen after it is shown. The
            // one exception is a background at the start of the menu-action segment met during
            // navigation, which is shown with no unfreeze after it.
            if (pos == from && DisplayState().ScreenFrozen) {
                if (en.Navigating && en.CurrentList == MENUACTION_LIST && pos == SegmentFirst(MENUACTION_LIST)
                    && entry->ActionType == KindBackground)
                    skipToCheck = true;
                else
                    unfreezeAfter = true;
            }
            bool skipped = false;
            // On the response list, an entry tied to another response is skipped. An entry with
            // ResponseID -1 is not tied to any response.
            if (!skipToCheck && en.CurrentList == RESPONSEACTION_LIST && entry->ResponseID != -1
                && entry->ResponseID != en.CurrentResponseID) {
                skipped = true;
                if (pos == to)
                    allShown = false;
            }
            if (!skipped && ConditionSaysDisplay(pos)) {
                if (DisplayState().ScreenFrozen) {
                    // While frozen, the screen is unfrozen before this object in several cases:
                    // for the last pending object when unfreezeAtEnd is set; for images or labels
                    // whose control has DMode or MEffect; for sounds that are not persistent or
                    // are waited on; and for any kind other than show/hide, main button, image and
                    // label.
                    bool unfreeze = false;
                    if (pos == to && unfreezeAtEnd)
                        unfreeze = true;
                    const int kind = entry->ActionType;
                    if ((kind == KindImage || kind == KindLabel) && entry->ActionControl) {
                        const HostedControl& c = *entry->ActionControl;
                        if (c.Prop(QStringLiteral("DMode")).toInt() != 0 || c.Prop(QStringLiteral("MEffect")).toInt() != 0)
                            unfreeze = true;
                    } else if (kind == KindSound) {
                        if (!entry->PersistentSound || entry->WaitUntilComplete)
                            unfreeze = true;
                    } else if (kind != KindVisible && kind != KindMainButton && kind != KindImage && kind != KindLabel) {
                        unfreeze = true;
                    }
                    if (unfreeze)
                        UnfreezeScreen();
                }
                // A menu's background met again by navigation is shown as well: only the
                // unfreeze after it is left out (the screen was unfrozen just before it).
                Display_Object(pos);
            }
            if (unfreezeAfter)
                UnfreezeScreen();
        }
    });
    // The pending start is cleared even after a logged error. An exit key pressed before the start
    // returns earlier and leaves PendingFrom as it is.
    ClearPendingFrom();
}

// ---- one entry ----

namespace {

// Registration in the overlap lists and the refresh of see-through objects above.
void Register(LessonObject& entry, int position)
{
    // Hot spots, videos and non-displayable objects take no part in the overlap lists.
    if (!entry.IsDisplayable || entry.ActionType == KindHotSpot || entry.ActionType == KindVideo)
        return;
    FindAboveandBelow(entry, position, 0);
    CheckForIntersection(entry);
    // Buttons above the new object are raised again. Transparent images and labels above it that
    // are shown repaint, so the new object shows through them.
    for (int32_t id : entry.Above.Ids()) {
        const ObjectPtr above = ObjectList().itemById(id);
        if (above->ActionType < 0 || !above->ActionControl)
            continue;
        if (above->ActionType == KindMainButton || above->ActionType == KindImageButton) {
            above->ActionControl->ZOrder();
        } else if ((above->ActionType == KindImage || above->ActionType == KindLabel) && above->ActionControl->IsShown()
                   && above->IsTransparent) {
            above->ActionControl->SetAutoRedraw(true);
            above->ActionControl->Refresh();
            Services::events().processEvents();
        }
    }
}

void UpdateAreaOf(LessonObject& entry)
{
    // Both the old and the new place are the object's current top and left, so only the area the
    // object itself covers is updated.
    Update_Area(entry.ID, entry.oTop(), entry.oLeft(), entry.oTop(), entry.oLeft(), entry.oWidth(), entry.oHeight(), 0);
}

// Image path; false when the file was missing (no registration then).
bool ShowImage(ImageClass& entry, bool& noEffect)
{
    // Notify is turned on only for objects that wait for completion. A transparent picture first
    // has the area beneath it updated.
    HostedControl& c = *entry.ActionControl;
    if (entry.WaitUntilComplete)
        c.SetProp(QStringLiteral("Notify"), true);
    if (c.Prop(QStringLiteral("Transparent")).toInt() != 0)
        UpdateAreaOf(entry);
    c.SetAutoRedraw(true);
    // A nonzero Displayed means the object is shown again. An animated image then glides: its
    // control's current place becomes the target, it is moved back to OriginalLeft/OriginalTop,
    // and Animate_Image moves it after the effect wait.
    const bool redisplay = entry.Displayed != 0;
    int32_t targetTop = 0, targetLeft = 0;
    int16_t missing = 0;
    if (redisplay) {
        if (entry.AnimateImage) {
            targetTop = CLng(c.Top());
            targetLeft = CLng(c.Left());
            c.Move(float(entry.OriginalLeft), float(entry.OriginalTop), c.Width(), c.Height());
        }
        c.SetProp(QStringLiteral("FXEnabled"), true);
        missing = Set_File(SetFileName, &c, entry.PictureName);
    } else {
        c.SetShown(false);
        // On a first showing the effect is enabled unless noEffect is set. A control with no
        // effect settings switches it off and sets noEffect, which the caller and EffectWait then
        // see.
        c.SetProp(QStringLiteral("FXEnabled"), !noEffect);
        if (!HasDisplayEffect(c)) {
            c.SetProp(QStringLiteral("FXEnabled"), false);
            noEffect = true;
        }
        missing = Set_File(SetFileName, &c, entry.PictureName);
        // The control is shown and raised only when the file was found.
        if (!missing) {
            c.SetProp(QStringLiteral("CancelMode"), 4);
            c.SetProp(QStringLiteral("Capture"), 1);
            c.SetShown(true);
            c.ZOrder();
        }
    }
    // For a missing file the engine is marked busy and FileNotFound is set to -1. Returning false
    // keeps Display_Object from registering the object.
    if (missing) {
        SetEngineBusy(true);
        entry.FileNotFound = -1;
        return false;
    }
    EffectWait(entry, noEffect);
    Services::events().processEvents();
    if (redisplay && entry.AnimateImage)
        Animate_Image(entry.ID, entry, targetTop, targetLeft);
    entry.Displayed = -1;
    return true;
}

// Immersive pictures (kind 47). The panorama control has no display effect: its showing
// is complete as soon as it is up. A file that is missing, cannot be read or is no
// panorama is a missing file (Set_File wrote its one log line).
bool ShowIpix(LessonObject& entry, bool& noEffect)
{
    HostedControl& c = *entry.ActionControl;
    auto* view = qobject_cast<PanoramaControl*>(&c);
    int16_t missing = 0;
    if (entry.Displayed) {
        missing = Set_File(SetFileName, &c, entry.PictureName);
        Services::events().processEvents();
    } else {
        c.SetShown(false);
        missing = Set_File(SetFileName, &c, entry.PictureName);
    }
    // A control that is a PanoramaControl but holds no panorama after loading is handled like a
    // missing file. For other controls, only the missing-file result counts.
    if (missing || (view && !view->HasPanorama())) {
        c.SetShown(false);
        SetEngineBusy(true);
        entry.FileNotFound = -1;
        return false;
    }
    // A control parked beyond -10000 twips on the left is brought back by kParkedOffset before it
    // is shown.
    if (c.Left() < -10000)
        c.SetLeft(c.Left() + IpixClass::kParkedOffset);
    c.SetShown(true);
    c.ZOrder();
    // The showing is marked complete at once, so EffectWait returns without waiting.
    entry.ActionCompleted = -1;
    EffectWait(entry, noEffect);
    Services::events().processEvents();
    entry.Displayed = -1;
    return true;
}

void ShowLabel(LabelClass& entry, bool& noEffect)
{
    HostedControl& c = *entry.ActionControl;
    // A picture that fails to load is only logged; the label is still shown.
    if (!entry.PictureName.isEmpty())
        Set_File(SetFilePicture, &c, entry.PictureName, QStringLiteral("Display_Object: LABELOBJECT"));
    entry.SubstituteText();
    const int backStyle = c.Prop(QStringLiteral("BackStyle"), 1).toInt();
    // On a redisplay with back style 0, 2 or 4, the area beneath the label is updated first.
    if (entry.Displayed && (backStyle == 0 || backStyle == 2 || backStyle == 4))
        UpdateAreaOf(entry);
    c.SetProp(QStringLiteral("Overlay"), false);
    c.SetProp(QStringLiteral("PaintNotify"), false);
    c.SetAutoRedraw(true);
    // The label is hidden while it is set up, then shown with or without its effect. FXEnabled is
    // switched off again after the wait.
    c.SetShown(false);
    if (entry.WaitUntilComplete)
        c.SetProp(QStringLiteral("Notify"), true);
    c.SetProp(QStringLiteral("CancelMode"), 4);
    SetCompose(&c);
    c.ZOrder();
    if (!HasDisplayEffect(c))
        noEffect = true;
    c.SetProp(QStringLiteral("FXEnabled"), !noEffect);
    c.SetShown(true);
    Services::events().processEvents();
    EffectWait(entry, noEffect);
    c.SetProp(QStringLiteral("FXEnabled"), false);
    entry.Displayed = -1;
}

} // namespace

void Display_Object(int position, bool& noEffect)
{
    const EngineState& en = EngineNow();
    ObjectPtr entry;
    // The name gains the action's name once an entry has been read, so an error logged later names
    // it.
    const auto proc = [&] {
        return entry ? QStringLiteral("Display_Object Action=") + entry->ActionName : QStringLiteral("Display_Object");
    };
    LoggedStep(proc, [&] {
        if (en.ExitKeyPressed)
            return;
        // An out-of-range position or an empty entry returns quietly, with nothing logged.
        if (position < 1 || position > ObjectList().Count())
            return;
        entry = ObjectList().item(position);
        if (entry->ActionType < 0)
            return;
        if (FlowControlVisible())
            Runner().FlowControlNames(entry->ActionName, QStringLiteral(" "));
        // On the response list an entry takes the current response ID the first time it is shown,
        // so a later showing for another response skips it.
        if (en.CurrentList == RESPONSEACTION_LIST) {
            if (entry->ResponseID != -1 && entry->ResponseID != en.CurrentResponseID)
                return;
            entry->ResponseID = en.CurrentResponseID;
        }
        const int kind = entry->ActionType;
        if (kind == KindPause)
            return;
        if (entry->ChangeAction) {
            // Lifting the region freeze: change actions lift it unless they are backgrounds. Among
            // the other kinds, every non-background that reaches the check below lifts it too.
            if (PartFrozen() && kind != KindBackground)
                UnfreezePart();
            Apply_Change_Event(*entry, noEffect);
            return;
        }
        if (kind == KindDivider)
            return;
        if (kind == KindSpecial) {
            LiftRegionFreeze();
            RunSpecialAction(*entry);
            return;
        }
        // A variable action only evaluates its expressions. It is neither shown nor registered.
        if (kind == KindVariable) {
            auto* v = dynamic_cast<VariableActionClass*>(entry.get());
            if (v)
                DoExpressionEvaluation(v->Expressions, v->NumExpressions);
            return;
        }
        if (kind != KindBackground)
            LiftRegionFreeze();
        auto* label = dynamic_cast<LabelClass*>(entry.get());
        // A label marked Hide only has its text substituted; nothing is shown.
        if (kind == KindLabel && label && entry->Hide) {
            label->SubstituteText();
            return;
        }
        // Cleared before showing, so that EffectWait waits for this showing and not for an earlier
        // one.
        entry->ActionCompleted = 0;
        HostedControl* control = entry->ActionControl.data();

        // Registration is skipped only when the image or panorama path reports a missing file, or
        // when the media playback answers false.
        bool registerIt = true;
        switch (kind) {
        case KindImage:
            if (!entry->PictureName.isEmpty() && control) {
                if (auto* image = dynamic_cast<ImageClass*>(entry.get()))
                    registerIt = ShowImage(*image, noEffect);
            }
            break;
        case KindLabel:
            // A label with a nonzero SpecialType is shown only if it was already displayed or the
            // buttons are live.
            if (label && control && (label->SpecialType == 0 || label->Displayed || en.ButtonsLive))
                ShowLabel(*label, noEffect);
            break;
        case KindMainButton:
            if (control)
                control->SetEnabledControl(true);
            entry->Activate();
            entry->Displayed = -1;
            if (control)
                control->ZOrder();
            break;
        case KindImageButton:
            if (control)
                control->SetEnabledControl(true);
            entry->Activate();
            entry->Displayed = -1;
            break;
        case KindBackground:
            if (control)
                control->SetProp(QStringLiteral("CancelMode"), 4);
            entry->Activate(noEffect);
            entry->Displayed = -1;
            break;
        case KindRadioButton:
        case KindHotSpot:
        case KindCheckBox:
        case KindDragDrop:
            entry->Activate();
            entry->Displayed = -1;
            break;
        case KindFieldText:
            if (control)
                control->ZOrder();
            entry->Activate();
            entry->Displayed = -1;
            UpdateOn();
            break;
        case KindIpix:
            if (!entry->PictureName.isEmpty() && control)
                registerIt = ShowIpix(*entry, noEffect);
            break;
        case KindSound:
        case KindVideo:
        case KindMedia:
            // Sound, video and media have their own display steps in the media playback.
            registerIt = Media().DisplayMedia(*entry, position, noEffect);
            break;
        case KindTXText:
            // Rich text: substitution, the picture beneath, shown (objects/TXTextClass).
            if (auto* text = dynamic_cast<TXTextClass*>(entry.get())) {
                // The frame picture; a missing one is only logged.
                if (!text->PictureName.isEmpty())
                    Set_File(SetFilePicture, text->ActionControl.data(), text->PictureName,
                             QStringLiteral("Display_Object: TXTEXTOBJECT"));
                text->DisplayStep();
            }
            break;
        default:
            break;
        }
        if (!registerIt)
            return;
        Register(*entry, position);
    });
}

// This variant allows effects: noEffect starts false and its result is dropped.
void Display_Object(int position)
{
    bool noEffect = false;
    Display_Object(position, noEffect);
}

// ---- files ----

QString GetResource(const QString& fileName, const QString& lessonFolder)
{
    // An empty name gives an empty path and never reaches the downloader.
    if (fileName.isEmpty())
        return {};
    // A web lesson's files, and addresses named outright, come through the downloader.
    if (Web().WebLesson() || fileName.contains(QStringLiteral("HTTP://"), Qt::CaseInsensitive))
        return Web().GetResource(fileName);
    if (lessonFolder.isEmpty())
        return {};
    // JoinInside gives no path for a name that would leave the folder. That name, a missing file
    // and a directory all give an empty result.
    const std::optional<QString> path = JoinInside(lessonFolder, fileName);
    if (!path || !QFileInfo(*path).isFile())
        return {};
    return *path;
}

QString GetResource(const QString& fileName) { return GetResource(fileName, Settings().LessonFolder); }

int16_t Set_File(int mode, HostedControl* control, const QString& fileName, const QString& context)
{
    int16_t result = 0;
    QString path;
    bool cleared = false; // an empty name: the control was emptied and nothing loads
    // The log line of a failed load names the file found so far.
    const auto proc = [&] { return QStringLiteral("Set_File error in:  ") + context + u' ' + path; };
    // The work is split into two logged steps. An error while resolving the name skips the load,
    // and the log name carries the path found so far.
    const bool resolved = LoggedStep(proc, [&] {
        if (!control)
            throw SxError(ErrObjectNotSet);
        // An empty name empties the control and returns 0 at once. FileLoading is cleared here
        // because the common end below is skipped.
        if (fileName.isEmpty()) {
            if (auto* image = qobject_cast<ImageControl*>(control))
                image->SetFileName(QString());
            else if (control->SetName() == u"Ipix")
                control->SetProp(QStringLiteral("IpxFileLoad"), QString());
            else
                control->SetProp(QStringLiteral("FileName"), QString());
            DisplayState().FileLoading = false;
            cleared = true;
            return;
        }
        if (FlowControlVisible())
            Runner().FlowControlNames(QString(), fileName + QStringLiteral(" is loading..."));
        path = GetResource(fileName);
    });
    if (resolved && !cleared)
        LoggedStep(proc, [&] {
            if (!path.isEmpty()) {
                switch (mode) {
                case SetFileMp3:
                    StartMP3Playing(control, path);
                    break;
                case SetFilePicture: {
                    QString why;
                    const QImage picture = LoadPictureFile(path, &why);
                    // A picture that cannot be read raises error 5. The second step logs it, and
                    // the result stays 0.
                    if (picture.isNull())
                        throw SxError(ErrInvalidCall, QStringLiteral("Invalid picture"));
                    if (auto* image = qobject_cast<ImageControl*>(control))
                        image->SetPicture(picture);
                    else
                        control->SetProp(QStringLiteral("Picture"), picture);
                    break;
                }
                default:
                    // In the default mode, a control whose SetName is "Ipix", or one with an empty
                    // object name, gets the path as IpxFileLoad.
                    if (control->SetName() == u"Ipix" || control->objectName().isEmpty())
                        control->SetProp(QStringLiteral("IpxFileLoad"), path);
                    else if (auto* image = qobject_cast<ImageControl*>(control))
                        image->SetFileName(path);
                    else
                        control->SetProp(QStringLiteral("FileName"), path);
                    break;
                }
            } else {
                // A name that would leave the lesson folder is refused like a missing file.
                const bool refused = !Settings().LessonFolder.isEmpty()
                                     && !JoinInside(Settings().LessonFolder, fileName).has_value();
                // The refusal counts only when a lesson folder is set and JoinInside rejects the
                // name; otherwise the error is "file not found". Either way the control is emptied
                // and the result becomes 1, the only nonzero return.
                const SxError why = refused ? SxError(ErrBadFileName) : SxError(ErrFileNotFound);
                LogError(QStringLiteral("Set_File File does not exist:  ") + fileName + QStringLiteral(" in ") + context, why);
                if (auto* image = qobject_cast<ImageControl*>(control))
                    image->SetFileName(QString());
                else
                    control->SetProp(QStringLiteral("FileName"), QString());
                result = 1;
            }
        });
    if (cleared)
        return 0;
    // Every path except the emptied-name one clears FileLoading here, including after errors.
    DisplayState().FileLoading = false;
    return result;
}

void SetCompose(HostedControl* control)
{
    LoggedStep(QStringLiteral("SetCompose"), [&] {
        if (!control)
            throw SxError(ErrObjectNotSet);
        const int style = control->Prop(QStringLiteral("BackStyle"), 1).toInt();
        // Back styles 1, 3 and 5 with no shape and no shadow get Overlay on and BackFill 1, and a
        // ShapeControl composes. Every other combination turns both off.
        if ((style == 1 || style == 3 || style == 5) && control->Prop(QStringLiteral("Shape")).toInt() == 0
            && control->Prop(QStringLiteral("ShadowStyle")).toInt() == 0) {
            control->SetProp(QStringLiteral("Overlay"), true);
            if (auto* shape = qobject_cast<ShapeControl*>(control))
                shape->Compose();
            control->SetProp(QStringLiteral("BackFill"), 1);
        } else {
            control->SetProp(QStringLiteral("Overlay"), false);
            control->SetProp(QStringLiteral("BackFill"), 0);
        }
    });
}

int16_t SetAudioType(const QString& fileName)
{
    // The extension may sit anywhere in the upper-cased name, and ".MP3" is tested first. For
    // example, "tune.mid.mp3" gives 2 and "song.MP3X" also gives 2.
    const QString up = fileName.toUpper();
    if (up.contains(QLatin1String(".MP3")))
        return 2;
    if (up.contains(QLatin1String(".MID")))
        return 1;
    return 0;
}

void StartMP3Playing(HostedControl* control, const QString& path)
{
    LoggedStep(QStringLiteral("StartMP3Playing"), [&] {
        if (!control)
            throw SxError(ErrObjectNotSet);
        // A control that already has a length (TotalTime above 0) is stopped first. The new file
        // is then set, TotalTime becomes 1, and playback starts.
        if (control->Prop(QStringLiteral("TotalTime")).toDouble() > 0) {
            control->SetProp(QStringLiteral("Playing"), false);
            control->SetProp(QStringLiteral("TotalTime"), 0);
        }
        Services::events().processEvents();
        control->SetProp(QStringLiteral("FileName"), path);
        control->SetProp(QStringLiteral("TotalTime"), 1);
        control->SetProp(QStringLiteral("Playing"), true);
    });
}

void StopMP3Playing(HostedControl* control)
{
    LoggedStep(QStringLiteral("StopMP3Playing"), [&] {
        if (!control)
            throw SxError(ErrObjectNotSet);
        control->SetProp(QStringLiteral("Playing"), false);
        control->SetProp(QStringLiteral("TotalTime"), 0);
    });
}

// ---- gliding ----

void Animate_Image(int32_t id, LessonObject& entry, int32_t targetTop, int32_t targetLeft)
{
    (void)id;
    HostedControl* c = entry.ActionControl.data();
    QWidget* window = LessonWindow();
    bool frozen = false;
    // glided is false after a logged error. frozen is kept outside the step, so a region frozen
    // before the error is still unfrozen afterwards.
    const bool glided = LoggedStep(QStringLiteral("Animate_Image"), [&] {
        if (!c || !window)
            throw SxError(ErrObjectNotSet);
        auto* image = qobject_cast<ImageControl*>(c);
        const int32_t w = entry.oWidth(), h = entry.oHeight();
        // The region covers both the start and the end rectangles. For example, start (100,200),
        // target (300,50), width 80 and height 40 give left 100, top 50, right 380 and bottom 240.
        const int32_t top = std::min(entry.OriginalTop, targetTop), left = std::min(entry.OriginalLeft, targetLeft);
        const int32_t bottom = std::max(entry.OriginalTop, targetTop) + h;
        const int32_t right = std::max(entry.OriginalLeft, targetLeft) + w;
        UpdateRegion() = TwipRect{left, top, right, bottom};
        UpdateOn();
        c->SetShown(false);
        c->Refresh();
        Services::events().processEvents();
        // Values are clamped to the 16-bit range that FreezePart takes, with width and height kept
        // between 0 and 32767.
        FreezePart(int16_t(std::clamp(top, -32768, 32767)), int16_t(std::clamp(left, -32768, 32767)),
                   int16_t(std::clamp(bottom - top, 0, 32767)), int16_t(std::clamp(right - left, 0, 32767)));
        frozen = PartFrozen();

        // The moving copy: a picture control over the frozen region.
        HostedControl* copy = Controls().Template(QStringLiteral("FXImage"));
        // The moving copy is the "FXImage" template control. It takes the original's settings and
        // picture and is raised above the frozen region at each step.
        auto* copyImage = qobject_cast<ImageControl*>(copy);
        copy->CopySettingsFrom(*c);
        if (copyImage && image)
            copyImage->SetPicture(image->Picture());
        copy->SetEnabledControl(false);
        copy->SetProp(QStringLiteral("FXEnabled"), false);
        copy->Move(float(entry.OriginalLeft), float(entry.OriginalTop), c->Width(), c->Height());
        copy->SetShown(true);
        copy->raise();
        Services::events().processEvents();

        // There is always at least one step. Objects that are not images glide in one step at
        // speed 0.
        const int steps = std::max<int>(1, entry.ActionType == KindImage ? dynamic_cast<ImageClass&>(entry).AnimateSteps : 1);
        const int speed = entry.ActionType == KindImage ? dynamic_cast<ImageClass&>(entry).AnimateSpeed : 0;
        // The per-step offset goes through CLng, so the last step may land off the target. The
        // move after the loop puts the copy exactly on it.
        const int32_t stepX = CLng(double(targetLeft - entry.OriginalLeft) / steps);
        const int32_t stepY = CLng(double(targetTop - entry.OriginalTop) / steps);
        // Each step waits speed × 20 ms, or 20 ms when the speed is 0. For example, speed 3 waits
        // 60 ms through WaitSeconds(0.06).
        const int interval = speed == 0 ? 20 : speed * 20;
        for (int i = 1; i <= steps && !EngineNow().ExitKeyPressed; ++i) {
            WaitSeconds(interval / 1000.0);
            copy->Move(float(entry.OriginalLeft + stepX * i), float(entry.OriginalTop + stepY * i), c->Width(), c->Height());
            copy->raise();
            Services::events().processEvents();
        }
        copy->Move(float(targetLeft), float(targetTop), c->Width(), c->Height());
        Services::events().processEvents();

        c->Move(float(targetLeft), float(targetTop), c->Width(), c->Height());
        c->SetShown(true);
        c->Refresh();
        Services::events().processEvents();
        // The glide's end becomes the new original place, so a later redisplay glides from there.
        entry.OriginalTop = entry.oTop();
        entry.OriginalLeft = entry.oLeft();
        c->SetAutoRedraw(true);

        if (frozen)
            UnfreezePart();
        // Cleared so that the error path below does not unfreeze a second time.
        frozen = false;
        if (copyImage)
            copyImage->SetPicture(QImage());
        copy->SetShown(false);
        Services::events().processEvents();
    });
    if (!glided && frozen)
        UnfreezePart();
}

// ---- special actions ----

std::optional<QStringList> SplitCommandLine(const QString& commandLine)
{
    QStringList args;
    QString word;
    bool inWord = false;
    enum { Plain, Single, Double } state = Plain;
    for (qsizetype i = 0; i < commandLine.size(); ++i) {
        const QChar ch = commandLine[i];
        switch (state) {
        case Plain:
            if (ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n') {
                if (inWord) {
                    args << word;
                    word.clear();
                    inWord = false;
                }
            } else if (ch == u'\'') {
                state = Single;
                inWord = true;
            } else if (ch == u'"') {
                state = Double;
                inWord = true;
            } else if (ch == u'\\' && i + 1 < commandLine.size()) {
                // Outside quotes a backslash takes the next character literally. A trailing
                // backslash has no next character, so it falls to the plain branch and is kept.
                word += commandLine[++i];
                inWord = true;
            } else {
                word += ch;
                inWord = true;
            }
            break;
        case Single:
            if (ch == u'\'')
                state = Plain;
            else
                word += ch;
            break;
        case Double:
            if (ch == u'"') {
                state = Plain;
            } else if (ch == u'\\' && i + 1 < commandLine.size()
                       && QStringLiteral("\"\\$`").contains(commandLine[i + 1])) {
                word += commandLine[++i];
            } else {
                word += ch;
            }
            break;
        }
    }
    // An unclosed quote makes the whole line invalid. RunProgram then starts nothing.
    if (state != Plain)
        return std::nullopt;
    if (inWord)
        args << word;
    return args;
}

QString FindProgram(const QString& fileName, const QString& path, const QString& lessonFolder)
{
    if (fileName.trimmed().isEmpty())
        return {};
    // Only an existing regular file counts, and it is returned as an absolute path.
    auto regularFile = [](const std::optional<QString>& p) -> QString {
        if (!p)
            return {};
        const QFileInfo info(*p);
        return info.exists() && info.isFile() ? info.absoluteFilePath() : QString();
    };
    // Search order: each folder of the ";"-separated Path, then the lesson folder, then the name
    // itself when it is absolute.
    if (!path.trimmed().isEmpty()) {
        for (QString folder : path.split(u';')) {
            folder = folder.trimmed();
            if (folder.isEmpty())
                continue;
            // A folder of the list is the lesson's own choice; the name must stay inside it.
            QString local = QDir::fromNativeSeparators(folder);
            // A folder ending in "/" or ":" is used as it stands; any other folder gets a slash
            // appended before joining.
            if (!local.endsWith(u'/') && !local.endsWith(u':'))
                local += u'/';
            const QString found = regularFile(JoinInside(local, fileName));
            if (!found.isEmpty())
                return found;
        }
    }
    if (!lessonFolder.isEmpty()) {
        const QString found = regularFile(JoinInside(lessonFolder, fileName));
        if (!found.isEmpty())
            return found;
    }
    // The name as written: only an absolute name of an existing regular file.
    const QFileInfo asWritten(QDir::fromNativeSeparators(fileName));
    if (asWritten.isAbsolute() && asWritten.exists() && asWritten.isFile())
        return asWritten.absoluteFilePath();
    return {};
}

namespace {

void RunProgram(SpecialClass& s)
{
    // The screen is covered and variables are exported before the start. Variables are imported
    // only after a program that started, once it ends or the cover reports that the learner
    // returned.
    Cover().Cover(true);
    ExportVariables();
    const QString program = FindProgram(s.FileName, s.Path, Settings().LessonFolder);
    const std::optional<QStringList> args = SplitCommandLine(s.CommandLine);
    qint64 started = 0;
    if (!program.isEmpty() && args)
        started = Services::programs().start(program, *args);
    if (started != 0) {
        while (Services::programs().running(started)) {
            if (Cover().LearnerReturned())
                break;
            YieldBriefly();
        }
        Cover().Cover(false);
        ImportVariables();
    } else {
        // Nothing is started when the program is not found, the command line has an unclosed
        // quote, or start returns 0. In each case the learner gets MSG_APPNOSTART with the file
        // and the command line.
        ShowMessage(MSG_APPNOSTART, MB_OK, (s.FileName + u' ' + s.CommandLine).trimmed());
        Cover().Cover(false);
    }
}

// Hides (false) or shows the pointer until the cursor count is 0 or 1.
void ShowCursorTo(bool visible)
{
    // The count moves one call at a time. Showing brings it up to 1 and hiding brings it down to
    // 0; for example, hiding at count 3 makes three setVisible(false) calls.
    if (visible) {
        while (g_state.CursorCount < 1) {
            Services::pointer().setVisible(LessonWindow(), true);
            ++g_state.CursorCount;
        }
    } else {
        while (g_state.CursorCount > 0) {
            Services::pointer().setVisible(LessonWindow(), false);
            --g_state.CursorCount;
        }
    }
}

void Blink(SpecialClass& s)
{
    const EngineState& en = EngineNow();
    SetEngineBusy(true);
    const ObjectPtr target = ObjectList().itemById(s.SpecialId);
    // A target that is not on the list only clears the busy flag.
    if (target->ActionType < 0) {
        SetEngineBusy(false);
        return;
    }
    TurnOnUpdates(*target);
    // Each blink shows and raises the target, waits BlinkTime1, hides it and waits BlinkTime2. A
    // count of 0 or less blinks nothing, and the target always ends shown.
    const int times = CInt(Val(s.SpecialParameter));
    for (int i = 0; i < times && !en.ExitKeyPressed; ++i) {
        target->Visible(true);
        if (target->ActionControl)
            target->ActionControl->ZOrder();
        WaitSeconds(s.BlinkTime1);
        target->Visible(false);
        WaitSeconds(s.BlinkTime2);
    }
    target->Visible(true);
    if (target->ActionControl)
        target->ActionControl->ZOrder();
    Services::events().processEvents();
    SetEngineBusy(false);
}

} // namespace

void RunSpecialAction(LessonObject& entry)
{
    auto* s = dynamic_cast<SpecialClass*>(&entry);
    // The check above applies to types 1, 3 and 5. The names checked are FileName, or CommandLine
    // when FileName is blank.
    if (!s)
        return;
    // A program or document that came from a web lesson runs or opens only when the
    // learner allows it.
    if ((s->SpecialType == 1 || s->SpecialType == 3 || s->SpecialType == 5) &&
        !Web().MayOpen(s->FileName.trimmed().isEmpty() ? s->CommandLine : s->FileName))
        return;
    switch (s->SpecialType) {
    case 0:
        if (s->SpecialExit == 0)
            Runner().EndLesson();
        else
            Runner().NextEntity(5);
        break;
    case 1:
        RunProgram(*s);
        break;
    case 6:
        ShowCursorTo(false);
        break;
    case 7:
        ShowCursorTo(true);
        break;
    case 8: {
        QWidget* w = LessonWindow();
        // Without a lesson window the origin is (0,0), so CursorX and CursorY are used as screen
        // coordinates.
        const QPoint origin = w ? w->mapToGlobal(QPoint(0, 0)) : QPoint();
        const int x = origin.x() + s->CursorX, y = origin.y() + s->CursorY;
        Services::pointer().moveTo(x, y);
        break;
    }
    case 9:
        Blink(*s);
        break;
    case 10:
        // The pause clock starts at the player clock's seconds since midnight.
        SetPauseClockStart(SecondsSinceMidnight(Services::clock().now()));
        break;
    case 11:
        SetJumpTarget(s->SpecialId);
        break;
    case 12:
        Runner().NextEntity(5);
        break;
    case 2:
        Web().OpenBrowser(s->CommandLine.trimmed(), 1);
        break;
    case 3:
    case 4:
    case 5:
        RunDocumentAction(*s);
        break;
    default:
        break;
    }
}

// This brings the cursor count back up to 1, showing the pointer again after a type 6 action hid
// it.
void ShowCursorAgain() { ShowCursorTo(true); }


} // namespace sx
