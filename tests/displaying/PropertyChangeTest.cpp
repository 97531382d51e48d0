// Undoing changes one logged property at a time (ChangeProperty): where each logged value
// goes and how its text is read, the rules of their own, and whole change logs written by
// the kinds' real Change fed back in order.
#include "DisplayFixture.h"

#include "display/ChangeActions.h"
#include "display/Display.h"
#include "display/Effects.h"
#include "display/LessonRunner.h"
#include "display/PropertyChanges.h"
#include "display/Redisplay.h"
#include "objects/BackgroundClass.h"
#include "objects/CheckBoxClass.h"
#include "objects/ImageClass.h"
#include "objects/LabelClass.h"
#include "objects/MainButtonClass.h"
#include "objects/PendingFeatures.h"
#include "objects/controls/PushButtonWidget.h"
#include "platform/SxError.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <functional>

// Settings print as their type and text when a comparison fails.
void PrintTo(const QVariant& v, std::ostream* os) { *os << v.typeName() << '(' << v.toString().toStdString() << ')'; }

using namespace sx;
using namespace objtest;

namespace {

// Separator between the records of a ChangedProperties log; ChangeAndUndo splits on it and skips
// empty parts, so a separator at the start or end yields no empty record.
const QString nul(QChar(0));

// One fixed-width field of a PropertyString: a 1-based column, a width in characters, and the text
// written there.
struct Field {
    int column, width;
    QString value;
};
// A PropertyString of `length` columns: every field reads 0 unless given.
QString Columns(int length, std::initializer_list<Field> fields)
{
    // Columns count from 1, so a field at column c starts at index c-1, and columns no field names
    // keep '0'. Each value is padded with spaces and cut to its width, so F(35, 3, 1) writes "1"
    // and two spaces at indexes 34 to 36, and a longer text never runs into the next field.
    QString ps(length, u'0');
    for (const Field& f : fields)
        ps.replace(f.column - 1, f.width, f.value.leftJustified(f.width, u' ').left(f.width));
    return ps;
}
// A numeric field written in decimal; F(1, 10, -1) gives "-1" followed by eight spaces.
Field F(int column, int width, long long v) { return {column, width, QString::number(v)}; }

// A record of a kind with the PropertyString and more keys; a change action of `original`
// when that is not 0.
QString Record(const char* header, int id, const QString& ps, QStringList more, int original = 0)
{
    // Builds the shared key list through Common, naming the object "O" plus its id, then replaces
    // the first entry with the PropertyString line.
    QStringList l = Common(id, QStringLiteral("O") + QString::number(id), more);
    l[0] = QStringLiteral("PropertyString=") + ps;
    // With an original of 0 the record stays as Common made it. A nonzero original turns
    // ChangeAction=False into True and appends ChangeID=1 and OriginalID, which makes the record a
    // change action aimed at that object.
    if (original) {
        l.replaceInStrings(QStringLiteral("ChangeAction=False"), QStringLiteral("ChangeAction=True"));
        l << QStringLiteral("ChangeID=1") << QStringLiteral("OriginalID=") + QString::number(original);
    }
    return Rec(QLatin1String(header), l);
}

// One-colour 8 by 8 picture. SetUp saves one per lesson file, so a picture loaded later can be
// told apart by its colour alone.
QImage Solid(QColor c)
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(c);
    return img;
}
// The pixel at (4,4) for these 8 by 8 pictures. A null image gives 0, so an emptied picture
// compares as 0 instead of failing on pixel().
QRgb CentreOf(const QImage& img) { return img.isNull() ? 0 : img.pixel(img.width() / 2, img.height() / 2); }

// What an object looks like, for comparing before a change with after its undo: its
// control's settings (but the display step's own switches, which every showing writes
// anew), place and size, the caption the kind keeps, and its picture.
struct Snapshot {
    // Control settings by name, without the keys LookOf removes.
    QVariantMap settings;
    // Place and size as the control reports them, compared exactly.
    float left = 0, top = 0, width = 0, height = 0;
    QString caption, pictureName;
    // Centre pixel of the picture, or 0 when the object has none.
    QRgb picture = 0;
};
Snapshot LookOf(const LessonObject& o)
{
    // Only these keys are left out of the comparison. Any other setting must come back exactly
    // after an undo, and must not appear only afterwards.
    static const QStringList shown{QStringLiteral("FXEnabled"), QStringLiteral("Overlay"), QStringLiteral("PaintNotify"),
                                   QStringLiteral("Notify"), QStringLiteral("CancelMode"), QStringLiteral("Capture"),
                                   QStringLiteral("ShowPicture"), QStringLiteral("ShowBevel"), QStringLiteral("ShowTiled"),
                                   QStringLiteral("SpecialOp"), QStringLiteral("Frame"), QStringLiteral("Picture"),
                                   QStringLiteral("TOnly"), QStringLiteral("TEnabled")};
    Snapshot l;
    // ActionControl is dereferenced unchecked, so each object passed in must already be shown and
    // have its control.
    const HostedControl& c = *o.ActionControl;
    l.settings = c.Props();
    for (const QString& k : shown)
        l.settings.remove(k);
    l.left = c.Left();
    l.top = c.Top();
    l.width = c.Width();
    l.height = c.Height();
    // For a label the caption compared is OriginalText, which the label tests show is the caption
    // a later showing uses. Other kinds give theirs through CaptionOf.
    if (auto* label = dynamic_cast<const LabelClass*>(&o))
        l.caption = label->OriginalText;
    else
        l.caption = o.CaptionOf();
    l.pictureName = o.PictureName;
    // An ImageControl's picture is read directly. Any other control contributes a picture only
    // when its Picture setting converts to a QImage; otherwise the field stays 0.
    if (auto* image = qobject_cast<const ImageControl*>(&c))
        l.picture = CentreOf(image->Picture());
    else if (c.Prop(QStringLiteral("Picture")).canConvert<QImage>())
        l.picture = CentreOf(c.Prop(QStringLiteral("Picture")).value<QImage>());
    return l;
}
void ExpectSameLook(const Snapshot& a, const Snapshot& b)
{
    // Compares in both directions. Each setting before must equal the one after; a key missing
    // after yields an invalid QVariant, which does not equal it. Each key after must have existed
    // before, so an undo that leaves an extra setting fails even when all the old ones match.
    for (auto it = a.settings.begin(); it != a.settings.end(); ++it)
        EXPECT_EQ(b.settings.value(it.key()), it.value()) << it.key().toStdString();
    for (auto it = b.settings.begin(); it != b.settings.end(); ++it)
        EXPECT_TRUE(a.settings.contains(it.key())) << "setting only after: " << it.key().toStdString();
    // Exact float comparison: an undo must restore the very values that were stored, not near
    // ones.
    EXPECT_EQ(b.left, a.left);
    EXPECT_EQ(b.top, a.top);
    EXPECT_EQ(b.width, a.width);
    EXPECT_EQ(b.height, a.height);
    EXPECT_EQ(b.caption, a.caption);
    EXPECT_EQ(b.pictureName, a.pictureName);
    EXPECT_EQ(b.picture, a.picture);
}

