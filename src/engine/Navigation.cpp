#include "engine/Navigation.h"

#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "display/ChangeActions.h"
#include "display/Display.h"
#include "display/ObjectList.h"
#include "engine/EngineObserver.h"
#include "engine/EngineState.h"
#include "engine/Interactions.h"
#include "engine/Options.h"
#include "engine/Responses.h"
#include "engine/RunLoop.h"
#include "objects/ImageButtonClass.h"
#include "objects/LessonObject.h"
#include "objects/MainButtonClass.h"
#include "objects/controls/HostedControl.h"
#include "platform/Convert.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "shell/Forms.h"
#include "shell/Messages.h"
#include "shell/Preferences.h"
#include "vars/Variables.h"

#include <cmath>

namespace sx {

namespace {

// A navigation value that is a whole step code above 0 (fractions round half to even);
// 0 when the value is no number, not above 0 or too large for a step code.
int16_t NumericStepCode(const QString& upper)
{
    if (!IsNumeric(upper))
        return 0;
    return IgnoringErrorsOr(0, [&]() -> int16_t {
        const double v = CDbl(upper);
        return v > 0 ? CInt(v) : 0;
    });
}

// The interaction is open again after a declined exit: the buttons
// take clicks, the engine is idle and the lesson window has the focus.
void ReopenAfterRefusal()
{
    EngineState& en = Engine();
    en.ButtonsLive = true;
    ToggleButtons_Enabled(true);
    en.EngineBusy = false;
    if (Forms().lesson)
        Forms().lesson->setFocus();
    if (Observer().wait)
        Observer().wait(en.CurrentList);
}

void AskToExit()
{
    if (!Preferences().ShowExitMessage) {
        Get_Next_Entity(StepExit);
        return;
    }
    const int answer = ShowMessage(MSG_EXITLESSON, MB_YESNO + MB_ICONQUESTION, MSGT_EXITLESSON);
    if (answer == IDYES)
        Get_Next_Entity(StepExit);
    else
        ReopenAfterRefusal();
}

} // namespace

void Navigate(const QString& value)
{
    const QString v = value.toUpper();
    LoggedStep(QStringLiteral("Navigate"), [&] {
        if (v == u"NEXT") {
            SetSystemValue(VarANSWER, VarValue::Text(QStringLiteral("Next")));
            Response_Handler(true);
        } else if (v == u"BACK" || v == u"PREVIOUS") {
            Get_Next_Entity(StepBack);
        } else if (v == u"TO PREVIOUS MENU") {
            Get_Next_Entity(StepPreviousMenu);
        } else if (v == u"TO MAIN MENU") {
            Get_Next_Entity(StepMainMenu);
        } else if (v == u"SKIP") {
            Get_Next_Entity(StepSkip);
        } else if (v == u"EXIT") {
            AskToExit();
        } else if (const int16_t code = NumericStepCode(v); code > 0) {
            Get_Next_Entity(code);
        } else {
            ShowMessage(MSG_NAVBUTTON, MB_OK, MSGT_WARNING);
            Get_Next_Entity(StepContinueNav);
        }
    });
}

void Hide_Navigation_Buttons(bool includeMenuButtons)
{
    EngineState& en = Engine();
    bool onMainMenu = false;
    IgnoringErrors([&] {
        const OptionPtr opt = CurrentOption();
        onMainMenu = !opt->IsNoClass && opt->ListPos == 1;
    });
    for (int p = 1; p <= ObjectList().Count(); ++p) {
        LoggedStep(QStringLiteral("Hide_Navigation_Buttons"), [&] {
            const ObjectPtr o = ObjectList().item(p);
            if (o->ActionType != KindMainButton && o->ActionType != KindImageButton && o->ActionType != KindHotSpot)
                return;
            if (o->ButtonTypeOf() != 2)
                return;
            const QString v = o->Value.toUpper();
            bool hide = v == u"NEXT" || v == u"PREVIOUS" || v == u"BACK";
            if (v == u"TO PREVIOUS MENU" || v == u"TO MAIN MENU")
                hide = includeMenuButtons || onMainMenu;
            if (!hide || !o->Visible())
                return;
            bool listed = false;
            for (const auto& h : en.HiddenNavigationButtons)
                listed = listed || h->ID == o->ID;
            if (!listed)
                en.HiddenNavigationButtons.append(o);
            HideObject(p);
            o->Visible(false);
            Services::events().processEvents();
        });
    }
}

void RestoreNavigationButtons()
{
    EngineState& en = Engine();
    const auto hidden = en.HiddenNavigationButtons;
    en.HiddenNavigationButtons.clear();
    for (const auto& o : hidden) {
        // A button that left the object list meanwhile has lost its control; it stays away.
        if (!o || ObjectList().itemById(o->ID).get() != o.get())
            continue;
        LoggedStep(QStringLiteral("RestoreNavigationButtons"), [&] {
            o->Visible(true);
        });
    }
}

void ShowMenuTick(LessonObject& button)
{
    LoggedStep(QStringLiteral("CheckForButtonID"), [&] {
        if (auto* main = dynamic_cast<MainButtonClass*>(&button)) {
            // A button without a tick picture keeps its own pictures.
            if (main->MenuTickImage.isEmpty())
                return;
            main->ShowMenuTick();
            // A button on screen shows its frames again at once.
            // A tick picture that cannot be loaded leaves the frames to be loaded again.
            if (main->Visible())
                main->PicturesLoaded = main->LoadFrames(QStringLiteral("CheckForButtonID"));
        } else if (auto* image = dynamic_cast<ImageButtonClass*>(&button)) {
            image->ShowMenuTick();
            if (image->Visible())
                image->LoadPicture(image->TemporaryFileName, QStringLiteral("CheckForButtonID"));
        }
    });
}

} // namespace sx
