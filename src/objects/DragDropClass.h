#pragma once
// A drag-and-drop piece. Record header "[DRAGDROPOBJECT]".
#include "objects/ControlledObject.h"

namespace sx {

class DragDropClass : public ControlledObject {
public:
    DragDropClass();
    QString ClassName() const override { return QStringLiteral("DragDropClass"); }
    QStringList Members() const override;
    void Create() override;
    void Read_String(QString& actionstr) override;
    void Activate(bool pNoEffect = false) override;
    bool Visible() const override;
    void Visible(bool ImVisible) override;
    void Update(bool UpdateFlag) override;
    void Reset() override;
    void SetLoggedMember(const QString& name, const QVariant& value) override;
    // The window keeps the piece inside it: a negative place becomes 0, one past the
    // right (bottom) edge puts the piece's edge on the window's edge.
    void oLeft(int32_t pLeft) override;
    void oTop(int32_t pTop) override;
    void oWidth(int32_t pWidth) override;
    using ControlledObject::oLeft;
    using ControlledObject::oTop;
    using ControlledObject::oWidth;
    using LessonObject::Visible;
    using LessonObject::Update;

    // ---- fields the lesson window's drag mechanics read and write (the piece's reader
    // fills the record's part) ----
    bool LockPosition = false;          // the piece cannot be dragged
    bool RemoveOriginalOnDrop = false;  // a place-holder picture stays at the start place
    QString SelectedImage, DragImage, DblClickImage, CorrectImage, CorrectSound;
    int32_t CorrectHotSpot = 0;         // ID of the correct target
    bool FeedbackForCorrect = false;
    bool ResetCorrectSize = false;
    bool ReturnIfNotCorrect = false;
    bool RespondClick = false, RespondDblClick = false;
    int16_t DragAutoSize = 0;
    int32_t OriginalWidth = 0, OriginalHeight = 0;
    int16_t ButtonMousePointer = 0;
    bool Dropped = false;               // the piece lies on a target
    QString OriginalValue;
    int32_t LastTarget = -1;            // ID of the hot spot CurrentTarget chose last; -1 none
    // -1: the whole piece must lie over a target; 0 to 8: one point of it (0 the centre,
    // then clockwise from the top left corner).
    int16_t ActiveArea = -1;
    int16_t MissAction = 0;             // a piece that missed: 0 glides back, 1 jumps back
    bool GenerateFeedback = false;      // read and kept
    QString FeedbackText, FeedbackSound;
    float FeedbackDelay = 0.15f;        // seconds; 0 in the record means 0.15

private:
    // Loads the piece's picture; false when it could not be loaded.
    bool LoadPicture(const QString& context);
};

} // namespace sx