// Fixture whose lesson folder holds three solid pictures whose names differ in letter case. The
// tests load them under other cases, such as a.bmp for A.BMP and B.BMP for b.bmp, and expect them
// found.
class PropertyChanges : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        // A fatal ASSERT in the base SetUp returns only from that function, so this check keeps
        // the pictures from being written into a fixture that failed.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Solid(Qt::red).save(folder.path() + QStringLiteral("/A.BMP"), "BMP"));
        ASSERT_TRUE(Solid(Qt::blue).save(folder.path() + QStringLiteral("/b.bmp"), "BMP"));
        ASSERT_TRUE(Solid(Qt::green).save(folder.path() + QStringLiteral("/C.BMP"), "BMP"));
    }
    ObjectPtr ById(int id) { return ObjectList().itemById(id); }

    // Changes `original` with the change action in `changeRecord`, then feeds its change
    // log back record by record: the marker first, which changes nothing. The object must
    // look as before, and again once it is shown anew (a background that shows a fill
    // draws it only then: undoing its file name empties its picture).
    void ChangeAndUndo(const ObjectPtr& original, const QString& changeRecord, const Snapshot& before,
                       bool pictureOnceShown = false)
    {
        // The change record just loaded is taken as the last item of the list. item() is used as
        // 1-based here, so Count() names the last position.
        Load(ACTION_LIST, changeRecord);
        const ObjectPtr change = ObjectList().item(ObjectList().Count());
        // Clearing the log first means the records replayed below come from this one Change only.
        original->ChangedProperties.clear();
        original->Change(*change);
        // Lets queued work from the change run before its look is taken.
        QCoreApplication::processEvents();
        const Snapshot changed = LookOf(*original);
        // Guards that the change really altered some setting; without it, an undo that does
        // nothing would pass.
        EXPECT_NE(changed.settings, before.settings);
        // Each record is a NAME=value text. The first must be the STARTCHANGE marker, and at least
        // one property record must follow it.
        const QStringList records = original->ChangedProperties.split(nul, Qt::SkipEmptyParts);
        ASSERT_GE(records.size(), 2);
        ASSERT_TRUE(records[0].startsWith(QStringLiteral("STARTCHANGE=")));
        LogRecorder log;
        for (int i = 0; i < records.size(); ++i) {
            // Splits at the first '=', so a value may itself contain '='. eq must be past the
            // start so that no record has an empty name.
            const qsizetype eq = records[i].indexOf(u'=');
            ASSERT_GT(eq, 0) << records[i].toStdString();
            // The records are replayed in logged order, marker included. The marker goes through
            // ChangeProperty like any record but must leave the changed look as it was.
            ChangeProperty(*original, records[i].left(eq), records[i].mid(eq + 1));
            if (i == 0)
                ExpectSameLook(changed, LookOf(*original));
        }
        QCoreApplication::processEvents();
        // Each error logged during the replay fails the test on its own line, naming its procedure
        // and error number.
        for (const LogEvent& e : log.events)
            ADD_FAILURE() << "logged: " << e.proc.toStdString() << " " << e.number;
        Snapshot undone = LookOf(*original);
        // Only for a background that shows a fill: its picture is taken from before here and is
        // checked for real after the redisplay below.
        if (pictureOnceShown)
            undone.picture = before.picture;
        ExpectSameLook(before, undone);
        // Redisplays the object by its list position and compares once more, so an undo that lasts
        // only until the next showing fails.
        Display_Object(ObjectList().PositionOf(original->ID));
        QCoreApplication::processEvents();
        ExpectSameLook(before, LookOf(*original));
    }
};

