/*
 * Reads, shows, composes and changes a text label whose display is the hosted control loaded as
 * "FXShape". Read_String fills the control's properties from fixed columns of the property string,
 * then sets font, caption and picture from record keys. OriginalText keeps the caption with its
 * variable references, and SubstituteText writes the substituted text into the control on
 * activation and showing. Change compares the caption, the kLabelProps table, the four geometry
 * members and the picture name with another label, gathers the old values and appends them to
 * ChangedProperties as one record. FullyOpaque and OneChangeOnly decide whether that change is
 * drawn in place or after hiding the label.
 */
#include "objects/LabelClass.h"

#include "data/ObjectRecords.h"
#include "diag/Guarded.h"
#include "display/Display.h"
#include "display/Effects.h"
#include "display/ObjectList.h"
#include "display/Overlap.h"
#include "engine/EngineState.h"
#include "objects/ImageClass.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "vars/Variables.h"

namespace sx {

LabelClass::LabelClass() : ControlledObject(KindLabel)
{
    HasFeedback = 0;
    HasKey = 0;
    WaitUntilComplete = 0;
    // UpdateText is set later by SubstituteText, once it has looked at OriginalText.
    UpdateText = 0;
}

QStringList LabelClass::Members() const
{
    return {QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("Restore"), QStringLiteral("Backup"), QStringLiteral("Read_String"), QStringLiteral("Activate"), QStringLiteral("SetCompose"), QStringLiteral("Visible"), QStringLiteral("Update"), QStringLiteral("Change")};
}

void LabelClass::Create()
{
    LoadControl(QStringLiteral("FXShape"));
    // Disabling happens only when loading produced a control.
    if (ActionControl)
        ActionControl->SetEnabledControl(false);
}

void LabelClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    // The picture name does not come through ReadCommon; it is read from the "PictureName=" key
    // just below.
    keys.fileName = false;
    ReadCommon(actionstr, keys);
    HostedControl& c = Control();
    PictureName = ReadFileNameField(ReadKey(actionstr, QStringLiteral("PictureName=")));
    TemporaryFileName = PictureName;
    if (HasPropertyString(actionstr)) {
        const QString& ps = PropertyString;
        auto i32 = [&](const char* name, int col, int width) { c.SetProp(QLatin1String(name), PlainInt32(ps, col, width)); };
        auto i16 = [&](const char* name, int col, int width) { c.SetProp(QLatin1String(name), int(PlainInt16(ps, col, width))); };
        // LeaveFeedback becomes 2 only when column 312 is non-zero and the engine is reading the
        // response-action list.
        if (DefaultedInt16(ps, 312, 2) != 0 && EngineNow().CurrentList == RESPONSEACTION_LIST)
            LeaveFeedback = 2;
        WaitUntilComplete = TruthValue(PlainInt32(ps, 308, 2) != 0);
        Hide = TruthValue(PlainInt32(ps, 310, 2) != 0);
        SpecialType = DefaultedInt16(ps, 314, 2);
        // ToolTipHideType is read only for a non-zero SpecialType; otherwise it keeps its value.
        if (SpecialType != 0)
            ToolTipHideType = DefaultedInt16(ps, 316, 2);
        // Columns 1 to 80 are shared with pictures; the label's own fields start at 81.
        ReadBorderEffectColumns(c, ps);
        i16("TransparentSetting", 81, 2);
        i32("TransparentColor", 83, 10);
        c.SetHeight(float(PlainInt32(ps, 93, 6)));
        c.SetLeft(float(PlainInt32(ps, 99, 6)));
        c.SetTop(float(PlainInt32(ps, 105, 6)));
        c.SetWidth(float(PlainInt32(ps, 111, 6)));
        i16("Alignment", 117, 1);
        i16("Font3D", 118, 1);
        i16("FontBlockSize", 139, 2);
        i16("FontBold", 141, 2);
        i16("FontDropX", 143, 2);
        i16("FontDropY", 145, 2);
        i16("FontItalic", 147, 2);
        i32("FontOutlineColor", 149, 10);
        i32("FontShadowColor", 159, 10);
        i16("FontSize", 169, 6);
        i16("FontStrikethru", 175, 3);
        i16("FontUnderline", 178, 3);
        i32("ShadowColor", 181, 10);
        i16("ShadowDropX", 191, 3);
        i16("ShadowDropY", 194, 3);
        i16("ShadowStyle", 197, 2);
        i32("TextX", 199, 6);
        i32("TextY", 205, 6);
        i32("BackColor", 211, 10);
        i32("BackFill", 221, 2);
        i32("FillColor", 223, 10);
        i16("FillStyle", 233, 2);
        i32("ForeColor", 235, 10);
        i16("ForeStyle", 245, 2);
        i32("GColor1", 247, 10);
        i32("GColor2", 257, 10);
        i16("GSteps", 267, 3);
        i16("GStyle", 270, 2);
        // GMode is not read from the record; it is always 0.
        c.SetProp(QStringLiteral("GMode"), 0);
        i16("BackStyle", 290, 3);
        i16("BorderStyle", 307, 1);
        // Inside the property-string block, waiting is cleared when DMode and MEffect are both 0.
        if (c.Prop(QStringLiteral("DMode")).toInt() == 0 && c.Prop(QStringLiteral("MEffect")).toInt() == 0)
            WaitUntilComplete = 0;
        c.SetProp(QStringLiteral("BorderStyle"), 1);
        i16("Shape", 293, 2);
        i32("SurroundColor", 295, 10);
        i16("WordWrap", 305, 2);
        // BorderStyle ends with the value of column 307; the 1 set above is overwritten.
        i16("BorderStyle", 307, 1);
        // The picture columns are read only when the record names a picture; otherwise the control
        // keeps its values for them.
        if (!PictureName.isEmpty()) {
            i16("PictureAlign", 272, 2);
            i16("PictureVisible", 274, 2);
            i32("PictureX", 276, 6);
            i32("PictureY", 282, 6);
        }
    }
    const QString font = ReadKey(actionstr, QStringLiteral("FontName="));
    // A font that is not available falls back to "Arial".
    c.SetProp(QStringLiteral("FontName"), FontAvailable(font) ? font : QStringLiteral("Arial"));
    OriginalText = ReadCaptionBlock(actionstr);
    c.SetProp(QStringLiteral("Caption"), OriginalText);
    c.SetProp(QStringLiteral("FXEnabled"), false);
    // Without a picture name the control's picture is cleared with an empty image.
    if (PictureName.isEmpty())
        c.SetProp(QStringLiteral("Picture"), QImage());
    // Runs with or without a property string and overrides both column 308 and the clearing above:
    // DEffect1 of 3 with column 308 at 0 still gives -1.
    if (c.Prop(QStringLiteral("DEffect1")).toInt() != 0 || c.Prop(QStringLiteral("MEffect")).toInt() != 0)
        WaitUntilComplete = -1;
    FinishRead(true);
}

