#include "shell/Wiring.h"

#include "data/Packages.h"
#include "display/Display.h"
#include "display/Effects.h"
#include "display/LessonRunner.h"
#include "display/Redisplay.h"
#include "engine/FlowControl.h"
#include "engine/Interactions.h"
#include "engine/RunLoop.h"
#include "engine/Scoring.h"
#include "input/Drops.h"
#include "input/Input.h"
#include "input/WindowEvents.h"
#include "media/LessonMedia.h"
#include "objects/PendingFeatures.h"
#include "objects/TXTextClass.h"
#include "shell/PlayerVariableSources.h"
#include "shell/PlayerWebHost.h"
#include "shell/Splash.h"
#include "shell/Startup.h"
#include "web/WebDelivery.h"
#include "web/WebHost.h"
#include "tips/TipWindow.h"

#include <memory>

namespace sx {

namespace {

// What the display's special actions and loading lines ask of the run: the run loop, the
// end of the lesson and the flow-control window.
class PlayerRunner : public LessonRunner {
public:
    void EndLesson() override { End_Lesson(); }
    void NextEntity(int code) override { Get_Next_Entity(static_cast<int16_t>(code), 0); }
    bool FlowControlVisible() override { return sx::FlowControlVisible(); }
    void FlowControlNames(const QString& name, const QString& fileName) override
    {
        if (!name.isEmpty())
            FlowControlField(FlowAction, name);
        if (!fileName.isEmpty())
            FlowControlField(FlowFile, fileName);
    }
};

} // namespace

void WirePlayer()
{
    // Display: the look of pictures and labels, and what the objects ask of the display.
    InstallLook(std::make_unique<DisplayLook>());
    InstallRedisplay(std::make_unique<ScreenRedisplay>());
    // The display's calls back into the run loop, the end and the flow-control window.
    InstallRunner(std::make_unique<PlayerRunner>());
    // Engine: the answer objects and scores as the variables read them.
    InstallAnswer();
    InstallOptionScores(std::make_unique<ScoreListOptionScores>());
    // Variables: the lesson objects, scores, translation file and exchange folder they read.
    InstallVarSources(std::make_unique<PlayerVariableSources>());
    // Input: the lesson window's mouse and keys, and what it does with the events of the
    // objects' controls.
    InstallInput();
    InstallWindowEvents(std::make_unique<LessonWindowInput>());
    // Not built yet: media clips, immersive pictures and the video controller bar.
    InstallMedia(std::make_unique<LessonMedia>());
    InstallRichText(MakeRichTextViews());
    InstallTips(std::make_unique<TipWindow>());
    InstallCover(std::make_unique<SplashCover>());
    InstallDrops(std::make_unique<PieceDrops>());
    InstallDownloads(std::make_unique<WebDownloads>());
    InstallWeb(std::make_unique<WebLessons>());
    // Web lessons: the resource downloader and the lesson browser window, and what they
    // ask of the player.
    InstallWebHost(std::make_unique<PlayerWebHost>());
    InstallWebDelivery();
}

} // namespace sx
