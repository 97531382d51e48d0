/*
 * Wraps a push-button control that shows a caption and a list of picture frames. Read_String fills
 * the object's fields from a "Key=" record and from fixed columns of PropertyString, and writes
 * the display settings into the hosted control. The frame file names sit in PictureList; Activate
 * loads them once through LoadFrames, and PicturesLoaded guards against loading them again. Change
 * copies another main button's fields, frames, control settings, caption and geometry into this
 * one, logging each old value so that SetLoggedMember, ControlSettingRestored, ResetPictureFrames
 * and RestoreFrame can put them back.
 */
#include "objects/MainButtonClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "display/Display.h"
#include "display/Effects.h"
#include "display/ObjectList.h"
#include "display/Overlap.h"
#include "display/Units.h"
#include "engine/EngineState.h"
#include "engine/Options.h"
#include "objects/ButtonEvents.h"
#include "objects/controls/ControlRegistry.h"
#include "objects/controls/PushButtonWidget.h"
#include "platform/Convert.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "shell/PlayerSettings.h"
#include "vars/Variables.h"

#include <QGuiApplication>
#include <QScreen>

namespace sx {

namespace {
// Upper bound for the frame count, checked by both Redim methods and by Read_String; 0 frames is
// allowed, 257 throws ErrSubscript.
constexpr int kMaxFrameCount = 256;
// Logged in place of a blank old caption, so that a blank caption still leaves a non-empty log
// entry.
const QString kBlankCaption = QStringLiteral("[BLANKCAPTION]");
} // namespace

MainButtonClass::MainButtonClass() : ControlledObject(KindMainButton, {.ignoreHeightFailure = true})
{
    // A main button starts with these three flags set to -1, while MediaClass sets HasFeedback and
    // HasKey to 0.
    HasFeedback = -1;
    HasKey = -1;
    IsDisplayable = -1;
    WaitUntilComplete = 0;
}

QStringList MainButtonClass::Members() const
{
    return {QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("PictureList"), QStringLiteral("Redim_Preserve_PictureList"), QStringLiteral("Redim_PictureArray"), QStringLiteral("Ubound_PictureList"), QStringLiteral("Backup"), QStringLiteral("Restore"), QStringLiteral("Reset"), QStringLiteral("Read_String"), QStringLiteral("Activate"), QStringLiteral("Visible"), QStringLiteral("Change"), QStringLiteral("Update")};
}

void MainButtonClass::Create()
{
    // When no control is loaded, no events are routed for this button.
    HostedControl* c = LoadControl(QStringLiteral("MainButton"));
    // The control is also the connection's context object, so Qt drops the connection when the
    // control is destroyed.
    if (c)
        QObject::connect(c, &HostedControl::ControlEventRaised, c,
                         [](HostedControl* control, const ControlEvent& e) {
                             if (control)
                                 RouteButtonEvent(*control, e);
                         });
}

// ---- the picture list ----

QString MainButtonClass::PictureListClass::operator()(int index) const
{
    // Indexes are 1-based: index 0, a negative index or size()+1 yields an empty string instead of
    // throwing.
    return index >= 1 && index <= size() ? at(index - 1) : QString();
}

void MainButtonClass::PictureListClass::Let(int index, const QString& fileName)
{
    // This lets Let(1, name) work on a fresh list; Let(2, name) on an empty list still throws,
    // because the size is then 1.
    if (isEmpty())
        resize(1);
    if (index < 1 || index > size())
        throw SxError(ErrSubscript);
    (*this)[index - 1] = fileName;
}

void MainButtonClass::Redim_Preserve_PictureList(int NewUpperBound)
{
    // Checked before resizing, so a failed call leaves the list unchanged.
    if (NewUpperBound < 0 || NewUpperBound > kMaxFrameCount)
        throw SxError(ErrSubscript);
    // QList::resize keeps the existing entries and pads new ones with empty strings.
    PictureList.resize(NewUpperBound);
}

void MainButtonClass::Redim_PictureArray(int NewUpperBound)
{
    if (NewUpperBound < 0 || NewUpperBound > kMaxFrameCount)
        throw SxError(ErrSubscript);
    // Assigning a fresh list first makes every entry empty, unlike Redim_Preserve_PictureList.
    PictureList = PictureListClass();
    PictureList.resize(NewUpperBound);
}

int MainButtonClass::Ubound_PictureList() const { return static_cast<int>(PictureList.size()); }

bool MainButtonClass::LoadFrames(const QString& context)
{
    // The cast yields null when the control is not a PushButtonWidget; frames are then still
    // loaded, but not checked for a null picture.
    auto* button = qobject_cast<PushButtonWidget*>(ActionControl.data());
    HostedControl& c = Control();
    // Clearing first keeps pictures from an earlier, longer list from staying on the control.
    if (button)
        button->ClearFrames();
    for (int i = 1; i <= PictureList.size(); ++i) {
        // Selecting the frame on the control first makes Set_File load the picture into that
        // frame.
        c.SetProp(QStringLiteral("Frame"), i);
        const QString name = PictureList[i - 1];
        // A blank name is skipped but i still advances, so frame numbers keep matching list
        // positions: {"a.bmp", " ", "c.bmp"} fills frames 1 and 3 and leaves frame 2 empty.
        if (name.trimmed().isEmpty())
            continue;
        // A non-zero result from Set_File counts as a failure.
        const int16_t missing = Set_File(SetFilePicture, &c, name, context);
        // A picture that loaded as null counts as a failure too, even when Set_File reported
        // success.
        if (missing != 0 || (button && button->FramePicture(i).isNull())) {
            // Frame 1 is selected again before returning, so the control is left on its first
            // frame on both paths.
            c.SetProp(QStringLiteral("Frame"), 1);
            return false;
        }
    }
    c.SetProp(QStringLiteral("Frame"), 1);
    return true;
}

void MainButtonClass::SubstituteCaption()
{
    // Uses the stored Caption, not the control's current text, so each call substitutes from the
    // unsubstituted template.
    if (ActionControl)
        ActionControl->SetProp(QStringLiteral("Caption"), SubstituteVariables(Caption, ID));
}

void MainButtonClass::ShowMenuTick()
{
    // The tick always goes into frame 1, so an empty list first gets one entry.
    if (PictureList.isEmpty())
        PictureList.resize(1);
    PictureList[0] = MenuTickImage;
    // Clearing the flag makes the next Activate reload the frames through LoadFrames, which picks
    // up the tick picture.
    PicturesLoaded = false;
    if (ActionControl)
        ActionControl->SetProp(QStringLiteral("Frame"), 1);
}

void MainButtonClass::LoadMouseIcon(const QString& context)
{
    HostedControl& c = Control();
    // An empty name removes the icon by setting a null image.
    if (ButtonMouseIcon.isEmpty()) {
        c.SetProp(QStringLiteral("MouseIcon"), QImage());
        return;
    }
    const QString path = GetResource(ButtonMouseIcon);
    QString why;
    // A name that resolves to no resource is not loaded at all; it is logged below as
    // ErrFileNotFound.
    const QImage icon = path.isEmpty() ? QImage() : LoadPictureFile(path, &why);
    // A file that exists but cannot be read is logged as ErrInvalidCall with the loader's reason;
    // on either failure the control keeps its previous icon.
    if (icon.isNull())
        LogError(context + ButtonMouseIcon, SxError(path.isEmpty() ? ErrFileNotFound : ErrInvalidCall, why));
    else
        c.SetProp(QStringLiteral("MouseIcon"), icon);
}

// ---- reading the record ----

void MainButtonClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    // The common keys are read without the file-name key.
    keys.fileName = false;
    ReadCommon(actionstr, keys);
    HostedControl& c = Control();