void LabelClass::SubstituteText()
{
    HostedControl* c = ActionControl.data();
    if (!c)
        return;
    // UpdateText notes whether the raw caption holds a '[' at all; substitution uses this object's
    // ID.
    UpdateText = TruthValue(OriginalText.contains(u'['));
    c->SetProp(QStringLiteral("Caption"), SubstituteVariables(OriginalText, ID));
}

bool FullyOpaque(const HostedControl* source)
{
    return LoggedOr(QStringLiteral("FullyOpaque"), false, [&] {
        // A null source throws inside LoggedOr, which is given false as its value.
        if (!source)
            throw SxError(ErrObjectNotSet);
        // A missing BackStyle counts as 1; the source is opaque only for styles 1, 3 or 5 with
        // Shape and ShadowStyle both 0.
        const int style = source->Prop(QStringLiteral("BackStyle"), 1).toInt();
        return (style == 1 || style == 3 || style == 5) && source->Prop(QStringLiteral("Shape")).toInt() == 0
            && source->Prop(QStringLiteral("ShadowStyle")).toInt() == 0;
    });
}

void LabelClass::SetCompose(HostedControl* source)
{
    LoggedStep(QStringLiteral("SetCompose"), [&] {
        if (!source)
            throw SxError(ErrObjectNotSet);
        // An opaque source gets Overlay on, a Compose call when it is a ShapeControl, and BackFill
        // 1; any other gets Overlay off and BackFill 0.
        if (FullyOpaque(source)) {
            source->SetProp(QStringLiteral("Overlay"), true);
            if (auto* shape = qobject_cast<ShapeControl*>(source))
                shape->Compose();
            source->SetProp(QStringLiteral("BackFill"), 1);
        } else {
            source->SetProp(QStringLiteral("Overlay"), false);
            source->SetProp(QStringLiteral("BackFill"), 0);
        }
    });
}

