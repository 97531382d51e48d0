// The display step: files of the lesson folder, the look of pictures, backgrounds and
// labels (probed pixel by pixel on the grabbed window), display effects, and the special
// actions.
#include "DisplayFixture.h"

#include "display/Display.h"
#include "display/Effects.h"
#include "display/LessonRunner.h"
#include "display/Redisplay.h"
#include "objects/ImageClass.h"
#include "objects/LabelClass.h"
#include "objects/PendingFeatures.h"
#include "objects/SpecialClass.h"
#include "platform/Convert.h"
#include "platform/Services.h"
#include "shell/Preferences.h"
#include "support/PrivateAudio.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

using namespace sx;
using namespace objtest;

namespace {

// A PropertyString of `length` columns: every field reads 0 unless given.
struct Field {
    int column, width;
    long long value;
};
QString Columns(int length, std::initializer_list<Field> fields)
{
    QString ps(length, u'0');
    for (const Field& f : fields) {
        const QString v = QString::number(f.value).leftJustified(f.width, u' ');
        ps.replace(f.column - 1, f.width, v.left(f.width));
    }
    return ps;
}

// The common keys with a PropertyString value in place of the blank one.
QStringList WithColumns(int id, const QString& name, const QString& ps, const QStringList& more = {})
{
    QStringList l = Common(id, name, more);
    l[0] = QStringLiteral("PropertyString=") + ps;
    return l;
}

int32_t Bgr(int r, int g, int b) { return r | (g << 8) | (b << 16); }

void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
}

class Displaying : public DisplayFixture {
protected:
    QImage Grab() { return window->grab().toImage(); }
    QString Picture(const QString& name, const QImage& img)
    {
        const QString path = folder.path() + u'/' + name;
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(img.save(path, "BMP"));
        return path;
    }
};

QImage Solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

} // namespace

TEST_F(Displaying, SetFileFindsNamesInsideTheLessonFolderOnly)
{
    Picture(QStringLiteral("Pics/Logo.bmp"), Solid(4, 4, Qt::red));
    QTemporaryDir outside;
    Solid(4, 4, Qt::blue).save(outside.path() + QStringLiteral("/secret.bmp"), "BMP");
    auto* control = qobject_cast<ImageControl*>(Controls().Load(QStringLiteral("FXImage")));
    ASSERT_TRUE(control);
    LogRecorder log;

    // Windows-style name in another case: found.
    EXPECT_EQ(Set_File(SetFileName, control, QStringLiteral("pics\\LOGO.BMP")), 0);
    EXPECT_TRUE(control->FileName().endsWith(QStringLiteral("Pics/Logo.bmp")));
    EXPECT_FALSE(control->Picture().isNull());

    // Missing: 1, the control emptied, the log line of a missing resource.
    EXPECT_EQ(Set_File(SetFileName, control, QStringLiteral("NOPE.BMP")), 1);
    EXPECT_TRUE(control->FileName().isEmpty());
    EXPECT_TRUE(log.Has(QStringLiteral("Set_File File does not exist:  NOPE.BMP in Display_Object")));

    // A name that climbs out of the folder is refused like a missing file.
    const QString climb = QStringLiteral("..\\") + QFileInfo(outside.path()).fileName() + QStringLiteral("\\secret.bmp");
    EXPECT_EQ(Set_File(SetFileName, control, climb, QStringLiteral("Test")), 1);
    EXPECT_TRUE(control->Picture().isNull());
    EXPECT_TRUE(log.Has(QStringLiteral("Set_File File does not exist:  ") + climb + QStringLiteral(" in Test")));

    // An empty name clears; the loading flag is down after every call.
    DisplayState().FileLoading = true;
    EXPECT_EQ(Set_File(SetFileName, control, QString()), 0);
    EXPECT_FALSE(DisplayState().FileLoading);
}

TEST_F(Displaying, ShortNamesStandInForMissingLongNamesUnlessThirtyTwoBit)
{
    Picture(QStringLiteral("LONGPI~1.BMP"), Solid(4, 4, Qt::green));
    const QString field = QStringLiteral("LONGPI~1.BMPLong picture name.bmp");
    struct Case {
        bool is32;
        const char* want;
        int16_t setFile;
    } cases[] = {{false, "LONGPI~1.BMP", 0}, {true, "Long picture name.bmp", 1}};
    for (const Case& c : cases) {
        Preferences().Bit32 = c.is32;
        const QString name = ReadFileNameField(field);
        EXPECT_EQ(name, QString::fromLatin1(c.want));
        auto* control = Controls().Load(QStringLiteral("FXImage"));
        EXPECT_EQ(Set_File(SetFileName, control, name), c.setFile) << c.is32;
    }
}

TEST_F(Displaying, MissingPictureLeavesTheLessonGoing)
{
    LogRecorder log;
    ShowAll(Image(5, QStringLiteral("Gone"), {QStringLiteral("FileName=MISSING.BMP")}));
    const ObjectPtr o = ObjectList().item(1);
    EXPECT_EQ(o->FileNotFound, -1);
    EXPECT_TRUE(Engine().EngineBusy);
    EXPECT_EQ(o->Displayed, 0);
    EXPECT_TRUE(log.Has(QStringLiteral("Set_File File does not exist:  MISSING.BMP in Display_Object")));
}

