#include "shell/Wiring.h"

#include "data/Packages.h"
#include "display/Display.h"
#include "engine/Interactions.h"
#include "engine/RandomOptions.h"
#include "engine/RunLoop.h"
#include "engine/Scoring.h"
#include "input/Input.h"
#include "objects/PendingFeatures.h"
#include "shell/PlayerVariableSources.h"

#include <memory>

namespace sx {

void WirePlayer()
{
    // Display: the look of pictures and labels, and what the objects ask of the display.
    InstallDisplay();
    // Engine: start-up and the end through the shell, the display's calls back into the
    // run loop, the answer objects and scores as the variables read them, time limits.
    InstallEngineShellHooks();
    InstallAnswer();
    InstallScoring();
    InstallRandomOptions();
    // Variables: the lesson objects, scores, translation file and exchange folder they read.
    InstallVarSources(std::make_unique<PlayerVariableSources>());
    // Input: the lesson window's mouse and keys.
    InstallInput();
    // Not built yet: sound, video and media playback; rich text; web lessons.
    InstallMedia(std::make_unique<MediaPlayback>());
    InstallRichText(std::make_unique<RichTextViews>());
    InstallWeb(std::make_unique<WebLessons>());
}

} // namespace sx