void LabelClass::Activate(bool)
{
    // The text is substituted even when the label is already shown, so each activation picks up
    // current variable values; composing happens only before showing.
    SubstituteText();
    if (Visible())
        return;
    SetCompose(ActionControl.data());
    Visible(true);
}

// Unlike pictures, a change action answers for its own control.
bool LabelClass::Visible() const { return Control().IsShown(); }

void LabelClass::Visible(bool ImVisible)
{
    HostedControl& c = Control();
    if (ImVisible) {
        // Events are processed before substitution; auto-redraw is turned on before the control is
        // shown.
        Services::events().processEvents();
        SubstituteText();
        if (ActionControl) {
            ActionControl->SetAutoRedraw(true);
            ActionControl->SetShown(true);
        }
    } else {
        // Pending events are processed between hiding and turning auto-redraw off.
        c.SetShown(false);
        Services::events().processEvents();
        if (ActionControl)
            ActionControl->SetAutoRedraw(false);
    }
}

void LabelClass::RestoreOriginalText()
{
    // Writes the caption without substitution.
    if (ActionControl)
        ActionControl->SetProp(QStringLiteral("Caption"), OriginalText);
}

void LabelClass::Update(bool UpdateFlag)
{
    HostedControl* c = ActionControl.data();
    if (!c)
        return;
    if (UpdateFlag) {
        if (c->IsShown())
            c->SetAutoRedraw(true);
    } else {
        // Turning updates off also switches PaintNotify off, with no screen-depth test.
        c->SetAutoRedraw(false);
        c->SetProp(QStringLiteral("PaintNotify"), false);
    }
}

namespace {
struct LabelProp {
    const char* key;
    const char* prop;
    // The type selects how Differs compares and formats a property.
    char type; // 'l' 32-bit, 's' 16-bit, 'b' boolean, 't' text, 'f' single
};
// The compared properties after the caption, in order (the place and size and the
// picture name follow them).
constexpr LabelProp kLabelProps[] = {
    {"BInnerColor1=", "BInnerColor1", 'l'}, {"BInnerColor2=", "BInnerColor2", 'l'},
    {"BInnerStyle=", "BInnerStyle", 's'}, {"BInnerWidth=", "BInnerWidth", 's'},
    {"BorderColor=", "BorderColor", 'l'}, {"BorderStyle=", "BorderStyle", 's'},
    {"BorderWidth=", "BorderWidth", 's'}, {"BOuterColor1=", "BOuterColor1", 'l'},
    {"BOuterColor2=", "BOuterColor2", 'l'}, {"BOuterStyle=", "BOuterStyle", 's'},
    {"BOuterWidth=", "BOuterWidth", 's'}, {"DEffect1=", "DEffect1", 's'},
    {"DEffect2=", "DEffect2", 's'}, {"DEffect3=", "DEffect3", 's'}, {"DMode=", "DMode", 's'},
    {"MDelay=", "MDelay", 's'}, {"MEffect=", "MEffect", 's'}, {"MGrain=", "MGrain", 's'},
    {"Alignment=", "Alignment", 's'}, {"FontName=", "FontName", 't'}, {"Font3D=", "Font3D", 's'},
    {"FontBlockSize=", "FontBlockSize", 's'}, {"FontBold=", "FontBold", 'b'},
    {"FontDropX=", "FontDropX", 's'}, {"FontDropY=", "FontDropY", 's'}, {"FontItalic=", "FontItalic", 'b'},
    {"FontOutlineColor=", "FontOutlineColor", 'l'}, {"FontShadowColor=", "FontShadowColor", 'l'},
    {"FontSize=", "FontSize", 'f'}, {"FontStrikethru=", "FontStrikethru", 'b'},
    {"FontUnderline=", "FontUnderline", 'b'}, {"ShadowColor=", "ShadowColor", 'l'},
    {"ShadowDropX=", "ShadowDropX", 's'}, {"ShadowDropY=", "ShadowDropY", 's'}, {"TextX=", "TextX", 'l'},
    {"TextY=", "TextY", 'l'}, {"BackColor=", "BackColor", 'l'}, {"BackFill=", "BackFill", 'l'},
    {"FillColor=", "FillColor", 'l'}, {"FillStyle=", "FillStyle", 's'}, {"ForeColor=", "ForeColor", 'l'},
    {"ForeStyle=", "ForeStyle", 's'}, {"GColor1=", "GColor1", 'l'}, {"GColor2=", "GColor2", 'l'},
    {"GSteps=", "GSteps", 's'}, {"GStyle=", "GStyle", 's'}, {"PictureAlign=", "PictureAlign", 's'},
    {"PictureVisible=", "PictureVisible", 'b'}, {"PictureX=", "PictureX", 'l'}, {"PictureY=", "PictureY", 'l'},
    {"TransparentColor=", "TransparentColor", 'l'}, {"BackStyle=", "BackStyle", 's'}, {"Shape=", "Shape", 's'},
    {"SurroundColor=", "SurroundColor", 'l'}, {"WordWrap=", "WordWrap", 'b'},
};

bool Differs(const QVariant& o, const QVariant& n, char type, QString* oldText)
{
    // oldText is always filled with the old value's text, whether or not the values differ.
    bool differ = false;
    switch (type) {
    case 'b': differ = o.toBool() != n.toBool(); *oldText = BoolText(o.toBool()); break;
    // Only the low 16 bits count: 70000 and 4464 compare equal, since int16_t(70000) is 4464.
    case 's': differ = int16_t(o.toInt()) != int16_t(n.toInt()); *oldText = QString::number(int16_t(o.toInt())); break;
    case 't': differ = o.toString() != n.toString(); *oldText = o.toString(); break;
    case 'f': differ = o.toFloat() != n.toFloat(); *oldText = NumberText(o.toFloat(), 7); break;
    // Any type letter not listed, 'l' included, compares as 64-bit integers.
    default: differ = o.toLongLong() != n.toLongLong(); *oldText = QString::number(o.toLongLong()); break;
    }
    return differ;
}

// The label's position and size through its own members.
int32_t Geom(LessonObject& o, int which)
{
    // Index 0 is height, 1 left, 2 top, 3 width, the same order as kGeomKeys.
    switch (which) {
    case 0: return o.oHeight();
    case 1: return o.oLeft();
    case 2: return o.oTop();
    default: return o.oWidth();
    }
}
void SetGeom(LessonObject& o, int which, int32_t v)
{
    switch (which) {
    case 0: o.oHeight(v); break;
    case 1: o.oLeft(v); break;
    case 2: o.oTop(v); break;
    default: o.oWidth(v); break;
    }
}
const char* const kGeomKeys[] = {"oHeight=", "oLeft=", "oTop=", "oWidth="};

bool CaptionDiffers(const LabelClass& a, const LabelClass& b)
{
    // Compares the raw captions, not the substituted text in the controls.
    return a.OriginalText != b.OriginalText;
}
} // namespace

