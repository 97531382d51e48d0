/*
 * Turns the learner's action on the current element into an answer and a judgement. It decides
 * which lesson objects act as buttons and which form the answer, and keeps AnswerKind as the kind
 * that forms it. When the learner acts it closes the interaction and passes on to navigation, an
 * option jump or Response_Handler. It also builds ANSWER from the interaction list, counts the
 * attempt and handles the time-out, enabling, reset and conditional re-display. EngineBusy and
 * ButtonsLive are the shared state: CloseInteraction sets the engine busy and the buttons dead,
 * and ReopenInteraction undoes both.
 */
#include "engine/Interactions.h"

#include "data/Outline.h"
#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "display/Display.h"
#include "display/ObjectList.h"
#include "display/Overlap.h"
#include "engine/EngineObserver.h"
#include "engine/EngineState.h"
#include "engine/EngineTimers.h"
#include "engine/ListHandler.h"
#include "engine/Navigation.h"
#include "engine/Options.h"
#include "engine/Responses.h"
#include "engine/RunLoop.h"
#include "engine/Scoring.h"
#include "objects/CheckBoxClass.h"
#include "objects/FieldTextClass.h"
#include "objects/HotSpotClass.h"
#include "objects/ImageButtonClass.h"
#include "objects/MainButtonClass.h"
#include "objects/controls/HostedControl.h"
#include "platform/Convert.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "shell/Forms.h"
#include "shell/PlayerSettings.h"
#include "shell/Preferences.h"
#include "vars/Variables.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace sx {

namespace {

// A numeric setting is returned as given, a Boolean as -1 or 0, and other text as -1 when it reads
// as true; otherwise, or with no control, the fallback is returned.
int ControlInt(const LessonObject& o, const char* name, int fallback = 0)
{
    if (!o.ActionControl)
        return fallback;
    bool ok = false;
    const QVariant v = o.ActionControl->Prop(QString::fromLatin1(name));
    const int n = v.toInt(&ok);
    if (ok)
        return n;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1 : 0;
    return TextToBool(v.toString(), false) ? -1 : fallback;
}

// A control setting read as a truth value (true, -1, 1, "True").
bool ControlTruth(const LessonObject& o, const char* name)
{
    return o.ActionControl && ControlFlag(o.ActionControl->Prop(QString::fromLatin1(name)));
}

// A main button's Cycle of 0 to 3 makes it a button (IsButton); 4 to 7 makes it part of the answer
// (FormsAnswer, FormAnswer, ToggleButtons_Enabled).
int Cycle(const LessonObject& o) { return ControlInt(o, "Cycle"); }

// The name of the control's state setting: a push button's is "Value", a box's "value".
const char* StateSetting(const LessonObject& o)
{
    if (o.ActionType == KindMainButton && o.ActionControl &&
        o.ActionControl->Props().contains(QStringLiteral("Value")))
        return "Value";
    return "value";
}

// The main button's control holds no picture (its Picture setting empty or 0).
bool NoPicture(const LessonObject& o)
{
    if (!o.ActionControl)
        return true;
    const QVariant v = o.ActionControl->Prop(QStringLiteral("Picture"));
    if (!v.isValid() || v.isNull())
        return true;
    const QString t = v.toString();
    return t.isEmpty() || t == u"0";
}

// The object's `value`: the field's text for a field, the stored value otherwise.
QString ObjectValue(const LessonObject& o)
{
    if (o.ActionType == KindFieldText) {
        // A failing read of the field's text gives an empty string.
        return IgnoringErrorsOr(QString(), [&] { return o.value(); });
    }
    return o.Value;
}

void SetVarText(int code, const QString& text) { SetSystemValue(code, VarValue::Text(text)); }

void FormFocus()
{
    if (QWidget* w = Forms().lesson)
        w->setFocus(Qt::OtherFocusReason);
}

// The common start of every interaction: the engine stops taking answers.
void CloseInteraction()
{
    // Stops the time-out, disables the answer controls, moves focus to the lesson form and lets
    // pending events run before it marks the engine busy; input handlers then ignore events until
    // the flag is cleared.
    EngineState& en = Engine();
    TimeoutTimer().SetEnabled(false);
    en.ButtonsLive = false;
    ToggleButtons_Enabled(false);
    FormFocus();
    Services::events().processEvents();
    en.EngineBusy = true;
}

void ReopenInteraction()
{
    EngineState& en = Engine();
    en.ButtonsLive = true;
    ToggleButtons_Enabled(true);
    en.EngineBusy = false;
    FormFocus();
}

int AttemptNow()
{
    // ATTEMPT is read as text through Val; an unreadable value counts as 0.
    return IgnoringErrorsOr(0, [&] { return static_cast<int>(Val(SystemValue(VarATTEMPT).toText())); });
}

VarValue ControlValue(const LessonObject& o)
{
    if (!o.ActionControl)
        return VarValue();
    const QVariant v = o.ActionControl->Prop(QString::fromLatin1(StateSetting(o)));
    // A Boolean stays Boolean and a value that converts to a number becomes Number; anything else
    // is kept as Text, and with no control the result is an empty VarValue.
    if (v.typeId() == QMetaType::Bool)
        return VarValue::Boolean(v.toBool());
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok)
        return VarValue::Number(d);
    return VarValue::Text(v.toString());
}

} // namespace

