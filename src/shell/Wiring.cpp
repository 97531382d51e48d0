#include "shell/Wiring.h"

#include "display/Display.h"
#include "display/Redisplay.h"
#include "engine/Interactions.h"
#include "engine/RandomOptions.h"
#include "engine/RunLoop.h"
#include "engine/Scoring.h"
#include "input/Input.h"
#include "input/WindowEvents.h"
#include "objects/PendingFeatures.h"

#include <memory>

namespace sx {

void WirePlayer()
{
    // Display: the look of pictures and labels, and what the objects ask of the display.
    InstallDisplay();
    InstallRedisplay(std::make_unique<ScreenRedisplay>());
    // Engine: start-up and the end through the shell, the display's calls back into the
    // run loop, the answer objects and scores as the variables read them, time limits.
    InstallEngineShellHooks();
    InstallAnswer();
    InstallScoring();
    InstallRandomOptions();
    // Input: the lesson window's mouse and keys, and what it does with the events of the
    // objects' controls.
    InstallInput();
    InstallWindowEvents(std::make_unique<LessonWindowInput>());
    // Not built yet: sound, video and media playback; rich text; mouse-over tips; the
    // download of a web lesson's files.
    InstallMedia(std::make_unique<MediaPlayback>());
    InstallRichText(std::make_unique<RichTextViews>());
    InstallTips(std::make_unique<MouseOverTips>());
    InstallDownloads(std::make_unique<WebDownloads>());
}

} // namespace sx
