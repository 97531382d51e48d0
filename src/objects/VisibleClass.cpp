#include "objects/VisibleClass.h"

#include "data/ObjectRecords.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

namespace sx {

VisibleClass::VisibleClass() : LessonObject(KindVisible)
{
    ID = 0;
    Hide = 0;
    ChangeAction = -1;
    FreezeTheScreen = 0;
}

QStringList VisibleClass::Members() const
{
    return {QStringLiteral("Read_String"), QStringLiteral("Backup"), QStringLiteral("Restore"),
            QStringLiteral("Update"), QStringLiteral("ApplyChange"), QStringLiteral("UndoChange"),
            QStringLiteral("ActionVisible"), QStringLiteral("OnlyPreviousObjectsInHideList"),
            QStringLiteral("UboundHidelist"), QStringLiteral("GetHideListID"),
            QStringLiteral("GetHideListHide"), QStringLiteral("SetHideList")};
}

void VisibleClass::ParseHideList(const QString& value)
{
    hideIds_.clear();
    hideFlags_.clear();
    if (value.isEmpty() || value.size() % 12 != 0)
        return;
    for (qsizetype i = 0; i < value.size(); i += 12) {
        hideIds_.append(CLngText(value.mid(i, 10)));
        hideFlags_.append(TruthValue(value.mid(i + 10, 2) == u"-1"));
    }
}

void VisibleClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.persistent = CommonKeys::NotRead;
    ReadCommon(actionstr, keys);
    ParseHideList(ReadKey(actionstr, QStringLiteral("HideList=")));
    stateIds_ = hideIds_;
    stateFlags_ = hideFlags_;
}

int32_t VisibleClass::GetHideListID(int index) const
{
    if (index < 1 || index > hideIds_.size())
        throw SxError(ErrSubscript);
    return hideIds_[index - 1];
}

int16_t VisibleClass::GetHideListHide(int index) const
{
    if (index < 1 || index > stateFlags_.size())
        throw SxError(ErrSubscript);
    return stateFlags_[index - 1];
}

int16_t VisibleClass::GetHideListHideAsRead(int index) const
{
    if (index < 1 || index > hideFlags_.size())
        throw SxError(ErrSubscript);
    return hideFlags_[index - 1];
}

void VisibleClass::SetHideList(int index, int16_t value)
{
    if (index < 1 || index > hideIds_.size())
        throw SxError(ErrSubscript);
    hideIds_[index - 1] = value;
}

int32_t VisibleClass::GetStateID(int index) const
{
    if (index < 1 || index > stateIds_.size())
        throw SxError(ErrSubscript);
    return stateIds_[index - 1];
}

void VisibleClass::SetStateHide(int index, int16_t value)
{
    if (index < 1 || index > stateFlags_.size())
        throw SxError(ErrSubscript);
    stateFlags_[index - 1] = value;
}

} // namespace sx