TEST_F(Displaying, BackgroundGradientRunsFromFirstToSecondColour)
{
    const QString ps = Columns(210, {{100, 6, 7200}, {118, 6, 9600}, {154, 2, 0}, {156, 10, Bgr(255, 255, 255)},
                                     {175, 10, Bgr(255, 0, 0)}, {185, 10, Bgr(0, 0, 255)}, {195, 3, 64},
                                     {198, 2, 0}, {200, 2, 8}});
    ShowAll(Rec(QStringLiteral("[BACKGROUNDOBJECT]"), WithColumns(1, QStringLiteral("Bg"), ps, {})));
    const QImage shot = Grab();
    const QColor top = shot.pixelColor(320, 2), middle = shot.pixelColor(320, 240), bottom = shot.pixelColor(320, 477);
    EXPECT_GT(top.red(), 230);
    EXPECT_LT(top.blue(), 25);
    EXPECT_GT(bottom.blue(), 230);
    EXPECT_LT(bottom.red(), 25);
    EXPECT_GT(middle.red(), 90);
    EXPECT_GT(middle.blue(), 90);
    // Across a row the colour stays the same (a top-to-bottom gradient).
    EXPECT_EQ(shot.pixelColor(5, 100), shot.pixelColor(630, 100));
}

TEST_F(Displaying, TransparentPictureShowsWhatLiesBeneath)
{
    // A magenta frame around a blue square; magenta is the see-through colour.
    QImage pic = Solid(40, 40, QColor(255, 0, 255));
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            pic.setPixelColor(x, y, Qt::blue);
    Picture(QStringLiteral("KEYED.BMP"), pic);
    const QString bg = Columns(210, {{100, 6, 7200}, {118, 6, 9600}, {156, 10, Bgr(0, 160, 0)}, {200, 2, 0}});
    const QString img = Columns(170, {{88, 2, 1}, {90, 10, Bgr(255, 0, 255)}, {100, 6, 600}, {106, 6, 1500},
                                      {112, 6, 1500}, {118, 6, 600}, {124, 10, Bgr(255, 255, 255)}});
    ShowAll(Rec(QStringLiteral("[BACKGROUNDOBJECT]"), WithColumns(1, QStringLiteral("Bg"), bg, {}))
            + Rec(QStringLiteral("[IMAGEOBJECT]"), WithColumns(2, QStringLiteral("Keyed"), img, {QStringLiteral("FileName=KEYED.BMP")})));
    EXPECT_EQ(ObjectList().item(2)->IsTransparent, -1);
    const QImage shot = Grab();
    // The picture covers pixels 100..139; its frame shows the green fill, its centre blue.
    EXPECT_EQ(shot.pixelColor(102, 102), QColor(0, 160, 0));
    EXPECT_EQ(shot.pixelColor(120, 120), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(90, 90), QColor(0, 160, 0));
}

TEST_F(Displaying, LabelShadowFallsBelowAndRight)
{
    const QString ps = Columns(320, {{93, 6, 900}, {99, 6, 1500}, {105, 6, 1500}, {111, 6, 1500},
                                     {169, 6, 12}, {181, 10, Bgr(0, 0, 0)}, {191, 3, 8}, {194, 3, 8},
                                     {197, 2, 1}, {211, 10, Bgr(255, 255, 0)}, {235, 10, Bgr(0, 0, 128)},
                                     {290, 3, 1}});
    ShowAll(Rec(QStringLiteral("[LABELOBJECT]"), WithColumns(3, QStringLiteral("Title"), ps, {QStringLiteral("FontName=Arial"),
                                                         QStringLiteral("Caption=Hello"), QStringLiteral("[ENDOFCAPTION]")})));
    const QImage shot = Grab();
    // The label covers pixels 100..199 x 100..159: body yellow at its top left, the shadow
    // black along its bottom right, the window's own colour beyond the shadow's corner.
    EXPECT_EQ(shot.pixelColor(103, 150), QColor(255, 255, 0));
    EXPECT_EQ(shot.pixelColor(197, 157), QColor(0, 0, 0));
    EXPECT_EQ(shot.pixelColor(197, 103), shot.pixelColor(300, 300));
    EXPECT_EQ(shot.pixelColor(103, 157), shot.pixelColor(300, 300));
    // Not fully opaque (it has a shadow): not composed.
    EXPECT_FALSE(ObjectList().item(1)->ActionControl->Prop(QStringLiteral("Overlay")).toBool());
}