// ---------------------------------------------------------------- which objects

bool IsButton(LessonObject& o)
{
    // Main buttons with Cycle 0 to 3, every image button, hot spots that respond to a click, drop
    // or mouse-over, and check boxes that generate a response count as buttons; an error is logged
    // and gives false.
    return LoggedOr(QStringLiteral("IsButton"), false, [&] {
        switch (o.ActionType) {
        case KindMainButton: {
            const int c = Cycle(o);
            return c >= 0 && c <= 3;
        }
        case KindImageButton: return true;
        case KindHotSpot:
            if (auto h = dynamic_cast<HotSpotClass*>(&o))
                return h->RespondToClick || h->RespondToDrop || h->RespondToMouseOver;
            return false;
        case KindCheckBox:
            if (auto c = dynamic_cast<CheckBoxClass*>(&o))
                return c->GenerateResponse;
            return false;
        default: return false;
        }
    });
}

// Main buttons with Cycle 4 to 7, image buttons of click type 1, drop-target hot spots that
// respond to neither click nor drop, check boxes that generate no response, and every field text
// and radio button form the answer.
bool FormsAnswer(LessonObject& o)
{
    switch (o.ActionType) {
    case KindMainButton: {
        const int c = Cycle(o);
        return c >= 4 && c <= 7;
    }
    case KindImageButton:
        if (auto b = dynamic_cast<ImageButtonClass*>(&o))
            return b->ButtonClickType == 1;
        return false;
    case KindHotSpot:
        if (auto h = dynamic_cast<HotSpotClass*>(&o))
            return h->IsDropTarget && !h->RespondToClick && !h->RespondToDrop;
        return false;
    case KindCheckBox:
        if (auto c = dynamic_cast<CheckBoxClass*>(&o))
            return !c->GenerateResponse;
        return false;
    case KindFieldText:
    case KindRadioButton: return true;
    default: return false;
    }
}

// Each current kind accepts only the kinds in its list and keeps itself otherwise. From -1 the
// first answering kind is taken; 15 and 16, once chosen, stay; 29, 32 and 25 replace one another
// in a cycle. E.g. 43 then 29 gives 29, then 32 gives 32, then 29 leaves 32.
int16_t NextAnswerKind(int16_t current, int16_t kind)
{
    auto in = [kind](std::initializer_list<int> kinds) {
        for (int k : kinds)
            if (k == kind)
                return true;
        return false;
    };
    switch (current) {
    case -1: return in({15, 16, 32, 25, 29, 43}) ? kind : current;
    case 43: return in({15, 16, 32, 25, 29}) ? kind : current;
    case 29: return in({15, 16, 32}) ? kind : current;
    case 32: return in({15, 16, 25}) ? kind : current;
    case 25: return in({15, 16, 29}) ? kind : current;
    default: return current;
    }
}