    Value = ReadButtonKey(actionstr, QStringLiteral("Value="));
    ButtonSound1 = ReadFileNameField(ReadKey(actionstr, QStringLiteral("ButtonSound1=")));
    ButtonSound2 = ReadFileNameField(ReadKey(actionstr, QStringLiteral("ButtonSound2=")));
    FeedbackSound = ReadFileNameField(ReadKey(actionstr, QStringLiteral("ButtonFeedbackSound=")));
    FeedbackText = ReadKey(actionstr, QStringLiteral("ButtonFeedbackText="));
    ButtonResponseValue = ReadKey(actionstr, QStringLiteral("ButtonResponseValue="));

    // The frame count; a record without one has no frames.
    const QString count = ReadKey(actionstr, QStringLiteral("PictureArrayLength=")).trimmed();
    // A blank "PictureArrayLength=" gives 0 frames; any other text goes through CIntText.
    PictureArrayLengthStr = count.isEmpty() ? int16_t(0) : CIntText(count);
    // Checked here as well as in Redim_PictureArray, so a bad count throws before any frame key is
    // read.
    if (PictureArrayLengthStr < 0 || PictureArrayLengthStr > kMaxFrameCount)
        throw SxError(ErrSubscript);
    Redim_PictureArray(PictureArrayLengthStr);
    // Frames are read as "Frame1=" through "FrameN=": a count of 3 reads Frame1=, Frame2= and
    // Frame3= into entries 0 to 2.
    for (int n = 1; n <= PictureArrayLengthStr; ++n)
        PictureList[n - 1] = ReadFileNameField(ReadKey(actionstr, QStringLiteral("Frame") + QString::number(n) + u'='));
    // The new names are loaded on the next Activate.
    PicturesLoaded = false;

