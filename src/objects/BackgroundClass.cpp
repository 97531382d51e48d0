/*
 * Runs the background object. Read_String reads its entry's fixed-column property string and keys.
 * Activate shows either the picture file or a colour or gradient fill rendered through the shared
 * FXLabel template. Change takes over another object's differing properties through a table, logs
 * their old values and redisplays the background. Both Activate branches hold the display's
 * FileLoading flag for their whole run and may lift a screen freeze that RemoveActions asked for.
 */
#include "objects/BackgroundClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "display/Display.h"
#include "display/Effects.h"
#include "display/ObjectList.h"
#include "display/Overlap.h"
#include "display/Units.h"
#include "engine/EngineState.h"
#include "objects/ImageClass.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/Services.h"
#include "platform/SxError.h"

namespace sx {

BackgroundClass::BackgroundClass() : ControlledObject(KindBackground)
{
    // A background takes no feedback and no key.
    HasFeedback = 0;
    HasKey = 0;
}

QStringList BackgroundClass::Members() const
{
    return {QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("Backup"), QStringLiteral("Restore"), QStringLiteral("Read_String"), QStringLiteral("Activate"), QStringLiteral("Visible"), QStringLiteral("Update"), QStringLiteral("Change")};
}

void BackgroundClass::Create()
{
    LoadControl(QStringLiteral("FXImage"));
}

void BackgroundClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    // The file name is left out of the common keys because it is read further down, and only when
    // DisplayImage is set.
    keys.fileName = false;
    ReadCommon(actionstr, keys);
    HostedControl& c = Control();
    // Each field of the property string is read by column offset and width. The T-prefixed fill
    // settings are kept on the control for Activate's fill branch.
    if (HasPropertyString(actionstr)) {
        const QString& ps = PropertyString;
        DisplayImage = TruthValue(PlainInt32(ps, 154, 2) != 0);
        WaitUntilComplete = TruthValue(PlainInt32(ps, 202, 2) != 0);
        // LeaveFeedback becomes 2 only for a background read while the response-action list is
        // current.
        if (DefaultedInt16(ps, 206, 2) != 0 && EngineNow().CurrentList == RESPONSEACTION_LIST)
            LeaveFeedback = 2;
        ReadPictureColumns(c, ps);
        c.SetProp(QStringLiteral("ScaleSetting"), int(PlainInt16(ps, 134, 2)));
        c.SetProp(QStringLiteral("TransparentMode"), int(PlainInt16(ps, 139, 3)));
        c.SetProp(QStringLiteral("TBackColor"), PlainInt32(ps, 156, 10));
        c.SetProp(QStringLiteral("TGColor1"), PlainInt32(ps, 175, 10));
        c.SetProp(QStringLiteral("TGColor2"), PlainInt32(ps, 185, 10));
        c.SetProp(QStringLiteral("TGSteps"), int(PlainInt16(ps, 195, 3)));
        c.SetProp(QStringLiteral("TGStyle"), int(PlainInt16(ps, 198, 2)));
        c.SetProp(QStringLiteral("TStyle"), int(PlainInt16(ps, 200, 2)));
        Aspect = float(PlainInt16(ps, 142, 10));
        c.SetProp(QStringLiteral("AutoSize"), int(PlainInt16(ps, 152, 2)));
    }
    if (DisplayImage) {
        PictureName = ReadFileNameField(ReadKey(actionstr, QStringLiteral("FileName=")));
        TemporaryFileName = PictureName;
    } else {
        // Without an image both names are cleared, so a name left from an earlier read cannot be
        // shown.
        PictureName.clear();
        TemporaryFileName.clear();
    }
    const QString remove = ReadKey(actionstr, QStringLiteral("RemoveActions=")).trimmed();
    // A missing or non-numeric value counts as 0.
    RemoveActions = IsNumeric(remove) ? CIntText(remove) : 0;
    FinishRead(true);
}

