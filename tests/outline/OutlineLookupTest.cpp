// Lookups on the process-wide outline: fields of data texts, IDs and types with their
// error-log lines, Find_Tlist_ID, the children walk, and the edits a random option uses.
#include "data/Outline.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "shell/PlayerSettings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sx;

namespace {

struct Line { int level; const char* caption; const char* data; };

void Build(LessonOutline& o, std::initializer_list<Line> lines)
{
    o.clear();
    for (const Line& l : lines) {
        OutlineItem it;
        it.level = static_cast<int16_t>(l.level);
        it.caption = QString::fromUtf8(l.caption);
        it.data = QString::fromUtf8(l.data);
        o.append(it);
    }
}

// A lesson: a main menu with a linear option and a random option; a childless
// option; elements at the end of the outline.
void BuildLesson()
{
    Build(Outline(), {
        {0, "Lesson", "|ID=0||TYPE=1|"},          // 0
        {1, "Main menu", "|ID=1||TYPE=2|"},       // 1
        {2, "Linear", "|ID=7||TYPE=3|"},          // 2
        {3, "Page 12", "|ID=12||TYPE=5|"},        // 3
        {3, "Page 7", "|ID=7||TYPE=5|"},          // 4  element sharing option 7's ID
        {2, "Empty option", "|ID=8||TYPE=3|"},    // 5  no children
        {2, "Random", "|ID=12||TYPE=4|"},         // 6
        {3, "Question 13", "|ID=13||TYPE=6|"},    // 7
        {3, "Question 99", "|ID=99||TYPE=6|"},    // 8  last item
    });
}

class OutlineLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettings();
        ResetEngine();
        ASSERT_TRUE(temp_.isValid());
        Settings().TempPath = temp_.path() + u'/';
        Settings().LessonFile = QStringLiteral("fire.svx");
        oldClock_ = Services::setClock(
            std::make_unique<ManualClock>(QDateTime(QDate(2026, 12, 11), QTime(22, 36, 52))));
        listener_ = AddLogListener([this](const LogEvent& ev) {
            if (ev.kind == LogEvent::Error)
                errors_.push_back(ev);
        });
        BuildLesson();
    }
    void TearDown() override
    {
        RemoveLogListener(listener_);
        Services::setClock(std::move(oldClock_));
        Outline().clear();
        ResetSettings();
        ResetEngine();
    }
    void TurnOnErrorLog()
    {
        sxtest::WriteFile(temp_.filePath(QStringLiteral("ERROR.TXT")), "");
        Settings().ErrorLogging = true;
    }
    QString ErrorLog() const
    {
        return QString::fromUtf8(sxtest::ReadFile(temp_.filePath(QStringLiteral("ERRORLOG.TXT"))));
    }

    QTemporaryDir temp_;
    std::unique_ptr<Clock> oldClock_;
    int listener_ = 0;
    std::vector<LogEvent> errors_;
};

} // namespace