    MenuTickImage = ReadFileNameField(ReadKey(actionstr, QStringLiteral("MenuTickImage=")));
    CaptureVideo = ReadFileNameField(ReadKey(actionstr, QStringLiteral("CaptureVideo=")));
    ButtonMouseIcon = ReadFileNameField(ReadKey(actionstr, QStringLiteral("MouseIcon=")));
    Caption = ReadCaptionBlock(actionstr);
    const QString fontName = ReadKey(actionstr, QStringLiteral("FontNameStr="));
    CCBFileName = ReadKey(actionstr, QStringLiteral("CCBFileName="));
    Key1 = ReadKey(actionstr, QStringLiteral("Key1="));
    Key2 = ReadKey(actionstr, QStringLiteral("Key2="));

    // With a blank PropertyString the control keeps the settings it already has, and the Original*
    // values below copy those instead.
    if (!PropertyString.trimmed().isEmpty()) {
        const QString& ps = PropertyString;
        // i16 and i32 read the field of the given width starting at the given column and write it
        // into the control property of the same name.
        auto i16 = [&](const char* name, int col, int width) { c.SetProp(QLatin1String(name), int(PlainInt16(ps, col, width))); };
        auto i32 = [&](const char* name, int col, int width) { c.SetProp(QLatin1String(name), PlainInt32(ps, col, width)); };
        Hide = TruthValue(PlainInt16(ps, 148, 2) != 0);
        // The feedback is left (LeaveFeedback = 2) only while the engine is reading the
        // response-action list.
        if (DefaultedInt16(ps, 152, 2) != 0 && EngineNow().CurrentList == RESPONSEACTION_LIST)
            LeaveFeedback = 2;
        ButtonGenerateResponse = PlainInt16(ps, 116, 2);
        ButtonResponseDelay = PlainSingle(ps, 118, 5);
        // A blank or zero delay is the shortest one.
        FeedbackDelay = DefaultedSingle(ps, 123, 5);
        // Keeps the delay at 0.05 or more, the same as the header's default: a field of 0 becomes
        // 0.05.
        if (FeedbackDelay == 0)
            FeedbackDelay = 0.05f;
        ButtonEnableMouseOver = PlainInt16(ps, 128, 2);
        ButtonFeedbackOrder = PlainInt16(ps, 130, 1);
        ButtonFeedbackFrameDelay = PlainInt16(ps, 131, 3);
        ButtonType = PlainInt16(ps, 134, 2);
        OptionID = PlainInt32(ps, 136, 6);
        ButtonMousePointer = PlainInt16(ps, 114, 2);
        WaitUntilComplete = TruthValue(PlainInt16(ps, 144, 2) != 0);
        CaptureFrameRate = PlainInt16(ps, 146, 2);
        RespondToClick = DefaultedInt16(ps, 154, 2) != 0;
        ResetOnClick = DefaultedInt16(ps, 156, 2, -1) != 0;
        // Height is set first; Top and Left are copied into OriginalTop and OriginalLeft only
        // after all four are set.
        c.SetHeight(float(PlainInt32(ps, 1, 6)));
        c.SetLeft(float(PlainInt32(ps, 7, 6)));
        c.SetTop(float(PlainInt16(ps, 13, 6)));
        c.SetWidth(float(PlainInt16(ps, 19, 6)));
        i16("Cycle", 70, 1);
        i16("Speed", 65, 5);
        i32("ForeColor", 44, 10);
        PictDrawMode = PlainInt16(ps, 54, 1);
        i32("BackColor", 55, 10);
        i16("TextPosition", 25, 1);
        i16("TextXpos", 26, 3);
        i16("TextYpos", 29, 3);
        i16("FontBold", 32, 2);
        i16("FontItalic", 34, 2);
        c.SetProp(QStringLiteral("FontSize"), double(PlainSingle(ps, 36, 4)));
        i16("FontStrikethru", 40, 2);
        i16("FontUnderline", 42, 2);
        i16("CaptionMoveX", 71, 3);
        i16("CaptionMoveY", 74, 3);
        i16("BorderStyle", 77, 1);
        i32("cc3DHighlight", 78, 10);
        i32("cc3DShadow", 88, 10);
        i16("cc3DBevel", 98, 2);
        i16("cc3DBorder", 100, 2);
        i16("ImageMoveX", 102, 3);
        i16("ImageMoveY", 105, 3);
        i16("PictureXpos", 108, 3);
        i16("PictureYpos", 111, 3);
        i16("HideFocusBox", 142, 2);
        c.SetProp(QStringLiteral("AutoRepeat"), int(DefaultedInt16(ps, 150, 2)));
        OriginalTop = CLng(c.Top());
        OriginalLeft = CLng(c.Left());
    }
    // These baselines are copied from the control after reading, whether or not PropertyString
    // supplied the settings.
    OriginalCycle = int16_t(c.Prop(QStringLiteral("Cycle")).toInt());
    OriginalSpeed = int16_t(c.Prop(QStringLiteral("Speed")).toInt());
    OriginalTX = int16_t(c.Prop(QStringLiteral("CaptionMoveX")).toInt());
    OriginalTY = int16_t(c.Prop(QStringLiteral("CaptionMoveY")).toInt());
    OriginalIX = int16_t(c.Prop(QStringLiteral("ImageMoveX")).toInt());
    OriginalIY = int16_t(c.Prop(QStringLiteral("ImageMoveY")).toInt());

