#pragma once
// The display's side of what object code asks of it for one listed object
// (objects/Redisplay.h): Display_Object, Set_File and HideObject.
#include "objects/Redisplay.h"

namespace sx {

class ScreenRedisplay : public ObjectRedisplay {
public:
    void DisplayObject(int position) override;
    void SetFile(LessonObject& object) override;
    void HideObject(int position) override;
};

} // namespace sx