void BackgroundClass::Activate(bool pNoEffect)
{
    const auto& engine = EngineNow();
    // Change redisplays the background with this same choice.
    NoEffect = TruthValue(pNoEffect); // how it was shown last
    DisplayState().FileLoading = true;
    HostedControl& c = Control();
    // Lifts the freeze only when RemoveActions asked for it, the screen is frozen and no composed
    // redisplay runs. Clearing RemoveActions makes it act once.
    auto releaseScreenFreeze = [&] {
        if (RemoveActions != 0 && DisplayState().ScreenFrozen && !DisplayState().RedisplayingComposed) {
            RemoveActions = 0;
            UnfreezeScreen();
        }
    };
    // However the loading ends, the file is no longer loading.
    struct LoadingEnds {
        // Clears FileLoading however Activate leaves, an exception included.
        ~LoadingEnds() { DisplayState().FileLoading = false; }
    } loadingEnds;
    if (DisplayImage) {
        c.SetProp(QStringLiteral("FXEnabled"), !pNoEffect);
        // With an effect due, a part freeze is lifted before the file is set; otherwise it is
        // lifted only after the refresh.
        if (!pNoEffect && (c.Prop(QStringLiteral("MEffect")).toInt() != 0 || c.Prop(QStringLiteral("DEffect1")).toInt() != 0)
            && PartFrozen())
            UnfreezePart();
        c.SetProp(QStringLiteral("ShowPicture"), true);
        c.SetProp(QStringLiteral("ShowBevel"), false);
        c.SetProp(QStringLiteral("ShowTiled"), false);
        c.SetProp(QStringLiteral("Transparent"), 0);
        if (PartFrozen())
            c.SetAutoRedraw(true);
        Set_File(SetFileName, &c, PictureName, QStringLiteral("BackgroundClass: Activate"));
        // Set again after Set_File, so that the flag holds through the showing and refresh until
        // the guard clears it.
        DisplayState().FileLoading = true;
        Visible(true);
        c.SetAutoRedraw(true);
        c.Refresh();
        c.SetAutoRedraw(true);
        if (PartFrozen())
            UnfreezePart();
        releaseScreenFreeze();
        // While rewinding, the control is left with FXEnabled off after the show.
        if (engine.Rewinding)
            c.SetProp(QStringLiteral("FXEnabled"), false);
    } else {
        if (PartFrozen())
            UnfreezePart();
        // The fill template renders the colour or gradient of the whole window.
        HostedControl* fill = Controls().Template(QStringLiteral("FXLabel"));
        // The template is hidden and emptied, then given no border and the background's T-prefixed
        // colour and gradient settings.
        fill->SetShown(false);
        fill->SetProp(QStringLiteral("Picture"), QImage());
        fill->SetProp(QStringLiteral("CaptureMode"), 2);
        Services::events().processEvents();
        fill->SetProp(QStringLiteral("BorderWidth"), 0);
        fill->SetProp(QStringLiteral("BInnerStyle"), 0);
        fill->SetProp(QStringLiteral("BOuterStyle"), 0);
        fill->SetProp(QStringLiteral("BackColor"), c.Prop(QStringLiteral("TBackColor")));
        const int tstyle = c.Prop(QStringLiteral("TStyle")).toInt();
        // TStyle 0 gives BackStyle 1 and TStyle 8 gives BackStyle 3; any other style keeps the
        // template's BackStyle.
        if (tstyle == 0)
            fill->SetProp(QStringLiteral("BackStyle"), 1);
        else if (tstyle == 8)
            fill->SetProp(QStringLiteral("BackStyle"), 3);
        fill->SetProp(QStringLiteral("GSteps"), c.Prop(QStringLiteral("TGSteps")));
        fill->SetProp(QStringLiteral("GColor1"), c.Prop(QStringLiteral("TGColor1")));
        fill->SetProp(QStringLiteral("GColor2"), c.Prop(QStringLiteral("TGColor2")));
        fill->SetProp(QStringLiteral("GStyle"), c.Prop(QStringLiteral("TGStyle")));
        QWidget* window = c.parentWidget();
        const QSize windowSize = window ? window->size() : c.size();
        // The fill spans the parent window, in twips. A control without a parent uses its own
        // size.
        fill->Move(0, 0, float(PixelsToTwips(windowSize.width())), float(PixelsToTwips(windowSize.height())));
        fill->SetProp(QStringLiteral("AutoRedrawFill"), false);
        fill->SetProp(QStringLiteral("CaptureMode"), 3);
        fill->SetProp(QStringLiteral("CaptureMode"), 4);
        const QImage rendered = RenderFill(*fill, windowSize);

        c.SetProp(QStringLiteral("ShowPicture"), false);
        c.SetProp(QStringLiteral("ShowBevel"), false);
        c.SetProp(QStringLiteral("Transparent"), 0);
        Services::events().processEvents();
        // Only an ImageControl takes the picture. A control at (100, 50) measuring 200 by 100
        // pixels gets exactly that rectangle of the window's fill.
        if (auto* image = qobject_cast<ImageControl*>(&c)) {
            // The fill covers the control as the window's fill covers the window.
            image->SetPicture(rendered.copy(c.geometry()));
        }
        Services::events().processEvents();
        c.SetProp(QStringLiteral("FXEnabled"), !pNoEffect);
        c.SetProp(QStringLiteral("ShowPicture"), true);
        c.SetAutoRedraw(true);
        Visible(true);
        Services::events().processEvents();
        // The refresh is skipped exactly when releaseScreenFreeze below will lift the freeze.
        if (!(RemoveActions != 0 && DisplayState().ScreenFrozen && !DisplayState().RedisplayingComposed))
            c.Refresh();
        fill->SetShown(false);
        Services::events().processEvents();
        releaseScreenFreeze();
    }
}

