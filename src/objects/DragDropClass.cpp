#include "objects/DragDropClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

namespace sx {

DragDropClass::DragDropClass() : ControlledObject(KindDragDrop)
{
    HasFeedback = -1;
    HasKey = 0;
}

QStringList DragDropClass::Members() const
{
    return {QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("Reset"), QStringLiteral("Read_String"), QStringLiteral("Activate"), QStringLiteral("Visible"), QStringLiteral("Update"), QStringLiteral("CurrentTarget"), QStringLiteral("MissedTarget")};
}

void DragDropClass::Create()
{
    LoadControl(QStringLiteral("DragDrop"));
}

void DragDropClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.fileName = true;
    ReadCommon(actionstr, keys);
    FinishRead(true);
}

void DragDropClass::Activate(bool pNoEffect)
{
    Visible(true);
}

bool DragDropClass::Visible() const { return Control().IsShown(); }

void DragDropClass::Visible(bool ImVisible)
{
    HostedControl& c = Control();
    // Pictures redraw only while shown.
    if (ImVisible) {
        c.SetShown(true);
        c.SetAutoRedraw(true);
    } else {
        c.SetShown(false);
        c.SetAutoRedraw(false);
    }
}

void DragDropClass::Update(bool UpdateFlag)
{
    HostedControl* c = ActionControl.data();
    if (!c)
        return;
    if (UpdateFlag) {
        if (c->IsShown())
            c->SetAutoRedraw(true);
    } else {
        c->SetAutoRedraw(false);
    }
}

void DragDropClass::Reset()
{
    // Returns to the state at load; this kind keeps no state of its own yet.
}



void DragDropClass::SetLoggedMember(const QString& name, const QVariant& value)
{
    if (name == u"ButtonMousePointer")
        ButtonMousePointer = LoggedInt16(value);
    else
        LessonObject::SetLoggedMember(name, value);
}

} // namespace sx
