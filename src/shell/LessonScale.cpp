/*
 * Picks the factor the lesson window is shown at and applies it to the primary screen. The choice
 * comes from SetScaleChoice or, failing that, from the stored "Scale" setting; ChooseScale turns
 * it into a factor; ApplyLessonScale multiplies it onto the desktop's own factor, which is
 * captured on the first call.
 */
#include "shell/LessonScale.h"

#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "platform/ScreenScale.h"
#include "platform/SxError.h"
#include "shell/RunParameters.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace sx {

namespace {
// Set only by SetScaleChoice; while empty, every CurrentScaleChoice call reads the stored setting
// again.
std::optional<ScaleChoice> g_choice;
// The desktop's own factor, taken before the first change.
double g_desktopFactor = 0;
double g_lessonScale = 1;
} // namespace

std::optional<ScaleChoice> ParseScaleChoice(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.compare(u"fit", Qt::CaseInsensitive) == 0)
        return ScaleChoice{};
    bool ok = false;
    const double f = t.toDouble(&ok);
    // Accepts only finite factors from 1 to 16: "2.5" gives {false, 2.5}, while "0.5", "17" and
    // "two" give nullopt.
    if (!ok || !std::isfinite(f) || f < 1 || f > 16)
        return std::nullopt;
    return ScaleChoice{false, f};
}

double ChooseScale(const ScaleChoice& choice, QSize screen, QSize lesson)
{
    if (!choice.fit)
        return std::max(1.0, choice.factor);
    if (lesson.width() <= 0 || lesson.height() <= 0 || screen.width() <= 0 || screen.height() <= 0)
        return 1;
    // For example, a 1920 x 1080 screen and an 800 x 600 lesson give min(2.4, 1.8) = 1.8, so the
    // height decides.
    return std::max(1.0, std::min(double(screen.width()) / lesson.width(), double(screen.height()) / lesson.height()));
}

void SetScaleChoice(const ScaleChoice& choice) { g_choice = choice; }

ScaleChoice CurrentScaleChoice()
{
    if (g_choice)
        return *g_choice;
    const QString stored = LoggedOr(QStringLiteral("LessonScale"), QString(), [] {
        return ReadStoredSetting(QStringLiteral("Scale"));
    });
    if (const auto parsed = ParseScaleChoice(stored))
        return *parsed;
    LogError(QStringLiteral("LessonScale Scale=") + stored, ErrInvalidCall,
             ErrorDescription(ErrInvalidCall));
    return ScaleChoice{};
}

bool ApplyLessonScale(QSize lesson)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const double now = ScreenScaleFactor(screen);
    if (g_desktopFactor <= 0)
        g_desktopFactor = now;
    // The screen's size in the desktop's own logical pixels.
    const QSizeF native = QSizeF(screen->geometry().size()) * now;
    const QSize desktop = (native / g_desktopFactor).toSize();
    const double scale = ChooseScale(CurrentScaleChoice(), desktop, lesson);
    // Stored even when the screen's factor is left unchanged.
    g_lessonScale = scale;
    const double wanted = g_desktopFactor * scale;
    if (std::abs(wanted - now) < 1e-6)
        return false;
    SetScreenScaleFactor(screen, wanted);
    return true;
}

double LessonScale() { return g_lessonScale; }

} // namespace sx