bool LabelClass::OneChangeOnly(LessonObject& change)
{
    return LoggedOr(QStringLiteral("OneChangeOnly"), false, [&] {
        // A change object that is not a label throws inside LoggedOr, which is given false as its
        // value.
        auto* other = dynamic_cast<LabelClass*>(&change);
        if (!other)
            throw SxError(ErrTypeMismatch);
        HostedControl& mine = Control();
        HostedControl& theirs = other->Control();
        // One count each for the caption, every differing table property, every differing geometry
        // member and the picture name; zero or one difference returns true.
        int differences = CaptionDiffers(*this, *other) ? 1 : 0;
        QString unused;
        for (const LabelProp& p : kLabelProps)
            if (Differs(mine.Prop(QLatin1String(p.prop)), theirs.Prop(QLatin1String(p.prop)), p.type, &unused))
                ++differences;
        for (int g = 0; g < 4; ++g)
            if (Geom(*this, g) != Geom(change, g))
                ++differences;
        if (PictureName != change.PictureName)
            ++differences;
        return differences <= 1;
    });
}

void LabelClass::Change(LessonObject& ChangeObject)
{
    auto& C = ChangeObject;
    // other is null for a non-label; the caption is then skipped while the table still compares
    // against its control.
    auto* other = dynamic_cast<LabelClass*>(&C);
    HostedControl& mine = Control();
    if (!C.ActionControl)
        throw SxError(ErrObjectNotSet);
    HostedControl& theirs = *C.ActionControl;
    Update(false);
    ChangedBy = C.ID;
    QString gathered;

    const bool wasVisible = mine.IsShown();
    bool inPlace = false;
    if (wasVisible) {
        // The change is drawn in place only for a shown label whose geometry and BackStyle match,
        // whose source plays neither DEffect1 nor MEffect, which is fully opaque and which differs
        // in at most one setting; otherwise it is hidden.
        inPlace = Geom(C, 0) == oHeight() && Geom(C, 1) == oLeft() && Geom(C, 2) == oTop() && Geom(C, 3) == oWidth()
                  && theirs.Prop(QStringLiteral("BackStyle")).toInt() == mine.Prop(QStringLiteral("BackStyle")).toInt()
                  && theirs.Prop(QStringLiteral("DEffect1")).toInt() == 0 && theirs.Prop(QStringLiteral("MEffect")).toInt() == 0
                  && FullyOpaque(&mine) && OneChangeOnly(C);
        if (inPlace)
            Update(true);
        else
            mine.SetShown(false);
    }
    // Events are processed whatever branch was taken above.
    Services::events().processEvents();

    if (other && CaptionDiffers(*this, *other)) {
        const QString old = OriginalText;
        // A blank old caption is logged as "[BLANKCAPTION]" so an empty value still leaves an
        // entry.
        AppendChangeEntry(gathered, QStringLiteral("Caption="),
                          old.trimmed().isEmpty()
                              ? QStringLiteral("[BLANKCAPTION]")
                              : old);
        OriginalText = other->OriginalText;
        mine.SetProp(QStringLiteral("Caption"), OriginalText);
    }
    for (const LabelProp& p : kLabelProps) {
        const QString prop = QLatin1String(p.prop);
        QString oldText;
        // Each differing property logs its old text, then takes the new value from the source
        // control.
        if (Differs(mine.Prop(prop), theirs.Prop(prop), p.type, &oldText)) {
            AppendChangeEntry(gathered, QLatin1String(p.key), oldText);
            mine.SetProp(prop, theirs.Prop(prop));
        }
    }
    // Geometry goes through the label's own members; any difference sets SizePositionChange to -1.
    for (int g = 0; g < 4; ++g) {
        const int32_t o = Geom(*this, g), n = Geom(C, g);
        if (o != n) {
            AppendChangeEntry(gathered, QLatin1String(kGeomKeys[g]), QString::number(o));
            SetGeom(*this, g, n);
            SizePositionChange = -1;
        }
    }
    if (PictureName != C.PictureName) {
        AppendChangeEntry(gathered, QStringLiteral("PictureName="), PictureName);
        PictureName = C.PictureName;
        // The picture itself is copied from the source control along with the name.
        mine.SetProp(QStringLiteral("Picture"), theirs.Prop(QStringLiteral("Picture")));
    }

    // A label's records follow each other without a NUL before the marker, the previous
    // record ending with one; a log cut back by an undo has lost that final NUL.
    if (!ChangedProperties.isEmpty() && !ChangedProperties.endsWith(QChar(0)))
        ChangedProperties += QChar(0);
    // Each record is "STARTCHANGE=" with the source ID, the gathered entries and a closing NUL.
    ChangedProperties += QStringLiteral("STARTCHANGE=") + QString::number(C.ID);
    ChangedProperties += gathered;
    ChangedProperties += QChar(0);
    C.ChangedProperties = ChangedProperties;
    // Unlike pictures, ResponseID becomes -1 even when nothing differed.
    ResponseID = -1;

    // A label still shown (changed in place) or never shown is refreshed, with text substituted
    // only when shown; one hidden for the change is redisplayed at a positive list place and shown
    // again.
    if (mine.IsShown() || !wasVisible) {
        if (mine.IsShown())
            SubstituteText();
        mine.Refresh();
    } else {
        const int position = ObjectList().PositionOf(ID);
        if (position > 0)
            Display_Object(position);
        if (ActionControl)
            ActionControl->SetShown(true);
    }
}

void LabelClass::Backup() {}
void LabelClass::Restore() {}


void LabelClass::SetCaptionText(const QString& text)
{
    // Each showing substitutes OriginalText into the control again.
    HostedControl& c = Control();
    OriginalText = text;
    // The raw text is written first, so a hidden label holds it unsubstituted until shown.
    c.SetProp(QStringLiteral("Caption"), OriginalText);
    if (c.IsShown())
        SubstituteText();
}


void LabelClass::SetLoggedMember(const QString& name, const QVariant& value)
{
    // The label's alignment is its control's.
    if (name == u"Alignment")
        Control().SetProp(name, int(LoggedInt16(value)));
    else
        LessonObject::SetLoggedMember(name, value);
}

} // namespace sx
