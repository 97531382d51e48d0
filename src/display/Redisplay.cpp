#include "display/Redisplay.h"

#include "display/ChangeActions.h"
#include "display/Display.h"
#include "objects/LessonObject.h"
#include "objects/controls/HostedControl.h"

namespace sx {

void ScreenRedisplay::DisplayObject(int position) { Display_Object(position); }

void ScreenRedisplay::SetFile(LessonObject& object)
{
    Set_File(SetFileName, object.ActionControl.data(), object.PictureName, QStringLiteral("Display_Object"));
}

void ScreenRedisplay::HideObject(int position) { sx::HideObject(position); }

} // namespace sx