TEST(ReadItemField, FieldsOfDataTexts)
{
    struct Case { const char* text; const char* key; const char* expected; } cases[] = {
        {"|ID=12||TYPE=5|", "ID=", "12"},
        {"|ID=12||TYPE=5|", "TYPE=", "5"},
        {"|ID=12|TYPE=5|", "TYPE=", "5"},          // no gap
        {"|TYPE=5|ID=12|", "ID=", "12"},           // any order
        {"|ID=12", "ID=", ""},                     // not closed
        {"|id=12|", "ID=", ""},                    // keys are upper case in the text
        {"|ID=12|", "id=", "12"},                  // the key asked for is upper-cased
        {"|NAME=x|ID=9|COLOR=red|", "ID=", "9"},   // extra keys
        {"|XID=3|ID=4|", "ID=", "4"},              // "|ID=" must start the field
        {"|ID=1|ID=2|", "ID=", "1"},               // the first one counts
        {"|ID=|", "ID=", ""},
        {"|ID= 12 |", "ID=", " 12 "},
        {"ID=12|", "ID=", ""},                     // no opening "|"
        {"|ID=12|", "TYPE=", ""},
        {"", "ID=", ""},
        {"|ID=a=b|", "ID=", "a=b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadItemField(QString::fromUtf8(c.text), QString::fromUtf8(c.key)),
                  QString::fromUtf8(c.expected))
            << c.text << " " << c.key;
}

TEST(ReadItemField, ContainerAndElementTypes)
{
    for (int16_t t : {2, 3, 4, 11}) {
        EXPECT_TRUE(IsContainerType(t)) << t;
        EXPECT_FALSE(IsElementType(t)) << t;
    }
    for (int16_t t : {-1, 0, 1, 5, 6, 10, 12, 32767})
        EXPECT_TRUE(IsElementType(t)) << t;
    ResetEngine();
    Engine().CurrentType = 4;
    EXPECT_FALSE(IsElementType());
    Engine().CurrentType = 5;
    EXPECT_TRUE(IsElementType());
}

TEST_F(OutlineLookup, IdsAndTheirConversionErrors)
{
    struct Case { const char* data; int32_t id; int error; } cases[] = {
        {"|ID=12||TYPE=5|", 12, 0},
        {"|ID=2.5|", 2, 0},                      // rounds half to even
        {"|ID= 40 |", 40, 0},
        {"|ID=&H10|", 16, 0},
        {"|ID=-3|", -3, 0},
        {"|ID=12", 0, ErrTypeMismatch},          // unclosed: empty
        {"|id=12|", 0, ErrTypeMismatch},
        {"|TYPE=5|", 0, ErrTypeMismatch},        // no ID= at all
        {"|ID=12abc|", 0, ErrTypeMismatch},
        {"|ID=2147483648|", 0, ErrOverflow},
    };
    for (const auto& c : cases) {
        Build(Outline(), {{0, "L", c.data}});
        errors_.clear();
        EXPECT_EQ(Get_ID(0), c.id) << c.data;
        if (c.error) {
            ASSERT_EQ(errors_.size(), 1u) << c.data;
            EXPECT_EQ(errors_[0].proc, QStringLiteral("Get_ID"));
            EXPECT_EQ(errors_[0].number, c.error) << c.data;
        } else {
            EXPECT_TRUE(errors_.empty()) << c.data;
        }
    }
    // Positions outside the outline are errors too, not crashes.
    errors_.clear();
    EXPECT_EQ(Get_ID(5), 0);
    EXPECT_EQ(Get_ID(-1), 0);
    ASSERT_EQ(errors_.size(), 2u);
    EXPECT_EQ(errors_[0].number, ErrSubscript);
}

TEST_F(OutlineLookup, GetIdAndTypeLeavesTheRestUnchangedOnError)
{
    Build(Outline(), {
        {0, "L", "|ID=12||TYPE=5|"},
        {1, "no id", "|TYPE=3|"},
        {1, "bad type", "|ID=44||TYPE=x|"},
        {1, "type too big", "|ID=45||TYPE=40000|"},
    });
    Get_ID_And_Type(0);
    EXPECT_EQ(Engine().CurrentID, 12);
    EXPECT_EQ(Engine().CurrentType, 5);
    EXPECT_TRUE(errors_.empty());

    Get_ID_And_Type(1); // ID fails first: nothing changes
    EXPECT_EQ(Engine().CurrentID, 12);
    EXPECT_EQ(Engine().CurrentType, 5);

    Get_ID_And_Type(2); // ID taken, type kept
    EXPECT_EQ(Engine().CurrentID, 44);
    EXPECT_EQ(Engine().CurrentType, 5);

    Get_ID_And_Type(3);
    EXPECT_EQ(Engine().CurrentID, 45);
    EXPECT_EQ(Engine().CurrentType, 5);

    Get_ID_And_Type(9);
    ASSERT_EQ(errors_.size(), 4u);
    for (const LogEvent& e : errors_)
        EXPECT_EQ(e.proc, QStringLiteral("Get_ID_And_Type"));
    EXPECT_EQ(errors_[0].number, ErrTypeMismatch);
    EXPECT_EQ(errors_[1].number, ErrTypeMismatch);
    EXPECT_EQ(errors_[2].number, ErrOverflow);
    EXPECT_EQ(errors_[3].number, ErrSubscript);
}

TEST_F(OutlineLookup, ItemTypeReadsProblemsAsZero)
{
    Build(Outline(), {
        {0, "L", "|ID=0||TYPE=1|"},
        {1, "O", "|ID=1||TYPE=4|"},
        {1, "bad", "|ID=2||TYPE=four|"},
        {1, "none", "|ID=3|"},
    });
    EXPECT_EQ(ItemType(0), 1);
    EXPECT_EQ(ItemType(1), 4);
    EXPECT_EQ(ItemType(2), 0);
    EXPECT_EQ(ItemType(3), 0);
    EXPECT_EQ(ItemType(-1), 0);
    EXPECT_EQ(ItemType(4), 0);
    Outline().setSelectedPos(1);
    EXPECT_EQ(ItemType(), 4);
    Outline().setSelectedPos(-1);
    EXPECT_EQ(ItemType(), 0);
    EXPECT_TRUE(errors_.empty());
}

TEST_F(OutlineLookup, FindTlistIdLooksForwardForContainersOnly)
{
    struct Case { int32_t id; int start; int expected; } cases[] = {
        {7, 0, 2},     // the option, not the element that shares its ID
        {12, 0, 6},    // element 12 at 3 is passed over
        {12, 2, 6},
        {99, 0, 0},    // only an element has it: the start comes back
        {99, 5, 5},
        {7, 2, 2},     // nothing after the start
        {7, 3, 3},     // never wraps to the option at 2
        {1, 1, 1},
        {1, -1, 1},
        {1, 0, 1},     // "|ID=1|" does not match "|ID=12|"
        {12, 8, 8},    // start at the last item
        {12, 50, 50},  // start beyond the end
        {12, 2147483647, 2147483647},
        {404, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Find_Tlist_ID(c.id, c.start), c.expected) << c.id << " from " << c.start;
    EXPECT_TRUE(errors_.empty());

    Engine().CurrentEntityPos = 3;
    EXPECT_EQ(Find_Tlist_ID(12), 6);
    EXPECT_EQ(Find_Tlist_ID(7), 3);

    // A start before the outline is an error: logged, and 0.
    EXPECT_EQ(Find_Tlist_ID(12, -5), 0);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].proc, QStringLiteral("Find_Tlist_ID"));
}