void UpdateAnswerKind(LessonObject& o)
{
    LoggedStep(QStringLiteral("UpdateAnswerKind"), [&] {
        // Only objects that form an answer may change AnswerKind.
        if (FormsAnswer(o))
            Engine().AnswerKind = NextAnswerKind(Engine().AnswerKind, o.ActionType);
    });
}

// ---------------------------------------------------------------- the interaction

void Handle_User_Interaction(const QString& objectKey, int16_t kind, const QString* value)
{
    // A given value takes the place of the object's own value; without one, an object of KindNone
    // gives empty text.
    EngineState& en = Engine();
    LoggedStep(QStringLiteral("Handle_User_Interaction"), [&] {
        CloseInteraction();
        // Kind 39 only frees the engine; the buttons stay disabled and ButtonsLive stays false.
        if (kind == 39) {
            en.EngineBusy = false;
            return;
        }
        ObjectPtr o = ObjectList().item(objectKey);
        const QString v = value ? *value : (o->ActionType == KindNone ? QString() : ObjectValue(*o));
        // Drag-drop, radio buttons and check boxes set ANSWER, SELECTEDVALUE and SELECTEDNAME and
        // are judged; rich text is judged with the variables unchanged; any other kind reopens the
        // interaction.
        if (kind != KindMainButton && kind != KindImageButton && kind != KindHotSpot) {
            switch (kind) {
            case KindDragDrop:
            case KindRadioButton:
            case KindCheckBox:
                SetVarText(VarANSWER, v);
                SetVarText(VarSELECTEDVALUE, v);
                SetVarText(VarSELECTEDNAME, o->ActionName);
                Response_Handler(true);
                return;
            case KindTXText: Response_Handler(true); return;
            default:
                // A kind that answers nothing: the interaction stays open rather than
                // leaving the engine busy with no way on.
                ReopenInteraction();
                return;
            }
        }
        SetVarText(VarSELECTEDVALUE, v);
        SetVarText(VarSELECTEDNAME, o->ActionName);
        SetVarText(VarANSWER, v);
        // Button type 2 navigates by the value, type 3 jumps to the option the button names, and
        // every other type is judged.
        switch (o->ButtonTypeOf()) {
        case 2: Navigate(v); return;
        case 3: {
            const int32_t optionId = o->OptionIdOf();
            if (OptionList().IsInList(optionId)) {
                const OptionPtr opt = OptionList().itemById(optionId);
                // A completed option that does not allow a repeat makes the click do nothing, and
                // the interaction reopens.
                if (!opt->AllowRepeat && opt->Completed) {
                    ReopenInteraction();
                    return;
                }
            }
            // The object key read as a number is recorded as the menu button that chose the option
            // being entered.
            en.ChosenButtonID = CLng(Val(objectKey));
            Get_Next_Entity(StepJump, optionId);
            return;
        }
        default: Response_Handler(true); return;
        }
    });
}

void AnyKeyInteraction(const QString& keyName)
{
    EngineState& en = Engine();
    // A key answers only when the element's AnyKey is 1, the buttons are live and the current
    // entity is an element.
    if (CurrentElement().AnyKey != 1 || !en.ButtonsLive || !IsElementType(en.CurrentType))
        return;
    // A lone Shift, Ctrl or Alt key (named "Shift", "Control", "Menu") is no answer.
    if (keyName.isEmpty() || keyName == u"Shift" || keyName == u"Control" || keyName == u"Menu")
        return;
    LoggedStep(QStringLiteral("Handle_User_Interaction"), [&] {
        SetVarText(VarSELECTEDVALUE, keyName);
        SetVarText(VarSELECTEDNAME, QString());
        SetVarText(VarANSWER, keyName);
        CloseInteraction();
        Response_Handler(true);
    });
}

