/*
 * Turns a kind code into a new lesson object of the class that code stands for, then has the
 * object load its control element before returning it. A code with no case yields nullptr, and
 * nothing is constructed for it.
 */
#include "objects/ObjectFactory.h"

#include "objects/BackgroundClass.h"
#include "objects/CheckBoxClass.h"
#include "objects/DividerClass.h"
#include "objects/DragDropClass.h"
#include "objects/FXSndClass.h"
#include "objects/FieldTextClass.h"
#include "objects/HotSpotClass.h"
#include "objects/ImageButtonClass.h"
#include "objects/ImageClass.h"
#include "objects/IpixClass.h"
#include "objects/LabelClass.h"
#include "objects/MainButtonClass.h"
#include "objects/MediaClass.h"
#include "objects/PauseClass.h"
#include "objects/RadioButtonClass.h"
#include "objects/SpecialClass.h"
#include "objects/TXTextClass.h"
#include "objects/VariableActionClass.h"
#include "objects/VideoClass.h"
#include "objects/VisibleClass.h"

namespace sx {

std::shared_ptr<LessonObject> CreateObjectOfKind(int kind)
{
    // Stays null until one of the cases assigns it. The default case returns before Create, so
    // Create is never called on a null pointer.
    std::shared_ptr<LessonObject> o;
    switch (kind) {
    case KindImage: o = std::make_shared<ImageClass>(); break;
    case KindBackground: o = std::make_shared<BackgroundClass>(); break;
    case KindSound: o = std::make_shared<FXSndClass>(); break;
    case KindVideo: o = std::make_shared<VideoClass>(); break;
    case KindLabel: o = std::make_shared<LabelClass>(); break;
    case KindPause: o = std::make_shared<PauseClass>(); break;
    case KindDivider: o = std::make_shared<DividerClass>(); break;
    case KindMainButton: o = std::make_shared<MainButtonClass>(); break;
    case KindImageButton: o = std::make_shared<ImageButtonClass>(); break;
    case KindTXText: o = std::make_shared<TXTextClass>(); break;
    case KindDragDrop: o = std::make_shared<DragDropClass>(); break;
    case KindCheckBox: o = std::make_shared<CheckBoxClass>(); break;
    case KindFieldText: o = std::make_shared<FieldTextClass>(); break;
    case KindHotSpot: o = std::make_shared<HotSpotClass>(); break;
    case KindVisible: o = std::make_shared<VisibleClass>(); break;
    case KindSpecial: o = std::make_shared<SpecialClass>(); break;
    // KindMedia and KindVideo are separate codes with separate classes, MediaClass and VideoClass.
    case KindMedia: o = std::make_shared<MediaClass>(); break;
    case KindVariable: o = std::make_shared<VariableActionClass>(); break;
    case KindRadioButton: o = std::make_shared<RadioButtonClass>(); break;
    case KindIpix: o = std::make_shared<IpixClass>(); break;
    default: return nullptr;
    }
    // Create runs exactly once here, right after construction, so every object handed out already
    // holds its control.
    o->Create();
    return o;
}

} // namespace sx
