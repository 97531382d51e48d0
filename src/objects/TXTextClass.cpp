/*
 * Keeps a rich-text box and its control. Read_String fills the control from fixed-width property
 * columns, a link table and RTF text. SubstituteText replaces bracketed variable references,
 * walking the RTF and the plain text in step and shifting the links that follow.
 * Capture_TX_Background grabs what lies beneath a transparent box and then shows it; DisplayStep
 * runs substitution and capture, then enables the control only when it has links or scroll bars.
 * Change copies another text action's frame, picture, geometry, back color and text, and logs each
 * old value into ChangedProperties.
 */
#include "objects/TXTextClass.h"

#include <QRegularExpression>

#include "data/ObjectRecords.h"
#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "display/Display.h"
#include "display/ObjectList.h"
#include "display/Overlap.h"
#include "engine/EngineState.h"
#include "objects/ImageClass.h"
#include "objects/PendingFeatures.h"
#include "objects/Redisplay.h"
#include "objects/WindowEvents.h"
#include "objects/controls/ControlRegistry.h"
#include "objects/controls/RichTextControl.h"
#include "platform/Convert.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "rtf/RtfReader.h"
#include "vars/Variables.h"

namespace sx {

TXTextClass::TXTextClass() : ControlledObject(KindTXText)
{
    // ResponseID and ChangedBy start at -1; Change later sets ChangedBy to the changing action's
    // ID.
    HasFeedback = 0;
    HasKey = 0;
    ResponseID = -1;
    LeaveFeedback = 0;
    ChangedBy = -1;
}

QStringList TXTextClass::Members() const
{
    return {QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("Backup"), QStringLiteral("Restore"), QStringLiteral("Read_String"), QStringLiteral("Activate"), QStringLiteral("Visible"), QStringLiteral("Update"), QStringLiteral("Change"), QStringLiteral("UboundHyperText"), QStringLiteral("Capture_TX_Background")};
}

void TXTextClass::Create()
{
    LoadControl(QStringLiteral("TxText"));
    // A newly loaded box starts disabled. DisplayStep enables it when there is something to click
    // or scroll.
    if (HostedControl* c = ActionControl.data())
        c->SetEnabledControl(false);
}

RichTextControl* TXTextClass::Text() const { return qobject_cast<RichTextControl*>(ActionControl.data()); }

int TXTextClass::UboundHyperText() const
{
    const RichTextControl* t = Text();
    // With no control the count is 0, so both DisplayStep and RichTextObjects treat the box as
    // having no links.
    return t ? static_cast<int>(t->Links().size()) : 0;
}

void TXTextClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.fileName = true;
    ReadCommon(actionstr, keys);
    const QString proc = QStringLiteral("TXTextClass:Read_String ActionName=") + ActionName;
    RichTextControl* t = Text();
    PictureName = ReadFileNameField(ReadKey(actionstr, QStringLiteral("PictureName=")));
    // The property columns are applied only when the control exists and the record has a property
    // string. Otherwise the control keeps its settings, and only the links and text below are
    // read.
    if (t && HasPropertyString(actionstr)) {
        const QString& ps = PropertyString;
        LoggedStep(proc, [&] {
            // LeaveFeedback becomes 2 only when columns 113-114 are nonzero and the action is read
            // while the current list is the response list.
            if (DefaultedInt16(ps, 113, 2) != 0 && EngineNow().CurrentList == RESPONSEACTION_LIST)
                LeaveFeedback = 2;
            // Hide is the TruthValue of whether columns 111-112 are nonzero.
            Hide = TruthValue(PlainInt32(ps, 111, 2) != 0);
        });
        LoggedStep(proc, [&] {
            // i32 and i16 read the columns as they are. d16 passes a fallback to DefaultedInt16;
            // for example, GSteps gets 80.
            auto i32 = [&](const char* name, int col, int width) { t->SetProp(QLatin1String(name), PlainInt32(ps, col, width)); };
            auto i16 = [&](const char* name, int col, int width) { t->SetProp(QLatin1String(name), int(PlainInt16(ps, col, width))); };
            auto d16 = [&](const char* name, int col, int width, int16_t fallback) {
                t->SetProp(QLatin1String(name), int(DefaultedInt16(ps, col, width, fallback)));
            };
            i32("BInnerColor1", 1, 10);
            i32("BInnerColor2", 11, 10);
            i16("BInnerStyle", 21, 1);
            i16("BInnerWidth", 22, 3);
            i32("BorderColor", 25, 10);
            i16("BorderWidth", 35, 3);
            i32("BOuterColor1", 38, 10);
            i32("BOuterColor2", 48, 10);
            i16("BOuterStyle", 58, 1);
            i16("BOuterWidth", 59, 3);
            d16("Transparent", 115, 2, 0);
            i32("TransparentColor", 117, 10);
            i16("BackFill", 127, 2);
            i32("GColor1", 129, 10);
            i32("GColor2", 139, 10);
            d16("GSteps", 149, 3, 80);
            d16("GStyle", 152, 2, 0);
            d16("PictureAlign", 154, 2, 0);
            d16("PictureVisible", 156, 2, 0);
            i32("PictureX", 158, 6);
            i32("PictureY", 164, 6);
            // The raw field is tested before d16 turns it into a number, so a blank field can be
            // told apart from one that holds a value.
            const bool frameBackBlank = PropertyField(ps, 170, 3).trimmed().isEmpty();
            d16("FrameBackStyle", 170, 3, 0);
            i32("BackColor", 86, 10);
            i16("BackStyle", 96, 1);
            // A blank frame back style copies the text's BackStyle. That is why BackColor and
            // BackStyle are read between the test and this line.
            if (frameBackBlank)
                t->SetProp(QStringLiteral("FrameBackStyle"), t->Prop(QStringLiteral("BackStyle")));
            i16("ScrollBars", 97, 2);
            i32("PageWidth", 105, 6);
            // Size and place are set last, from columns 62-85, six columns each, in the order
            // height, left, top, width.
            t->SetHeight(float(PlainInt32(ps, 62, 6)));
            t->SetLeft(float(PlainInt32(ps, 68, 6)));
            t->SetTop(float(PlainInt32(ps, 74, 6)));
            t->SetWidth(float(PlainInt32(ps, 80, 6)));
        });
    }
    // The links: a four-digit count, then a six-digit start and a six-digit end each.
    LoggedStep(proc, [&] {
        const QString hyper = ReadKey(actionstr, QStringLiteral("Hyper="));
        QVector<RichTextControl::Link> links;
        // The count comes from the first four characters and is held to 0..4096. For a count of 2,
        // the entries are read from characters 4-15 and 16-27.
        const int count = std::clamp(int(CInt(Val(hyper.left(4)))), 0, 4096);
        for (int k = 0; k < count; ++k) {
            const QString entry = hyper.mid(4 + 12 * k, 12);
            // A short entry ends the table, so a count larger than the entries present yields only
            // the complete ones.
            if (entry.size() < 12)
                break;
            links.append({int(CLng(Val(entry.left(6)))), int(CLng(Val(entry.mid(6, 6))))});
        }
        // The parsed links are applied only when the control exists.
        if (t)
            t->SetLinks(links);
    });
    LoggedStep(proc, [&] {
        if (t)
            t->SetRtf(ReadKey(actionstr, QStringLiteral("Text=")));
    });
    FinishRead(false);
}

