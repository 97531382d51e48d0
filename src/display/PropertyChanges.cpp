#include "display/PropertyChanges.h"

#include "data/ObjectRecords.h"
#include "diag/Guarded.h"
#include "display/Display.h"
#include "objects/LessonObject.h"
#include "objects/controls/HostedControl.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

#include <QHash>
#include <cmath>
#include <limits>

namespace sx {

namespace {

// Where a logged value goes: a member of the object, a setting of its control, a setting
// of the control's font (held as the control's Font... settings), or the extra control of
// a rich-text object (its control for every other kind).
enum class Target { Object, Control, Font, Extra };
// How the logged text is read: the leading number, the text, a truth value.
enum class Reading { Number, Text, Truth };

struct Row {
    Target target;
    Reading reading;
    QString setting; // the control setting (the name itself unless the font says otherwise)
};

const QHash<QString, Row>& PlainRows()
{
    static const QHash<QString, Row> rows = [] {
        QHash<QString, Row> r;
        auto add = [&](Target t, Reading k, std::initializer_list<const char*> names) {
            for (const char* n : names)
                r.insert(QLatin1String(n), Row{t, k, QLatin1String(n)});
        };
        add(Target::Object, Reading::Number,
            {"Alignment", "Aspect", "ButtonEnableMouseOver", "ButtonFeedbackFrameDelay", "ButtonFeedbackOrder",
             "ButtonGenerateResponse", "ButtonResponseDelay", "FeedbackDelay", "oHeight", "oLeft", "oTop", "oWidth"});
        add(Target::Object, Reading::Text,
            {"ButtonMouseIcon", "ButtonMousePointer", "ButtonSound1", "ButtonSound2", "ButtonResponseValue", "CCBFileName",
             "FeedbackSound", "Key1", "Key2", "MenuTickImage", "TemporaryFileName", "vFileName"});
        add(Target::Object, Reading::Truth, {"Hide", "WaitUntilComplete"});
        add(Target::Control, Reading::Number,
            {"AutoSize",     "BackColor",    "BackFill",     "BackStyle",    "BInnerColor1", "BInnerColor2",
             "BInnerStyle",  "BInnerWidth",  "BorderColor",  "BorderWidth",  "BorderStyle",  "BOuterColor1",
             "BOuterColor2", "BOuterStyle",  "BOuterWidth",  "cc3DHighlight", "cc3DShadow",  "cc3DBevel",
             "cc3DBorder",   "Cycle",        "DEffect1",     "DEffect2",     "DEffect3",     "DMode",
             "FillColor",    "FillStyle",    "Font3D",       "FontBlockSize", "FontDropX",   "FontDropY",
             "FontOutlineColor", "FontShadowColor", "FontSize", "ForeStyle", "ForeColor",    "Height",
             "HideFocusBox", "ImageMoveX",   "ImageMoveY",   "Left",         "MDelay",       "MEffect",
             "MGrain",       "Palette",      "PictDrawMode", "PictureXpos",  "PictureYpos",  "ShadowColor",
             "ShadowDropX",  "ShadowDropY",  "ShadowStyle",  "Shape",        "ShowDithered", "ShowRotated",
             "Speed",        "SurroundColor", "TDelay",      "TEffect",      "TextPosition", "TextX",
             "TextY",        "TextXpos",     "TextYpos",     "TGrain",       "TGColor1",     "TGColor2",
             "TGSteps",      "TGStyle",      "Top",          "TransparentMode", "Width"});
        add(Target::Control, Reading::Text, {"CaptionMoveX", "CaptionMoveY", "FontName"});
        add(Target::Control, Reading::Truth,
            {"FontBold", "FontItalic", "FontStrikethru", "FontUnderline", "ShowFlipped", "ShowReverse", "Transparent",
             "WordWrap"});
        r.insert(QStringLiteral("Font.Bold"), Row{Target::Font, Reading::Truth, QStringLiteral("FontBold")});
        r.insert(QStringLiteral("Font.Italic"), Row{Target::Font, Reading::Truth, QStringLiteral("FontItalic")});
        r.insert(QStringLiteral("Font.Name"), Row{Target::Font, Reading::Text, QStringLiteral("FontName")});
        r.insert(QStringLiteral("Font.Size"), Row{Target::Font, Reading::Number, QStringLiteral("FontSize")});
        add(Target::Extra, Reading::Number,
            {"GColor1", "GColor2", "GSteps", "GStyle", "PictureAlign", "PictureX", "PictureY", "TransparentColor"});
        add(Target::Extra, Reading::Truth, {"PictureVisible"});
        return r;
    }();
    return rows;
}

HostedControl& ControlOf(LessonObject& object)
{
    if (!object.ActionControl)
        throw SxError(ErrObjectNotSet);
    return *object.ActionControl;
}

// Rich text keeps its pictures and gradient on its extra control: the frame, which its
// one rich-text control draws itself when it has no control of its own for it.
HostedControl& ExtraOf(LessonObject& object)
{
    if (object.ActionType != KindTXText || !object.ExtraControl)
        return ControlOf(object);
    return *object.ExtraControl;
}

// A number for a control setting, held the way the kind holds that setting (the kinds
// read their records into whole numbers, single or double values, or texts); a setting
// not held yet becomes a whole number when it is one.
QVariant NumberLike(const QVariant& held, double n)
{
    switch (held.typeId()) {
    case QMetaType::Float: return float(n);
    case QMetaType::Double: return n;
    case QMetaType::LongLong: return qlonglong(CLng(n));
    case QMetaType::Bool: return n != 0;
    case QMetaType::QString: return NumberText(n);
    case QMetaType::Int: return int(CLng(n));
    default:
        if (n == std::floor(n) && std::fabs(n) <= std::numeric_limits<int32_t>::max())
            return int(n);
        return n;
    }
}

// A truth value for a control setting: a bool where the kind holds one, -1/0 otherwise
// (what the records give).
QVariant TruthLike(const QVariant& held, bool b)
{
    if (held.typeId() == QMetaType::Bool)
        return b;
    return int(TruthValue(b));
}

// The leading number of a logged text. The kinds log some numeric settings as truth
// texts (the main button's HideFocusBox), which read -1/0.
double LoggedNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(u"True", Qt::CaseInsensitive) == 0)
        return -1;
    if (t.compare(u"False", Qt::CaseInsensitive) == 0)
        return 0;
    return Val(text);
}