TEST_F(Displaying, LabelCaptionKeepsInnerLineBreaksAndHiddenLabelsStayHidden)
{
    ShowAll(Rec(QStringLiteral("[LABELOBJECT]"), Common(4, QStringLiteral("Three"),
                                                        {QStringLiteral("FontName=No Such Font"),
                                                         QStringLiteral("Caption=one"), QStringLiteral("two"),
                                                         QStringLiteral("three"), QStringLiteral("[ENDOFCAPTION]")})));
    const ObjectPtr o = ObjectList().item(1);
    EXPECT_EQ(o->ActionControl->Prop(QStringLiteral("Caption")).toString(), QStringLiteral("one\r\ntwo\r\nthree"));
    EXPECT_EQ(o->ActionControl->Prop(QStringLiteral("FontName")).toString(), QStringLiteral("Arial"));
    EXPECT_TRUE(o->ActionControl->IsShown());

    const QString hidden = Columns(320, {{310, 2, -1}, {111, 6, 600}, {93, 6, 300}});
    ResetObjectList();
    ShowAll(Rec(QStringLiteral("[LABELOBJECT]"), WithColumns(5, QStringLiteral("Hidden"), hidden, {QStringLiteral("Caption=[NoSuchVariable]"), QStringLiteral("[ENDOFCAPTION]")})));
    EXPECT_FALSE(ObjectList().item(1)->ActionControl->IsShown());
    EXPECT_EQ(ObjectList().item(1)->Displayed, 0);
}

TEST_F(Displaying, FontsMapToFreeFacesOfTheSameMetrics)
{
    EXPECT_EQ(FreeFontFor(QStringLiteral("Arial")), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(FreeFontFor(QStringLiteral("times new roman")), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(FreeFontFor(QStringLiteral("Courier New")), QStringLiteral("Liberation Mono"));
    EXPECT_TRUE(FontAvailable(QStringLiteral("Arial")));
    EXPECT_FALSE(FontAvailable(QStringLiteral("No Such Font")));
}

TEST_F(Displaying, EachEffectReportsItsEndExactlyOnce)
{
    Picture(QStringLiteral("FX.BMP"), Solid(20, 20, Qt::red));
    for (int effect = 1; effect <= kEffectKinds; ++effect) {
        ResetObjectList();
        const QString ps = Columns(170, {{62, 3, effect}, {71, 1, 1}, {72, 3, 10}, {100, 6, 300},
                                         {118, 6, 300}, {154, 2, -1}});
        Load(ACTION_LIST, Rec(QStringLiteral("[IMAGEOBJECT]"), WithColumns(10 + effect, QStringLiteral("Fx"), ps, {QStringLiteral("FileName=FX.BMP")})));
        const ObjectPtr o = ObjectList().item(1);
        ASSERT_EQ(o->WaitUntilComplete, -1);
        int reports = 0;
        QObject::connect(o->ActionControl.data(), &HostedControl::ControlEventRaised,
                         [&](HostedControl*, const ControlEvent& e) { reports += e.kind == ControlEvent::EffectFinished; });
        QElapsedTimer t;
        t.start();
        Display_Object(1);
        // The display waited for the effect (100 ms), well under the 5-second bound.
        EXPECT_GE(t.elapsed(), 80) << effect;
        EXPECT_LT(t.elapsed(), 3000) << effect;
        EXPECT_EQ(o->ActionCompleted, 0);
        EXPECT_EQ(o->Displayed, -1);
        Pump(250);
        EXPECT_EQ(reports, 1) << effect;
    }
    // Hidden before it ends: reported once, at the hiding.
    ResetObjectList();
    const QString slow = Columns(170, {{62, 3, 2}, {71, 1, 1}, {72, 3, 200}, {100, 6, 300}, {118, 6, 300}});
    Load(ACTION_LIST, Rec(QStringLiteral("[IMAGEOBJECT]"), WithColumns(30, QStringLiteral("Slow"), slow, {QStringLiteral("FileName=FX.BMP")})));
    const ObjectPtr o = ObjectList().item(1);
    int reports = 0;
    QObject::connect(o->ActionControl.data(), &HostedControl::ControlEventRaised,
                     [&](HostedControl*, const ControlEvent& e) { reports += e.kind == ControlEvent::EffectFinished; });
    Display_Object(1);
    EXPECT_TRUE(EffectRunning(*o->ActionControl));
    o->Visible(false);
    Pump(100);
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(EffectRunning(*o->ActionControl));
}

TEST_F(Displaying, PictureWithoutEffectNeverWaits)
{
    Picture(QStringLiteral("P.BMP"), Solid(20, 20, Qt::red));
    const QString ps = Columns(170, {{100, 6, 300}, {118, 6, 300}, {154, 2, -1}});
    Load(ACTION_LIST, Rec(QStringLiteral("[IMAGEOBJECT]"), WithColumns(40, QStringLiteral("Plain"), ps, {QStringLiteral("FileName=P.BMP")})));
    EXPECT_EQ(ObjectList().item(1)->WaitUntilComplete, 0);
    bool noEffect = false;
    Display_Object(1, noEffect);
    EXPECT_TRUE(noEffect);
    EXPECT_FALSE(EffectRunning(*ObjectList().item(1)->ActionControl));
}

namespace {
QString Special(int id, const QStringList& keys)
{
    return Rec(QStringLiteral("[SPECIALOBJECT]"), QStringList{QStringLiteral("ObjectID=") + QString::number(id),
                                                              QStringLiteral("ChangeAction=False"), QStringLiteral("ActionName=S")}
                                                      + keys);
}
} // namespace

TEST_F(Displaying, CursorActionsAreIdempotent)
{
    // The pointer service records what the cursor actions ask of it.
    struct Pointer : MousePointer {
        QStringList* calls;
        explicit Pointer(QStringList* c) : calls(c) {}
        void setVisible(QWidget*, bool visible) override { *calls << (visible ? QStringLiteral("show") : QStringLiteral("hide")); }
        void moveTo(int x, int y) override { *calls << QStringLiteral("at %1,%2").arg(x).arg(y); }
    };
    QStringList calls;
    auto oldPointer = Services::setPointer(std::make_unique<Pointer>(&calls));
    ShowAll(Special(1, {QStringLiteral("SpecialType=6")}) + Special(2, {QStringLiteral("SpecialType=6")}));
    EXPECT_EQ(calls, QStringList{QStringLiteral("hide")});
    EXPECT_EQ(DisplayState().CursorCount, 0);
    ResetObjectList();
    ShowAll(Special(3, {QStringLiteral("SpecialType=7")}) + Special(4, {QStringLiteral("SpecialType=7")}));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("hide"), QStringLiteral("show")}));
    EXPECT_EQ(DisplayState().CursorCount, 1);
    ResetObjectList();
    ShowAll(Special(5, {QStringLiteral("SpecialType=8"), QStringLiteral("CursorX=30"), QStringLiteral("CursorY=40")}));
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(calls.last(), QStringLiteral("at %1,%2").arg(origin.x() + 30).arg(origin.y() + 40));
    Services::setPointer(std::move(oldPointer));
}

