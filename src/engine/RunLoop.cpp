/*
 * Drives the lesson one step at a time over the outline of entities. Get_Next_Entity resets the
 * per-step context g_step and sends its step code to Advance, to the back, exit or repeat
 * handlers, or to a jump. These move CurrentEntityPos, climb to parents through Climb, choose and
 * load the entity's object list in LoadEntity, and build its option or element record in SetUp.
 * Most paths end by kicking the one-millisecond event timer, whose EngineTick runs List_Handler,
 * performs a pending restart as a start step and ends the lesson once EndRequested is set.
 */
#include "engine/RunLoop.h"

#include "data/LessonStore.h"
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
#include "engine/ListHandler.h"
#include "engine/Navigation.h"
#include "engine/ObjectListLoading.h"
#include "engine/Options.h"
#include "engine/RandomOptions.h"
#include "engine/Responses.h"
#include "engine/Scoring.h"
#include "objects/ButtonEvents.h"
#include "objects/LabelClass.h"
#include "objects/LessonObject.h"
#include "objects/PendingFeatures.h"
#include "objects/controls/ControlRegistry.h"
#include "objects/controls/HostedControl.h"
#include "platform/Convert.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "shell/Forms.h"
#include "shell/Messages.h"
#include "shell/PlayerSettings.h"
#include "shell/Preferences.h"
#include "shell/Startup.h"
#include "vars/Variables.h"

#include <QGuiApplication>
#include <algorithm>
#include <optional>

