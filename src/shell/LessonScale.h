#pragma once
// How large the lesson window is shown. Lessons are made for 640 x 480 or 800 x 600
// windows; on a larger screen the whole lesson window is drawn larger, by one factor, with
// texts, shapes and borders drawn at the screen's resolution. The lesson keeps its own
// coordinates: positions, sizes, mouse positions and captures stay in lesson pixels, and
// only the screen's logical size shrinks by the factor (platform/ScreenScale).
//
// The setting "Scale" of the settings store's "Paths" section chooses: "fit" (the
// default) takes the largest factor at which the lesson window fits the screen with its
// aspect kept; a number (1, 2, ...) is that factor, even where the window then overflows
// the screen. A factor is never below 1.
#include <QSize>
#include <QString>
#include <optional>

namespace sx {

struct ScaleChoice {
    bool fit = true;
    double factor = 1; // when not fit
};

// "fit", or a number of at least 1; anything else is not a choice.
std::optional<ScaleChoice> ParseScaleChoice(const QString& text);
// The factor for a lesson window of `lesson` pixels on a screen of `screen` logical pixels.
double ChooseScale(const ScaleChoice& choice, QSize screen, QSize lesson);

// The choice of this run: set by lessonkit's --scale; otherwise the stored setting, read
// when the lesson window is sized (a setting that is not a choice is logged and taken as
// fit).
void SetScaleChoice(const ScaleChoice& choice);
ScaleChoice CurrentScaleChoice();

// Scales the primary screen for a lesson window of `lesson` pixels; returns true when the
// factor changed (windows placed before must be placed again). The factor is taken over
// what the desktop gives (its own scaling stays under it).
bool ApplyLessonScale(QSize lesson);
// The factor the lesson window is shown at, over the desktop's own (1 before any).
double LessonScale();

} // namespace sx
