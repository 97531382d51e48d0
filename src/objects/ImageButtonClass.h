#pragma once
// A button drawn as a picture. Record header "[IMAGEBUTTONOBJECT]".
#include "objects/ControlledObject.h"

namespace sx {

class ImageButtonClass : public ControlledObject {
public:
    ImageButtonClass();
    QString ClassName() const override { return QStringLiteral("ImageButtonClass"); }
    QStringList Members() const override;
    void Create() override;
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
    // Offered for the lesson editor's tools; the player does not call it and it does
    // nothing.
    void Capture_Background();
    // Loads a picture into the control (Set_File mode 1); false when it could not be.
    bool LoadPicture(const QString& fileName, const QString& context);
    // A completed menu option's button shows its tick picture as its normal picture.
    void ShowMenuTick();

    // ---- the button's own fields ----
    int16_t ButtonType = 0;            // 2 navigation, 3 menu option, else an answer button
    int32_t OptionID = 0;
    QString Key1, Key2;
    QString FeedbackText, FeedbackSound;
    int16_t ButtonGenerateResponse = 0;
    QString ButtonResponseValue;
    int16_t ButtonMousePointer = 0;
    QString MenuTickImage;
    QString mouseClickImage;           // shown while pressed
    QString mouseClickSound;
    int16_t ButtonClickType = 0;       // 0 momentary, 1 toggle
    int16_t ButtonFrame = 1;           // 1 normal picture shown, 2 pressed picture
    float ButtonFeedbackDelay = 0;
    int16_t ButtonEnableMouseOver = 0;
    float ButtonResponseDelay = 0;
    int16_t mouseClickBehaviour = 0;
    float percentageReduction = 0;
    // The normal picture is LessonObject::TemporaryFileName; the answer value is
    // LessonObject::Value (upper-cased for navigation buttons).

    using LessonObject::Visible;
    using LessonObject::Update;
};

} // namespace sx