// ---- object columns used below ----
QString ImagePs(int borderColour, int borderWidth, int transparent, int left, int top, int width, int height, int back)
{
    // Places each argument at its column in a 170-column record. Column 90 is always 255 and
    // column 152 always 0, and every column not named reads 0.
    return Columns(170, {F(1, 10, borderColour), F(35, 3, borderWidth), F(88, 2, transparent), F(90, 10, 255),
                         F(100, 6, height), F(106, 6, left), F(112, 6, top), F(118, 6, width), F(124, 10, back),
                         F(152, 2, 0)});
}
QString LabelPs(int left, int width, int bold, int size, int back, int g1, int wrap)
{
    // A 320-column label record. Columns 93, 105, 221 and 290 hold fixed values, so two label
    // records differ only in the arguments.
    return Columns(320, {F(93, 6, 600), F(99, 6, left), F(105, 6, 300), F(111, 6, width), F(141, 2, bold),
                         F(169, 6, size), F(211, 10, back), F(221, 2, 1), F(247, 10, g1), F(290, 3, 1),
                         F(305, 2, wrap)});
}
QString ButtonPs(int left, int top, int bold, const char* size, int fore, int drawMode, int back, int hideFocus,
                 const char* responseDelay)
{
    // size and responseDelay are texts written as given, so "14.5" and "1.5" keep their decimal
    // point, cut to 4 and 5 columns. The fields do not overlap, so their order in the list does
    // not matter.
    return Columns(160, {F(1, 6, 600), F(7, 6, left), F(13, 6, top), F(19, 6, 1500), F(32, 2, bold),
                         {36, 4, QLatin1String(size)}, F(44, 10, fore), F(54, 1, drawMode), F(55, 10, back),
                         F(142, 2, hideFocus), {118, 5, QLatin1String(responseDelay)}});
}
QString BackgroundPs(int displayImage, int left, int tBack, int tStyle, int border)
{
    // A 210-column background record. Its size fields at columns 100 and 118 are fixed and its top
    // is 0, so only the arguments differ between two background records.
    return Columns(210, {F(25, 10, border), F(100, 6, 7200), F(106, 6, left), F(112, 6, 0), F(118, 6, 9600),
                         F(154, 2, displayImage), F(156, 10, tBack), F(200, 2, tStyle)});
}
QString BoxPs(int left, int back, int bold, int size)
{
    // A 70-column box record with fixed top, width and height and several fixed zero fields; the
    // rest come from the arguments.
    return Columns(70, {F(1, 6, 300), F(7, 6, left), F(13, 6, 900), F(19, 6, 2000), F(25, 10, back),
                        F(35, 10, 0), F(45, 2, bold), F(47, 2, 0), F(49, 2, 0), F(51, 6, size), F(57, 2, 0),
                        F(59, 2, 0)});
}

} // namespace

TEST_F(PropertyChanges, EachLoggedNameGoesToItsTargetReadAsItsRowSays)
{
    // Shows five objects of different kinds. The rich-text record gets an empty PropertyString
    // rather than one made by Columns.
    ShowAll(Record("[IMAGEOBJECT]", 10, ImagePs(0, 1, 0, 150, 150, 300, 300, 0), {QStringLiteral("FileName=A.BMP")})
            + Record("[LABELOBJECT]", 20, LabelPs(300, 1500, -1, 10, 0, 0, 0),
                     {QStringLiteral("Caption=Text"), QStringLiteral("[ENDOFCAPTION]")})
            + Record("[MAINBUTTONOBJECT]", 30, ButtonPs(600, 600, 0, "10", 0, 0, 0, 0, "0"),
                     {QStringLiteral("Value=A"), QStringLiteral("Caption=Go")})
            + Record("[CHECKBOXOBJECT]", 50, BoxPs(3000, 0, 0, 10), {QStringLiteral("Value=0"), QStringLiteral("Caption=Box")})
            + Record("[TXTEXTOBJECT]", 60, QString(), {QStringLiteral("FileName=")}));
    auto image = ById(10), label = ById(20), button = ById(30), box = ById(50), rich = ById(60);
    ASSERT_TRUE(image && label && button && box && rich);
    // The rows' readers capture mb by reference, so it must be checked before the rows run.
    auto* mb = dynamic_cast<MainButtonClass*>(button.get());
    ASSERT_TRUE(mb);
    auto setting = [](const ObjectPtr& o, const char* name) { return o->ActionControl->Prop(QLatin1String(name)); };

    // One case: the object, the logged name and text fed to ChangeProperty, a reader for where the
    // value must land, and what that reader must give.
    struct Row {
        const char* what;
        ObjectPtr object;
        const char* name;
        const char* value;
        std::function<QVariant()> read;
        QVariant expected;
    };
    // Worked readings: a number is read from the start of its text, so "12 frames" gives 12, and
    // "abc" gives 0. A truth "True" or "-1" is held as -1 and "False" as 0. The exception is a
    // control that already holds a bool, such as the box's FontItalic, which receives true.
    const std::vector<Row> rows{
        // Object members: numbers, texts, truth values.
        {"object number (single)", button, "ButtonResponseDelay", "2.5", [&] { return QVariant(mb->ButtonResponseDelay); }, QVariant(2.5f)},
        {"object number (leading)", button, "ButtonFeedbackFrameDelay", "12 frames", [&] { return QVariant(int(mb->ButtonFeedbackFrameDelay)); }, QVariant(12)},
        {"object number through oLeft", image, "oLeft", "450", [&] { return QVariant(image->oLeft()); }, QVariant(450)},
        {"object number, common Aspect", image, "Aspect", "3", [&] { return QVariant(image->Aspect); }, QVariant(3.0f)},
        {"object text", button, "Key1", "F5", [&] { return QVariant(mb->Key1); }, QVariant(QStringLiteral("F5"))},
        {"object text into a number", button, "ButtonMousePointer", "11", [&] { return QVariant(int(mb->ButtonMousePointer)); }, QVariant(11)},
        {"object text, common", label, "TemporaryFileName", "X.BMP", [&] { return QVariant(label->TemporaryFileName); }, QVariant(QStringLiteral("X.BMP"))},
        {"object truth True", label, "Hide", "True", [&] { return QVariant(int(label->Hide)); }, QVariant(-1)},
        {"object truth -1", image, "WaitUntilComplete", "-1", [&] { return QVariant(int(image->WaitUntilComplete)); }, QVariant(-1)},
        {"object truth on a button", button, "Hide", "False", [&] { return QVariant(int(button->Hide)); }, QVariant(0)},
        // Control settings, held the way the kind holds them.
        {"control number (int)", image, "BInnerColor1", "255", [&] { return setting(image, "BInnerColor1"); }, QVariant(255)},
        {"control number, no number", image, "BorderColor", "abc", [&] { return setting(image, "BorderColor"); }, QVariant(0)},
        {"control number (long long)", box, "BackColor", "65280", [&] { return setting(box, "BackColor"); }, QVariant(qlonglong(65280))},
        {"control number (float)", box, "FontSize", "14", [&] { return setting(box, "FontSize"); }, QVariant(14.0f)},
        {"control Left in twips", image, "Left", "120", [&] { return QVariant(image->ActionControl->Left()); }, QVariant(120.0f)},
        {"control Height in twips", label, "Height", "450", [&] { return QVariant(label->ActionControl->Height()); }, QVariant(450.0f)},
        {"control number logged as a truth", button, "HideFocusBox", "True", [&] { return setting(button, "HideFocusBox"); }, QVariant(-1)},
        {"control text", label, "FontName", "Courier New", [&] { return setting(label, "FontName"); }, QVariant(QStringLiteral("Courier New"))},
        {"control truth, held as -1/0", label, "FontBold", "False", [&] { return setting(label, "FontBold"); }, QVariant(0)},
        {"control truth, held as bool", box, "FontItalic", "True", [&] { return setting(box, "FontItalic"); }, QVariant(true)},
        {"control truth, not held yet", image, "ShowFlipped", "True", [&] { return setting(image, "ShowFlipped"); }, QVariant(-1)},
        // The control's font: the button's own font settings.
        {"font bold", button, "Font.Bold", "True", [&] { return setting(button, "FontBold"); }, QVariant(-1)},
        {"font italic", button, "Font.Italic", "-1", [&] { return setting(button, "FontItalic"); }, QVariant(-1)},
        {"font size", button, "Font.Size", "14.5", [&] { return setting(button, "FontSize"); }, QVariant(14.5)},
        {"font name", button, "Font.Name", "Times New Roman", [&] { return setting(button, "FontName"); }, QVariant(QStringLiteral("Times New Roman"))},
        // The extra control of rich text is the control itself for other kinds.
        {"extra on a label", label, "GColor1", "255", [&] { return setting(label, "GColor1"); }, QVariant(255)},
        {"extra truth on a label", label, "PictureVisible", "True", [&] { return setting(label, "PictureVisible"); }, QVariant(-1)},
        // Other kinds' settings that main buttons keep as fields too.
        {"draw mode kept by the button", button, "PictDrawMode", "2", [&] { return QVariant(int(mb->PictDrawMode)); }, QVariant(2)},
    };
    // The rows run one after another on the same objects, each seeing what earlier rows left.
    // SCOPED_TRACE names the failing row, and no row may log anything.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        LogRecorder log;
        ChangeProperty(*r.object, QLatin1String(r.name), QLatin1String(r.value));
        EXPECT_EQ(r.read(), r.expected);
        EXPECT_TRUE(log.events.isEmpty()) << log.events.value(0).proc.toStdString();
    }

    // Rich text keeps its gradient on its frame, which its one rich-text control draws: the
    // row reaches that control.
    {
        LogRecorder log;
        ChangeProperty(*rich, QStringLiteral("GColor1"), QStringLiteral("255"));
        EXPECT_TRUE(log.events.isEmpty()) << log.events.value(0).proc.toStdString();
        EXPECT_EQ(rich->ActionControl->Prop(QStringLiteral("GColor1")).toInt(), 255);
    }
}