    // A "NEXT" navigation button without keys is worked by Return.
    if (ButtonType == 2 && Value.toUpper() == u"NEXT" && Key1.isEmpty() && Key2.isEmpty())
        Key1 = ReturnKeyString();

    // A blank font name leaves the control's font unchanged.
    if (!fontName.isEmpty())
        c.SetProp(QStringLiteral("FontName"), fontName);
    // The mouse icon is loaded after FinishRead, and the control is disabled after both.
    FinishRead(true);
    if (!ButtonMouseIcon.isEmpty())
        LoadMouseIcon(QStringLiteral("MainButtonClass: MouseIcon "));
    c.SetEnabledControl(false);
    // The tick is shown only for a type-3 button that has a tick picture and whose option
    // OptionList reports as completed.
    if (ButtonType == 3 && !MenuTickImage.isEmpty() && OptionList().IsButtonAndCompleted(ID))
        ShowMenuTick();
}

// ---- showing ----

void MainButtonClass::Activate(bool)
{
    HostedControl& c = Control();
    // Frames are loaded once; the PicturesLoaded check keeps later activations from loading them
    // again.
    if (!PicturesLoaded && !PictureList.isEmpty()) {
        if (!LoadFrames(QStringLiteral("MainButtonClass: Activate"))) {
            // The button is shown without pictures.
            PictureList.clear();
            if (auto* button = qobject_cast<PushButtonWidget*>(ActionControl.data()))
                button->ClearFrames();
        }
    }
    // Set even after a failed load, so a failing frame is not retried on the next Activate.
    PicturesLoaded = true;
    c.SetProp(QStringLiteral("PictDrawMode"), int(PictDrawMode));
    // The raw caption is written first, and SubstituteCaption then overwrites it with the
    // substituted text.
    c.SetProp(QStringLiteral("Caption"), Caption);
    SubstituteCaption();
    Visible(!Hide);
    // Lets the control process the show and the property changes before Activate returns.
    Services::events().processEvents();
}

