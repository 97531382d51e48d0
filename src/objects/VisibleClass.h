#pragma once
// A show/hide action: a change action of its own kind that shows or hides the objects of
// its hide list. Record header "[VISIBLEOBJECT]".
#include "objects/LessonObject.h"

namespace sx {

class VisibleClass : public LessonObject {
public:
    VisibleClass();
    QString ClassName() const override { return QStringLiteral("VisibleClass"); }
    QStringList Members() const override;
    void Read_String(QString& actionstr) override;
    void Backup() override {}
    void Restore() override {}
    void Update(bool) override {}
    using LessonObject::Update;

    // The hide list: entries as read (ID, hide flag) and the state array (ID, was hidden
    // before), both 1-based.
    int UboundHidelist() const { return static_cast<int>(hideIds_.size()); }
    int32_t GetHideListID(int index) const;
    int16_t GetHideListHide(int index) const;      // the entry's state flag
    int16_t GetHideListHideAsRead(int index) const;
    void SetHideList(int index, int16_t value);
    int32_t GetStateID(int index) const;
    void SetStateHide(int index, int16_t value);

    // ApplyChange: hides the listed objects that are shown and shows those hidden, noting
    // for each whether it was hidden before. UndoChange gives every listed object that
    // state back. ActionVisible (object key): whether the object shows now.
    void ApplyChange();
    void UndoChange();
    bool ActionVisible(const QString& key) const;
    // True unless a listed object on the list was added after the current entity, or at
    // it from a list after the current one.
    bool OnlyPreviousObjectsInHideList() const;

    int16_t FreezeTheScreen = 0;

    // What each show/hide action found when it first acted on an object, kept until the
    // action is undone: an action applied again while its own earlier showing or hiding
    // is still in effect (the learner went on without undoing it, then came back) gives
    // back that first state, not the state it made itself. Emptied with the object list.
    static void ForgetFirstStates();

    // Parses a "HideList=" value: 12-character entries (10-digit ID, 2-character flag);
    // a value whose length is not a multiple of 12 gives an empty list.
    void ParseHideList(const QString& value);

private:
    // Shows a listed object that is hidden, registering it in the overlap lists.
    void ShowListed(LessonObject& object, int position);

    QVector<int32_t> hideIds_;
    QVector<int16_t> hideFlags_;
    QVector<int32_t> stateIds_;
    QVector<int16_t> stateFlags_;
};

} // namespace sx