TEST_F(PropertyChanges, NamesAreExactAndAMemberAKindLacksIsOneLoggedError)
{
    ShowAll(Record("[IMAGEOBJECT]", 10, ImagePs(0, 1, 0, 150, 150, 300, 300, 0), {QStringLiteral("FileName=A.BMP")})
            + Record("[LABELOBJECT]", 20, LabelPs(300, 1500, 0, 10, 0, 0, 0),
                     {QStringLiteral("Caption=Text"), QStringLiteral("[ENDOFCAPTION]")}));
    auto image = ById(10), label = ById(20);
    const Snapshot imageBefore = LookOf(*image), labelBefore = LookOf(*label);
    {
        LogRecorder log;
        // Names match exactly. "caption" and "BACKCOLOR" differ in case from the real names, and
        // NoSuchSetting names nothing: all three change nothing and log nothing.
        ChangeProperty(*label, QStringLiteral("caption"), QStringLiteral("Other"));
        ChangeProperty(*label, QStringLiteral("BACKCOLOR"), QStringLiteral("255"));
        ChangeProperty(*image, QStringLiteral("NoSuchSetting"), QStringLiteral("1"));
        EXPECT_TRUE(log.events.isEmpty());
        ExpectSameLook(labelBefore, LookOf(*label));
        ExpectSameLook(imageBefore, LookOf(*image));
    }
    // Members the image kind lacks; Key1, Frame2 and PictureArrayLengthStr are a main button's.
    // Unlike the unmatched names above, each logs exactly one ErrMemberNotFound from
    // ChangeProperty and changes nothing, not even the picture name.
    const QStringList lacking{QStringLiteral("Key1"), QStringLiteral("vFileName"), QStringLiteral("Frame2"),
                              QStringLiteral("PictureArrayLengthStr"), QStringLiteral("FeedbackDelay")};
    for (const QString& name : lacking) {
        SCOPED_TRACE(name.toStdString());
        LogRecorder log;
        ChangeProperty(*image, name, QStringLiteral("3"));
        ASSERT_EQ(log.events.size(), 1);
        EXPECT_EQ(log.events[0].proc, QStringLiteral("ChangeProperty"));
        EXPECT_EQ(log.events[0].number, ErrMemberNotFound);
        ExpectSameLook(imageBefore, LookOf(*image));
        EXPECT_EQ(image->PictureName, QStringLiteral("A.BMP"));
    }
    // A truth value that is none, and a frame that is no number.
    LogRecorder log;
    ChangeProperty(*label, QStringLiteral("WordWrap"), QStringLiteral("maybe"));
    ChangeProperty(*label, QStringLiteral("Frame"), QStringLiteral("A.BMP"));
    // Each bad value logs one ErrTypeMismatch, in call order, and the label keeps its look.
    ASSERT_EQ(log.events.size(), 2);
    EXPECT_EQ(log.events[0].number, ErrTypeMismatch);
    EXPECT_EQ(log.events[1].number, ErrTypeMismatch);
    ExpectSameLook(labelBefore, LookOf(*label));
}