bool MainButtonClass::Visible() const { return Control().IsShown(); }

void MainButtonClass::Visible(bool ImVisible)
{
    HostedControl& c = Control();
    if (ImVisible) {
        // Substituting on every show puts the variable values current at that moment into the
        // caption.
        SubstituteCaption();
        c.SetShown(true);
    } else {
        c.SetShown(false);
    }
}

void MainButtonClass::Update(bool UpdateFlag)
{
    (void)UpdateFlag; // this kind redraws on its own
}

void MainButtonClass::Reset()
{
    // Reset only sets the control's Value property to 1; the object's fields are left as they are.
    Control().SetProp(QStringLiteral("Value"), 1);
}

void MainButtonClass::Backup() {}
void MainButtonClass::Restore() {}

// ---- change actions ----

QVector<LessonObject::ChangeProp> MainButtonClass::ChangeProperties() const
{
    using P = ChangeProp;
    // The control settings in comparison order, from "Cycle=" to "PictureYpos=".
    return {
        {QStringLiteral("Cycle="), QStringLiteral("Cycle"), P::Int16},
        {QStringLiteral("Speed="), QStringLiteral("Speed"), P::Int16},
        {QStringLiteral("ForeColor="), QStringLiteral("ForeColor"), P::Int32},
        {QStringLiteral("HideFocusBox="), QStringLiteral("HideFocusBox"), P::Bool},
        {QStringLiteral("Font.Bold="), QStringLiteral("FontBold"), P::Bool},
        {QStringLiteral("Font.Italic="), QStringLiteral("FontItalic"), P::Bool},
        {QStringLiteral("Font.Size="), QStringLiteral("FontSize"), P::Single},
        {QStringLiteral("FontStrikethru="), QStringLiteral("FontStrikethru"), P::Bool},
        {QStringLiteral("Font.Underline="), QStringLiteral("FontUnderline"), P::Bool},
        {QStringLiteral("Font.Name="), QStringLiteral("FontName"), P::Text},
        {QStringLiteral("PictDrawMode="), QStringLiteral("PictDrawMode"), P::Int16}, // the object's field
        {QStringLiteral("BackColor="), QStringLiteral("BackColor"), P::Int32},
        {QStringLiteral("TextPosition="), QStringLiteral("TextPosition"), P::Int16},
        {QStringLiteral("TextXpos="), QStringLiteral("TextXpos"), P::Int16},
        {QStringLiteral("TextYpos="), QStringLiteral("TextYpos"), P::Int16},
        {QStringLiteral("CaptionMoveX="), QStringLiteral("CaptionMoveX"), P::Int16},
        {QStringLiteral("CaptionMoveY="), QStringLiteral("CaptionMoveY"), P::Int16},
        {QStringLiteral("BorderStyle="), QStringLiteral("BorderStyle"), P::Int16},
        {QStringLiteral("cc3DHighlight="), QStringLiteral("cc3DHighlight"), P::Int32},
        {QStringLiteral("cc3DShadow="), QStringLiteral("cc3DShadow"), P::Int32},
        {QStringLiteral("cc3DBevel="), QStringLiteral("cc3DBevel"), P::Int16},
        {QStringLiteral("cc3DBorder="), QStringLiteral("cc3DBorder"), P::Int16},
        {QStringLiteral("ImageMoveX="), QStringLiteral("ImageMoveX"), P::Int16},
        {QStringLiteral("ImageMoveY="), QStringLiteral("ImageMoveY"), P::Int16},
        {QStringLiteral("PictureXpos="), QStringLiteral("PictureXpos"), P::Int16},
        {QStringLiteral("PictureYpos="), QStringLiteral("PictureYpos"), P::Int16},
    };
}