namespace sx {

// Created on first use and shared by all callers; each hook is tested before it is called, so any
// of them may be left empty.
EngineObserver& Observer()
{
    static EngineObserver o;
    return o;
}

namespace {

// The step in hand.
struct StepContext {
    // The step code and ID given to Get_Next_Entity; the ID names the chosen child for a menu in
    // Advance and the target for a jump.
    int16_t code = 0;
    int32_t id = 0;
    bool forward = true;      // a forward step (moving on), not a navigation step
    bool jumped = false;
    // Remembered by a back step for the menu rule of the load.
    bool backStep = false;
    int16_t backList = -1;
    int16_t backType = -1;
    int32_t backID = -1;
    // Unfreeze the screen after the removals of the load (back to an element).
    bool unfreezeAfterLoad = false;
    // The load ended in a restart; the step ends.
    bool stopped = false;
};
// Replaced by a fresh context at the start of each step and on initialisation, so no flag outlives
// its step.
StepContext g_step;

// What Climb does after moving to the parent of the current entity.
enum class ClimbAction { BackFromMenu, PreviousMenu, MainMenu, Jump, AfterResponse, Again };

// SetUp gives these types an option record, gives none to types 1 and 11, and sets up every other
// type as an element.
bool IsOptionType(int type) { return type == 2 || type == 3 || type == 4; }

// The hourglass over the lesson window while a step loads (nested calls count once).
void Busy(bool busy)
{
    // Only a change of state acts, so the override cursor is pushed at most once and restored
    // once; without a GUI application the call does nothing.
    static bool shown = false;
    if (busy == shown || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    shown = busy;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

int ItemCount() { return Outline().count(); }

int ParentOf(int pos)
{
    // Gives -1 when the outline cannot answer.
    return IgnoringErrorsOr(-1, [&] { return Outline().parentPos(pos); });
}

void PositionStore()
{
    EngineState& en = Engine();
    if (LessonDatabaseClass* store = Store()) {
        int status = 0;
        // Types 1 to 4 are positioned in the lesson table and every other type in the elements
        // table; the status is not checked.
        store->EditRecord(en.CurrentType >= 1 && en.CurrentType <= 4 ? TableLesson : TableElements, status,
                          en.CurrentID);
    }
}

QString StoreText(int table, int32_t id, const QString& field)
{
    LessonDatabaseClass* store = Store();
    if (!store)
        return {};
    int status = 0;
    const QString text = store->Content(table, id, field, status);
    // An absent store or a failed read gives an empty text.
    return status == StoreStatusOk ? text : QString();
}

void SetSegmentFromList()
{
    EngineState& en = Engine();
    // An empty segment sets both ends to -1.
    if (SegmentCount(en.CurrentList) > 0) {
        en.CurrentPos = SegmentFirst(en.CurrentList);
        en.ListEnd = SegmentLast(en.CurrentList);
    } else {
        en.CurrentPos = -1;
        en.ListEnd = -1;
    }
}

void SetVar(int code, const VarValue& v)
{
    LoggedStep(QStringLiteral("Get_Next_Entity"), [&] {
        SetSystemValue(code, v);
    });
}

void NotifyEntity()
{
    // Tips hear of the change before the observer does.
    Tips().EntityChanged();
    const EngineState& en = Engine();
    if (Observer().entity)
        Observer().entity(en.CurrentEntityPos, en.CurrentID, en.CurrentType);
}

void NotifyList()
{
    if (Observer().list)
        Observer().list(Engine().CurrentList);
}

// The restart of section 13.4: the next tick runs code 12.
void MarkRestart()
{
    EngineState& en = Engine();
    en.RestartPending = true;
    // ShowEndNext is cleared so the restarted lesson does not open an option's end list.
    en.ShowEndNext = false;
    KickEventTimer();
}

bool RestartBelowTesting()
{
    const EngineState& en = Engine();
    // A restart is due when a lesson preference position is set and the entity lies before
    // TestingFrom; for example, with TestingFrom 5, position 3 restarts.
    return en.LessonPreferencePos != 0 && en.CurrentEntityPos < en.TestingFrom;
}

// ---- set-up (section 14)

OptionPtr RegisterOption(bool& seenBefore)
{
    // The option list returns a record marked IsNoClass for an unknown ID, so a first visit builds
    // and adds a new record. ListPos is refreshed on every visit. The option's start time is
    // copied into the engine for its time limit.
    EngineState& en = Engine();
    OptionPtr opt = OptionList().itemById(en.CurrentID);
    seenBefore = !opt->IsNoClass;
    if (!seenBefore) {
        opt = std::make_shared<OptionClass>();
        opt->ID = en.CurrentID;
        opt->EntityType = en.CurrentType;
        opt->ListPos = static_cast<int16_t>(en.CurrentEntityPos);
        OptionList().Add(opt);
    }
    opt->ListPos = static_cast<int16_t>(en.CurrentEntityPos);
    CurrentOption() = opt;
    en.CurrentOptionPos = en.CurrentEntityPos;
    en.OptionID = opt->ID;
    en.OptionStartTime = opt->StartTime;
    return opt;
}

bool OptionPrefTruth(const QString& key, int32_t id)
{
    return PrefTruth(GetPreference(key, QStringLiteral("0"), id));
}

int16_t OptionPrefInt(const QString& key, int32_t id)
{
    // An unreadable value gives 0.
    return IgnoringErrorsOr(0, [&] { return CInt(Val(GetPreference(key, QStringLiteral("0"), id))); });
}

void SetUpOption()
{
    EngineState& en = Engine();
    bool seenBefore = false;
    OptionPtr opt = RegisterOption(seenBefore);
    const int32_t id = opt->ID;
    // MaxTime -1 means no limit. Only options of types 3 and 4 with ExitTimeOn get one, in
    // minutes, checked by the option timer every 60000 ms.
    opt->MaxTime = -1;
    if (en.CurrentType == 2) {
        // A menu stops any option timer still running.
        OptionTimer().SetEnabled(false);
        opt->ShowIntroType = OptionPrefInt(QStringLiteral("ShowIntroType"), id);
        opt->ShowOnCompletion = OptionPrefTruth(QStringLiteral("ShowOnCompletion"), id);
        opt->ShowOnBack = OptionPrefTruth(QStringLiteral("ShowOnBack"), id);
        opt->AllowRepeat = OptionPrefTruth(QStringLiteral("AllowRepeat"), id);
    } else {
        if (OptionPrefTruth(QStringLiteral("ExitTimeOn"), id)) {
            OptionTimer().SetInterval(60000);
            OptionTimer().SetEnabled(true);
            opt->MaxTime = OptionPrefInt(QStringLiteral("ExitTimeValue"), id);
        } else {
            opt->MaxTime = -1;
        }
        opt->Scoring = OptionPrefTruth(QStringLiteral("Scoring"), id);
        opt->ShowOnCompletion = OptionPrefTruth(QStringLiteral("ShowOnCompletion"), id);
        opt->ShowOnBack = OptionPrefTruth(QStringLiteral("ShowOnBack"), id);
        opt->AllowRepeat = OptionPrefTruth(QStringLiteral("AllowRepeat"), id);
        // A random option rebuilds its children only when entered through its introduction, and
        // only on the first visit or with Rerandomise. A rebuild on a later visit also drops the
        // option's scores and its completed mark.
        if (en.CurrentType == 4 && en.CurrentList == INTRODUCTION_LIST) {
            opt->Rerandomise = OptionPrefTruth(QStringLiteral("Rerandomise"), id);
            if (opt->Rerandomise && seenBefore) {
                ScoreList().RemoveOption(id);
                opt->Completed = false;
            }
            if (opt->Rerandomise || !seenBefore)
                RandomOptionBuild();
        }
    }
    // A navigation step keeps the button recorded earlier.
    if (!en.Navigating)
        opt->ButtonID = en.ChosenButtonID;
    // An option is not an element, so the current element record and the engine's element fields
    // are cleared.
    ElementClass& el = CurrentElement();
    el = ElementClass{};
    en.ElementType = -1;
    en.ElementID = -1;
    en.ElementNumber = 0;
}

bool ParamTruth(const QString& key, const QString& fallback, int32_t id)
{
    // The fallback text also sets the default: only "True", in any case, makes an unreadable value
    // true.
    const bool dflt = fallback.compare(u"True", Qt::CaseInsensitive) == 0;
    return TextToBool(GetElementParameter(key, fallback, id), dflt);
}

QString TrimRight(QString s)
{
    // Only trailing white space is removed.
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

int32_t ParamLong(const QString& key, int32_t id)
{
    return IgnoringErrorsOr(0, [&] { return CLng(Val(GetElementParameter(key, QStringLiteral("0"), id))); });
}

void SetUpElement()
{
    EngineState& en = Engine();
    OptionPtr opt = CurrentOption();
    if (!en.Navigating && !opt->IsNoClass)
        opt->ButtonID = en.ChosenButtonID;
    ElementClass el;
    el.EntityType = en.CurrentType;
    el.ID = en.CurrentID;
    el.ListPos = static_cast<int16_t>(en.CurrentEntityPos);
    const int32_t id = en.CurrentID;
    el.MaxScore = ParamLong(QStringLiteral("MaxScore"), id);
    el.Timeout = ParamTruth(QStringLiteral("Timeout"), QStringLiteral("False"), id);
    el.TimeoutValue = static_cast<float>(Val(GetElementParameter(QStringLiteral("TimeoutValue"), QStringLiteral("0"), id)));
    // Values outside 16 bits are clamped, so 40000 becomes 32767.
    el.AnyKey = static_cast<int16_t>(std::clamp<int32_t>(ParamLong(QStringLiteral("AnyKey"), id), -32768, 32767));
    el.AnyClick = static_cast<int16_t>(std::clamp<int32_t>(ParamLong(QStringLiteral("AnyClick"), id), -32768, 32767));
    // Without a current option the element belongs to option 0 and is never scored.
    el.OptionID = opt->IsNoClass ? 0 : opt->ID;
    el.Scoring = opt->IsNoClass ? false : opt->Scoring;
    // The element's number is its distance below its option: an option at 10 and an element at 13
    // give 3.
    el.ElementNumber = static_cast<int16_t>(en.CurrentEntityPos - en.CurrentOptionPos);
    el.Name = StoreText(TableElements, id, QStringLiteral("Name"));
    CurrentElement() = el;
    en.ElementType = el.EntityType;
    en.ElementID = el.ID;
    en.ElementNumber = el.ElementNumber;
    en.OptionID = el.OptionID;
    if (FlowControlVisible())
        FlowControlField(FlowName, TrimRight(el.Name));
    ElementAnswers a;
    // The answer record is rebuilt for every element, so types without a case get empty answers.
    switch (en.CurrentType) {
    case 6: {
        a.Choices = static_cast<int16_t>(ParamLong(QStringLiteral("Choices"), id));
        // A missing Choices parameter means 4, while an explicit 0 stays 0; ParamLong alone cannot
        // tell the two apart.
        if (GetElementParameter(QStringLiteral("Choices"), QString(), id).isEmpty())
            a.Choices = 4;
        const QString answers = GetElementParameter(QStringLiteral("Answers"), QStringLiteral("1"), id);
        a.Answers = static_cast<int16_t>(Val(answers));
        // Ten choice flags, read from parameters "A" to "J", each false by default.
        for (int i = 0; i < 10; ++i)
            a.Choice[i] = ParamTruth(QString(QChar(u'A' + i)), QStringLiteral("False"), id);
        break;
    }
    // Types 7 and 8 default to true when their parameter is missing.
    case 7: a.YesTrue = ParamTruth(QStringLiteral("True"), QStringLiteral("True"), id); break;
    case 8: a.YesTrue = ParamTruth(QStringLiteral("Yes"), QStringLiteral("True"), id); break;
    case 10:
        // Up to four typed answers, Answer1 to Answer4, each empty when absent.
        for (int i = 0; i < 4; ++i)
            a.Answer[i] = GetElementParameter(QStringLiteral("Answer") + QString::number(i + 1), QString(), id);
        break;
    default: break;
    }
    en.Answers = a;
    // The score entry is made only after CurrentElement holds the new record.
    ElementScoreEntry(CurrentElement());
    RefreshLiveLabels(0);
}

// Section 14: set-up of the current entity, ending with a kick.
void SetUp()
{
    EngineState& en = Engine();
    // A backward or navigation step that lands before TestingFrom restarts the lesson instead of
    // setting up.
    if (en.LessonPreferencePos != 0 && en.CurrentEntityPos < en.TestingFrom && !g_step.forward) {
        MarkRestart();
        return;
    }
    if (IsOptionType(en.CurrentType))
        SetUpOption();
    else if (en.CurrentType != 1 && en.CurrentType != 11)
        SetUpElement();
    // ATTEMPT and HYPERTEXT are reset only on a new entity, so repeat steps on the same entity
    // keep counting attempts.
    if (en.CurrentEntityPos != en.LastElementPos) {
        SetVar(VarATTEMPT, VarValue::Number(0));
        SetVar(VarHYPERTEXT, VarValue::Text(QString()));
    }
    en.LastElementPos = en.CurrentEntityPos;
    IgnoringErrors([&] {
        Outline().mark(en.CurrentEntityPos);
        Outline().setSelectedPos(en.CurrentEntityPos);
    });
    NotifyEntity();
    NotifyList();
    // The kick lets the event timer run the loaded list.
    KickEventTimer();
}

// ---- load (section 15)

// Returns false when the load stopped (restart).
bool LoadEntity()
{
    EngineState& en = Engine();
    // Pending removals start empty for this load.
    en.PendingRemovals.clear();
    if (RestartBelowTesting()) {
        MarkRestart();
        g_step.stopped = true;
        return false;
    }
    // A forward step keeps persistent objects; a navigation step removes them too.
    Remove_NonBackground_Objects(!en.Navigating);
    en.BackMarkerSeen = false;
    Get_ID_And_Type(en.CurrentEntityPos);
    PositionStore();
    ClearLoopTable();
    const int type = en.CurrentType;
    // On a forward step a menu shows its introduction, unless it was seen before with
    // ShowIntroType 0. On a navigation step it shows its introduction when a back step returns to
    // it from that introduction, or when ShowIntroType is 1 and the step is not a jump. Otherwise
    // it shows its menu actions.
    if (type == 2) {
        const OptionPtr seen = OptionList().itemById(en.CurrentID);
        if (en.Navigating) {
            if (g_step.backStep && g_step.backType == 2 && g_step.backID == en.CurrentID &&
                g_step.backList == INTRODUCTION_LIST)
                en.CurrentList = INTRODUCTION_LIST;
            else if (seen->ShowIntroType == 1 && g_step.code != StepJump)
                en.CurrentList = INTRODUCTION_LIST;
            else
                en.CurrentList = MENUACTION_LIST;
        } else {
            en.CurrentList = (!seen->IsNoClass && seen->ShowIntroType == 0) ? MENUACTION_LIST : INTRODUCTION_LIST;
        }
    } else if (type == 3 || type == 4) {
        // ShowEndNext selects an option's end list once and is cleared here.
        if (en.ShowEndNext) {
            en.ShowEndNext = false;
            en.CurrentList = END_LIST;
        } else {
            en.CurrentList = INTRODUCTION_LIST;
        }
    } else if (type != 1) {
        // Type 1 keeps its current list; every other type runs its action list.
        en.CurrentList = ACTION_LIST;
    }
    if (en.Navigating) {
        RemoveObjectsAddedToBackground(true);
        RemoveObjectsAddedToForeground(true);
    }
    // Removals deferred by NextPositionRule are done here, after the list has been chosen.
    if (en.DeferRemovals)
        ProcessPendingRemovals();
    // The screen frozen by a back step is released only when the step lands on an entity of none
    // of the types 1 to 4, after that entity's removals.
    if (type != 1 && type != 2 && type != 3 && type != 4 && g_step.unfreezeAfterLoad) {
        g_step.unfreezeAfterLoad = false;
        UnfreezeScreen();
    }
    if (!en.Navigating)
        RestoreNavigationButtons();
    // Type 1 reached by navigation loads no list; positions 0 leave nothing to run.
    if (type == 1 && en.Navigating) {
        en.CurrentPos = 0;
        en.ListEnd = 0;
        return true;
    }
    if (type != 1)
        Load_Object_List();
    SetSegmentFromList();
    // An end list reached by continuing is skipped when the option does not show it on completion.
    // CurrentPos is set one past ListEnd (41 for an end at 40), so the list is finished at once.
    if ((type == 3 || type == 4) && en.CurrentList == END_LIST && g_step.code == StepContinue) {
        const OptionPtr opt = OptionList().itemById(en.CurrentID);
        if (!opt->ShowOnCompletion)
            en.CurrentPos = static_cast<int16_t>(en.ListEnd + 1);
    }
    return true;
}

// ---- option completion (section 19)

void TestOptionLeft()
{
    LoggedStep(QStringLiteral("Get_Next_Entity"), [&] {
        MarkOptionIfChildrenCompleted();
    });
}

// ---- option rule (section 17) and climb (section 16)

void Climb(ClimbAction action);
void Advance();

void OptionRule()
{
    EngineState& en = Engine();
    // An option of type 3 or 4 away from position 1 is not set up in place. A main-menu step goes
    // to position 1; any other step climbs one level more and sets up there.
    if ((en.CurrentType == 3 || en.CurrentType == 4) && en.CurrentEntityPos != 1) {
        if (g_step.code == StepMainMenu) {
            en.CurrentEntityPos = 1;
            if (LoadEntity())
                SetUp();
        } else {
            Climb(ClimbAction::Again);
        }
        return;
    }
    SetUp();
}

void JumpCompletion();

void Climb(ClimbAction action)
{
    EngineState& en = Engine();
    const int from = en.CurrentEntityPos;
    int pos = ParentOf(en.CurrentEntityPos);
    if (pos < 0)
        pos = 0;
    en.CurrentEntityPos = pos;
    // A forward climb that reaches the root or the lesson preference position ends the lesson; the
    // kicked tick then calls End_Lesson.
    if (g_step.forward && (pos == 0 || (en.LessonPreferencePos != 0 && pos == en.LessonPreferencePos))) {
        en.CurrentList = -99;
        en.EndRequested = true;
        KickEventTimer();
        return;
    }
    // A backward climb stops at position 1 instead of the root.
    if (!g_step.forward && pos == 0)
        en.CurrentEntityPos = 1;
    Q_UNUSED(from);
    switch (action) {
    case ClimbAction::BackFromMenu:
        // Leaving a menu backwards first checks whether its option is now complete, then loads the
        // parent.
        TestOptionLeft();
        if (LoadEntity())
            OptionRule();
        break;
    case ClimbAction::PreviousMenu: {
        en.Navigating = true;
        Get_ID_And_Type(en.CurrentEntityPos);
        // An entity without an ID is loaded as it stands. An option with ShowOnBack shows its end
        // list, because ShowEndNext makes LoadEntity choose END_LIST, and is set up directly
        // without OptionRule.
        if (en.CurrentID < 1) {
            if (LoadEntity())
                OptionRule();
        } else if (OptionList().itemById(en.CurrentID)->ShowOnBack) {
            en.ShowEndNext = true;
            if (LoadEntity()) {
                TestOptionLeft();
                SetUp();
            }
        } else {
            if (LoadEntity()) {
                TestOptionLeft();
                OptionRule();
            }
        }
        break;
    }
    case ClimbAction::MainMenu:
        en.CurrentEntityPos = 1;
        en.Navigating = true;
        Get_ID_And_Type(1);
        if (LoadEntity()) {
            TestOptionLeft();
            SetUp();
        }
        break;
    case ClimbAction::Jump:
        // A jump loads the target's parent with the navigation buttons hidden; JumpCompletion then
        // enters the target.
        en.Navigating = true;
        Get_ID_And_Type(en.CurrentEntityPos);
        Hide_Navigation_Buttons(true);
        if (LoadEntity())
            JumpCompletion();
        break;
    case ClimbAction::AfterResponse:
        // When the lesson is already ending, no entity is loaded, but the set-up still runs.
        if (!en.EndRequested) {
            if (!LoadEntity())
                return;
        }
        SetUp();
        break;
    case ClimbAction::Again:
        if (LoadEntity())
            SetUp();
        break;
    }
}

// ---- advance (section 13)

// Whether the item at pos is a direct child of the current option. While the current
// entity is the option or lies inside it, every item between them is inside it too, so
// the level alone decides (the walk back to the parent would cost the option's size).
bool IsChildOfCurrentOption(int pos)
{
    const EngineState& en = Engine();
    const int opt = en.CurrentOptionPos;
    // An outline that cannot answer makes the item no child.
    const std::optional<bool> byLevel = IgnoringErrorsOr(std::optional<bool>(false), [&]() -> std::optional<bool> {
        // A nullopt result means the level test does not apply, and the parent is looked up
        // instead. With the option at level 2, a next item at level 3 is a child; at level 4 it is
        // a grandchild, and at level 2 or above it lies outside the option.
        const int optLevel = Outline().level(opt);
        const bool inside = en.CurrentEntityPos == opt ||
                            (en.CurrentEntityPos > opt && Outline().level(en.CurrentEntityPos) > optLevel &&
                             pos == en.CurrentEntityPos + 1);
        if (inside && pos > opt)
            return Outline().level(pos) == optLevel + 1;
        return std::nullopt;
    });
    if (byLevel)
        return *byLevel;
    return ParentOf(pos) == opt;
}

void NextPositionRule(bool fromElement)
{
    EngineState& en = Engine();
    const int next = en.CurrentEntityPos + 1;
    // The next outline item is entered only when it is a child of the current option; otherwise
    // the option has run out of children.
    if (next < ItemCount() && IsChildOfCurrentOption(next)) {
        en.CurrentEntityPos = next;
        // After an element on a plain forward step, unless an end list is due, removal of the old
        // objects is deferred to LoadEntity's ProcessPendingRemovals.
        if (fromElement && !en.ShowEndNext && !en.Navigating)
            en.DeferRemovals = true;
        if (LoadEntity())
            SetUp();
        return;
    }
    // The option has no more children.
    en.CurrentEntityPos = en.CurrentOptionPos;
    // ShowEndNext makes the reload show the option's end list.
    en.ShowEndNext = true;
    // A repeating lesson restarts instead of showing the end.
    if (Preferences().RepeatLesson) {
        MarkRestart();
        return;
    }
    // With AskRetest the learner is asked: any answer but No restarts, and No ends the lesson. The
    // hourglass is cleared first so that it does not hang over the message.
    if (en.AskRetest) {
        Busy(false);
        const int answer = ShowMessage(MSG_RETEST, MB_YESNO + MB_ICONINFORMATION, MSGT_LESSONFILE);
        if (answer != IDNO) {
            MarkRestart();
            return;
        }
        en.CurrentList = -99;
        en.EndRequested = true;
    } else {
        // Without the question the screen freezes and statistics are written before the end list
        // is loaded.
        FreezeScreen();
        if (Preferences().Statistics)
            WriteStatistics();
    }
    // An ending lesson loads nothing more; the kicked tick ends it.
    if (en.EndRequested) {
        KickEventTimer();
        return;
    }
    if (LoadEntity())
        SetUp();
}

void Advance()
{
    EngineState& en = Engine();
    if (!IsElementType(en.CurrentType)) {
        // A non-element whose response list has just run is finished. Options other than menus are
        // marked completed and their button is passed to CheckForButtonID; then the step climbs to
        // the parent.
        if (en.CurrentList == RESPONSEACTION_LIST) {
            en.Navigating = true;
            OptionPtr opt = CurrentOption();
            if (en.CurrentType != 2 && !opt->IsNoClass) {
                opt->Completed = true;
                CheckForButtonID(opt->ButtonID);
            }
            Climb(ClimbAction::AfterResponse);
            return;
        }
        // An option's end list ends in a judgement of the option. ExitRequested is read before the
        // handler runs, and when it was set the lesson ends afterwards.
        if (en.CurrentList == END_LIST) {
            const bool exiting = en.ExitRequested;
            Response_Handler(true);
            Busy(false);
            if (exiting)
                en.EndRequested = true;
            return;
        }
        switch (en.CurrentType) {
        case 2:
            // A menu enters the chosen child, found from the step's ID.
            en.CurrentEntityPos = Find_Tlist_ID(g_step.id, 0);
            if (LoadEntity())
                SetUp();
            return;
        case 3:
        case 4:
            // An option of type 3 or 4 drops its introduction objects and enters its first child.
            Remove_List_From_Collection(true, INTRODUCTION_LIST);
            NextPositionRule(false);
            return;
        case 11:
            // Type 11 returns to position 1.
            en.CurrentEntityPos = 1;
            if (LoadEntity())
                SetUp();
            return;
        default:
            if (LoadEntity())
                SetUp();
            return;
        }
    }
    // A pending HideAtNextEntityID hides that object and its control as the step moves on; the
    // request is then cleared.
    if (en.HideAtNextEntityID != 0) {
        const int p = ObjectList().PositionOf(en.HideAtNextEntityID);
        if (p > 0) {
            HideObject(p);
            ObjectPtr o = ObjectList().item(p);
            if (o->ActionControl)
                o->ActionControl->SetShown(false);
        }
        en.HideAtNextEntityID = 0;
    }
    NextPositionRule(true);
}

// ---- jump (section 18)

void JumpCompletion()
{
    EngineState& en = Engine();
    g_step.jumped = false;
    // Climb has loaded the target's parent; the target becomes the current entity again and the
    // step stops counting as navigation.
    const int target = Find_Tlist_ID(g_step.id, 1);
    en.CurrentEntityPos = target;
    Get_ID_And_Type(target);
    en.Navigating = false;
    // DisplayBackgroundInteractions: the persistent menu buttons stay in view.
    LoggedStep(QStringLiteral("DisplayBackgroundInteractions"), [&] {
        // Only the persistent foreground objects of the menu interaction list are redisplayed
        // before both menu lists are removed.
        if (SegmentCount(MENUINTERACTION_LIST) > 0) {
            for (int p = SegmentFirst(MENUINTERACTION_LIST); p <= SegmentLast(MENUINTERACTION_LIST); ++p) {
                ObjectPtr o = ObjectList().item(p);
                if (o->PersistentForeground)
                    DisplayObjectAt(p, false);
            }
        }
    });
    Remove_List_From_Collection(true, MENUACTION_LIST);
    Remove_List_From_Collection(true, MENUINTERACTION_LIST);
    Stop_Sound(false);
    Stop_Midi(false);
    bool seenBefore = false;
    // The target is registered as the current option and entered as though its introduction had
    // just been shown; Advance then acts on its type.
    RegisterOption(seenBefore);
    if (!en.Navigating)
        CurrentOption()->ButtonID = en.ChosenButtonID;
    SetVar(VarATTEMPT, VarValue::Number(0));
    SetVar(VarHYPERTEXT, VarValue::Text(QString()));
    en.CurrentList = INTRODUCTION_LIST;
    Advance();
}

void JumpStep(int32_t id)
{
    EngineState& en = Engine();
    const int target = Find_Tlist_ID(id, 1);
    // A jump to a child of the current menu stays in that menu: its lists are removed and Advance
    // enters the child through the menu case, using the ID from g_step.
    if (ParentOf(target) == en.CurrentOptionPos && en.CurrentType == 2) {
        FreezeScreen();
        Remove_List_From_Collection(true, MENUACTION_LIST);
        Remove_List_From_Collection(true, MENUINTERACTION_LIST);
        Stop_Sound(false);
        Stop_Midi(false);
        Advance();
        return;
    }
    // Any other target is reached by climbing to its parent first.
    g_step.jumped = true;
    FreezeScreen();
    en.CurrentEntityPos = target;
    Climb(ClimbAction::Jump);
}

// ---- the step codes

void StepStartOrRestart()
{
    EngineState& en = Engine();
    Services::events().processEvents();
    // Recount the background and foreground; everything else goes.
    int16_t count8 = 0, count12 = 0;
    // Positions are walked from the last down, so a removal never shifts the ones still to be
    // visited. Background and foreground objects stay and are counted; all others are hidden
    // unless they carry a change action, and then removed.
    for (int p = ObjectList().Count(); p >= 1; --p) {
        ObjectPtr o = ObjectList().item(p);
        if (o->Location == BACKGROUND_LIST) {
            ++count8;
            continue;
        }
        if (o->Location == FOREGROUND_LIST) {
            ++count12;
            continue;
        }
        IgnoringErrors([&] {
            if (o->IsDisplayable && !o->ChangeAction)
                o->Visible(false);
        });
        ObjectList().Remove(p);
    }
    if (DisplayState().ScreenFrozen)
        UnfreezeScreen();
    SegmentCountsRecord& sc = SegmentCounts();
    // All ten segment counts restart from zero except background and foreground, which keep their
    // recounted sizes.
    for (int i = 0; i < 10; ++i)
        sc.counts[i] = 0;
    sc.counts[SegmentIndex(BACKGROUND_LIST)] = count8;
    sc.counts[SegmentIndex(FOREGROUND_LIST)] = count12;

    // The lesson starts again at TestingFrom; an element there takes its parent as the current
    // option.
    en.CurrentEntityPos = en.TestingFrom;
    Get_ID_And_Type(en.CurrentEntityPos);
    if (IsElementType(en.CurrentType)) {
        en.CurrentOptionPos = ParentOf(en.CurrentEntityPos);
        Get_ID_And_Type(en.CurrentEntityPos);
    }
    PositionStore();
    en.StepStartPos = static_cast<int16_t>(en.CurrentEntityPos);
    // The retest question is due at the end unless the start is a menu.
    en.AskRetest = false;
    if (en.CurrentType >= 2 && en.CurrentType <= 4) {
        en.CurrentList = INTRODUCTION_LIST;
        en.AskRetest = en.CurrentType != 2;
    } else {
        en.CurrentList = ACTION_LIST;
        en.AskRetest = true;
    }
    en.BackMarkerSeen = false;
    ClearLoopTable();
    Load_Object_List();
    SetSegmentFromList();
    SetVar(VarATTEMPT, VarValue::Number(0));
    SetUp();
}

void StepBackCode()
{
    EngineState& en = Engine();
    // The list, type and ID at the time of the back step are kept for LoadEntity's menu rule.
    g_step.backStep = true;
    g_step.backList = en.CurrentList;
    g_step.backType = en.CurrentType;
    g_step.backID = en.CurrentID;
    g_step.forward = false;
    en.StepStartPos = static_cast<int16_t>(en.CurrentEntityPos);
    en.Navigating = true;
    // Past a back marker the step rewinds within the same entity to the previous divider, hiding
    // what came after it, instead of leaving the entity.
    if (en.BackMarkerSeen) {
        const int d = FindPreviousDividerPos();
        if (d > 0) {
            FreezeScreen();
            en.Rewinding = true;
            en.RewindEnd = en.CurrentPos;
            en.CurrentPos = static_cast<int16_t>(d);
            HideActionsToDivider(d, en.RewindEnd);
            en.Rewinding = false;
            // The list runs again from the marker to its end. Waiting for the interaction,
            // the handler has already set ListEnd to 0 (its objects were exhausted), and
            // without the end the list would count as finished at once: a page would move
            // on, an element would wait with what the marker hid left off the screen.
            en.ListEnd = SegmentLast(en.CurrentList);
            SetUp();
            return;
        }
    }
    FreezeScreen();
    const int type = en.CurrentType;
    // An element steps back to the previous outline item, and reaching position 0 or before ends
    // the lesson. The screen is released after the load's removals.
    if (type >= 5 && type <= 10) {
        en.CurrentEntityPos -= 1;
        if (en.CurrentEntityPos <= 0) {
            en.CurrentEntityPos = 0;
            en.CurrentList = -99;
            en.EndRequested = true;
            KickEventTimer();
            return;
        }
        en.CurrentList = ACTION_LIST;
        g_step.unfreezeAfterLoad = true;
        if (LoadEntity())
            OptionRule();
    } else if (type == 2) {
        // A menu climbs to its parent.
        Climb(ClimbAction::BackFromMenu);
    } else {
        // Any other entity reloads itself and passes through OptionRule.
        if (LoadEntity())
            OptionRule();
    }
}

void StepExitCode()
{
    EngineState& en = Engine();
    FreezeScreen();
    if (Preferences().Statistics)
        WriteStatistics();
    // Exit takes two presses on an option: the first shows the current option's end list and
    // waits, the second ends the lesson. On an entity other than the current option the lesson
    // ends at once.
    if (en.ExitEndShown) {
        en.ExitEndShown = false;
        en.EndRequested = true;
    } else if (!CurrentOption()->IsNoClass && en.CurrentID == CurrentOption()->ID) {
        en.ExitRequested = true;
        en.ExitEndShown = true;
        Remove_NonBackground_Objects(true);
        en.CurrentList = END_LIST;
        Load_Object_List();
        SetSegmentFromList();
        NotifyList();
        KickEventTimer();
        return;
    } else {
        en.ExitRequested = false;
        en.ExitEndShown = false;
        en.EndRequested = true;
    }
    SetUp();
}

void RemoveResponseObjects()
{
    EngineState& en = Engine();
    SetVar(VarHYPERTEXT, VarValue::Text(QString()));
    // Response objects stay when the record's LEAVEFEEDBACK was non-zero. Navigating is forced on
    // only for the removal and then restored.
    if (en.ResponseLeaveFeedback == 0) {
        const bool nav = en.Navigating;
        en.Navigating = true;
        Remove_List_From_Collection(false, RESPONSEACTION_LIST);
        en.Navigating = nav;
    }
}

void StepRepeatActionsCode()
{
    RemoveResponseObjects();
    if (LoadEntity())
        SetUp();
}

void StepRepeatInteractionCode()
{
    EngineState& en = Engine();
    RemoveResponseObjects();
    en.CurrentList = INTERACTION_LIST;
    // With RESETINTERACTION the interaction objects are reset before they are shown again.
    if (en.ResetInteraction)
        Reset_List(INTERACTION_LIST);
    CheckConditionalInteractions();
    if (SegmentCount(INTERACTION_LIST) > 0) {
        // The first text field is enabled and focused, and key preview is turned off so that
        // typing goes to the field.
        for (int p = SegmentFirst(INTERACTION_LIST); p <= SegmentLast(INTERACTION_LIST); ++p) {
            ObjectPtr o = ObjectList().item(p);
            if (o->ActionType == KindFieldText) {
                if (o->ActionControl) {
                    o->ActionControl->SetEnabledControl(true);
                    o->ActionControl->SetFocusControl();
                }
                SetKeyPreview(false);
                break;
            }
        }
    }
    en.ListEnd = SegmentCount(INTERACTION_LIST) > 0 ? SegmentLast(INTERACTION_LIST) : SegmentLast(INTERACTION_LIST);
    // CurrentPos one past ListEnd leaves nothing to run, so the tick waits for the interaction.
    en.CurrentPos = static_cast<int16_t>(en.ListEnd + 1);
    SetUp();
}

void StepRepeatDividerCode()
{
    EngineState& en = Engine();
    RemoveResponseObjects();
    en.StepStartPos = static_cast<int16_t>(en.CurrentEntityPos);
    en.Navigating = true;
    // A divider that is not in the object list rewinds nothing, and the action list runs from its
    // start.
    const int d = ObjectList().PositionOf(en.RepeatDividerID);
    if (d > 0) {
        en.Rewinding = true;
        // The hidden span ends at the last interaction object, or at the last action object when
        // there are no interaction objects.
        en.RewindEnd = SegmentCount(INTERACTION_LIST) > 0 ? SegmentLast(INTERACTION_LIST) : SegmentLast(ACTION_LIST);
        en.CurrentPos = static_cast<int16_t>(d);
        HideActionsToDivider(d, en.RewindEnd);
        en.Rewinding = false;
    }
    en.CurrentList = ACTION_LIST;
    en.ListEnd = SegmentLast(ACTION_LIST);
    en.CurrentPos = d > 0 ? static_cast<int16_t>(d) : SegmentFirst(ACTION_LIST);
    ClearLoopTable();
    SetUp();
}

} // namespace

// ---------------------------------------------------------------- the step

void Get_Next_Entity(int16_t stepCode, int32_t id)
{
    EngineState& en = Engine();
    if (Observer().step)
        Observer().step(stepCode);
    // Every step starts from a fresh context, as a forward step that is not navigating; the
    // handlers change this where needed.
    g_step = StepContext{};
    g_step.code = stepCode;
    g_step.id = id;
    en.Navigating = false;
    en.ComposedSinceLoad = false;
    // The timeout stays off during the step; Busy(true) shows the hourglass, which KickEventTimer
    // clears.
    TimeoutTimer().SetEnabled(false);
    Busy(true);
    const bool stepped = LoggedStep(QStringLiteral("Get_Next_Entity"), [&] {
        switch (stepCode) {
        case StepStart:
            StepStartOrRestart();
            break;
        case StepContinue:
        case StepContinueNav:
        case StepSkip:
            en.StepStartPos = static_cast<int16_t>(en.CurrentEntityPos);
            Advance();
            break;
        case StepBack:
        case StepPrevious:
            StepBackCode();
            break;
        case StepPreviousMenu:
            g_step.forward = false;
            en.Navigating = true;
            FreezeScreen();
            Climb(ClimbAction::PreviousMenu);
            break;
        case StepMainMenu:
            g_step.forward = false;
            en.Navigating = true;
            FreezeScreen();
            Climb(ClimbAction::MainMenu);
            break;
        case StepExit:
            StepExitCode();
            break;
        case StepRepeatActions:
            StepRepeatActionsCode();
            break;
        case StepRepeatInteraction:
            StepRepeatInteractionCode();
            break;
        case StepRepeatDivider:
            StepRepeatDividerCode();
            break;
        case StepJump:
            en.StepStartPos = static_cast<int16_t>(en.CurrentEntityPos);
            JumpStep(id);
            break;
        default:
            // Unknown codes only set up the current entity again.
            SetUp();
            break;
        }
    });
    // A step that failed with an error still kicks the timer so that the engine carries on.
    if (!stepped)
        KickEventTimer();
    if (Observer().tick)
        Observer().tick();
}

// ---------------------------------------------------------------- kick and tick

void KickEventTimer()
{
    FormTimer& t = EventTimer();
    // Disabling and re-enabling with a 1 ms interval restarts the timer, so the next tick comes
    // almost at once even if it was already running.
    t.SetEnabled(false);
    t.SetInterval(1);
    t.SetEnabled(true);
    Busy(false);
}

void EngineTick()
{
    EngineState& en = Engine();
    // While the exit key is pressed, a tick does nothing.
    if (en.ExitKeyPressed)
        return;
    // The timer stays off until something kicks it again, so each kick yields one tick.
    EventTimer().SetEnabled(false);
    en.EngineBusy = true;
    // A pending restart runs as a start step in place of the list.
    if (en.RestartPending) {
        en.RestartPending = false;
        Get_Next_Entity(StepStart, en.CurrentID);
        return;
    }
    LoggedStep(QStringLiteral("EventTimer_Timer"), [&] {
        // A tick tagged PAUSE while at a pause object ends the pause: the rich text is enabled
        // again and the list moves past the pause.
        if (en.CurrentPos > 0 && ObjectList().Count() >= en.CurrentPos && EventTimer().Tag == u"PAUSE" &&
            ObjectList().item(en.CurrentPos)->ActionType == KindPause) {
            RichText().SetEnabled(true);
            en.CurrentPos += 1;
        }
    });
    // The tag is cleared on every tick, so it applies to one tick only.
    EventTimer().Tag.clear();
    List_Handler();
    if (Observer().tick)
        Observer().tick();
    // The lesson ends after the handler once a step or the list has requested it.
    if (en.EndRequested)
        End_Lesson();
}

// ---------------------------------------------------------------- helpers of the Part

void Remove_NonBackground_Objects(bool keepPersistent)
{
    LoggedStep(QStringLiteral("Remove_NonBackground_Objects"), [&] {
        // Every list except background and foreground is cleared.
        for (int list : {RESPONSEACTION_LIST, INTERACTION_LIST, INTRODUCTION_LIST, ACTION_LIST, END_LIST,
                         MENUINTERACTION_LIST, MENUACTION_LIST})
            Remove_List_From_Collection(keepPersistent, list);
    });
}

void CheckForButtonID(int32_t buttonId)
{
    LoggedStep(QStringLiteral("CheckForButtonID"), [&] {
        // 0 means no button; only main and image buttons show the menu tick.
        if (buttonId == 0)
            return;
        ObjectPtr o = ObjectList().itemById(buttonId);
        if (o->ActionType == KindMainButton || o->ActionType == KindImageButton)
            ShowMenuTick(*o);
    });
}

void RefreshLiveLabels(int table)
{
    LoggedStep(QStringLiteral("RefreshLiveLabels"), [&] {
        // Only visible labels with UpdateText inside the background segment are redrawn at once.
        // Hidden ones only get their text substituted, and visible ones elsewhere are left as they
        // are.
        const QVector<int32_t> ids = RefreshTable(table);
        const int bgFirst = SegmentFirst(BACKGROUND_LIST);
        const int bgLast = SegmentLast(BACKGROUND_LIST);
        for (int32_t id : ids) {
            const int p = ObjectList().PositionOf(id);
            if (p <= 0)
                continue;
            ObjectPtr o = ObjectList().item(p);
            if (o->ActionType != KindLabel)
                continue;
            auto* label = static_cast<LabelClass*>(o.get());
            if (!label->UpdateText)
                continue;
            bool visible = false;
            IgnoringErrors([&] {
                visible = o->Visible();
            });
            if (visible) {
                if (SegmentCount(BACKGROUND_LIST) > 0 && p >= bgFirst && p <= bgLast)
                    DisplayObjectAt(p, true);
            } else {
                label->SubstituteText();
            }
        }
    });
}

void MarkOptionIfChildrenCompleted()
{
    const EngineState& en = Engine();
    const int optPos = en.CurrentOptionPos;
    const int first = optPos + 1;
    // An option with no item after it, or whose next item is not deeper, has no children and is
    // not marked.
    if (first >= ItemCount())
        return;
    // L is the level of the first child. The scan ends at the first item above level L and skips
    // deeper items. Every item at level L must be a completed option; a single element or
    // unfinished option leaves the parent unmarked. With the option at level 1, items at level 3
    // are ignored.
    const int L = Outline().level(first);
    if (L <= Outline().level(optPos))
        return;
    for (int p = first; p < ItemCount(); ++p) {
        const int lv = Outline().level(p);
        if (lv < L)
            break;
        if (lv != L)
            continue;
        const int type = ItemType(p);
        if (!IsOptionType(type))
            return;
        const OptionPtr child = OptionList().itemById(Get_ID(p));
        if (child->IsNoClass || !child->Completed)
            return;
    }
    OptionPtr opt = OptionList().itemById(Get_ID(optPos));
    if (!opt->IsNoClass) {
        opt->Completed = true;
        CheckForButtonID(opt->ButtonID);
    }
}

void ProcessPendingRemovals()
{
    EngineState& en = Engine();
    // DeferRemovals is cleared even when nothing is pending, so a deferral lasts for one load
    // only.
    en.DeferRemovals = false;
    const int16_t savedPos = en.CurrentPos;
    if (en.PendingRemovals.isEmpty())
        return;
    const QVector<PendingRemoval> rows = en.PendingRemovals;
    // The region the old objects cover.
    IgnoringErrors([&] {
        // The frozen part is the union rectangle, in twips, of every displayable object due for
        // removal. Top and left start at the screen size so that the minima shrink to the objects.
        // Values are clamped to 16 bits, and an empty union freezes nothing.
        int64_t top = ScreenHeightTwips(), left = ScreenWidthTwips(), bottom = 0, right = 0;
        for (const PendingRemoval& r : rows) {
            ObjectPtr o = ObjectList().itemById(r.ID);
            if (!o->IsDisplayable)
                continue;
            top = std::min<int64_t>(top, o->oTop());
            left = std::min<int64_t>(left, o->oLeft());
            bottom = std::max<int64_t>(bottom, int64_t(o->oTop()) + o->oHeight());
            right = std::max<int64_t>(right, int64_t(o->oLeft()) + o->oWidth());
        }
        if (bottom - top > 0 && right - left > 0)
            FreezePart(static_cast<int16_t>(std::clamp<int64_t>(top, -32768, 32767)),
                       static_cast<int16_t>(std::clamp<int64_t>(left, -32768, 32767)),
                       static_cast<int16_t>(std::clamp<int64_t>(bottom - top, 0, 32767)),
                       static_cast<int16_t>(std::clamp<int64_t>(right - left, 0, 32767)));
    });
    for (const PendingRemoval& r : rows) {
        IgnoringErrors([&] {
            ObjectPtr o = ObjectList().itemById(r.ID);
            // An object is hidden only when its row asks for it and it is shown or carries a
            // change action. CurrentPos takes the row's recorded position for the hide and is
            // restored at the end.
            if (o->IsDisplayable && r.Hide && (o->ChangeAction || o->Displayed)) {
                if (r.Position != -1)
                    en.CurrentPos = r.Position;
                const int p = ObjectList().PositionOf(r.ID);
                if (p > 0)
                    HideObject(p);
            }
        });
        IgnoringErrors([&] {
            const int p = ObjectList().PositionOf(r.ID);
            if (p > 0) {
                const int16_t location = ObjectList().item(p)->Location;
                ObjectList().Remove(p);
                // Each removal lowers the segment count of the object's own list.
                AdjustSegmentCount(-1, location);
            }
        });
    }
    IgnoringErrors([&] {
        // Once all are removed, each remaining displayable object is checked for overlap again and
        // redrawn unless it is completely covered.
        for (int p = 1; p <= ObjectList().Count(); ++p) {
            ObjectPtr o = ObjectList().item(p);
            if (!o->IsDisplayable)
                continue;
            CheckForIntersection(*o);
            if (!o->CompletelyObscured)
                o->Update(true);
        }
    });
    en.PendingRemovals.clear();
    en.CurrentPos = savedPos;
}

void LoadLessonLists()
{
    EngineState& en = Engine();
    // Only the background list is loaded here; the current list is then left at FOREGROUND_LIST.
    en.CurrentList = BACKGROUND_LIST;
    Load_Object_List(true);
    en.CurrentList = FOREGROUND_LIST;
}

void InitialiseEngine()
{
    // The timers are stopped before their handlers are rebound and the entity records and step
    // context are reset.
    StopEngineTimers();
    ResetEntityRecords();
    ClearLoopTable();
    g_step = StepContext{};
    EventTimer().OnTimer = [] { EngineTick(); };
    TimeoutTimer().OnTimer = [] { TimeoutTimer_Timer(); };
    OptionTimer().OnTimer = [] { OptionTimerTick(); };
    LessonTimer().OnTimer = [] { LessonTimerTick(); };
}

void CreateEngineState()
{
    ResetEngine();
    InitialiseEngine();
    ScoreList().Clear();
}

void MarkEngineEnding()
{
    // Sets the same end marker and flag that ending steps set, and stops the timers so that no
    // later tick runs.
    Engine().CurrentList = -99;
    Engine().EndRequested = true;
    StopEngineTimers();
    if (Observer().ending)
        Observer().ending();
}

} // namespace sx