TEST_F(PropertyChanges, CaptionsComeBackWhereTheKindsKeepThem)
{
    // Every object starts with the caption "Changed". A caption reading "Changed" after the
    // reshowing below would mean the kind's own stored caption was never updated.
    ShowAll(Record("[LABELOBJECT]", 20, LabelPs(300, 1500, 0, 10, 0, 0, 0),
                   {QStringLiteral("Caption=Changed"), QStringLiteral("[ENDOFCAPTION]")})
            + Record("[MAINBUTTONOBJECT]", 30, ButtonPs(600, 600, 0, "10", 0, 0, 0, 0, "0"),
                     {QStringLiteral("Value=A"), QStringLiteral("Caption=Changed")})
            + Record("[CHECKBOXOBJECT]", 50, BoxPs(3000, 0, 0, 10), {QStringLiteral("Value=0"), QStringLiteral("Caption=Changed")}));
    auto label = ById(20), button = ById(30), box = ById(50);
    auto caption = [](const ObjectPtr& o) { return o->ActionControl->Prop(QStringLiteral("Caption")).toString(); };

    ChangeProperty(*label, QStringLiteral("Caption"), QStringLiteral("Before"));
    ChangeProperty(*button, QStringLiteral("Caption"), QStringLiteral("Before"));
    ChangeProperty(*box, QStringLiteral("Caption"), QStringLiteral("Before"));
    // Shown again, each still says what it said before the change.
    for (const ObjectPtr& o : {label, button, box}) {
        // Hiding and then activating makes each kind write its caption again from what it keeps.
        // This checks the kept caption, not just the control's setting of the moment.
        o->Visible(false);
        o->Activate();
        EXPECT_EQ(caption(o), QStringLiteral("Before")) << o->ClassName().toStdString();
    }
    EXPECT_EQ(dynamic_cast<LabelClass*>(label.get())->OriginalText, QStringLiteral("Before"));
    EXPECT_EQ(button->CaptionOf(), QStringLiteral("Before"));
    EXPECT_EQ(box->CaptionOf(), QStringLiteral("Before"));

    // The blank marker and an empty text both leave no caption.
    ChangeProperty(*button, QStringLiteral("Caption"), QStringLiteral("[BLANKCAPTION]"));
    // [BLANKCAPTION] is taken as a marker, not shown as text: both the kept caption and the
    // control's setting end up empty.
    EXPECT_EQ(button->CaptionOf(), QString());
    EXPECT_EQ(caption(button), QString());
    ChangeProperty(*box, QStringLiteral("Caption"), QString());
    EXPECT_EQ(box->CaptionOf(), QString());
    EXPECT_EQ(caption(box), QString());
}

TEST_F(PropertyChanges, BackgroundsSwitchBetweenPictureAndFill)
{
    ShowAll(Record("[BACKGROUNDOBJECT]", 40, BackgroundPs(0, 0, 255, 0, 0), {})
            + Record("[IMAGEOBJECT]", 10, ImagePs(0, 1, 0, 150, 150, 300, 300, 0), {QStringLiteral("FileName=A.BMP")}));
    auto bg = ById(40), image = ById(10);
    auto* background = dynamic_cast<BackgroundClass*>(bg.get());
    ASSERT_TRUE(background);
    auto* c = qobject_cast<ImageControl*>(bg->ActionControl.data());
    ASSERT_TRUE(c);
    auto flag = [&](const char* n) { return c->Prop(QLatin1String(n)); };

    // Switching to a picture sets DisplayImage to -1 and clears TOnly, TEnabled and Transparent to
    // 0.
    ChangeProperty(*bg, QStringLiteral("DisplayImage"), QStringLiteral("True"));
    EXPECT_EQ(background->DisplayImage, -1);
    EXPECT_EQ(flag("TOnly"), QVariant(0));
    EXPECT_EQ(flag("TEnabled"), QVariant(0));
    EXPECT_EQ(flag("Transparent"), QVariant(0));

    // A picture background takes its file with the control emptied first.
    ChangeProperty(*bg, QStringLiteral("FileName"), QStringLiteral("a.bmp"));
    EXPECT_EQ(bg->PictureName, QStringLiteral("a.bmp"));
    // "a.bmp" finds A.BMP. The name is kept as logged, while the control's file name carries the
    // folder's own spelling.
    EXPECT_EQ(CentreOf(c->Picture()), QColor(Qt::red).rgb());
    EXPECT_TRUE(c->FileName().endsWith(QStringLiteral("/A.BMP")));

    // Back to a fill: TOnly and TEnabled become -1 and FXEnabled becomes true.
    ChangeProperty(*bg, QStringLiteral("DisplayImage"), QStringLiteral("False"));
    EXPECT_EQ(background->DisplayImage, 0);
    EXPECT_EQ(flag("TOnly"), QVariant(-1));
    EXPECT_EQ(flag("TEnabled"), QVariant(-1));
    EXPECT_EQ(flag("FXEnabled"), QVariant(true));

    // A fill background: the file name is kept, the picture emptied, nothing loaded.
    c->SetProp(QStringLiteral("Transparent"), -1);
    ChangeProperty(*bg, QStringLiteral("FileName"), QStringLiteral("b.bmp"));
    EXPECT_EQ(bg->PictureName, QStringLiteral("b.bmp"));
    EXPECT_TRUE(c->Picture().isNull());
    EXPECT_TRUE(c->FileName().isEmpty());
    EXPECT_EQ(flag("Transparent"), QVariant(0));

    // TOnly is stored as a bool here, so the TBackColor change writes true. In the next step it is
    // stored as an int and receives -1.
    c->SetProp(QStringLiteral("TOnly"), false);
    ChangeProperty(*bg, QStringLiteral("TBackColor"), QStringLiteral("65280"));
    EXPECT_EQ(flag("TBackColor"), QVariant(65280));
    EXPECT_EQ(flag("TOnly"), QVariant(true)); // held as a bool, so set as one
    c->SetProp(QStringLiteral("TOnly"), 0);
    ChangeProperty(*bg, QStringLiteral("TStyle"), QStringLiteral("8"));
    EXPECT_EQ(flag("TStyle"), QVariant(8));
    EXPECT_EQ(flag("TOnly"), QVariant(-1));

    // Other kinds just take the setting.
    ChangeProperty(*image, QStringLiteral("TBackColor"), QStringLiteral("255"));
    EXPECT_EQ(image->ActionControl->Prop(QStringLiteral("TBackColor")), QVariant(255));
    EXPECT_FALSE(image->ActionControl->Props().contains(QStringLiteral("TOnly")));
    EXPECT_FALSE(bg->DisplayImageOf());
    EXPECT_TRUE(image->DisplayImageOf());
}