void AnyClickInteraction()
{
    EngineState& en = Engine();
    // The list is the caller's to judge: a click past the end of the list answers in a
    // menu's interaction list too.
    if (CurrentElement().AnyClick != 1 || !en.ButtonsLive)
        return;
    LoggedStep(QStringLiteral("Handle_User_Interaction"), [&] {
        // A click answers with ANSWER, SELECTEDVALUE and SELECTEDNAME all empty.
        SetVarText(VarSELECTEDVALUE, QString());
        SetVarText(VarSELECTEDNAME, QString());
        SetVarText(VarANSWER, QString());
        CloseInteraction();
        Response_Handler(true);
    });
}

void TimeoutTimer_Timer()
{
    EngineState& en = Engine();
    FormTimer& t = TimeoutTimer();
    LoggedStep(QStringLiteral("TimeoutTimer_Timer"), [&] {
        // The tag holds the ID of the entity whose interaction armed the time-out. A firing for
        // another entity, outside INTERACTION_LIST or on a non-element only stops the timer.
        if (t.Tag != QString::number(en.CurrentID) || en.CurrentList != INTERACTION_LIST ||
            !IsElementType(en.CurrentType)) {
            t.SetEnabled(false);
            return;
        }
        en.EngineBusy = true;
        en.ButtonsLive = false;
        ToggleButtons_Enabled(false);
        t.SetEnabled(false);
        t.SetInterval(t.Interval());
        // TIMEOUT is set before judging so that the responses can test it.
        SetSystemValue(VarTIMEOUT, VarValue::Boolean(true));
        Response_Handler(true);
    });
}

// ---------------------------------------------------------------- enabling and repeats

void ToggleButtons_Enabled(bool enabled)
{
    LoggedStep(QStringLiteral("ToggleButtons_Enabled"), [&] {
        // With a translation present a field is enabled or disabled; without one its ControlType
        // is set to 0 when enabled and 1 when disabled.
        const bool translated = Settings().TranslationPresent;
        for (const ObjectPtr& o : ObjectList().List()) {
            if (!o->ActionControl)
                continue;
            if (o->ActionType == KindMainButton) {
                auto b = dynamic_cast<MainButtonClass*>(o.get());
                const int c = Cycle(*o);
                // Only answer-forming main buttons (Cycle 4 to 7) that do not respond to a click
                // are toggled; objects without a control are skipped.
                if (b && c >= 4 && c <= 7 && !b->RespondToClick)
                    o->ActionControl->SetEnabledControl(enabled);
            } else if (o->ActionType == KindFieldText) {
                if (translated)
                    o->ActionControl->SetEnabledControl(enabled);
                else
                    o->ActionControl->SetProp(QStringLiteral("ControlType"), enabled ? 0 : 1);
            }
        }
    });
}

void CheckConditionalInteractions()
{
    // Judges each interaction-list object's display condition again. An object that passes but is
    // not displayed is collected; a displayed one has the bracketed variables in its caption and
    // field text substituted again. An object that fails is hidden, with UpdateBelow called first
    // when it was visible, and marked not displayed.
    const int count = SegmentCount(INTERACTION_LIST);
    if (count <= 0)
        return;
    const int first = SegmentFirst(INTERACTION_LIST);
    QVector<int> toShow;
    // One entry's failure is logged and the others are still judged.
    for (int p = first; p < first + count; ++p) {
        LoggedStep(QStringLiteral("CheckConditionalInteractions"), [&] {
            ObjectPtr o = ObjectList().item(p);
            if (o->ActionType == KindNone)
                return;
            if (ConditionSaysDisplay(p)) {
                if (!o->Displayed) {
                    toShow << p;
                    return;
                }
                if (!o->ActionControl)
                    return;
                const QString caption = o->CaptionOf();
                // Substitution runs only on text that contains '['.
                if (caption.contains(u'['))
                    o->ActionControl->SetProp(QStringLiteral("Caption"), SubstituteVariables(caption, o->ID));
                if (o->ActionType == KindFieldText) {
                    const QString text = o->ActionControl->Prop(QStringLiteral("Text")).toString();
                    if (text.contains(u'['))
                        o->ActionControl->SetProp(QStringLiteral("Text"), SubstituteVariables(text, o->ID));
                }
            } else {
                if (o->Offers(QStringLiteral("Visible"))) {
                    if (o->Visible())
                        UpdateBelow(*o, true);
                    o->Visible(false);
                }
                o->Displayed = 0;
                Services::events().processEvents();
            }
        });
    }
    // Objects are shown only after every entry has been judged, so all hides come first.
    for (int p : toShow) {
        LoggedStep(QStringLiteral("CheckConditionalInteractions"), [&] {
            DisplayObjectAt(p, false);
        });
    }
}