QString SeparatePard(const QString& text)
{
    QString out = text;
    qsizetype from = 0;
    while (true) {
        // Matching ignores case. The scan resumes just after the five letters, and any blank is
        // inserted at that point. For example, "\pardx" becomes "\pard x", while "\pard\plain" and
        // "\pard " stay as they are.
        const qsizetype at = out.indexOf(QStringLiteral("\\pard"), from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        const qsizetype after = at + 5;
        if (after < out.size() && out.at(after) != u' ' && out.at(after) != u'\\')
            out.insert(after, u' ');
        from = after;
    }
    return out;
}

void TXTextClass::SubstituteText()
{
    RichTextControl* t = Text();
    if (!t)
        return;
    QString p = t->PlainText();
    // If the plain text has no '[', there is nothing to replace and the RTF is left untouched.
    if (!p.contains(u'['))
        return;
    // b and a mark the next '[' in the RTF and in the plain text, and each pair is taken as the
    // same reference. The links are adjusted against the plain-text positions.
    QString r = SeparatePard(t->Rtf());
    QVector<RichTextControl::Link> links = t->Links();
    qsizetype b = r.indexOf(u'['), a = p.indexOf(u'[');
    while (b >= 0) {
        const qsizetype c = r.indexOf(u']', b + 1);
        if (c < 0)
            break;
        const qsizetype d = a >= 0 ? p.indexOf(u']', a + 1) : -1;
        // The name is cut from the RTF between the brackets, so any RTF control words inside the
        // brackets become part of the name.
        const QString name = r.mid(b + 1, c - b - 1);
        const QString value = LookupVariableText(name);
        // The value goes into the RTF escaped, so that it cannot change the document.
        const QString escaped = rtf::EscapeForRtf(value);
        r = r.left(b) + escaped + r.mid(c + 1);
        qsizetype nextA = a;
        // The plain text and the links change only when the plain text also has a complete bracket
        // pair at this point.
        if (a >= 0 && d >= 0) {
            p = p.left(a) + value + p.mid(d + 1);
            // shift is the change in plain-text length. For example, "[Score]" (name of 5
            // characters) replaced by "12" gives 2 - 5 - 2 = -5.
            const int shift = static_cast<int>(value.size() - name.size() - 2);
            for (RichTextControl::Link& l : links) {
                // Only links that start beyond a + 1 move. A link starting at the '[' or just
                // after it keeps its place.
                if (l.start > a + 1) {
                    l.start += shift;
                    l.end += shift;
                }
            }
            nextA = a + value.size();
        }
        // The scan goes on after the value put in: a value is never read as a reference.
        b = r.indexOf(u'[', b + escaped.size());
        // nextA skips past the inserted value in the plain text as well, matching the RTF scan
        // above.
        a = nextA >= 0 ? p.indexOf(u'[', nextA) : -1;
    }
    // The RTF is written back first and the shifted links after it, so the links set last are the
    // adjusted ones.
    t->SetRtf(r);
    t->SetLinks(links);
}

void TXTextClass::Capture_TX_Background(bool)
{
    LoggedStep(QStringLiteral("Capture_TX_Background"), [&] {
        RichTextControl* t = Text();
        if (!t)
            return;
        // The picture beneath is taken from the screen as it is, not from a freeze.
        if (DisplayState().ScreenFrozen)
            UnfreezeScreen();
        QWidget* window = LessonWindow();
        // Only a transparent box needs the picture. The box is hidden so that the grab of its
        // rectangle from the lesson window shows what lies beneath it.
        if (t->TransparentBack() && window) {
            // What lies beneath the box, drawn without it.
            t->SetShown(false);
            t->SetBackground(window->grab(t->geometry()).toImage());
        }
        // Every path that reaches this point shows the box and calls ZOrder, whether the box is
        // transparent or not.
        t->SetShown(true);
        t->ZOrder();
    });
}

void TXTextClass::DisplayStep()
{
    RichTextControl* t = Text();
    if (!t)
        return;
    const QString proc = QStringLiteral("Display_Object Action=") + ActionName;
    // Substitution runs before the capture, which shows the box, so the text is already filled in
    // when the box appears.
    LoggedStep(proc, [&] { SubstituteText(); });
    Capture_TX_Background(false);
    Services::events().processEvents();
    Displayed = -1;
    const bool enabled = UboundHyperText() > 0 || t->Prop(QStringLiteral("ScrollBars")).toInt() != 0;
    t->SetEnabledControl(enabled);
}

void TXTextClass::Activate(bool)
{
    LoggedStep(QStringLiteral("TXTextClass:Activate"), [&] {
        // Activation substitutes again before every show, even if the text was already
        // substituted.
        SubstituteText();
        Control().SetShown(true);
    });
}

bool TXTextClass::Visible() const { return Control().IsShown(); }

void TXTextClass::Visible(bool ImVisible)
{
    HostedControl& c = Control();
    // A change action is shown without substitution; only a normal object fills in its references
    // when it is shown.
    if (ImVisible && !ChangeAction)
        SubstituteText();
    c.SetShown(ImVisible);
}

void TXTextClass::Update(bool) {}

QVector<LessonObject::ChangeProp> TXTextClass::ChangeProperties() const
{
    // The frame's settings, in the order a change compares them. The frame's own back
    // style is held apart from the text's (FrameBackStyle).
    using P = ChangeProp;
    return {{"BInnerColor1=", "BInnerColor1"}, {"BInnerColor2=", "BInnerColor2"}, {"BInnerStyle=", "BInnerStyle"},
            {"BInnerWidth=", "BInnerWidth", P::Int16}, {"BorderColor=", "BorderColor"},
            {"BorderWidth=", "BorderWidth", P::Int16}, {"BOuterColor1=", "BOuterColor1"},
            {"BOuterColor2=", "BOuterColor2"}, {"BOuterStyle=", "BOuterStyle"},
            {"BOuterWidth=", "BOuterWidth", P::Int16}, {"Transparent=", "Transparent", P::Bool},
            {"TransparentColor=", "TransparentColor"}, {"BackFill=", "BackFill"}, {"GColor1=", "GColor1"},
            {"GColor2=", "GColor2"}, {"GSteps=", "GSteps", P::Int16}, {"GStyle=", "GStyle"},
            {"PictureAlign=", "PictureAlign"}, {"PictureVisible=", "PictureVisible", P::Bool},
            {"PictureX=", "PictureX", P::Int16}, {"PictureY=", "PictureY", P::Int16},
            {"BackStyle=", "FrameBackStyle"}};
}

void TXTextClass::Change(LessonObject& ChangeObject)
{
    RichTextControl* t = Text();
    auto* other = dynamic_cast<TXTextClass*>(&ChangeObject);
    RichTextControl* o = other ? other->Text() : nullptr;
    // When either side has no rich-text control, or ChangeObject is another kind of object, only
    // the common change runs.
    if (!t || !o) {
        ChangeCommon(ChangeObject, true);
        return;
    }
    const bool wasShown = t->IsShown();
    // A shown box is hidden, with events processed, while it changes. It is captured and shown
    // again at the end.
    if (wasShown) {
        t->SetShown(false);
        Services::events().processEvents();
    }
    AppendChangeMarker(ChangedProperties, ChangeObject.ID);
    // The log length just after the marker. A longer log at the end means something changed, which
    // clears ResponseID.
    const qsizetype afterMarker = ChangedProperties.size();
    ChangedBy = ChangeObject.ID;

    // The frame.
    for (const ChangeProp& p : ChangeProperties())
        ChangeSetting(*t, *o, p, ChangedProperties);
    // The frame's picture.
    if (other->PictureName != PictureName) {
        AppendChangeEntry(ChangedProperties, QStringLiteral("PictureName="), PictureName);
        PictureName = other->PictureName;
        // A new non-empty picture name loads the file into the control without showing it; an
        // emptied name only changes the field.
        if (!PictureName.isEmpty())
            Redisplay().SetFile(*this);
    }
    // Size and place, in whole twips, through the object's own members.
    struct Geometry {
        const char* key;
        int32_t (TXTextClass::*read)() const;
        void (TXTextClass::*write)(int32_t);
    };
    // Each geometry member is read through its getter and written through the setter of the same
    // name, in the order Height, Left, Top, Width. For example, an oLeft of 100 against 160 logs
    // 100 under "oLeft=" and then sets 160.
    static const Geometry geometry[] = {{"oHeight=", &TXTextClass::oHeight, &TXTextClass::oHeight},
                                        {"oLeft=", &TXTextClass::oLeft, &TXTextClass::oLeft},
                                        {"oTop=", &TXTextClass::oTop, &TXTextClass::oTop},
                                        {"oWidth=", &TXTextClass::oWidth, &TXTextClass::oWidth}};
    for (const Geometry& g : geometry) {
        const int32_t mine = (this->*g.read)(), theirs = (other->*g.read)();
        if (mine != theirs) {
            AppendChangeEntry(ChangedProperties, QLatin1String(g.key), QString::number(mine));
            (this->*g.write)(theirs);
            SizePositionChange = -1;
        }
    }
    // BackColor is compared after the geometry, apart from the frame list.
    ChangeSetting(*t, *o, ChangeProp{QStringLiteral("BackColor="), QStringLiteral("BackColor")}, ChangedProperties);
    // The text.
    const QString mineRtf = t->Rtf(), theirRtf = o->Rtf();
    if (theirRtf != mineRtf) {
        // The logged old text and the new text both pass through SeparatePard.
        AppendChangeEntry(ChangedProperties, QStringLiteral("RTFSelText="), SeparatePard(mineRtf));
        // The links are copied before the text is set, and SubstituteText then shifts them along
        // with the new text's references.
        t->SetLinks(o->Links());
        t->SetRtf(SeparatePard(theirRtf));
        SubstituteText();
        // A box with scroll bars goes back to its top after a text change.
        if (t->Prop(QStringLiteral("ScrollBars")).toInt() != 0)
            t->ScrollToTop();
    }

    if (wasShown) {
        Services::events().processEvents();
        Capture_TX_Background(true);
    }
    if (ChangedProperties.size() > afterMarker)
        ResponseID = -1;
    // The change action receives a copy of the whole log, including entries from earlier changes.
    ChangeObject.ChangedProperties = ChangedProperties;
    const int position = ObjectList().PositionOf(ID);
    // Overlap with the neighbouring objects is worked out again only when the object has a
    // positive list position.
    if (position > 0) {
        FindAboveandBelow(*this, position, 0);
        CheckForIntersection(*this);
    }
}

void TXTextClass::Backup() {}
void TXTextClass::Restore() {}

void TXText_FieldClicked(RichTextControl& control, int field)
{
    // A click is first offered to CancelVideo(1); if that returns true, the click goes no further.
    // Otherwise, and only while ButtonsLive, the link's text is stored as HYPERTEXT before the
    // interaction is raised for the control's Tag.
    LoggedStep(QStringLiteral("TXText_FieldClicked"), [&] {
        if (WindowEvents().CancelVideo(1))
            return;
        if (!EngineNow().ButtonsLive)
            return;
        SetSystemValue(VarHYPERTEXT, VarValue::Text(control.LinkText(field)));
        WindowEvents().Interaction(control.Tag(), KindTXText);
    });
}

namespace {

class RichTextObjects : public RichTextViews {
public:
    int HyperTextCount(LessonObject& richText) override
    {
        // Objects of any other kind count as having no links.
        auto* t = dynamic_cast<TXTextClass*>(&richText);
        return t ? t->UboundHyperText() : 0;
    }
    void SetEnabled(bool on) override
    {
        QWidget* window = LessonWindow();
        if (!window)
            return;
        for (HostedControl* c : ControlRegistry::For(window).Elements(QStringLiteral("TxText"))) {
            auto* t = qobject_cast<RichTextControl*>(c);
            // Only boxes that have links and no scroll bars are switched. Boxes with scroll bars,
            // and boxes without links, are left as they are.
            if (t && t->Prop(QStringLiteral("ScrollBars")).toInt() == 0 && !t->Links().isEmpty())
                t->SetEnabledControl(on);
        }
    }
};

} // namespace

std::unique_ptr<RichTextViews> MakeRichTextViews() { return std::make_unique<RichTextObjects>(); }

} // namespace sx