TEST_F(PropertyChanges, PicturesAndFramesComeFromTheLessonFolder)
{
    ShowAll(Record("[IMAGEOBJECT]", 10, ImagePs(0, 1, 0, 150, 150, 300, 300, 0), {QStringLiteral("FileName=A.BMP")})
            + Record("[LABELOBJECT]", 20, LabelPs(300, 1500, 0, 10, 0, 0, 0),
                     {QStringLiteral("PictureName=A.BMP"), QStringLiteral("Caption=Text"), QStringLiteral("[ENDOFCAPTION]")})
            + Record("[MAINBUTTONOBJECT]", 30, ButtonPs(600, 600, 0, "10", 0, 0, 0, 0, "0"),
                     {QStringLiteral("Value=A"), QStringLiteral("Caption=Go"), QStringLiteral("PictureArrayLength=3"),
                      QStringLiteral("Frame1=A.BMP"), QStringLiteral("Frame2=b.bmp"), QStringLiteral("Frame3=C.BMP")}));
    auto image = ById(10), label = ById(20), button = ById(30);
    auto* ic = qobject_cast<ImageControl*>(image->ActionControl.data());
    auto* mb = dynamic_cast<MainButtonClass*>(button.get());
    auto* pb = qobject_cast<PushButtonWidget*>(button->ActionControl.data());
    ASSERT_TRUE(ic && mb && pb);
    // Frame 3 holds C.BMP before any change, so an empty frame later can only come from the
    // change.
    ASSERT_EQ(CentreOf(pb->FramePicture(3)), QColor(Qt::green).rgb());
    auto labelPicture = [&] { return CentreOf(label->ActionControl->Prop(QStringLiteral("Picture")).value<QImage>()); };
    ASSERT_EQ(labelPicture(), QColor(Qt::red).rgb());

    // "Picture": a name loads the file as the picture, an empty one empties it.
    ChangeProperty(*image, QStringLiteral("Picture"), QStringLiteral("B.BMP"));
    EXPECT_EQ(image->PictureName, QStringLiteral("B.BMP"));
    // "B.BMP" finds the folder's b.bmp.
    EXPECT_EQ(CentreOf(ic->Picture()), QColor(Qt::blue).rgb());
    ChangeProperty(*image, QStringLiteral("Picture"), QString());
    EXPECT_EQ(image->PictureName, QString());
    EXPECT_TRUE(ic->Picture().isNull());
    EXPECT_TRUE(ic->FileName().isEmpty());

    // "FileName" on a picture: loaded as its file.
    ChangeProperty(*image, QStringLiteral("FileName"), QStringLiteral("C.BMP"));
    EXPECT_EQ(CentreOf(ic->Picture()), QColor(Qt::green).rgb());
    EXPECT_TRUE(ic->FileName().endsWith(QStringLiteral("/C.BMP")));
    // A file that is not there: Set_File reports it, the name is taken all the same.
    {
        LogRecorder log;
        ChangeProperty(*image, QStringLiteral("FileName"), QStringLiteral("Gone.bmp"));
        EXPECT_EQ(image->PictureName, QStringLiteral("Gone.bmp"));
        EXPECT_TRUE(ic->Picture().isNull());
        ASSERT_EQ(log.events.size(), 1);
        // The logged procedure contains Parser1:ChangeProperty within a longer name, so the check
        // uses contains.
        EXPECT_TRUE(log.events[0].proc.contains(QStringLiteral("Parser1:ChangeProperty")));
    }

    // "PictureName" on a label: its overlay picture.
    ChangeProperty(*label, QStringLiteral("PictureName"), QString());
    EXPECT_EQ(label->PictureName, QString());
    EXPECT_EQ(labelPicture(), 0u);
    ChangeProperty(*label, QStringLiteral("PictureName"), QStringLiteral("c.bmp"));
    EXPECT_EQ(label->PictureName, QStringLiteral("c.bmp"));
    EXPECT_EQ(labelPicture(), QColor(Qt::green).rgb());

    // The frames: every one emptied and the list made as long as logged, then each frame
    // named again and shown when its file is there.
    ChangeProperty(*button, QStringLiteral("PictureArrayLengthStr"), QStringLiteral("3"));
    EXPECT_EQ(mb->PictureArrayLengthStr, 3);
    EXPECT_EQ(mb->PictureList, QStringList({QString(), QString(), QString()}));
    for (int f = 1; f <= 3; ++f)
        EXPECT_TRUE(pb->FramePicture(f).isNull()) << f;
    {
        LogRecorder log;
        // Frames can be named in any order. A frame file that is not there logs nothing, unlike
        // FileName above: its name is kept and its frame stays empty.
        ChangeProperty(*button, QStringLiteral("Frame3"), QStringLiteral("b.bmp"));
        ChangeProperty(*button, QStringLiteral("Frame1"), QStringLiteral("Missing.bmp"));
        EXPECT_TRUE(log.events.isEmpty());
    }
    EXPECT_EQ(mb->PictureList, QStringList({QStringLiteral("Missing.bmp"), QString(), QStringLiteral("b.bmp")}));
    EXPECT_EQ(CentreOf(pb->FramePicture(3)), QColor(Qt::blue).rgb());
    EXPECT_TRUE(pb->FramePicture(1).isNull());
    // Shorter: the list takes the new length.
    ChangeProperty(*button, QStringLiteral("PictureArrayLengthStr"), QStringLiteral("1"));
    EXPECT_EQ(mb->PictureArrayLengthStr, 1);
    EXPECT_EQ(mb->Ubound_PictureList(), 1);
    EXPECT_TRUE(pb->FramePicture(3).isNull());
}