TEST_F(Displaying, BlinkShowsAndHidesTheTargetAndLeavesItVisible)
{
    ShowAll(Rec(QStringLiteral("[LABELOBJECT]"), Common(7, QStringLiteral("Target"), {QStringLiteral("Caption=x"), QStringLiteral("[ENDOFCAPTION]")})));
    const ObjectPtr target = ObjectList().item(1);
    int hides = 0;
    struct Counter : QObject {
        int* hides;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Hide)
                ++*hides;
            return false;
        }
    } counter;
    counter.hides = &hides;
    target->ActionControl->installEventFilter(&counter);
    Load(ACTION_LIST, Special(8, {QStringLiteral("SpecialType=9"), QStringLiteral("SpecialId=7"),
                                  QStringLiteral("SpecialParameter=3"), QStringLiteral("BlinkTime1=0.05"),
                                  QStringLiteral("BlinkTime2=0.05")}));
    QElapsedTimer t;
    t.start();
    Display_Object(2);
    EXPECT_GE(t.elapsed(), 250);
    EXPECT_EQ(hides, 3);
    EXPECT_TRUE(target->ActionControl->IsShown());
    EXPECT_FALSE(Engine().EngineBusy);
    target->ActionControl->removeEventFilter(&counter);
}

TEST_F(Displaying, EndJumpAndPauseClockActions)
{
    // The run above the display records the end and the steps asked for.
    struct Run : LessonRunner {
        QStringList* calls;
        explicit Run(QStringList* c) : calls(c) {}
        void EndLesson() override { *calls << QStringLiteral("end"); }
        void NextEntity(int code) override { *calls << QStringLiteral("step %1").arg(code); }
    };
    QStringList calls;
    InstallRunner(std::make_unique<Run>(&calls));
    auto clock = std::make_unique<ManualClock>(QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0)));
    clock->advance(1500);
    auto previous = Services::setClock(std::move(clock));
    ShowAll(Special(1, {QStringLiteral("SpecialType=0"), QStringLiteral("CursorX=0")})
            + Special(2, {QStringLiteral("SpecialType=0"), QStringLiteral("CursorX=1")})
            + Special(3, {QStringLiteral("SpecialType=10")})
            + Special(4, {QStringLiteral("SpecialType=11"), QStringLiteral("SpecialId=42")})
            + Special(5, {QStringLiteral("SpecialType=12")}));
    Services::setClock(std::move(previous));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("end"), QStringLiteral("step 5"), QStringLiteral("step 5")}));
    EXPECT_DOUBLE_EQ(Engine().PauseClockStart, 36001.5);
    EXPECT_EQ(Engine().JumpTargetID, 42);
}

TEST_F(Displaying, CommandLinesSplitAsAShellWouldWithoutRunningOne)
{
    struct Case {
        const char* line;
        QStringList want;
    } cases[] = {
        {"a b  c", {"a", "b", "c"}},
        {"\"two words\" 'x;y' $HOME", {"two words", "x;y", "$HOME"}},
        {"say\\ it \"q\\\"uote\" ''", {"say it", "q\"uote", ""}},
        {"`rm -rf x` | tee", {"`rm", "-rf", "x`", "|", "tee"}},
    };
    for (const Case& c : cases) {
        const auto got = SplitCommandLine(QString::fromLatin1(c.line));
        ASSERT_TRUE(got) << c.line;
        EXPECT_EQ(*got, c.want) << c.line;
    }
    EXPECT_FALSE(SplitCommandLine(QStringLiteral("\"open")));
}

