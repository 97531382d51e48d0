#pragma once
// A hot spot: a rectangle of its own, with no control. Record header "[HOTSPOTOBJECT]".
#include "objects/LessonObject.h"

namespace sx {

class HotSpotClass : public LessonObject {
public:
    HotSpotClass();
    QString ClassName() const override { return QStringLiteral("HotSpotClass"); }
    QStringList Members() const override;
    int32_t oTop() const override;
    void oTop(int32_t value) override;
    int32_t oLeft() const override;
    void oLeft(int32_t value) override;
    int32_t oHeight() const override;
    void oHeight(int32_t value) override;
    int32_t oWidth() const override;
    void oWidth(int32_t value) override;
    void Read_String(QString& actionstr) override;
    void Activate(bool pNoEffect = false) override;
    bool Visible() const override;
    void Visible(bool ImVisible) override;
    void Update(bool UpdateFlag) override;
    void Reset() override;
    int16_t ButtonTypeOf() const override { return ButtonType; }
    int32_t OptionIdOf() const override { return OptionID; }
    bool KeysOf(QString& key1, QString& key2) const override { key1 = Key1; key2 = Key2; return true; }
    void Backup() override;
    void Restore() override;
    void SetLoggedMember(const QString& name, const QVariant& value) override;

    // ---- fields the engine and the input handlers read (filled by the hot-spot reader) ----
    int16_t ButtonType = 0;
    int32_t OptionID = 0;
    QString Key1, Key2;
    QString MenuTickImage;
    bool IsDropTarget = false;
    bool RespondToClick = false, RespondToDrop = false, RespondToMouseOver = false;
    bool RespondToMouseDown = false, RespondToDblClick = false;
    int32_t DroppedID = -1;
    // Drop placement and pointer (the lesson window's drag mechanics).
    bool MoveOnDrop = false;
    float OnDropMoveX = 0, OnDropMoveY = 0;
    int16_t ButtonMousePointer = 0;
    QString OriginalValue;
    // The mouse-over feedback and response.
    QString FeedbackText, FeedbackSound;
    float FeedbackDelay = 0.15f;        // seconds; 0 in the record means 0.15
    bool GenerateFeedback = false;
    QString ResponseValue;              // the value the mouse-over response carries
    float ResponseDelay = 0;            // read and kept
    QString OnDropSoundFile;            // read and kept

    using LessonObject::oTop;
    using LessonObject::oLeft;
    using LessonObject::oHeight;
    using LessonObject::oWidth;
    using LessonObject::Visible;
    using LessonObject::Update;

    // The hot spot's own rectangle (twips) and visibility.
    int32_t SpotLeft = 0, SpotTop = 0, SpotWidth = 0, SpotHeight = 0;
    bool SpotVisible = false;
};

} // namespace sx