TEST_F(OutlineLookup, ChildrenWalkStopsAtLowerLevelOrTheEnd)
{
    const LessonOutline& o = Outline();
    EXPECT_EQ(o.children(0), (QVector<int>{1}));
    EXPECT_EQ(o.children(1), (QVector<int>{2, 5, 6}));
    EXPECT_EQ(o.children(2), (QVector<int>{3, 4}));
    EXPECT_EQ(o.children(5), QVector<int>{});   // childless: its siblings are not its children
    EXPECT_EQ(o.children(6), (QVector<int>{7, 8})); // ends at the end of the outline
    EXPECT_EQ(o.children(8), QVector<int>{});   // the last item
    EXPECT_EQ(o.children(3), QVector<int>{});
    EXPECT_THROW(o.children(9), SxError);

    EXPECT_EQ(o.parentPos(0), -1);
    EXPECT_EQ(o.parentPos(1), 0);
    EXPECT_EQ(o.parentPos(4), 2);
    EXPECT_EQ(o.parentPos(6), 1);
    EXPECT_EQ(o.parentPos(8), 6);
    EXPECT_THROW(o.parentPos(9), SxError);
}

TEST_F(OutlineLookup, RebuildingARandomOptionsChildren)
{
    LessonOutline& o = Outline();
    // Remove the children of the option at 2 the way a random option does.
    while (2 + 1 < o.count() && o.parentPos(2 + 1) == 2)
        o.remove(2 + 1);
    ASSERT_EQ(o.count(), 7);
    EXPECT_EQ(o.caption(3), QStringLiteral("Empty option"));
    // New children go after the option's last descendant, not right after it.
    for (int32_t id : {31, 32}) {
        const int at = o.addChild(2, QString::number(id));
        EXPECT_EQ(at, o.newPos());
        o.setDataText(o.newPos(), QStringLiteral("|ID=%1||TYPE=5|").arg(id));
    }
    EXPECT_EQ(o.newPos(), 4);
    EXPECT_EQ(o.caption(3), QStringLiteral("31"));
    EXPECT_EQ(o.caption(4), QStringLiteral("32"));
    EXPECT_EQ(o.level(4), 3);
    EXPECT_EQ(o.caption(5), QStringLiteral("Empty option"));
    EXPECT_EQ(o.children(2), (QVector<int>{3, 4}));
    EXPECT_EQ(Get_ID(4), 32);

    // A child of the last subtree lands at the end; a child of the lesson as well.
    const int last = o.addChild(6, QStringLiteral("tail"));
    EXPECT_EQ(last, o.count() - 1);
    EXPECT_EQ(o.level(last), 3);
    const int top = o.addChild(0, QStringLiteral("top"));
    EXPECT_EQ(top, o.count() - 1);
    EXPECT_EQ(o.level(top), 1);
    EXPECT_EQ(o.parentPos(top), 0);

    // The edited outline is still a valid file.
    LessonOutline copy;
    QString error;
    EXPECT_TRUE(copy.loadFromBytes(o.toBytes(), &error)) << error.toStdString();
    EXPECT_EQ(copy.count(), o.count());

    EXPECT_THROW(o.remove(o.count()), SxError);
    EXPECT_THROW(o.addChild(-1, QStringLiteral("x")), SxError);
    o.mark(1);
    EXPECT_TRUE(o.item(1).mark);
    EXPECT_FALSE(o.item(2).mark);
}

TEST_F(OutlineLookup, ErrorLogLinesNameTheProcedure)
{
    TurnOnErrorLog();
    Build(Outline(), {{0, "L", "|TYPE=1|"}});
    EXPECT_EQ(Get_ID(0), 0);
    Get_ID_And_Type(0);
    EXPECT_EQ(ErrorLog(),
              QStringLiteral("PARSER fire.svx Get_ID 13 Type mismatch 12-11-2026 22:36:52\r\n"
                             "PARSER fire.svx Get_ID_And_Type 13 Type mismatch 12-11-2026 22:36:52\r\n"));
}

TEST_F(OutlineLookup, NoErrorLogWhenLoggingIsOff)
{
    Build(Outline(), {{0, "L", "|TYPE=1|"}});
    EXPECT_EQ(Get_ID(0), 0);
    EXPECT_EQ(errors_.size(), 1u); // listeners still hear it
    EXPECT_FALSE(QFileInfo::exists(temp_.filePath(QStringLiteral("ERRORLOG.TXT"))));
}