TEST_F(Displaying, RunProgramLooksInPathFoldersThenTheLessonFolder)
{
    QTemporaryDir first, second;
    const QString script = QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.out\"\n");
    sxtest::WriteFile(second.path() + QStringLiteral("/tool.sh"), script.toUtf8());
    QFile::setPermissions(second.path() + QStringLiteral("/tool.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The first folder is written without a trailing separator and has no such program.
    const QString path = first.path() + u';' + second.path() + u'/';
    EXPECT_EQ(FindProgram(QStringLiteral("TOOL.SH"), path, Settings().LessonFolder), second.path() + QStringLiteral("/tool.sh"));
    EXPECT_EQ(FindProgram(QStringLiteral("..\\tool.sh"), second.path() + QStringLiteral("/sub"), QString()), QString());
    EXPECT_EQ(FindProgram(QStringLiteral("nothing"), path, Settings().LessonFolder), QString());

    ShowAll(Special(1, {QStringLiteral("SpecialType=1"), QStringLiteral("FileName=tool.sh"),
                        QStringLiteral("Path=") + path, QStringLiteral("CommandLine=\"a b\" ;echo $HOME")}));
    EXPECT_EQ(QString::fromUtf8(sxtest::ReadFile(second.path() + QStringLiteral("/tool.sh.out"))),
              QStringLiteral("a b\n;echo\n$HOME\n"));
}

namespace {
struct Boxes : MessagePresenter {
    QStringList* shown;
    explicit Boxes(QStringList* s) : shown(s) {}
    MsgAnswer show(const QString& text, const QString& title, MsgButtons, MsgIcon) override
    {
        *shown << text + u'|' + title;
        return MsgAnswer::Ok;
    }
};
} // namespace

TEST_F(Displaying, ProgramThatCannotStartGivesMessageSevenAndTheLessonGoesOn)
{
    QStringList boxes;
    auto previous = Services::setMessages(std::make_unique<Boxes>(&boxes));
    // The cover window records its covers.
    struct Covers : CoverWindow {
        QStringList* covers;
        explicit Covers(QStringList* c) : covers(c) {}
        void Cover(bool show) override { *covers << (show ? QStringLiteral("cover") : QStringLiteral("uncover")); }
    };
    QStringList covers;
    InstallCover(std::make_unique<Covers>(&covers));
    // No such program; and an open quote that no shell would accept.
    ShowAll(Special(1, {QStringLiteral("SpecialType=1"), QStringLiteral("FileName=nothing.exe"), QStringLiteral("CommandLine=x")})
            + Special(2, {QStringLiteral("SpecialType=1"), QStringLiteral("FileName=") + QStringLiteral("/bin/sh"),
                          QStringLiteral("CommandLine=-c \"echo")}));
    Services::setMessages(std::move(previous));
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Unable to start |nothing.exe x")));
    EXPECT_EQ(covers, (QStringList{QStringLiteral("cover"), QStringLiteral("uncover"), QStringLiteral("cover"),
                                   QStringLiteral("uncover")}));
}

TEST_F(Displaying, LabelChangesInPlaceOrHideAndShowAgain)
{
    const QString opaque = Columns(320, {{93, 6, 600}, {99, 6, 300}, {105, 6, 300}, {111, 6, 1500},
                                         {211, 10, Bgr(255, 255, 255)}, {221, 2, 1}, {290, 3, 1}});
    const QString recoloured = Columns(320, {{93, 6, 600}, {99, 6, 300}, {105, 6, 300}, {111, 6, 1500},
                                             {211, 10, Bgr(0, 0, 255)}, {221, 2, 1}, {290, 3, 1}});
    auto changeOf = [&](int id, const QString& ps, const QString& caption) {
        QStringList l = WithColumns(id, QStringLiteral("C"), ps, {QStringLiteral("ChangeID=1"), QStringLiteral("OriginalID=50"),
                                                                  QStringLiteral("Caption=") + caption, QStringLiteral("[ENDOFCAPTION]")});
        l.replaceInStrings(QStringLiteral("ChangeAction=False"), QStringLiteral("ChangeAction=True"));
        return Rec(QStringLiteral("[LABELOBJECT]"), l);
    };
    ShowAll(Rec(QStringLiteral("[LABELOBJECT]"), WithColumns(50, QStringLiteral("L"), opaque,
                                                             {QStringLiteral("Caption= "), QStringLiteral("[ENDOFCAPTION]")})));
    const ObjectPtr label = ObjectList().item(1);
    auto* control = label->ActionControl.data();
    int hides = 0;
    struct Counter : QObject {
        int* n;
        bool eventFilter(QObject*, QEvent* e) override
        {
            *n += e->type() == QEvent::Hide;
            return false;
        }
    } counter;
    counter.n = &hides;
    control->installEventFilter(&counter);

    // Only the colour: changed in place, never hidden.
    Load(ACTION_LIST, changeOf(51, recoloured, QStringLiteral(" ")));
    label->Change(*ObjectList().item(2));
    EXPECT_EQ(hides, 0);
    EXPECT_EQ(control->Prop(QStringLiteral("BackColor")).toLongLong(), Bgr(0, 0, 255));
    const QString nul(QChar(0));
    EXPECT_EQ(label->ChangedProperties, QStringLiteral("STARTCHANGE=51") + nul + QStringLiteral("BackColor=16777215") + nul);

    // Colour and caption: hidden, then shown again; the blank caption logged as such.
    Load(ACTION_LIST, changeOf(52, opaque, QStringLiteral("New text")));
    label->Change(*ObjectList().item(3));
    EXPECT_EQ(hides, 1);
    EXPECT_TRUE(control->IsShown());
    EXPECT_TRUE(label->ChangedProperties.contains(nul + QStringLiteral("Caption=[BLANKCAPTION]") + nul));
    EXPECT_EQ(control->Prop(QStringLiteral("Caption")).toString(), QStringLiteral("New text"));

    // Nothing differs: still a marker and a closing NUL.
    const QString before = label->ChangedProperties;
    Load(ACTION_LIST, changeOf(53, opaque, QStringLiteral("New text")));
    label->Change(*ObjectList().item(4));
    EXPECT_EQ(label->ChangedProperties, before + QStringLiteral("STARTCHANGE=53") + nul);
    control->removeEventFilter(&counter);
}

TEST_F(Displaying, DemoLessonPlaysFromItsMenuToItsEnd)
{
    // The bundled demo under its own script: the tour forth and back, the quiz (two wrong
    // first tries), the results page, the exit. Its sound goes into a private null sink.
    const sxtest::PrivateAudio audio;
    ASSERT_TRUE(audio.Running()) << audio.Error().toStdString();
    QTemporaryDir out;
    const QString src = sxtest::SourceDir() + QStringLiteral("/examples/demo/demo.json");
    ASSERT_EQ(sxtest::RunLessonkit({QStringLiteral("build"), src, out.path() + QStringLiteral("/lesson")}), 0);
    QByteArray stdoutText, stderrText;
    const int rc = sxtest::RunLessonkit(
        {QStringLiteral("play"), out.path() + QStringLiteral("/lesson/DEMO.svx"), QStringLiteral("--root"),
         out.path() + QStringLiteral("/run"), QStringLiteral("--trace"), out.path() + QStringLiteral("/trace.jsonl"),
         QStringLiteral("--script"), sxtest::SourceDir() + QStringLiteral("/examples/demo/demo.script"),
         QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("--timeout"), QStringLiteral("90"),
         QStringLiteral("--shots"), out.path() + QStringLiteral("/shots"), QStringLiteral("--fast")},
        &stdoutText, &stderrText);
    EXPECT_EQ(rc, 0) << stderrText.toStdString();
    // A wrong first try: the feedback (a label at 60,390, 520 x 40 pixels) goes before the
    // question is asked again, and the page under it is drawn again: the try-again shot
    // shows there exactly what the question showed before the answer, and no black.
    const QImage before(out.path() + QStringLiteral("/shots/question-choice.png"));
    const QImage again(out.path() + QStringLiteral("/shots/question-choice-try-again.png"));
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(again.isNull());
    int black = 0, differing = 0;
    for (int y = 390; y < 430; y += 4) {
        for (int x = 60; x < 580; x += 8) {
            const QRgb b = before.pixel(x, y), a = again.pixel(x, y);
            black += qRed(a) + qGreen(a) + qBlue(a) < 24;
            differing += b != a;
        }
    }
    EXPECT_EQ(black, 0);
    EXPECT_EQ(differing, 0);
    // The page itself is there too: the heading's background away from the feedback.
    EXPECT_EQ(again.pixel(600, 20), before.pixel(600, 20));
    const QString trace = QString::fromUtf8(sxtest::ReadFile(out.path() + QStringLiteral("/trace.jsonl")));
    EXPECT_FALSE(trace.contains(QStringLiteral("\"ev\":\"error\""))) << trace.toStdString();
    auto shot = [&](const char* name) {
        return QImage(out.path() + QStringLiteral("/shots/") + QLatin1String(name) + QStringLiteral(".png"));
    };
    // The pixels of an area that differ between two shots.
    auto differ = [](const QImage& a, const QImage& b, const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); y += 3)
            for (int x = area.left(); x <= area.right(); x += 3)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    // The tour's second page unfolds in two steps, each after a back marker (step two is
    // the label at 300,220, 300 x 110 pixels). Back on step two shows step one again on the
    // same page: what the learner sees is the first step's picture; Back from the third
    // page returns to the second, from its first step. Back on step one, while it waits
    // for the learner, returns to the welcome page without showing step two on the way.
    const QImage one = shot("glance-step-one"), two = shot("glance-step-two"), back = shot("glance-back-marker"),
                 returned = shot("glance-again"), welcome = shot("welcome"), welcomeAgain = shot("welcome-again");
    ASSERT_FALSE(one.isNull() || two.isNull() || back.isNull() || returned.isNull() || welcome.isNull() ||
                 welcomeAgain.isNull());
    EXPECT_EQ(differ(welcome, welcomeAgain, QRect(0, 0, 640, 410)), 0);
    EXPECT_EQ(trace.count(QStringLiteral("\"ev\":\"show\",\"id\":1017,")), 3); // step two
    const QRect stepTwo(300, 220, 300, 110);
    EXPECT_GT(differ(one, two, stepTwo), 100);
    const QRect page(0, 0, 640, 410); // above the buttons, whose focus frame moves
    EXPECT_EQ(differ(one, back, page), 0);
    EXPECT_EQ(differ(one, returned, page), 0);
    EXPECT_EQ(trace.count(QStringLiteral("\"ev\":\"show\",\"id\":1014,")), 4); // step one
    EXPECT_EQ(trace.count(QStringLiteral("\"caption\":\"Shapes and fonts\"")), 2);
    // A typed answer right at the second try: the first try's feedback was kept, and the
    // second one covers it; no dark red of the first feedback's text shows through.
    const QImage right = shot("question-typed-right");
    ASSERT_FALSE(right.isNull());
    int red = 0, green = 0;
    for (int y = 392; y < 428; ++y) {
        for (int x = 62; x < 578; ++x) {
            const QColor c = right.pixelColor(x, y);
            red += c.red() > 110 && c.green() < 100 && c.blue() < 100;
            green += c.green() > c.red() + 50 && c.green() > c.blue() + 50;
        }
    }
    EXPECT_EQ(red, 0);
    EXPECT_GT(green, 20);
    // The results page: passed against the pass rate of 50%, and each question with the
    // learner's last answer, how it was judged and at which try.
    EXPECT_TRUE(trace.contains(QStringLiteral("\"ev\":\"show\",\"id\":30005,")));
    EXPECT_FALSE(trace.contains(QStringLiteral("\"ev\":\"show\",\"id\":30006,")));
    for (const char* kept : {"\"COLOUR\":\"A, right (try 2)\"", "\"SUN\":\"TRUE, right (try 1)\"",
                             "\"PRIME\":\"Yes, right (try 1)\"", "\"CITY\":\"Paris, right (try 2)\"",
                             "\"FRUIT\":\"A,C, right (try 1)\""})
        EXPECT_TRUE(trace.contains(QLatin1String(kept))) << kept;
    EXPECT_TRUE(trace.contains(QStringLiteral("\"completed\":true")));
    // The main menu's backdrop is shown at the start and again each time the learner comes
    // back to the menu (after the tour, from the quiz, after the results).
    EXPECT_EQ(trace.count(QStringLiteral("\"ev\":\"show\",\"id\":500,")), 4);
    // Every answer the script gives is judged; the three wrong first tries are repeated.
    EXPECT_EQ(trace.count(QStringLiteral("\"repeat\":9")), 3);
    // The colours dragged onto the wrong things, then onto the right ones at the second try.
    EXPECT_TRUE(trace.contains(QStringLiteral("{\"answer\":\"GREEN,BLUE\",\"attempt\":1,")));
    EXPECT_TRUE(trace.contains(QStringLiteral("{\"answer\":\"BLUE,GREEN\",\"attempt\":2,")));
    // Resting on the Tour button (60,140, 200 x 36 pixels) shows its tip below the pointer.
    const QImage tip = shot("menu-tip");
    ASSERT_FALSE(tip.isNull());
    EXPECT_EQ(tip.pixelColor(162, 180), QColor(255, 255, 192));
    EXPECT_NE(shot("menu").pixelColor(162, 180), QColor(255, 255, 192));
    // The tour's last page: the tone heard to its end, then the film seen to its end, its
    // last picture (the bouncing ball on dark blue, 240 x 180 at 200,140) left on the page.
    const QString toneEnd = QStringLiteral("\"event\":\"end\",\"file\":\"TONE.WAV\",\"id\":10303,");
    const QString filmStart = QStringLiteral("\"event\":\"start\",\"file\":\"FILM.WEBM\",\"id\":10304,");
    EXPECT_EQ(trace.count(QStringLiteral("\"event\":\"start\",\"file\":\"TONE.WAV\",\"id\":10303,")), 1);
    EXPECT_EQ(trace.count(toneEnd), 1);
    EXPECT_EQ(trace.count(filmStart), 1);
    EXPECT_EQ(trace.count(QStringLiteral("\"event\":\"end\",\"file\":\"FILM.WEBM\",\"id\":10304,")), 1);
    EXPECT_GT(trace.indexOf(filmStart), trace.indexOf(toneEnd));
    const QImage filmShot = shot("sound-and-film");
    ASSERT_FALSE(filmShot.isNull());
    int dark = 0;
    for (int y = 145; y < 315; y += 10) {
        for (int x = 205; x < 435; x += 10) {
            const QColor c = filmShot.pixelColor(x, y);
            dark += qAbs(c.red() - 0x20) < 24 && qAbs(c.green() - 0x30) < 24 && qAbs(c.blue() - 0x60) < 24;
        }
    }
    EXPECT_GT(dark, 250) << "the film's last picture is not on the page";
    // The right colour changes the heading and hides the two wrong answers.
    EXPECT_TRUE(trace.contains(QStringLiteral("\"id\":20019,\"original\":20001,\"t\"")));
    EXPECT_EQ(trace.count(QStringLiteral("\"ev\":\"change\",\"id\":20020,")), 2) << trace.toStdString();
    const QString sta = QString::fromUtf8(sxtest::ReadFile(out.path() + QStringLiteral("/run/DATA/DEMO.STA")));
    EXPECT_TRUE(sta.contains(QStringLiteral("TRAINEE;STUDENT;Mixed;Fruit;A,C;A,C;1;2;2\r\n"))) << sta.toStdString();
    EXPECT_TRUE(trace.contains(QStringLiteral("\"%SCORE\":\"100\""))) << trace.toStdString();
}