bool BackgroundClass::Visible() const { return Control().IsShown(); }

// Showing and auto-redraw are always switched together.
void BackgroundClass::Visible(bool ImVisible)
{
    HostedControl& c = Control();
    c.SetShown(ImVisible);
    c.SetAutoRedraw(ImVisible);
}

void BackgroundClass::Update(bool UpdateFlag)
{
    HostedControl* c = ActionControl.data();
    if (!c)
        return;
    // With UpdateFlag set, auto-redraw returns only for a shown control; without it, auto-redraw
    // is turned off.
    if (UpdateFlag) {
        if (c->IsShown())
            c->SetAutoRedraw(true);
    } else {
        c->SetAutoRedraw(false);
    }
}

namespace {
// Copied means the old value is logged and the new one copied. NotCopied means it is logged only.
// NotLogged means it is copied without a log entry.
enum class Log { Copied, NotCopied, NotLogged };
struct BgProp {
    const char* key;
    const char* prop;
    char type; // 'l' 32-bit, 's' 16-bit, 'b' boolean, 'f' single (size and place)
    Log log;
};
// Change walks these entries in order, so differences appear in the change log in table order.
constexpr BgProp kBackgroundProps[] = {
    {"BInnerColor1=", "BInnerColor1", 'l', Log::Copied}, {"BInnerColor2=", "BInnerColor2", 'l', Log::Copied},
    {"BInnerStyle=", "BInnerStyle", 'l', Log::Copied}, {"BInnerWidth=", "BInnerWidth", 's', Log::Copied},
    {"BorderColor=", "BorderColor", 'l', Log::Copied}, {"BorderWidth=", "BorderWidth", 's', Log::Copied},
    {"BOuterColor1=", "BOuterColor1", 'l', Log::Copied}, {"BOuterColor2=", "BOuterColor2", 'l', Log::Copied},
    {"BOuterStyle=", "BOuterStyle", 'l', Log::Copied}, {"BOuterWidth=", "BOuterWidth", 's', Log::Copied},
    {"DEffect1=", "DEffect1", 'l', Log::NotCopied}, {"DEffect2=", "DEffect2", 'l', Log::NotLogged},
    {"DEffect3=", "DEffect3", 'l', Log::NotLogged}, {"DMode=", "DMode", 'l', Log::NotLogged},
    {"MDelay=", "MDelay", 's', Log::NotLogged}, {"MEffect=", "MEffect", 'l', Log::NotLogged},
    {"MGrain=", "MGrain", 's', Log::NotLogged}, {"Palette=", "Palette", 'l', Log::Copied},
    {"ShowDithered=", "ShowDithered", 'l', Log::Copied}, {"ShowFlipped=", "ShowFlipped", 'b', Log::Copied},
    {"ShowReverse=", "ShowReverse", 'b', Log::Copied}, {"ShowRotated=", "ShowRotated", 'l', Log::Copied},
    {"Transparent=", "Transparent", 'b', Log::Copied}, {"TransparentColor=", "TransparentColor", 'l', Log::Copied},
    {"Height=", "Height", 'f', Log::Copied}, {"Left=", "Left", 'f', Log::Copied},
    {"Top=", "Top", 'f', Log::Copied}, {"Width=", "Width", 'f', Log::Copied},
    {"BackColor=", "BackColor", 'l', Log::Copied}, {"TransparentMode=", "TransparentMode", 'l', Log::Copied},
    {"TBackColor=", "TBackColor", 'l', Log::Copied}, {"TDelay=", "TDelay", 's', Log::Copied},
    {"TEffect=", "TEffect", 'l', Log::Copied}, {"TGrain=", "TGrain", 's', Log::Copied},
    {"TGColor1=", "TGColor1", 'l', Log::Copied}, {"TGColor2=", "TGColor2", 'l', Log::Copied},
    {"TGSteps=", "TGSteps", 's', Log::Copied}, {"TGStyle=", "TGStyle", 'l', Log::Copied},
    {"TStyle=", "TStyle", 'l', Log::Copied}, {"AutoSize=", "AutoSize", 'l', Log::Copied},
};

// Any name other than Height, Left or Top reads the width, so only the four 'f' entries may pass
// through here.
float Geometry(const HostedControl& c, const QString& name)
{
    if (name == u"Height") return c.Height();
    if (name == u"Left") return c.Left();
    if (name == u"Top") return c.Top();
    return c.Width();
}
void SetGeometry(HostedControl& c, const QString& name, float v)
{
    if (name == u"Height") c.SetHeight(v);
    else if (name == u"Left") c.SetLeft(v);
    else if (name == u"Top") c.SetTop(v);
    else c.SetWidth(v);
}
} // namespace