TEST_F(PropertyChanges, UndoingAPictureChangeGivesBackThePicture)
{
    ShowAll(Record("[IMAGEOBJECT]", 10, ImagePs(0, 1, 0, 150, 150, 300, 300, 255), {QStringLiteral("FileName=A.BMP")}));
    auto image = ById(10);
    const Snapshot before = LookOf(*image);
    ASSERT_EQ(before.picture, QColor(Qt::red).rgb());
    // Record 11 names 10 as its original and differs from it in border, transparency, place, size,
    // back colour and file.
    ChangeAndUndo(image,
                  Record("[IMAGEOBJECT]", 11, ImagePs(65280, 4, -1, 600, 900, 450, 600, 0), {QStringLiteral("FileName=b.bmp")}, 10),
                  before);
    // After the undo, IsTransparent is back to 0 although the change set -1, and the control's
    // file again ends in the folder's A.BMP.
    EXPECT_EQ(image->IsTransparent, 0);
    EXPECT_TRUE(qobject_cast<ImageControl*>(image->ActionControl.data())->FileName().endsWith(QStringLiteral("/A.BMP")));
}

TEST_F(PropertyChanges, UndoingALabelChangeGivesBackTheLabel)
{
    ShowAll(Record("[LABELOBJECT]", 20, LabelPs(300, 1500, -1, 10, 255, 0, 0),
                   {QStringLiteral("PictureName=A.BMP"), QStringLiteral("FontName=Arial"), QStringLiteral("Caption=Before"),
                    QStringLiteral("[ENDOFCAPTION]")}));
    auto label = ById(20);
    const Snapshot before = LookOf(*label);
    // The change alters place, width, bold, size, colours, wrap, overlay picture, font and
    // caption, so a single replay must restore all of them.
    ChangeAndUndo(label,
                  Record("[LABELOBJECT]", 21, LabelPs(900, 2400, 0, 14, 65280, 255, -1),
                         {QStringLiteral("PictureName=C.BMP"), QStringLiteral("FontName=Courier New"),
                          QStringLiteral("Caption=After"), QStringLiteral("[ENDOFCAPTION]")}, 20),
                  before);
    // Shown again, it still says what it said.
    label->Visible(false);
    label->Activate();
    EXPECT_EQ(label->ActionControl->Prop(QStringLiteral("Caption")).toString(), QStringLiteral("Before"));
}

TEST_F(PropertyChanges, ALabelChangedAgainAfterAnUndoKeepsItsRecordsApart)
{
    // A label's records follow each other without a NUL before the marker. Undo the later
    // of two changes, apply it again, then undo both: the caption is the first one again.
    auto labelRecord = [](int id, const QString& caption, int original) {
        return Record("[LABELOBJECT]", id, LabelPs(300, 1500, 0, 10, 255, 0, 0),
                      {QStringLiteral("FontName=Arial"), QStringLiteral("Caption=") + caption,
                       QStringLiteral("[ENDOFCAPTION]")},
                      original);
    };
    ShowAll(labelRecord(20, QStringLiteral("Before"), 0));
    // Both change records aim at label 20 and are loaded into the action list together.
    Load(ACTION_LIST, labelRecord(21, QStringLiteral("After"), 20) + labelRecord(22, QStringLiteral("Later"), 20));
    auto label = ById(20);
    auto caption = [&] { return label->ActionControl->Prop(QStringLiteral("Caption")).toString(); };
    bool noEffect = false;
    // Applied in order, the label ends with the later caption, and its log holds both changes'
    // records.
    Apply_Change_Event(*ById(21), noEffect);
    Apply_Change_Event(*ById(22), noEffect);
    ASSERT_EQ(caption(), QStringLiteral("Later"));

    // Navigating is set and CurrentPos moved to the later change before it is hidden. The checks
    // that follow show that only that change is undone: the caption is back to After and ChangedBy
    // is 21.
    Engine().Navigating = true;
    const int at21 = ObjectList().PositionOf(21), at22 = ObjectList().PositionOf(22);
    Engine().CurrentPos = static_cast<int16_t>(at22);
    HideObject(at22);
    EXPECT_EQ(caption(), QStringLiteral("After"));
    EXPECT_EQ(label->ChangedBy, 21);

    Apply_Change_Event(*ById(22), noEffect);
    EXPECT_EQ(caption(), QStringLiteral("Later"));
    // Applying 22 again writes its marker after a NUL, keeping its records apart from 21's in the
    // log.
    EXPECT_TRUE(label->ChangedProperties.contains(QChar(0) + QStringLiteral("STARTCHANGE=22")));

    Engine().CurrentPos = static_cast<int16_t>(at21);
    // Undoing 21 then restores the first caption and leaves an empty log with ChangedBy -1.
    HideObject(at21);
    EXPECT_EQ(caption(), QStringLiteral("Before"));
    EXPECT_EQ(label->ChangedProperties, QString());
    EXPECT_EQ(label->ChangedBy, -1);
}