TEST_F(Displaying, PictureChangeMovesByTheDifferenceAndReloadsHiddenPictures)
{
    Picture(QStringLiteral("A.BMP"), Solid(20, 20, Qt::red));
    Picture(QStringLiteral("B.BMP"), Solid(20, 20, Qt::blue));
    const QString at = Columns(170, {{100, 6, 300}, {106, 6, 150}, {112, 6, 300}, {118, 6, 300}});
    const QString moved = Columns(170, {{100, 6, 300}, {106, 6, 450}, {112, 6, 600}, {118, 6, 300}});
    auto changeOf = [&](int id, const QString& ps, const QString& file) {
        QStringList l = WithColumns(id, QStringLiteral("C"), ps, {QStringLiteral("ChangeID=1"), QStringLiteral("OriginalID=60"),
                                                                  QStringLiteral("FileName=") + file});
        l.replaceInStrings(QStringLiteral("ChangeAction=False"), QStringLiteral("ChangeAction=True"));
        return Rec(QStringLiteral("[IMAGEOBJECT]"), l);
    };
    ShowAll(Rec(QStringLiteral("[IMAGEOBJECT]"), WithColumns(60, QStringLiteral("P"), at, {QStringLiteral("FileName=A.BMP")})));
    const ObjectPtr picture = ObjectList().item(1);
    Load(ACTION_LIST, changeOf(61, moved, QStringLiteral("A.BMP")));
    // A change action answers for the visibility of the picture it changes.
    EXPECT_TRUE(ObjectList().item(2)->Visible());
    picture->Change(*ObjectList().item(2));
    const QString nul(QChar(0));
    EXPECT_EQ(picture->ChangedProperties, nul + QStringLiteral("STARTCHANGE=61") + nul + QStringLiteral("Left=150") + nul
                                              + QStringLiteral("Top=300"));
    EXPECT_EQ(picture->oLeft(), 450);
    EXPECT_EQ(picture->oTop(), 600);
    EXPECT_EQ(picture->oWidth(), 300);
    EXPECT_EQ(picture->OriginalLeft, 150);
    EXPECT_EQ(picture->OriginalTop, 300);
    EXPECT_TRUE(picture->Visible());

    // Hidden: the new file is loaded without showing the picture.
    picture->Visible(false);
    Load(ACTION_LIST, changeOf(62, moved, QStringLiteral("B.BMP")));
    picture->Change(*ObjectList().item(3));
    EXPECT_FALSE(picture->Visible());
    auto* image = qobject_cast<ImageControl*>(picture->ActionControl.data());
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->FileName().endsWith(QStringLiteral("B.BMP")));
    EXPECT_EQ(image->Picture().pixelColor(5, 5), QColor(Qt::blue));
}

