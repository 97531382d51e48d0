#pragma once
// A main button (push button with caption and pictures). Record header "[MAINBUTTONOBJECT]".
#include "objects/ControlledObject.h"

namespace sx {

class MainButtonClass : public ControlledObject {
public:
    MainButtonClass();
    QString ClassName() const override { return QStringLiteral("MainButtonClass"); }
    QStringList Members() const override;
    void Create() override;
    void Read_String(QString& actionstr) override;
    void Activate(bool pNoEffect = false) override;
    bool Visible() const override;
    void Visible(bool ImVisible) override;
    void Update(bool UpdateFlag) override;
    void Change(LessonObject& ChangeObject) override;
    void Reset() override;
    int16_t ButtonTypeOf() const override { return ButtonType; }
    int32_t OptionIdOf() const override { return OptionID; }
    bool KeysOf(QString& key1, QString& key2) const override { key1 = Key1; key2 = Key2; return true; }
    QString CaptionOf() const override { return Caption; }
    void SetLoggedMember(const QString& name, const QVariant& value) override;
    void SetCaptionText(const QString& text) override;
    void ControlSettingRestored(const QString& name) override;
    void ResetPictureFrames(int count) override;
    void RestoreFrame(int frame, const QString& fileName) override;
    void Backup() override;
    void Restore() override;

    void Redim_Preserve_PictureList(int NewUpperBound);  // resize, keeping entries
    void Redim_PictureArray(int NewUpperBound);          // resize, every entry empty
    int Ubound_PictureList() const;                      // number of frames

    // Loads every frame file into the control (Set_File mode 2) under the caller name.
    // Answers false at the first frame that cannot be loaded (the frames after it are
    // not loaded).
    bool LoadFrames(const QString& context);
    // The caption with its variables substituted, written into the control.
    void SubstituteCaption();
    // A completed menu option's button shows its tick picture as frame 1.
    void ShowMenuTick();
    // The pointer picture named by ButtonMouseIcon, put on the control (none when empty);
    // a file that cannot be read is logged under the caller name.
    void LoadMouseIcon(const QString& context);

    // ---- the button's own fields (answer, navigation, menu option, keys, feedback) ----
    int16_t ButtonType = 0;            // 2 navigation, 3 menu option, else an answer button
    int32_t OptionID = 0;              // the option a menu-option button opens
    QString Key1, Key2;                // key strings that press the button
    QString Caption;
    QString ButtonSound1, ButtonSound2;
    QString FeedbackText, FeedbackSound;
    float FeedbackDelay = 0.05f;
    int16_t ButtonGenerateResponse = 0;
    QString ButtonResponseValue;
    float ButtonResponseDelay = 0;
    int16_t ButtonFeedbackOrder = 0;
    int16_t ButtonFeedbackFrameDelay = 0;
    int16_t ButtonEnableMouseOver = 0;
    int16_t ButtonMousePointer = 0;
    QString ButtonMouseIcon;
    QString MenuTickImage;
    QString CCBFileName;
    int16_t PictureArrayLengthStr = 0;
    // The frames' file names (index 0 is frame 1), also read by 1-based index as
    // PictureList(i) and written as PictureList.Let(i, name).
    class PictureListClass : public QStringList {
    public:
        PictureListClass() = default;
        PictureListClass(const QStringList& l) : QStringList(l) {}
        // 1-based; empty text outside the list.
        QString operator()(int index) const;
        // 1-based; an empty list first gets one entry; beyond the end: SxError(ErrSubscript).
        void Let(int index, const QString& fileName);
    };
    PictureListClass PictureList;
    bool PicturesLoaded = false;
    int16_t PictDrawMode = 0;
    bool RespondToClick = false;
    bool ResetOnClick = true;
    int16_t OriginalCycle = 0, OriginalSpeed = 0, OriginalTX = 0, OriginalTY = 0,
            OriginalIX = 0, OriginalIY = 0;
    int16_t CaptureFrameRate = 0;
    QString CaptureVideo;
    // The answer value is LessonObject::Value ("Value="); navigation buttons compare it
    // upper-cased ("NEXT", "TO PREVIOUS MENU").

protected:
    QVector<ChangeProp> ChangeProperties() const override;

    using LessonObject::Visible;
    using LessonObject::Update;
};

} // namespace sx
