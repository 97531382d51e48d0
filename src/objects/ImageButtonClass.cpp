/*
 * Shows a button as a picture on an FXImage control. Create loads the control and routes its
 * events to the shared button handler; Read_String writes into that control, so Create comes
 * first. Read_String copies the record's columns into control properties and button fields and
 * reads the picture, sound and key names. Activate, Visible and Reset put TemporaryFileName into
 * the control through LoadPicture. TemporaryFileName starts as PictureName and becomes
 * MenuTickImage for a completed menu option, so later loads show the tick picture.
 */
#include "objects/ImageButtonClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "display/Display.h"
#include "engine/EngineState.h"
#include "engine/Options.h"
#include "objects/ButtonEvents.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/Services.h"
#include "platform/SxError.h"

namespace sx {

ImageButtonClass::ImageButtonClass() : ControlledObject(KindImageButton)
{
    HasFeedback = -1;
    HasKey = -1;
    IsDisplayable = -1;
    WaitUntilComplete = -1;
}

QStringList ImageButtonClass::Members() const
{
    return {QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("Backup"), QStringLiteral("Restore"), QStringLiteral("Read_String"), QStringLiteral("Activate"), QStringLiteral("Visible"), QStringLiteral("Update"), QStringLiteral("Capture_Background"), QStringLiteral("Reset")};
}

void ImageButtonClass::Create()
{
    // The control is the connection's context object, so the connection ends when the control is
    // destroyed.
    HostedControl* c = LoadControl(QStringLiteral("FXImage"));
    if (c)
        QObject::connect(c, &HostedControl::ControlEventRaised, c,
                         [](HostedControl* control, const ControlEvent& e) {
                             if (control)
                                 RouteButtonEvent(*control, e);
                         });
}

void ImageButtonClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.fileName = true;
    ReadCommon(actionstr, keys);
    HostedControl& c = Control();
    // PictureName comes from ReadCommon with the file-name key enabled; it is the button's normal
    // picture.
    TemporaryFileName = PictureName;

    if (!PropertyString.trimmed().isEmpty()) {
        const QString& ps = PropertyString;
        // The int16 value is widened to int before it is stored as a property.
        auto i16 = [&](const char* name, int col, int width) { c.SetProp(QLatin1String(name), int(PlainInt16(ps, col, width))); };
        auto i32 = [&](const char* name, int col, int width) { c.SetProp(QLatin1String(name), PlainInt32(ps, col, width)); };
        if (DefaultedInt16(ps, 121, 2) != 0 && EngineNow().CurrentList == RESPONSEACTION_LIST)
            LeaveFeedback = 2;
        WaitUntilComplete = TruthValue(PlainInt16(ps, 95, 2) != 0);
        ButtonType = PlainInt16(ps, 113, 2);
        ButtonClickType = DefaultedInt16(ps, 123, 2);
        OptionID = PlainInt32(ps, 115, 6);
        i16("DEffect1", 1, 3);
        i16("DEffect2", 4, 3);
        i16("DEffect3", 7, 3);
        i16("DMode", 10, 1);
        i16("MDelay", 11, 3);
        i16("MEffect", 14, 3);
        i16("MGrain", 17, 3);
        i16("Palette", 20, 1);
        i16("ShowDithered", 21, 1);
        i16("ShowFlipped", 22, 2);
        i16("ShowReverse", 24, 2);
        i16("ShowRotated", 26, 1);
        i16("Transparent", 27, 2);
        i32("TransparentColor", 29, 10);
        // Height, left, top and width are six-character columns at 39, 45, 51 and 57.
        c.SetHeight(float(PlainInt16(ps, 39, 6)));
        c.SetLeft(float(PlainInt32(ps, 45, 6)));
        c.SetTop(float(PlainInt32(ps, 51, 6)));
        c.SetWidth(float(PlainInt32(ps, 57, 6)));
        i32("BackColor", 63, 10);
        i16("ScaleSetting", 73, 2);
        i16("TransparentMode", 78, 3);
        // Aspect is kept in the object and is also set on the control.
        Aspect = PlainSingle(ps, 81, 10);
        c.SetProp(QStringLiteral("Aspect"), double(Aspect));
        Hide = RecordFlag(PropertyField(ps, 93, 2));
        mouseClickBehaviour = PlainInt16(ps, 97, 1);
        percentageReduction = PlainSingle(ps, 98, 3);
        ButtonGenerateResponse = PlainInt16(ps, 101, 2);
        ButtonResponseDelay = PlainSingle(ps, 103, 3);
        ButtonEnableMouseOver = PlainInt16(ps, 106, 2);
        ButtonFeedbackDelay = PlainSingle(ps, 108, 3);
        ButtonMousePointer = PlainInt16(ps, 111, 2);
        c.SetProp(QStringLiteral("MousePointer"), int(ButtonMousePointer));
        // The original position is taken from the control after placement, so it matches where the
        // record put the button.
        OriginalTop = CLng(c.Top());
        OriginalLeft = CLng(c.Left());
    }
    // This is read from the control outside the block, so a blank PropertyString leaves
    // IsTransparent following whatever Transparent the control already has.
    IsTransparent = TruthValue(c.Prop(QStringLiteral("Transparent")).toInt() != 0);

