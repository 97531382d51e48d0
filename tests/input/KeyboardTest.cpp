// The lesson window's keys on a plain offscreen window: keyed objects, the any-key
// answer, keys that end pauses and leave loops, keys swallowed while the engine is busy,
// and the window previewing keys before its controls.
#include "InputFixture.h"

#include "engine/FlowControl.h"
#include "engine/ListHandler.h"
#include "engine/Options.h"
#include "objects/PauseClass.h"
#include "objects/PendingFeatures.h"
#include "platform/Services.h"
#include "shell/PlayerSettings.h"

#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

using namespace sx;
using namespace inputtest;

namespace {

QString Key(int code, int shift = 0) { return KeyString(code, shift); }

class KeyboardTest : public InputFixture {
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        Settings().ExitKeyEnabled = false;
        SetKeyPreview(true);
    }
    void TearDown() override
    {
        CurrentElement().AnyKey = 0;
        ClearLoopTable();
        InputFixture::TearDown();
    }
    std::shared_ptr<PauseClass> RunningPause(int type, const QString& key1 = QString())
    {
        ResetObjectList();
        Engine().CurrentList = ACTION_LIST;
        auto p = std::make_shared<PauseClass>();
        p->ID = 50;
        p->PauseType = static_cast<int16_t>(type);
        p->PauseMode = 1;
        p->PauseKey1 = key1;
        Add_To_ObjectCollection(p, SegmentInsertPosition());
        Engine().CurrentPos = static_cast<int16_t>(ObjectList().PositionOf(50));
        Engine().EngineBusy = false;
        EventTimer().SetEnabled(false);
        EventTimer().Tag = QStringLiteral("PAUSE");
        return p;
    }
    bool PauseEnded() const { return EventTimer().Enabled() && Engine().EngineBusy; }
    // A key while the engine waits for the learner; what it answered.
    QString KeyAnswer(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Engine().ButtonsLive = true;
        Engine().EngineBusy = false;
        QTest::keyClick(window.get(), key, modifiers);
        return Answered();
    }
};

} // namespace

TEST_F(KeyboardTest, KeyedObjectsAreFoundInTheForegroundFirstAndOnlyWhenVisible)
{
    auto inter = Spot(1, INTERACTION_LIST, 0, 0, 100, 100);
    inter->Key1 = Key(VK_RETURN);
    auto fg = Spot(2, FOREGROUND_LIST, 0, 0, 100, 100);
    fg->Key2 = Key(VK_RETURN);
    auto menu = Spot(3, MENUINTERACTION_LIST, 0, 0, 100, 100);
    menu->Key1 = Key(65, ShiftBit);
    EXPECT_EQ(FindKeyedObject(Key(VK_RETURN)).id, "2");
    EXPECT_EQ(FindKeyedObject(Key(VK_RETURN)).position, ObjectList().PositionOf(2));
    fg->Visible(false);
    EXPECT_EQ(FindKeyedObject(Key(VK_RETURN)).id, "1");
    inter->HasKey = 0;
    EXPECT_EQ(FindKeyedObject(Key(VK_RETURN)).position, -1);
    EXPECT_EQ(FindKeyedObject(Key(65, ShiftBit)).id, "3");
    EXPECT_EQ(FindKeyedObject(Key(65)).id, QString());
}

TEST_F(KeyboardTest, AKeyWorksItsHotSpotOrButtonAsIfClicked)
{
    // Each answer is judged and the run steps on (the objects go): each key on a new page.
    auto page = [this] {
    ResetObjectList();
    auto spot = Spot(1, INTERACTION_LIST, 0, 0, 100, 100);
    spot->Key1 = Key(VK_RETURN);
    spot->RespondToClick = true;
    spot->Value = QStringLiteral("Here");
    Engine().CurrentList = INTERACTION_LIST;
    auto button = std::make_shared<MainButtonClass>();
    button->ID = 2;
    button->ActionName = QStringLiteral("button2");
    button->Value = QStringLiteral("Yes");
    button->Create();
    button->ActionControl->SetTag(QStringLiteral("2"));
    button->Key1 = Key(66, CtrlBit);
    button->Visible(true);
    Add_To_ObjectCollection(button, SegmentInsertPosition());
    Engine().ButtonsLive = true;
    Engine().CurrentPos = 0;
    return button;
    };

    page();
    EXPECT_EQ(KeyAnswer(Qt::Key_Return), "spot1=Here");
    auto button = page();
    EXPECT_EQ(KeyAnswer(Qt::Key_B, Qt::ControlModifier), "button2=Yes");
    EXPECT_EQ(button->ActionControl->Prop(QStringLiteral("SpecialOp")).toInt(), 1);
    page();
    EXPECT_EQ(KeyAnswer(Qt::Key_B), QString()); // B without Ctrl names no object
}