TEST_F(Displaying, MovedPictureGlidesToItsNewPlace)
{
    Picture(QStringLiteral("G.BMP"), Solid(20, 20, Qt::red));
    // AnimateImage on, speed 1 (20 ms a step), 4 steps.
    const QString at = Columns(170, {{100, 6, 300}, {106, 6, 150}, {112, 6, 150}, {118, 6, 300},
                                     {160, 2, -1}, {162, 3, 1}, {165, 3, 4}});
    const QString there = Columns(170, {{100, 6, 300}, {106, 6, 1350}, {112, 6, 750}, {118, 6, 300},
                                        {160, 2, -1}, {162, 3, 1}, {165, 3, 4}});
    ShowAll(Rec(QStringLiteral("[IMAGEOBJECT]"), WithColumns(70, QStringLiteral("G"), at, {QStringLiteral("FileName=G.BMP")})));
    QStringList l = WithColumns(71, QStringLiteral("C"), there, {QStringLiteral("ChangeID=1"), QStringLiteral("OriginalID=70"),
                                                                 QStringLiteral("FileName=G.BMP")});
    l.replaceInStrings(QStringLiteral("ChangeAction=False"), QStringLiteral("ChangeAction=True"));
    Load(ACTION_LIST, Rec(QStringLiteral("[IMAGEOBJECT]"), l));
    const ObjectPtr picture = ObjectList().item(1);
    QElapsedTimer t;
    t.start();
    picture->Change(*ObjectList().item(2));
    EXPECT_GE(t.elapsed(), 60); // four steps of 20 ms
    EXPECT_EQ(picture->oLeft(), 1350);
    EXPECT_EQ(picture->oTop(), 750);
    EXPECT_EQ(picture->OriginalLeft, 1350);
    EXPECT_EQ(picture->OriginalTop, 750);
    EXPECT_TRUE(picture->Visible());
    EXPECT_FALSE(PartFrozen());
    QCoreApplication::processEvents();
    const QImage shot = Grab();
    EXPECT_EQ(shot.pixelColor(95, 55), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(15, 15), QColor(Qt::red));
}