void BackgroundClass::Change(LessonObject& ChangeObject)
{
    auto& C = ChangeObject;
    ChangedBy = C.ID;
    HostedControl& mine = Control();
    // Throws before any property is touched when the other object has no control.
    if (!C.ActionControl)
        throw SxError(ErrObjectNotSet);
    HostedControl& theirs = *C.ActionControl;
    QString gathered;
    for (const BgProp& p : kBackgroundProps) {
        const QString key = QLatin1String(p.key), prop = QLatin1String(p.prop);
        QString oldText;
        bool differ = false;
        // Size and place values are compared as floats and, when they differ, logged, copied and
        // flagged through SizePositionChange.
        if (p.type == 'f') {
            const float o = Geometry(mine, prop), n = Geometry(theirs, prop);
            differ = o != n;
            oldText = NumberText(o, 7);
            if (differ) {
                AppendChangeEntry(gathered, key, oldText);
                SetGeometry(mine, prop, n);
                SizePositionChange = -1;
            }
            continue;
        }
        const QVariant o = mine.Prop(prop), n = theirs.Prop(prop);
        switch (p.type) {
        case 'b': differ = o.toBool() != n.toBool(); oldText = BoolText(o.toBool()); break;
        // 16-bit values are compared after truncation: 70000 becomes 4464, so it counts as equal
        // to 4464.
        case 's': differ = int16_t(o.toInt()) != int16_t(n.toInt()); oldText = QString::number(int16_t(o.toInt())); break;
        default: differ = o.toLongLong() != n.toLongLong(); oldText = QString::number(o.toLongLong()); break;
        }
        if (!differ)
            continue;
        if (p.log != Log::NotLogged)
            AppendChangeEntry(gathered, key, oldText);
        if (p.log != Log::NotCopied)
            mine.SetProp(prop, n);
    }
    if (auto* cb = dynamic_cast<BackgroundClass*>(&C)) {
        // On a DisplayImage change the old flag is logged, and the old file name too when an image
        // was shown.
        if (cb->DisplayImage != DisplayImage) {
            AppendChangeEntry(gathered, QStringLiteral("DisplayImage="), BoolText(DisplayImage != 0));
            if (DisplayImage)
                AppendChangeEntry(gathered, QStringLiteral("FileName="), PictureName);
            DisplayImage = cb->DisplayImage;
        }
        if (C.PictureName != PictureName) {
            // A FileName entry is not added twice.
            if (!gathered.contains(QStringLiteral("FileName=")))
                AppendChangeEntry(gathered, QStringLiteral("FileName="), PictureName);
            PictureName = C.PictureName;
        }
        // A change can set RemoveActions to 1 but never clears it.
        if (cb->RemoveActions == 1)
            RemoveActions = 1;
    }
    if (!gathered.isEmpty())
        ResponseID = -1;
    // The marker with the other object's id and the gathered entries go into this object's log,
    // which the other object also receives. The background is redisplayed only when it has a list
    // position above 0.
    if (!gathered.isEmpty() || RemoveActions != 0) {
        AppendChangeMarker(ChangedProperties, C.ID);
        ChangedProperties += gathered;
        C.ChangedProperties = ChangedProperties;
        const int position = ObjectList().PositionOf(ID);
        bool noEffect = NoEffect != 0;
        if (position > 0)
            Display_Object(position, noEffect);
    }
}

// Nothing is saved or restored for a background.
void BackgroundClass::Backup() {}
void BackgroundClass::Restore() {}


void BackgroundClass::SetLoggedMember(const QString& name, const QVariant& value)
{
    // DisplayImage goes through LoggedFlag; every other logged member goes to LessonObject.
    if (name == u"DisplayImage")
        DisplayImage = LoggedFlag(value);
    else
        LessonObject::SetLoggedMember(name, value);
}

} // namespace sx