TEST_F(KeyboardTest, AnyKeyAnswersWithTheKeyNameButALoneShiftDoesNothing)
{
    // Each answer is judged and the run steps on: each key on a new element.
    auto key = [this](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        Engine().CurrentType = 5;
        Engine().CurrentList = INTERACTION_LIST;
        CurrentElement().AnyKey = 1;
        return KeyAnswer(k, m);
    };
    EXPECT_EQ(key(Qt::Key_A), "=A");
    EXPECT_EQ(key(Qt::Key_Shift, Qt::ShiftModifier), QString());
    EXPECT_EQ(key(Qt::Key_Control, Qt::ControlModifier), QString());
    EXPECT_EQ(key(Qt::Key_F1), "=F1");
    EXPECT_EQ(key(Qt::Key_5, Qt::KeypadModifier), "=Numpad5");
}

TEST_F(KeyboardTest, KeysEndPausesOfKeyTypesAndTypeFourOnlyOnItsKeys)
{
    struct Case {
        int type;
        Qt::Key key;
        bool ends;
    };
    const Case cases[] = {{0, Qt::Key_A, false},      {1, Qt::Key_A, true},  {2, Qt::Key_A, true},
                          {3, Qt::Key_A, false},      {4, Qt::Key_A, false}, {4, Qt::Key_Return, true},
                          {4, Qt::Key_Enter, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("type %1 key %2").arg(c.type).arg(c.key).toStdString());
        RunningPause(c.type, Key(VK_RETURN));
        QTest::keyClick(window.get(), c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(PauseEnded(), c.ends);
    }
    // Shift+Return is another key string.
    RunningPause(4, Key(VK_RETURN));
    QTest::keyClick(window.get(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_FALSE(PauseEnded());
}

TEST_F(KeyboardTest, KeysAreSwallowedWhileTheEngineIsBusy)
{
    auto p = RunningPause(1);
    Engine().EngineBusy = true;
    auto* edit = new QLineEdit(window.get());
    edit->show();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_FALSE(EventTimer().Enabled());
    EXPECT_EQ(edit->text(), QString()); // consumed by the window
    // Without the preview the control has its keys.
    Engine().EngineBusy = false;
    SetKeyPreview(false);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(edit->text(), "a");
    EXPECT_FALSE(EventTimer().Enabled());
    // With it, the pause ends and the control sees nothing.
    SetKeyPreview(true);
    QTest::keyClick(edit, Qt::Key_B);
    EXPECT_EQ(edit->text(), "a");
    EXPECT_TRUE(PauseEnded());
}

TEST_F(KeyboardTest, TabMovesBetweenTheControlsWhileTheWindowPreviewsKeys)
{
    Engine().CurrentType = 5;
    Engine().ButtonsLive = true;
    CurrentElement().AnyKey = 1;
    auto* first = new QLineEdit(window.get());
    auto* second = new QLineEdit(window.get());
    first->show();
    second->show();
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(second->hasFocus());
    EXPECT_EQ(Answered(), QString());
    // On the window itself Tab is a key like any other.
    EXPECT_EQ(KeyAnswer(Qt::Key_Tab), "=Tab");
}

TEST_F(KeyboardTest, AKeyLeavesALoopThatKeysMayLeave)
{
    RunningPause(0);
    Engine().EngineBusy = true; // the list handler runs the loop
    for (int type : {3, 2}) {
        ClearLoopTable();
        LoopTable().resize(2);
        LoopRecord& r = LoopTable()[1];
        r.LoopStartPos = 1;
        r.LoopEndPos = 5;
        r.LoopType = static_cast<int16_t>(type);
        r.LoopMode = 2;
        r.LoopIndex = 1;
        Engine().CurrentLoop = 1;
        Engine().LoopJumpPending = false;
        QTest::keyClick(window.get(), Qt::Key_A);
        EXPECT_EQ(Engine().LoopJumpPending, type == 2) << type;
    }
    EXPECT_EQ(Engine().LoopJumpTo, 6);
    EXPECT_EQ(Engine().CurrentLoop, 0);
}

TEST_F(KeyboardTest, AKeyedNextObjectCutsAPauseShortAndTheListGoesOnByOne)
{
    // Two pauses in a row: the key ends the first only.
    ResetObjectList();
    Engine().CurrentList = ACTION_LIST;
    for (int id : {50, 51}) {
        auto p = std::make_shared<PauseClass>();
        p->ID = id;
        p->PauseType = 1;
        p->PauseMode = 1;
        Add_To_ObjectCollection(p, SegmentInsertPosition());
    }
    auto next = Spot(1, FOREGROUND_LIST, 0, 0, 100, 100);
    next->ButtonType = 2;
    next->Value = QStringLiteral("NEXT");
    next->Key1 = Key(VK_RETURN);
    const int first = ObjectList().PositionOf(50);
    Engine().CurrentList = ACTION_LIST;
    Engine().CurrentPos = static_cast<int16_t>(first);
    Engine().EngineBusy = false;
    EventTimer().Tag = QStringLiteral("PAUSE");
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(Engine().CurrentPos, ObjectList().PositionOf(51));
    EXPECT_TRUE(EventTimer().Enabled());
    // The timer's pause tag is gone, so its tick does not step over the second pause.
    EXPECT_EQ(EventTimer().Tag, QString());
    EXPECT_EQ(Answered(), QString());
    // A navigation object with another value goes to the interaction entry.
    EventTimer().SetEnabled(false);
    EventTimer().Tag = QStringLiteral("PAUSE");
    Engine().EngineBusy = false;
    next->Value = QStringLiteral("TO PREVIOUS MENU");
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(Answered(), "spot1=TO PREVIOUS MENU");
}

TEST_F(KeyboardTest, TesterKeysAndTheNotesEditorStartedWithAnArgumentList)
{
    QVector<QString> boxes;
    class Boxes : public MessagePresenter {
    public:
        explicit Boxes(QVector<QString>* log) : log_(log) {}
        MsgAnswer show(const QString& text, const QString& title, MsgButtons, MsgIcon) override
        {
            log_->append(title + ":" + text);
            return MsgAnswer::Ok;
        }
        QVector<QString>* log_;
    };
    auto oldBoxes = Services::setMessages(std::make_unique<Boxes>(&boxes));
    Engine().EngineBusy = true; // tester keys work while the engine is busy (exit key on)
    Settings().ExitKeyEnabled = true;
    CurrentElement().Name = QStringLiteral("Question 3");
    struct VolumeWindow : MediaPlayback {
        int shown = 0;
        void ShowVolumeWindow() override { ++shown; }
    };
    auto media = std::make_unique<VolumeWindow>();
    VolumeWindow& volume = *media;
    InstallMedia(std::move(media));
    QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(boxes, QVector<QString>({"Current Element:Question 3"}));
    EXPECT_EQ(volume.shown, 1);
    InstallMedia(nullptr);

    // F7 while the flow-control window is up: the configured editor gets the notes file
    // as its one argument (no command line is put together).
    ShowFlowControl();
    ASSERT_TRUE(FlowControlVisible());
    Settings().TempPath = QStringLiteral("/tmp/sorvex test; rm x/");
    Settings().TextEditor = QStringLiteral("my-editor");
    struct Desktop : DesktopPrograms {
        QStringList started;
        QString opened;
        qint64 start(const QString& program, const QStringList& args) override
        {
            started << program << args;
            return 4242;
        }
        bool running(qint64 processId) override { return processId == 4242 && !done; }
        bool openDocument(const QString& file) override
        {
            opened = file;
            return true;
        }
        bool done = false;
    };
    auto desktop = std::make_unique<Desktop>();
    Desktop& programs = *desktop;
    auto oldPrograms = Services::setPrograms(std::move(desktop));
    QTest::keyClick(window.get(), Qt::Key_F7);
    EXPECT_EQ(programs.started, QStringList({"my-editor", "/tmp/sorvex test; rm x/QC.TXT"}));
    EXPECT_EQ(NotesEditorProcessId(), 4242);
    // While it runs F7 starts no second one.
    QTest::keyClick(window.get(), Qt::Key_F7);
    EXPECT_EQ(programs.started.size(), 2);
    programs.done = true;
    EXPECT_EQ(NotesEditorProcessId(), 0);
    // Without an editor (none in the settings store either) the desktop's handler opens the file.
    QTemporaryDir config;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    Settings().TextEditor.clear();
    QTest::keyClick(window.get(), Qt::Key_F7);
    EXPECT_EQ(programs.opened, "/tmp/sorvex test; rm x/QC.TXT");
    EXPECT_EQ(programs.started.size(), 2);
    Services::setPrograms(std::move(oldPrograms));
    HideFlowControl();
    Services::setMessages(std::move(oldBoxes));
    Settings().ExitKeyEnabled = false;
}
