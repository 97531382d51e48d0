/*
 * Passes each request that object code makes of the display for one listed object on to the
 * display's own routines. SetFile uses the picture call for rich text and the file-name call for
 * every other kind.
 */
#include "display/Redisplay.h"

#include "display/ChangeActions.h"
#include "display/Display.h"
#include "objects/LessonObject.h"
#include "objects/controls/HostedControl.h"

namespace sx {

void ScreenRedisplay::DisplayObject(int position) { Display_Object(position); }

void ScreenRedisplay::SetFile(LessonObject& object)
{
    // A rich-text object's file is its frame picture.
    if (object.ActionType == KindTXText)
        Set_File(SetFilePicture, object.ActionControl.data(), object.PictureName, QStringLiteral("TXTextClass: Change"));
    else
        Set_File(SetFileName, object.ActionControl.data(), object.PictureName, QStringLiteral("Display_Object"));
}

void ScreenRedisplay::HideObject(int position) { sx::HideObject(position); }

} // namespace sx