// Resets each object in the list's segment that offers Reset; the first drag-drop object met
// unfreezes a frozen screen, once. Each Reset has its own LoggedStep, so a failing object is
// logged apart from the loop.
void Reset_List(int list)
{
    LoggedStep(QStringLiteral("Reset_List"), [&] {
        const int count = SegmentCount(list);
        if (count <= 0)
            return;
        const int first = SegmentFirst(list);
        bool updatesOn = false;
        for (int p = first; p < first + count; ++p) {
            ObjectPtr o = ObjectList().item(p);
            if (o->ActionType == KindDragDrop && !updatesOn) {
                updatesOn = true;
                if (DisplayState().ScreenFrozen)
                    UnfreezeScreen();
            }
            if (o->Offers(QStringLiteral("Reset"))) {
                LoggedStep(QStringLiteral("Reset_List"), [&] {
                    o->Reset();
                });
            }
        }
    });
}

// ---------------------------------------------------------------- the answer and the attempt

bool FormAnswer()
{
    // Joins with commas the answers of the interaction-list objects whose kind is AnswerKind, in
    // list order. With no answer kind or an empty list it returns true without touching ANSWER.
    EngineState& en = Engine();
    const int count = SegmentCount(INTERACTION_LIST);
    if (en.AnswerKind == -1 || count <= 0)
        return true;
    const int first = SegmentFirst(INTERACTION_LIST);
    QString t;
    for (int p = first; p < first + count; ++p) {
        ObjectPtr o = ObjectList().item(p);
        if (o->ActionType != en.AnswerKind)
            continue;
        switch (o->ActionType) {
        case KindMainButton: {
            const int c = Cycle(*o);
            if (c < 4 || c > 7)
                break;
            const bool none = NoPicture(*o);
            // A main button without a picture counts when its cc3DDownFrame is 1; one with a
            // picture counts when its state setting is not 1.
            if ((none && ControlInt(*o, "cc3DDownFrame") == 1) || (!none && ControlInt(*o, StateSetting(*o)) != 1))
                t += o->Value + u',';
            break;
        }
        case KindImageButton:
            if (auto b = dynamic_cast<ImageButtonClass*>(o.get()); b && b->ButtonClickType == 1 && b->ButtonFrame == 2)
                t += o->Value + u',';
            break;
        case KindCheckBox:
            if (auto c = dynamic_cast<CheckBoxClass*>(o.get()); c && !c->GenerateResponse && TextToBool(o->Value, false))
                t += o->ActionName + u',';
            break;
        case KindFieldText: {
            auto f = dynamic_cast<FieldTextClass*>(o.get());
            if (!f || !o->ActionControl)
                break;
            const QString setting = f->FieldType ? QStringLiteral("Mask") : QStringLiteral("Text");
            QString text = o->ActionControl->Prop(setting).toString();
            // Double quotes in the field's text become single quotes, and the changed text is
            // written back to the control too.
            text.replace(u'"', u'\'');
            o->ActionControl->SetProp(setting, text);
            t += text + u',';
            break;
        }
        case KindHotSpot:
            if (auto h = dynamic_cast<HotSpotClass*>(o.get());
                h && h->IsDropTarget && !h->RespondToClick && !h->RespondToDrop)
                t += o->Value + u',';
            break;
        case KindRadioButton:
            // Assigning instead of appending means only the last selected radio button in list
            // order forms the answer.
            if (ControlTruth(*o, "value"))
                t = o->ActionName + u',';
            break;
        default: break;
        }
    }
    // The trailing comma is cut, e.g. "A,C," becomes "A,C"; a lone "," (one empty field) counts as
    // no answer, which is accepted unless ForceAnswer is set.
    if (!t.isEmpty() && t != u",") {
        t.chop(1);
        SetVarText(VarANSWER, t);
        return true;
    }
    return !Preferences().ForceAnswer;
}