    mouseClickImage = ReadFileNameField(ReadKey(actionstr, QStringLiteral("MouseClickImage=")));
    mouseClickSound = ReadFileNameField(ReadKey(actionstr, QStringLiteral("MouseClickSound=")));
    FeedbackSound = ReadFileNameField(ReadKey(actionstr, QStringLiteral("ButtonFeedbackSound=")));
    MenuTickImage = ReadFileNameField(ReadKey(actionstr, QStringLiteral("MenuTickImage=")));
    ButtonResponseValue = ReadKey(actionstr, QStringLiteral("ButtonResponseValue="));
    FeedbackText = ReadKey(actionstr, QStringLiteral("ButtonFeedbackText="));
    Value = ReadButtonKey(actionstr, QStringLiteral("Value="));
    // Navigation values are upper-cased here, so the NEXT test below is an exact comparison.
    if (ButtonType == 2)
        Value = Value.toUpper();
    Key1 = ReadKey(actionstr, QStringLiteral("Key1="));
    Key2 = ReadKey(actionstr, QStringLiteral("Key2="));
    if (ButtonType == 2 && Value == u"NEXT" && Key1.isEmpty() && Key2.isEmpty())
        Key1 = ReturnKeyString();

    // With no tick image, the normal picture stands in, so the test below fails and the picture is
    // unchanged.
    if (MenuTickImage.isEmpty())
        MenuTickImage = TemporaryFileName;
    // Only a menu-option button (type 3) whose option the option list reports as completed, and
    // whose tick image differs, switches its picture.
    if (MenuTickImage != TemporaryFileName && ButtonType == 3 && OptionList().IsButtonAndCompleted(ID))
        ShowMenuTick();

    // The control stays disabled with FX off and redraws automatically; ButtonFrame 1 marks the
    // normal picture as shown.
    c.SetProp(QStringLiteral("AutoSize"), 2);
    c.SetEnabledControl(false);
    c.SetAutoRedraw(true);
    c.SetProp(QStringLiteral("FXEnabled"), false);
    ButtonFrame = 1;
    FinishRead(true);
}

void ImageButtonClass::ShowMenuTick() { TemporaryFileName = MenuTickImage; }

bool ImageButtonClass::LoadPicture(const QString& fileName, const QString& context)
{
    HostedControl& c = Control();
    // A non-zero result from Set_File means failure; an image control left with an empty FileName
    // also counts as failure.
    if (Set_File(SetFileName, &c, fileName, context) != 0)
        return false;
    // An unreadable picture leaves the control without a file.
    if (auto* image = qobject_cast<ImageControl*>(&c))
        return !image->FileName().isEmpty();
    return true;
}

void ImageButtonClass::Activate(bool)
{
    // A hidden button is hidden and its picture is not loaded.
    if (Hide) {
        Visible(false);
        return;
    }
    // On a failed load the button is left unshown.
    if (!LoadPicture(TemporaryFileName, QStringLiteral("ImageButtonClass")))
        return;
    HostedControl& c = Control();
    c.SetShown(true);
    c.SetFocusControl();
    Visible(true);
    Services::events().processEvents();
}

bool ImageButtonClass::Visible() const { return Control().IsShown(); }

void ImageButtonClass::Visible(bool ImVisible)
{
    HostedControl& c = Control();
    if (ImVisible) {
        auto* image = qobject_cast<ImageControl*>(&c);
        // The picture is loaded only when the control has none; if that load fails, the button
        // stays as it was.
        if (image && image->FileName().isEmpty() && !LoadPicture(TemporaryFileName, QStringLiteral("ImageButtonClass")))
            return;
        c.SetAutoRedraw(true);
        c.SetFocusControl();
        c.SetShown(true);
    } else {
        c.SetShown(false);
    }
    Services::events().processEvents();
}

void ImageButtonClass::Update(bool UpdateFlag)
{
    HostedControl* c = ActionControl.data();
    if (!c)
        return;
    // Only a shown control with a true flag is switched to automatic redraw.
    if (UpdateFlag && c->IsShown())
        c->SetAutoRedraw(true);
}

void ImageButtonClass::Reset()
{
    HostedControl& c = Control();
    c.SetAutoRedraw(true);
    // ButtonFrame returns to 1 only when the normal picture loads, for example after a pressed or
    // toggled state.
    if (LoadPicture(TemporaryFileName, QStringLiteral("ImageButtonClas_Reset"))) {
        Services::events().processEvents();
        ButtonFrame = 1;
    }
}

void ImageButtonClass::Capture_Background() {}

void ImageButtonClass::Backup() {}
void ImageButtonClass::Restore() {}


void ImageButtonClass::SetLoggedMember(const QString& name, const QVariant& value)
{
    // Any name not handled here goes to the base class.
    if (name == u"ButtonEnableMouseOver")
        ButtonEnableMouseOver = LoggedInt16(value);
    else if (name == u"ButtonGenerateResponse")
        ButtonGenerateResponse = LoggedInt16(value);
    else if (name == u"ButtonResponseDelay")
        ButtonResponseDelay = LoggedSingle(value);
    else if (name == u"ButtonMousePointer")
        ButtonMousePointer = LoggedInt16(value);
    else if (name == u"ButtonResponseValue")
        ButtonResponseValue = LoggedText(value);
    else if (name == u"FeedbackSound")
        FeedbackSound = LoggedText(value);
    else if (name == u"Key1")
        Key1 = LoggedText(value);
    else if (name == u"Key2")
        Key2 = LoggedText(value);
    else if (name == u"MenuTickImage")
        MenuTickImage = LoggedText(value);
    else
        LessonObject::SetLoggedMember(name, value);
}

} // namespace sx