void MainButtonClass::Change(LessonObject& ChangeObject)
{
    // The source of a change must be another main button; anything else throws ErrTypeMismatch.
    auto* C = dynamic_cast<MainButtonClass*>(&ChangeObject);
    if (!C)
        throw SxError(ErrTypeMismatch);
    // The marker goes in first, and afterMarker keeps the log at that point, so later entries can
    // be detected by comparing against it.
    AppendChangeMarker(ChangedProperties, C->ID);
    const QString afterMarker = ChangedProperties;
    ChangedBy = C->ID;
    HostedControl& mine = Control();
    // The source's control is checked only after the marker and ChangedBy are written.
    if (!C->ActionControl)
        throw SxError(ErrObjectNotSet);
    HostedControl& theirs = *C->ActionControl;
    const bool wasVisible = mine.IsShown();
    // A shown button is hidden during the change, and processEvents lets the hide take effect
    // before any property moves.
    if (wasVisible) {
        mine.SetShown(false);
        Services::events().processEvents();
    }
    QString& log = ChangedProperties;

    // Object fields.
    auto text = [&](const char* key, QString& field, const QString& other) {
        // Each helper logs the old value under its key before overwriting it, so the log holds
        // what an undo needs; equal values log nothing.
        if (field != other) {
            AppendChangeEntry(log, QLatin1String(key), field);
            field = other;
        }
    };
    auto i16 = [&](const char* key, int16_t& field, int16_t other) {
        if (field != other) {
            AppendChangeEntry(log, QLatin1String(key), QString::number(field));
            field = other;
        }
    };
    auto single = [&](const char* key, float& field, float other) {
        if (field != other) {
            AppendChangeEntry(log, QLatin1String(key), NumberText(field, 7));
            field = other;
        }
    };
    // Compared as bools, so two different non-zero Hide values count as equal.
    if (bool(Hide) != bool(C->Hide)) {
        AppendChangeEntry(log, QStringLiteral("Hide="), BoolText(Hide));
        Hide = C->Hide;
    }
    text("MenuTickImage=", MenuTickImage, C->MenuTickImage);
    text("CCBFileName=", CCBFileName, C->CCBFileName);
    i16("ButtonGenerateResponse=", ButtonGenerateResponse, C->ButtonGenerateResponse);
    single("ButtonResponseDelay=", ButtonResponseDelay, C->ButtonResponseDelay);
    single("FeedbackDelay=", FeedbackDelay, C->FeedbackDelay);
    i16("ButtonEnableMouseOver=", ButtonEnableMouseOver, C->ButtonEnableMouseOver);
    i16("ButtonFeedbackOrder=", ButtonFeedbackOrder, C->ButtonFeedbackOrder);
    i16("ButtonFeedbackFrameDelay=", ButtonFeedbackFrameDelay, C->ButtonFeedbackFrameDelay);
    text("Value=", Value, C->Value);
    text("ButtonSound1=", ButtonSound1, C->ButtonSound1);
    text("ButtonSound2=", ButtonSound2, C->ButtonSound2);
    text("FeedbackSound=", FeedbackSound, C->FeedbackSound);
    text("ButtonResponseValue=", ButtonResponseValue, C->ButtonResponseValue);
    // A new icon name also copies the source control's loaded picture, so the file is not read
    // again.
    if (ButtonMouseIcon != C->ButtonMouseIcon) {
        AppendChangeEntry(log, QStringLiteral("ButtonMouseIcon="), ButtonMouseIcon);
        ButtonMouseIcon = C->ButtonMouseIcon;
        mine.SetProp(QStringLiteral("MouseIcon"), theirs.Prop(QStringLiteral("MouseIcon")));
    }
    text("Key1=", Key1, C->Key1);
    text("Key2=", Key2, C->Key2);
    i16("ButtonMousePointer=", ButtonMousePointer, C->ButtonMousePointer);

    // The frames: a different count or any different file takes the other list whole.
    if (PictureList != C->PictureList) {
        // QStringList equality compares both the count and every entry; the old count and each old
        // "FrameN=" name are logged so RestoreFrame can rebuild them.
        AppendChangeEntry(log, QStringLiteral("PictureArrayLengthStr="), QString::number(PictureList.size()));
        for (int n = 1; n <= PictureList.size(); ++n)
            AppendChangeEntry(log, QStringLiteral("Frame") + QString::number(n) + u'=', PictureList[n - 1]);
        PictureList = C->PictureList;
        PictureArrayLengthStr = int16_t(PictureList.size());
        // The new frames are loaded right away, and PicturesLoaded is set so that Activate does
        // not load them a second time.
        LoadFrames(QStringLiteral("MainButtonClass: Change"));
        PicturesLoaded = true;
    }

    // Control settings.
    bool animation = false;
    for (const ChangeProp& p : ChangeProperties()) {
        // PictDrawMode is compared through the object's field rather than through ChangeSetting,
        // because the object holds it and writes it into the control.
        if (p.controlProp == u"PictDrawMode") {
            // Held by the object and written into the control.
            if (PictDrawMode != C->PictDrawMode) {
                AppendChangeEntry(log, p.key, QString::number(PictDrawMode));
                PictDrawMode = C->PictDrawMode;
                mine.SetProp(p.controlProp, int(PictDrawMode));
            }
            continue;
        }
        // ChangeSetting reports whether it changed the setting; a change to Cycle or Speed sets
        // SpecialOp to 2 once, after the loop.
        if (ChangeSetting(mine, theirs, p, log) && (p.controlProp == u"Cycle" || p.controlProp == u"Speed"))
            animation = true;
    }
    if (animation)
        mine.SetProp(QStringLiteral("SpecialOp"), 2);

    if (Caption != C->Caption) {
        // A blank old caption is logged as kBlankCaption instead of its blank text.
        if (Caption.trimmed().isEmpty())
            AppendChangeEntry(log, QStringLiteral("Caption="), kBlankCaption);
        else
            AppendChangeEntry(log, QStringLiteral("Caption="), Caption);
        Caption = C->Caption;
        mine.SetProp(QStringLiteral("Caption"), Caption);
    }

    // Size and place.
    const float oldH = mine.Height(), oldW = mine.Width(), oldT = mine.Top(), oldL = mine.Left();
    // Each changed dimension logs the control's old value; a change of Top or Left also stores the
    // old position in OriginalTop or OriginalLeft.
    const float newH = theirs.Height(), newW = theirs.Width(), newT = theirs.Top(), newL = theirs.Left();
    if (newH != oldH)
        AppendChangeEntry(log, QStringLiteral("Height="), NumberText(oldH, 7));
    if (newW != oldW)
        AppendChangeEntry(log, QStringLiteral("Width="), NumberText(oldW, 7));
    if (newT != oldT) {
        OriginalTop = CLng(oldT);
        AppendChangeEntry(log, QStringLiteral("Top="), NumberText(oldT, 7));
    }
    if (newL != oldL) {
        OriginalLeft = CLng(oldL);
        AppendChangeEntry(log, QStringLiteral("Left="), NumberText(oldL, 7));
    }
    // The resize path runs only when at least one of the four values differs.
    if (newH != oldH || newW != oldW || newT != oldT || newL != oldL) {
        // A frozen screen is unfrozen before the control is moved.
        if (DisplayState().ScreenFrozen)
            UnfreezeScreen();
        SizePositionChange = -1;
        // Out of sight first, so that the resize is not seen in place.
        const QScreen* screen = QGuiApplication::primaryScreen();
        // Moves the control one twip past the primary screen's width (1024 pixels when there is no
        // screen), so the resize happens out of view.
        const float offScreen = float(PixelsToTwips(screen ? screen->geometry().width() : 1024)) + 1;
        mine.SetLeft(offScreen);
        // The control is shown again only if it was shown before the change; the real top and left
        // come last, after the new size.
        if (wasVisible)
            mine.SetShown(true);
        mine.SetHeight(newH);
        mine.SetWidth(newW);
        mine.SetTop(newT);
        mine.SetLeft(newL);
    }

    // ResponseID is set to -1 only when some entry was logged after the marker.
    if (ChangedProperties != afterMarker)
        ResponseID = -1;
    // The source object receives a copy of the log.
    C->ChangedProperties = ChangedProperties;
    if (wasVisible) {
        // A button that was shown is redrawn at its position in the object list, and only when
        // that position is greater than 0.
        const int position = ObjectList().PositionOf(ID);
        if (position > 0)
            Display_Object(position);
        if (ActionControl)
            ActionControl->Refresh();
    }
}

