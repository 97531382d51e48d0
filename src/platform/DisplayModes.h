#pragma once
// The display modes of the primary screen, as a replaceable service: the modes the
// platform offers, the one the screen is in, the change to another and a restart of the
// computer. The start-up's colour check and the restore at the end work on this table
// (shell/DisplayEnvironment); tests give tables of their own.
//
// On Linux no application switches the display mode: the real table holds the current
// mode only (the screen's depth and size), a change to that mode succeeds without doing
// anything and any other is refused.
#include <QString>
#include <QVector>

#include <memory>

namespace sx {

struct DisplayMode {
    int bitsPerPixel = 0;
    int width = 0;  // pixels
    int height = 0; // pixels
    bool operator==(const DisplayMode&) const = default;
};

// The answers of a mode change, with the platform's values.
enum ModeChangeAnswer : int {
    ModeChanged = 0,
    ModeChangeNeedsRestart = 1,
    ModeChangeFailed = -1,
    ModeChangeBadMode = -2,
};

class DisplayModes {
public:
    virtual ~DisplayModes() = default;
    // The modes in the platform's order of enumeration.
    virtual QVector<DisplayMode> modes() const = 0;
    // The mode the screen is in now (bits per pixel of the backdrop's device).
    virtual DisplayMode current() const = 0;
    // Changes the display to that depth and size, stored for the user; one of the
    // answers above or another failure code.
    virtual int change(const DisplayMode& mode) = 0;
    // Restarts the computer (asked for after a change that needs it).
    virtual void restartComputer() = 0;
};

// The real one: the primary screen as it is, never switched.
class CurrentModeOnly : public DisplayModes {
public:
    QVector<DisplayMode> modes() const override { return {current()}; }
    DisplayMode current() const override;
    int change(const DisplayMode& mode) override
    {
        return mode == current() ? ModeChanged : ModeChangeBadMode;
    }
    void restartComputer() override {}
};

namespace Services {
DisplayModes& displayModes();
// Takes ownership and returns the previous service.
std::unique_ptr<DisplayModes> setDisplayModes(std::unique_ptr<DisplayModes> modes);
} // namespace Services

} // namespace sx
