/*
 * Switches the display, at start-up, to a mode of more than 8 bits per pixel and back again at the
 * end. g_startingMode records which table entry matched the mode found at start. ChangeTo does
 * every switch: SetDisplayMode passes its remember flag through, while RestoreDisplayMode never
 * remembers. Both let a failure fall back once to the recorded mode. EnsureColourDepth must run
 * before RestoreDisplayMode, since it alone records the starting mode.
 */
#include "shell/DisplayEnvironment.h"

#include "platform/DisplayModes.h"
#include "platform/Services.h"
#include "shell/Forms.h"
#include "shell/PlayerSettings.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace sx {

namespace {

// Table index plus one, so that 0 can mean that there is nothing to restore.
int g_startingMode = 0;

// The backdrop is fitted to the screen in its new mode, with its frame picture.
void FitBackdrop()
{
    BackForm* back = Forms().back;
    if (!back)
        return;
    back->setWindowState(back->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    if (QScreen* s = QGuiApplication::primaryScreen())
        back->setGeometry(s->geometry());
    back->FXImage1->setGeometry(0, 0, back->width(), back->height());
}

int ChangeTo(int number, bool remember, bool switchBackOnFailure)
{
    DisplayModes& platform = Services::displayModes();
    const QVector<DisplayMode> table = platform.modes();
    // A number out of range, negative ones included, gives ModeChangeBadMode without asking the
    // platform.
    const int answer = number >= 0 && number < table.size() ? platform.change(table[number]) : ModeChangeBadMode;
    if (answer == ModeChangeNeedsRestart) {
        const MsgAnswer a = Services::messages().show(
            QStringLiteral("Need to restart to change to more colours.  Reboot now?"), QString(), MsgButtons::YesNo,
            MsgIcon::None);
        if (a == MsgAnswer::Yes)
            platform.restartComputer();
        // A restart answer returns here whatever the user chose, so no switch back is tried.
        return answer;
    }
    if (answer != ModeChanged) {
        Services::messages().show(QStringLiteral("Error changing resolution! Returned: ") + QString::number(answer),
                                  QString(), MsgButtons::Ok, MsgIcon::None);
        // The switch back passes false for the fallback, so a starting mode that also fails is
        // tried only once; it remembers, so colour count and backdrop follow it.
        if (switchBackOnFailure && g_startingMode != 0)
            ChangeTo(g_startingMode - 1, true, false);
        return answer;
    }
    if (remember) {
        // 2 to the power of the bits per pixel: 16 bits give 65536.
        Settings().ColourCount = static_cast<int32_t>(std::ldexp(1.0, table[number].bitsPerPixel));
        FitBackdrop();
    }
    return answer;
}

} // namespace

void EnsureColourDepth(int width, int height)
{
    DisplayModes& platform = Services::displayModes();
    const DisplayMode now = platform.current();
    // Nine or more bits are enough already; clearing the record makes RestoreDisplayMode do
    // nothing.
    if (now.bitsPerPixel >= 9) {
        g_startingMode = 0;
        return;
    }
    const QVector<DisplayMode> table = platform.modes();
    int fallback = -1;
    for (int i = 0; i < table.size(); ++i) {
        const DisplayMode& m = table[i];
        // The loop stops at the first suitable mode, so the start mode is recorded only when it
        // comes before that mode in the table.
        if (m == now)
            g_startingMode = i + 1;
        if (m.bitsPerPixel > 8 && m.width >= width && m.height >= height) {
            SetDisplayMode(i, true);
            return;
        }
        // The last 16-bit 640 by 480 entry is kept, and it is used only when no mode covers the
        // asked size.
        if (m.bitsPerPixel == 16 && m.width == 640 && m.height == 480)
            fallback = i;
    }
    if (fallback >= 0)
        SetDisplayMode(fallback, true);
}

int SetDisplayMode(int number, bool remember) { return ChangeTo(number, remember, true); }

void RestoreDisplayMode()
{
    if (g_startingMode == 0)
        return;
    // Without remember the colour count and backdrop stay as they are; clearing the record
    // afterwards makes a second call return early.
    ChangeTo(g_startingMode - 1, false, true);
    g_startingMode = 0;
}

int StartingDisplayMode() { return g_startingMode; }

void ResetDisplayEnvironment() { g_startingMode = 0; }

} // namespace sx
