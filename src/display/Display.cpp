#include "display/Display.h"

#include "diag/Logs.h"
#include "display/ObjectList.h"
#include "engine/EngineState.h"
#include "objects/LessonObject.h"
#include "objects/controls/HostedControl.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "shell/PlayerSettings.h"

namespace sx {

namespace {
DisplayHooks g_hooks;
DisplayStateRecord g_state;
} // namespace

DisplayHooks& Displays() { return g_hooks; }
void ResetDisplayHooks() { g_hooks = DisplayHooks{}; }
DisplayStateRecord& DisplayState() { return g_state; }

void Display_Composed_Objects(bool& allShown, int16_t unfreezeAtEnd)
{
    (void)unfreezeAtEnd;
    allShown = true;
    Engine().PendingFrom = -1;
}

void Display_Object(int position, bool& noEffect)
{
    (void)position;
    (void)noEffect;
}

void Display_Object(int position)
{
    bool noEffect = false;
    Display_Object(position, noEffect);
}

int16_t Set_File(int, HostedControl*, const QString&, const QString&) { return 0; }

QString GetResource(const QString& fileName, const QString& lessonFolder)
{
    return JoinInside(lessonFolder, fileName).value_or(QString());
}

QString GetResource(const QString& fileName) { return GetResource(fileName, Settings().LessonFolder); }

void SetCompose(HostedControl*) {}

int16_t SetAudioType(const QString& fileName)
{
    const QString up = fileName.toUpper();
    if (up.contains(QLatin1String(".MP3")))
        return 2;
    if (up.contains(QLatin1String(".MID")))
        return 1;
    return 0;
}

void StartMP3Playing(HostedControl*, const QString&) {}
void StopMP3Playing(HostedControl*) {}
void Animate_Image(int32_t, LessonObject&, int32_t, int32_t) {}
void EffectWait(LessonObject&, bool) {}
void RunSpecialAction(LessonObject&) {}
void WaitSeconds(double) {}
std::optional<QStringList> SplitCommandLine(const QString&) { return QStringList(); }
QString FindProgram(const QString&, const QString&, const QString&) { return {}; }

} // namespace sx
