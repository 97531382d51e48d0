/*
 * Forwards the position and size of control-backed lesson objects to their hosted control, turning
 * the control's float twips into whole numbers with CLng and back into float when written. The
 * SizeFailures chosen at construction decide whether a refused width or height is logged, ignored
 * or passed on.
 */
#include "objects/ControlledObject.h"

#include "diag/Guarded.h"
#include "objects/controls/HostedControl.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

namespace sx {

ControlledObject::ControlledObject(int16_t kind) : LessonObject(kind) {}
// The one-argument constructor leaves both failure flags false.
ControlledObject::ControlledObject(int16_t kind, SizeFailures failures) : LessonObject(kind), failures_(failures) {}

int32_t ControlledObject::oTop() const { return CLng(Control().Top()); }
void ControlledObject::oTop(int32_t pTop) { Control().SetTop(float(pTop)); }
int32_t ControlledObject::oLeft() const { return CLng(Control().Left()); }
void ControlledObject::oLeft(int32_t pLeft) { Control().SetLeft(float(pLeft)); }
int32_t ControlledObject::oHeight() const { return CLng(Control().Height()); }
int32_t ControlledObject::oWidth() const { return CLng(Control().Width()); }

void ControlledObject::oHeight(int32_t pHeight)
{
    if (!failures_.ignoreHeightFailure) {
        // Without ignoreHeightFailure, a failure raised by SetHeight goes straight to the caller.
        Control().SetHeight(float(pHeight));
        return;
    }
    // This kind ignores a failure of the control.
    IgnoringErrors([&] { Control().SetHeight(float(pHeight)); });
}

void ControlledObject::oWidth(int32_t pWidth)
{
    if (failures_.logWidthFailure) {
        // The step is labelled with the class's own name, so a check box logs
        // "CheckBoxClass.Property Let oWidth".
        LoggedStep([&] { return ClassName() + QStringLiteral(".Property Let oWidth"); }, [&] { Control().SetWidth(float(pWidth)); });
        return;
    }
    // Any other kind ignores a failure of the control.
    IgnoringErrors([&] { Control().SetWidth(float(pWidth)); });
}

} // namespace sx
