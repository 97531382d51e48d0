#include "display/ChangeActions.h"

#include "data/Outline.h"
#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "display/Display.h"
#include "display/ObjectList.h"
#include "display/Overlap.h"
#include "engine/EngineState.h"
#include "objects/LessonObject.h"
#include "platform/SxError.h"

#include <QVector>

namespace sx {

namespace {

QString CurrentEntityCaption()
{
    const int pos = EngineNow().CurrentEntityPos;
    return pos >= 0 && pos < Outline().count() ? Outline().caption(pos) : QString();
}

} // namespace

void HideObject(int position)
{
    LoggedStep(QStringLiteral("HideObject"), [&] {
        ObjectPtr e = ObjectList().item(position);
        if (e->ActionType < 0)
            throw SxError(ErrSubscript);
        const EngineState& en = EngineNow();
        if (!e->ChangeAction) {
            if (!e->IsDisplayable || e->ActionType == KindHotSpot || DisplayState().ScreenFrozen || PartFrozen())
                return;
            // The objects below draw again and forget that this one lay over them.
            for (int32_t id : QVector<int32_t>(e->Below.Ids())) {
                SkipError5([&] {
                    ObjectList().Update(QString::number(id), true);
                    RemoveItemFromCollection(1, QString::number(id), e->ID);
                });
            }
            // The objects above draw again, take over what this one covered, and forget it.
            for (int i = 1; i <= e->Above.Count(); ++i) {
                const int32_t id = e->Above.Item(i);
                SkipError5([&] {
                    ObjectList().Update(QString::number(id), true);
                    CheckBelow(id, position);
                    RemoveItemFromCollection(2, QString::number(id), e->ID);
                });
            }
            return;
        }
        if (e->ActionType == KindVisible) {
            if (en.Navigating)
                LogNotBuilt(QStringLiteral("Undoing a show/hide action"));
            return;
        }
        const ObjectPtr original = ObjectList().itemById(e->OriginalID);
        if (original->ActionType < 0) {
            LogQuality(QStringLiteral("The object '") + e->ActionName + QStringLiteral("' from '") + CurrentEntityCaption()
                       + QStringLiteral("' is a change action which refers to a non-existant original. (HideObject)"));
            return;
        }
        if (en.Navigating)
            LogNotBuilt(QStringLiteral("Undoing a change action"));
    });
}

void Apply_Change_Event(LessonObject&, bool&)
{
    LogNotBuilt(QStringLiteral("Applying a change action"));
}

} // namespace sx