// Traces: 3.5 gives cents 350 and "3.5"; 0.25 gives ".25"; 2.0 gives "2." and then "2"; a value
// that rounds to 0 cents gives an empty string.
QString ResponseTimeText(double seconds)
{
    // The picture "#######.##": two decimals at most, no leading zero, no trailing zeros.
    const double r = std::round(std::fabs(seconds) * 100.0);
    const qint64 cents = static_cast<qint64>(r);
    const qint64 whole = cents / 100;
    QString frac = QString::number(cents % 100).rightJustified(2, u'0');
    while (frac.endsWith(u'0'))
        frac.chop(1);
    QString text = (whole == 0 ? QString() : QString::number(whole)) + u'.' + frac;
    if (text.endsWith(u'.'))
        text.chop(1);
    if (seconds < 0 && cents != 0)
        text.prepend(u'-');
    return text;
}

double ResponseSeconds(double now, double start)
{
    // Across midnight, a start of 86390 and now of 10 give -86380 + 86400 = 20 seconds.
    double d = now - start;
    if (d < 0)
        d += 86400.0;
    return d;
}

void CountAttempt()
{
    EngineState& en = Engine();
    // ATTEMPT is capped at 32767, as are the score entry's attempts below.
    const int attempt = std::min(AttemptNow() + 1, 32767);
    SetSystemValue(VarATTEMPT, VarValue::Number(attempt));
    // Only an element gets a response time, a stored answer, a correct answer and a counted
    // attempt on its score entry; InteractionStart goes back to 0 after use.
    if (IsElementType(en.CurrentType)) {
        const double now = SecondsSinceMidnight(Services::clock().now());
        SetVarText(VarRESPONSETIME, ResponseTimeText(ResponseSeconds(now, en.InteractionStart)));
        en.InteractionStart = 0;
        const QString answer = SystemValue(VarANSWER).toText();
        ScoreList().SetAnswer(en.ElementID, answer);
        ScoreClass& entry = ScoreList().itemById(en.ElementID);
        // The correct answer is taken from CORRECTANSWER as it reads at the moment of the attempt.
        entry.Correct = ValueByName(QStringLiteral("CORRECTANSWER")).toText();
        if (entry.Attempts < 32767)
            entry.Attempts += 1;
    }
    if (Observer().answer)
        Observer().answer(SystemValue(VarANSWER).toText(), AttemptNow());
}

// ---------------------------------------------------------------- what the variables read

std::optional<ObjectState> ObjectStateById(int32_t id)
{
    // A missing object or one of KindNone gives no state.
    ObjectPtr o = ObjectList().itemById(id);
    if (!o || o->ActionType == KindNone)
        return std::nullopt;
    ObjectState st;
    st.ActionType = o->ActionType;
    st.value = VarValue::Text(ObjectValue(*o));
    st.controlValue = ControlValue(*o);
    // Cycle, picture and down-frame are filled only for main buttons.
    if (o->ActionType == KindMainButton) {
        st.cycle = static_cast<int16_t>(Cycle(*o));
        st.hasPicture = !NoPicture(*o);
        st.downFrame = static_cast<int16_t>(ControlInt(*o, "cc3DDownFrame"));
    }
    return st;
}

std::vector<bool> InteractionCheckBoxTicks()
{
    std::vector<bool> ticks;
    const int count = SegmentCount(INTERACTION_LIST);
    const int first = SegmentFirst(INTERACTION_LIST);
    // The count check skips an empty segment; one tick is given per check box, in list order.
    for (int p = first; count > 0 && p < first + count; ++p) {
        ObjectPtr o = ObjectList().item(p);
        if (o->ActionType == KindCheckBox)
            ticks.push_back(TextToBool(o->Value, false));
    }
    return ticks;
}

// ---------------------------------------------------------------- connections

void InstallAnswer()
{
}

} // namespace sx
