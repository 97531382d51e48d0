/*
 * Compares a change action's control with the object's own in the order Height, Left, Top, Width,
 * and logs each old value into the object's ChangedProperties before anything is altered. Height
 * and Width are copied at once. Left and Top are not moved here: their old whole values are saved
 * and the difference comes back to the caller. A field that already matches adds no log entry and
 * no distance.
 */
#include "objects/SizeChange.h"

#include "display/Display.h"
#include "display/Overlap.h"
#include "objects/LessonObject.h"
#include "objects/controls/HostedControl.h"
#include "platform/Convert.h"

namespace sx {

PlaceDistance ChangeSizeByDistance(LessonObject& object, HostedControl& mine, const HostedControl& theirs,
                                   SizeChangeRules rules)
{
    QString& log = object.ChangedProperties;
    // Runs for each differing field before it is logged. It lifts a screen freeze when the rules
    // ask for that, and sets SizePositionChange to -1, so the flag is set as soon as any one of
    // the four fields differs.
    const auto changing = [&] {
        if (rules.releaseFreeze && DisplayState().ScreenFrozen)
            UnfreezeScreen();
        object.SizePositionChange = -1;
    };
    // With wholeTwips the difference goes through CLng to a whole number; otherwise it stays
    // fractional.
    const auto distance = [&](float to, float from) { return rules.wholeTwips ? float(CLng(to - from)) : to - from; };
    PlaceDistance d;
    if (theirs.Height() != mine.Height()) {
        changing();
        AppendChangeEntry(log, QStringLiteral("Height="), NumberText(mine.Height(), 7));
        mine.SetHeight(theirs.Height());
    }
    if (theirs.Left() != mine.Left()) {
        changing();
        // The control is not moved, so Left still holds the old place when it is saved and logged.
        object.OriginalLeft = CLng(mine.Left());
        AppendChangeEntry(log, QStringLiteral("Left="), NumberText(mine.Left(), 7));
        d.left = distance(theirs.Left(), mine.Left());
    }
    if (theirs.Top() != mine.Top()) {
        changing();
        object.OriginalTop = CLng(mine.Top());
        AppendChangeEntry(log, QStringLiteral("Top="), NumberText(mine.Top(), 7));
        d.top = distance(theirs.Top(), mine.Top());
    }
    if (theirs.Width() != mine.Width()) {
        changing();
        AppendChangeEntry(log, QStringLiteral("Width="), NumberText(mine.Width(), 7));
        mine.SetWidth(theirs.Width());
    }
    return d;
}

} // namespace sx