// ---- undoing a change ----

void MainButtonClass::SetLoggedMember(const QString& name, const QVariant& value)
{
    // Takes a name logged by Change and writes the value back into the matching field; names not
    // listed here go to LessonObject::SetLoggedMember.
    if (name == u"ButtonEnableMouseOver")
        ButtonEnableMouseOver = LoggedInt16(value);
    else if (name == u"ButtonFeedbackFrameDelay")
        ButtonFeedbackFrameDelay = LoggedInt16(value);
    else if (name == u"ButtonFeedbackOrder")
        ButtonFeedbackOrder = LoggedInt16(value);
    else if (name == u"ButtonGenerateResponse")
        ButtonGenerateResponse = LoggedInt16(value);
    else if (name == u"ButtonResponseDelay")
        ButtonResponseDelay = LoggedSingle(value);
    else if (name == u"FeedbackDelay")
        FeedbackDelay = LoggedSingle(value);
    else if (name == u"ButtonMousePointer")
        ButtonMousePointer = LoggedInt16(value);
    else if (name == u"ButtonMouseIcon") {
        // The pointer picture went with the name when the change was made.
        ButtonMouseIcon = LoggedText(value);
        // Reloading from the restored name replaces the picture that Change copied from the other
        // control.
        LoadMouseIcon(QStringLiteral("ChangeProperty: MouseIcon "));
    } else if (name == u"ButtonSound1")
        ButtonSound1 = LoggedText(value);
    else if (name == u"ButtonSound2")
        ButtonSound2 = LoggedText(value);
    else if (name == u"ButtonResponseValue")
        ButtonResponseValue = LoggedText(value);
    else if (name == u"CCBFileName")
        CCBFileName = LoggedText(value);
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

void MainButtonClass::SetCaptionText(const QString& text)
{
    HostedControl& c = Control();
    Caption = text;
    c.SetProp(QStringLiteral("Caption"), Caption);
    // A hidden button is not substituted here; Visible(true) substitutes when it is shown.
    if (c.IsShown())
        SubstituteCaption();
}

// Copies a restored PictDrawMode from the control back into the field; otherwise the next Activate
// would write the old field value over it.
void MainButtonClass::ControlSettingRestored(const QString& name)
{
    // Activate writes the object's draw mode into the control.
    if (name == u"PictDrawMode")
        PictDrawMode = int16_t(Control().Prop(name).toInt());
}

void MainButtonClass::ResetPictureFrames(int count)
{
    HostedControl& c = Control();
    // Clears each frame from the highest down, both the control's picture and the list entry.
    for (int n = PictureArrayLengthStr; n >= 1; --n) {
        c.SetProp(QStringLiteral("Frame"), n);
        c.ClearPicture();
        PictureList.Let(n, QString());
    }
    // Frames 1 and 2 of the control are cleared even when the list is shorter than that.
    for (int n = 1; n <= 2; ++n) {
        c.SetProp(QStringLiteral("Frame"), n);
        c.ClearPicture();
    }
    // The list ends with count empty entries, ready for RestoreFrame to fill them one by one.
    PictureArrayLengthStr = int16_t(count);
    Redim_PictureArray(count);
}

void MainButtonClass::RestoreFrame(int frame, const QString& fileName)
{
    HostedControl& c = Control();
    c.SetProp(QStringLiteral("Frame"), frame);
    PictureList.Let(frame, fileName);
    // The name is stored even when no resource resolves for it; the picture is loaded only when
    // one does.
    if (!GetResource(fileName).isEmpty())
        Set_File(SetFilePicture, &c, fileName, QStringLiteral("ChangeProperty"));
}

} // namespace sx