void WriteSetting(LessonObject& object, HostedControl& c, const QString& setting, Reading reading, const QString& text)
{
    if (setting == u"Left" || setting == u"Top" || setting == u"Width" || setting == u"Height") {
        const float v = LoggedSingle(LoggedNumber(text));
        if (setting == u"Left")
            c.SetLeft(v);
        else if (setting == u"Top")
            c.SetTop(v);
        else if (setting == u"Width")
            c.SetWidth(v);
        else
            c.SetHeight(v);
        return;
    }
    const QVariant held = c.Prop(setting);
    switch (reading) {
    case Reading::Number: c.SetProp(setting, NumberLike(held, LoggedNumber(text))); break;
    case Reading::Text: c.SetProp(setting, text); break;
    case Reading::Truth: c.SetProp(setting, TruthLike(held, CBool(text.trimmed()))); break;
    }
    object.ControlSettingRestored(setting);
}

void SetFlags(HostedControl& c, std::initializer_list<const char*> names, bool on)
{
    for (const char* n : names) {
        const QString name = QLatin1String(n);
        c.SetProp(name, TruthLike(c.Prop(name), on));
    }
}

// Backgrounds shown as a fill take their transition settings.
void MarkFill(LessonObject& object, HostedControl& c)
{
    if (object.ActionType == KindBackground)
        SetFlags(c, {"TOnly", "TEnabled", "FXEnabled"}, true);
}

void Apply(LessonObject& object, const QString& name, const QString& value)
{
    const bool background = object.ActionType == KindBackground;
    if (auto it = PlainRows().constFind(name); it != PlainRows().constEnd()) {
        const Row& row = *it;
        switch (row.target) {
        case Target::Object: {
            QVariant v;
            switch (row.reading) {
            case Reading::Number: v = LoggedNumber(value); break;
            case Reading::Text: v = value; break;
            case Reading::Truth: v = CBool(value.trimmed()); break;
            }
            object.SetLoggedMember(name, v);
            break;
        }
        case Target::Control:
        case Target::Font: WriteSetting(object, ControlOf(object), row.setting, row.reading, value); break;
        case Target::Extra: WriteSetting(object, ExtraOf(object), row.setting, row.reading, value); break;
        }
    } else if (name == u"Caption") {
        object.SetCaptionText(value == u"[BLANKCAPTION]" ? QString() : value);
    } else if (name == u"DisplayImage") {
        if (background) {
            HostedControl& c = ControlOf(object);
            const bool on = CBool(value.trimmed());
            object.SetLoggedMember(name, on);
            if (on) {
                SetFlags(c, {"TOnly", "TEnabled", "Transparent"}, false);
            } else {
                SetFlags(c, {"TOnly", "TEnabled", "FXEnabled"}, true);
            }
        }
    } else if (name == u"TBackColor") {
        HostedControl& c = ControlOf(object);
        MarkFill(object, c);
        WriteSetting(object, c, name, Reading::Number, value);
    } else if (name == u"TStyle") {
        HostedControl& c = ControlOf(object);
        WriteSetting(object, c, name, Reading::Number, value);
        MarkFill(object, c);
    } else if (name == u"FileName") {
        HostedControl& c = ControlOf(object);
        if (!background || object.DisplayImageOf()) {
            c.ClearPicture();
            Set_File(SetFileName, &c, value, QStringLiteral("Parser1:ChangeProperty"));
        } else {
            SetFlags(c, {"Transparent"}, false);
            SetFlags(c, {"TOnly", "TEnabled"}, true);
            c.ClearPicture();
        }
        object.PictureName = value;
    } else if (name == u"PictureName") {
        object.PictureName = value;
        if (!value.isEmpty()) {
            Set_File(SetFilePicture, object.ActionType == KindTXText ? &ExtraOf(object) : object.ActionControl.data(),
                     value, QStringLiteral("ChangeProperty"));
        } else {
            ExtraOf(object).ClearPicture();
        }
    } else if (name == u"Picture") {
        object.PictureName = value;
        if (!value.isEmpty())
            Set_File(SetFilePicture, object.ActionControl.data(), value, QStringLiteral("ChangeProperty"));
        else
            ControlOf(object).ClearPicture();
    } else if (name == u"PictureArrayLengthStr") {
        object.ResetPictureFrames(CInt(LoggedNumber(value)));
    } else if (name == u"RTFSelText") {
        HostedControl& c = ControlOf(object);
        c.SetProp(QStringLiteral("SelStart"), 0);
        c.SetProp(QStringLiteral("SelLength"), 32767);
        c.SetProp(QStringLiteral("RTFSelText"), value);
    }

    // A frame of the picture list, whatever row the name met above.
    if (name.left(5) == u"Frame")
        object.RestoreFrame(CIntText(name.mid(5)), value);
}

} // namespace

void ChangeProperty(LessonObject& object, const QString& name, const QString& value)
{
    LoggedStep(QStringLiteral("ChangeProperty"), [&] { Apply(object, name, value); });
}

} // namespace sx