TEST_F(PropertyChanges, UndoingAMainButtonChangeGivesBackTheButtonAndItsFrames)
{
    ShowAll(Record("[MAINBUTTONOBJECT]", 30, ButtonPs(600, 600, 0, "10", 0, 0, 12632256, 0, "0"),
                   {QStringLiteral("Value=A"), QStringLiteral("Caption=Before"), QStringLiteral("FontNameStr=Arial"),
                    QStringLiteral("Key1=A"), QStringLiteral("MenuTickImage=A.BMP"), QStringLiteral("PictureArrayLength=2"),
                    QStringLiteral("Frame1=A.BMP"), QStringLiteral("Frame2=b.bmp")}));
    auto button = ById(30);
    auto* mb = dynamic_cast<MainButtonClass*>(button.get());
    auto* pb = qobject_cast<PushButtonWidget*>(button->ActionControl.data());
    ASSERT_TRUE(mb && pb);
    // Frame 2 is confirmed loaded first, so the frames restored later are compared against a known
    // picture.
    ASSERT_EQ(CentreOf(pb->FramePicture(2)), QColor(Qt::blue).rgb());
    const Snapshot before = LookOf(*button);
    // The change differs in place, bold, size text, colours, draw mode, focus box, response delay,
    // caption, font, key, tick image and frame count, so the replay must undo each of these.
    ChangeAndUndo(button,
                  Record("[MAINBUTTONOBJECT]", 31, ButtonPs(1200, 900, -1, "14.5", 255, 2, 65280, -1, "1.5"),
                         {QStringLiteral("Value=A"), QStringLiteral("Caption=After"), QStringLiteral("FontNameStr=Courier New"),
                          QStringLiteral("Key1=B"), QStringLiteral("MenuTickImage=C.BMP"), QStringLiteral("PictureArrayLength=1"),
                          QStringLiteral("Frame1=C.BMP")},
                         30),
                  before);
    // Fields the Snapshot does not cover are checked one by one: the draw mode, key, tick image,
    // delay, frame count, frame names and frame pictures.
    EXPECT_EQ(mb->PictDrawMode, 0);
    EXPECT_EQ(mb->Key1, QStringLiteral("A"));
    EXPECT_EQ(mb->MenuTickImage, QStringLiteral("A.BMP"));
    EXPECT_EQ(mb->ButtonResponseDelay, 0.0f);
    EXPECT_EQ(mb->PictureArrayLengthStr, 2);
    EXPECT_EQ(mb->PictureList, QStringList({QStringLiteral("A.BMP"), QStringLiteral("b.bmp")}));
    EXPECT_EQ(CentreOf(pb->FramePicture(1)), QColor(Qt::red).rgb());
    EXPECT_EQ(CentreOf(pb->FramePicture(2)), QColor(Qt::blue).rgb());
    // Shown again: the draw mode and caption are the old ones.
    button->Activate();
    EXPECT_EQ(pb->Prop(QStringLiteral("PictDrawMode")), QVariant(0));
    EXPECT_EQ(pb->Prop(QStringLiteral("Caption")).toString(), QStringLiteral("Before"));
}

TEST_F(PropertyChanges, UndoingABackgroundChangeGivesBackTheFill)
{
    ShowAll(Record("[BACKGROUNDOBJECT]", 40, BackgroundPs(0, 0, 255, 0, 0), {}));
    auto bg = ById(40);
    const Snapshot before = LookOf(*bg);
    // The change switches the background to a picture from A.BMP, with another left edge, back
    // colour, style and border.
    ChangeAndUndo(bg, Record("[BACKGROUNDOBJECT]", 41, BackgroundPs(-1, 150, 65280, 8, 255), {QStringLiteral("FileName=A.BMP")}, 40),
                  before, true);
    // After the undo, DisplayImage is 0 again, so the background is back on its fill.
    EXPECT_EQ(dynamic_cast<BackgroundClass*>(bg.get())->DisplayImage, 0);
}

TEST_F(PropertyChanges, UndoingACheckBoxChangeGivesBackTheBox)
{
    ShowAll(Record("[CHECKBOXOBJECT]", 50, BoxPs(3000, 255, 0, 10),
                   {QStringLiteral("Value=0"), QStringLiteral("FontName=Arial"), QStringLiteral("Caption=Before")}));
    auto box = ById(50);
    const Snapshot before = LookOf(*box);
    // The change alters left edge, back colour, bold, size, font and caption.
    ChangeAndUndo(box,
                  Record("[CHECKBOXOBJECT]", 51, BoxPs(4500, 65280, -1, 12),
                         {QStringLiteral("Value=0"), QStringLiteral("FontName=Courier New"), QStringLiteral("Caption=After")}, 50),
                  before);
    // Hiding and activating again shows that the box's kept caption was restored, not only its
    // control's setting.
    box->Visible(false);
    box->Activate();
    EXPECT_EQ(box->ActionControl->Prop(QStringLiteral("Caption")).toString(), QStringLiteral("Before"));
}
