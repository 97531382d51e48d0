// Object records: key lookup, the common keys, PropertyString columns, the file-name
// field and the records of the non-visual kinds.
#include "ObjectFixture.h"

#include "objects/DividerClass.h"
#include "objects/ImageClass.h"
#include "objects/PauseClass.h"
#include "objects/SpecialClass.h"
#include "objects/VariableActionClass.h"
#include "objects/VisibleClass.h"
#include "platform/SxError.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

using namespace sx;
using namespace objtest;

// ReadKey is expected to match keys regardless of letter case, to take the first occurrence, and
// to return only text that a CR LF closes; any other case gives an empty string.
TEST(RecordText, KeysAreFoundWithoutRegardToCaseUpToTheLineEnd)
{
    // The same key appears twice in different letter case so the first-occurrence rule shows, and
    // the last line has no CR LF on purpose.
    const QString body = QStringLiteral("[IMAGEOBJECT]\r\nactionname=First\r\nActionName=Second\r\n"
                                        "Value=7\r\nLast=no line end");
    // Each key carries its own trailing "=", so the value is whatever follows the matched text up
    // to the CR LF.
    struct Case { const char* key; const char* want; } cases[] = {
        {"ActionName=", "First"},       // first occurrence, any case
        {"ACTIONNAME=", "First"},
        {"Value=", "7"},
        {"Last=", ""},                  // no CR LF after the value
        {"Missing=", ""},
        {"[IMAGEOBJECT]", ""},          // the header line holds nothing after the marker
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadKey(body, QString::fromLatin1(c.key)), QString::fromLatin1(c.want)) << c.key;
    // A key that upper-cases to a longer text must not shift the value.
    EXPECT_EQ(ReadKey(QStringLiteral("stra\u00dfe=x\r\nName=ok\r\n"), QStringLiteral("Name=")), QStringLiteral("ok"));
}

TEST(RecordText, LinesAndMarkers)
{
    const QString t = QStringLiteral("a\r\nb\r\nc");
    EXPECT_EQ(NthLine(t, 1), QStringLiteral("a"));
    EXPECT_EQ(NthLine(t, 2), QStringLiteral("b"));
    EXPECT_EQ(NthLine(t, 3), QString()); // no CR LF after it
    EXPECT_EQ(NthLine(t, 0), QString());
    // Text before the start marker ("x") is ignored, and the CR LF just before the end marker is
    // dropped from the result.
    EXPECT_EQ(TextBetweenMarkers(QStringLiteral("x[S]one\r\ntwo\r\n[E]"), QStringLiteral("[S]"), QStringLiteral("[E]")),
              QStringLiteral("one\r\ntwo"));
    // Without an end marker the result is empty, not the rest of the text.
    EXPECT_EQ(TextBetweenMarkers(QStringLiteral("[S]abc"), QStringLiteral("[S]"), QStringLiteral("[E]")), QString());
    // Markers side by side enclose nothing.
    EXPECT_EQ(TextBetweenMarkers(QStringLiteral("[S][E]"), QStringLiteral("[S]"), QStringLiteral("[E]")), QString());

    // ConditionsBlock keeps both response markers and what lies between them, and drops the lines
    // before the block and the CR LF after it.
    EXPECT_EQ(ConditionsBlock(QStringLiteral("A=1\r\n[STARTRESPONSE]\r\nFILTER=A\r\n[ENDRESPONSE]\r\n")),
              QStringLiteral("[STARTRESPONSE]\r\nFILTER=A\r\n[ENDRESPONSE]"));
    // A start marker with no end marker gives an empty block.
    EXPECT_EQ(ConditionsBlock(QStringLiteral("[STARTRESPONSE]\r\nFILTER=A\r\n")), QString());
    // An end marker that comes before the start marker does not count, so the order of the markers
    // matters.
    EXPECT_EQ(ConditionsBlock(QStringLiteral("[ENDRESPONSE]\r\n[STARTRESPONSE]\r\n")), QString());
}

TEST(RecordText, ListTextsAreCutIntoRecordsWithTheirKindsAndLoaderKeys)
{
    // Text between records is skipped; a start marker inside a body begins a record of its
    // own, which ends at the same end marker; the last start marker has no end marker.
    const QString text = QStringLiteral(
        "junk\r\n"
        "[STARTOFOBJECT]\r\n [imageobject] \r\nObjectID=1\r\n[ENDOFOBJECT]\r\n"
        "[STARTOFOBJECT]\r\n[BACKGROUNDOBJECT]\r\nRemoveActions=1\r\n[ENDOFOBJECT]\r\n"
        "[STARTOFOBJECT]\r\n[PAUSEOBJECT]\r\nBackMarker=1\r\nremoveactions=1\r\n[ENDOFOBJECT]\r\n"
        "[STARTOFOBJECT]\r\n[NEWOBJECT]\r\nX=[SOUNDOBJECT]\r\n"
        "[STARTOFOBJECT][SOUNDOBJECT]\r\n[ENDOFOBJECT]\r\n"
        "between\r\n[STARTOFOBJECT]\r\n[IMAGEOBJECT]\r\nObjectID=9\r\n");
    // One expected record: kind comes from the header even with spaces and lower case ("
    // [imageobject] " is KindImage), and body runs from the header line through [ENDOFOBJECT]
    // without the start marker.
    struct Want {
        const char* header;
        int kind;
        // These mirror ObjectRecord's soundRecord, removeActions and backMarker; [NEWOBJECT] is
        // KindNone yet counts as a sound record because its body holds [SOUNDOBJECT].
        bool sound, removeActions, backMarker;
        const char* body;
    } want[] = {
        {" [imageobject] ", KindImage, false, false, false, " [imageobject] \r\nObjectID=1\r\n[ENDOFOBJECT]"},
        {"[BACKGROUNDOBJECT]", KindBackground, false, true, false,
         "[BACKGROUNDOBJECT]\r\nRemoveActions=1\r\n[ENDOFOBJECT]"},
        // The loader keys are matched in their own letter case only.
        {"[PAUSEOBJECT]", KindPause, false, false, true, "[PAUSEOBJECT]\r\nBackMarker=1\r\nremoveactions=1\r\n[ENDOFOBJECT]"},
        {"[NEWOBJECT]", KindNone, true, false, false,
         "[NEWOBJECT]\r\nX=[SOUNDOBJECT]\r\n[STARTOFOBJECT][SOUNDOBJECT]\r\n[ENDOFOBJECT]"},
        {"[SOUNDOBJECT]", KindSound, true, false, false, "[SOUNDOBJECT]\r\n[ENDOFOBJECT]"},
    };
    // One ObjectRecord is reused for every call, so the false flags expected on later records also
    // check that Next does not keep values from the record before.
    ObjectRecordReader reader(text);
    ObjectRecord r;
    for (const Want& w : want) {
        // The loop stops if fewer records come back than expected, because the later checks would
        // then read a stale record.
        ASSERT_TRUE(reader.Next(r)) << w.header;
        EXPECT_EQ(r.header, QString::fromLatin1(w.header));
        EXPECT_EQ(r.kind, w.kind) << w.header;
        EXPECT_EQ(r.soundRecord, w.sound) << w.header;
        EXPECT_EQ(r.removeActions, w.removeActions) << w.header;
        EXPECT_EQ(r.backMarker, w.backMarker) << w.header;
        EXPECT_EQ(r.body, QString::fromLatin1(w.body));
    }
    // The final "[STARTOFOBJECT]" with ObjectID=9 has no end marker, so it yields no sixth record.
    EXPECT_FALSE(reader.Next(r));
    EXPECT_FALSE(reader.Next(r)); // and stays at the end

    // Text with no start marker yields no record at all.
    ObjectRecordReader none(QStringLiteral("no records here\r\n"));
    EXPECT_FALSE(none.Next(r));
}

TEST(RecordText, ExtractListLineBlanksTheLineAndKeepsNumbering)
{
    // The key is written in lower case here and in upper case below, so ExtractListLine matches it
    // regardless of case.
    const QString t = QStringLiteral("L1\r\nlistline=5\r\nL3\r\n");
    const QString r = ExtractListLine(t);
    // Only the line's text goes and its CR LF stays, so every later line keeps its number.
    EXPECT_EQ(r, QStringLiteral("L1\r\n\r\nL3\r\n"));
    EXPECT_EQ(NthLine(r, 3), QStringLiteral("L3"));
    // A LISTLINE= line with no CR LF after it is left in place and the text comes back unchanged.
    EXPECT_EQ(ExtractListLine(QStringLiteral("A\r\nLISTLINE=no end")), QStringLiteral("A\r\nLISTLINE=no end"));
    EXPECT_EQ(ExtractListLine(QStringLiteral("nothing\r\n")), QStringLiteral("nothing\r\n"));
}

// PropertyString columns start at 1 and have a fixed width; in the text below "12" is at 1-2, "x"
// at 6, "99999" at 11-15, "-1" at 17-18 and "7.5" at 21-23.
TEST(PropertyColumns, PlainAndDefaultedReadings)
{
    const QString ps = QStringLiteral("12   x    99999 -1  7.5 ");
    //                                  1234567890123456789012345
    struct Case {
        int col, width;
        int plainWant;   // INT_MIN: type mismatch, INT_MAX: overflow
        // Result of DefaultedInt16 with default 4, which replaces a blank field but not a
        // non-numeric one.
        int defaultedWant;
    } cases[] = {
        {1, 2, 12, 12},
        {3, 3, INT_MIN, 4},       // blank: plain fails, defaulted gives the default
        {6, 1, INT_MIN, 4},       // non-numeric
        {11, 5, INT_MAX, INT_MAX}, // 99999 does not fit 16 bits either way
        {17, 2, -1, -1},
        {30, 3, INT_MIN, 4},      // beyond the text: blank
    };
    for (const auto& c : cases) {
        // int() widens the 16-bit result so it compares directly with the table values.
        auto plain = [&] { return int(PlainInt16(ps, c.col, c.width)); };
        auto defaulted = [&] { return int(DefaultedInt16(ps, c.col, c.width, 4)); };
        // The two sentinel values choose which SxError number must be thrown; any other value must
        // be returned as is.
        auto check = [&](auto fn, int want, const char* what) {
            if (want == INT_MIN) {
                // Reaching ADD_FAILURE means the call returned when it should have thrown.
                try { fn(); ADD_FAILURE() << what << " col " << c.col; } catch (const SxError& e) { EXPECT_EQ(e.number(), ErrTypeMismatch) << what << c.col; }
            } else if (want == INT_MAX) {
                try { fn(); ADD_FAILURE() << what << " col " << c.col; } catch (const SxError& e) { EXPECT_EQ(e.number(), ErrOverflow) << what << c.col; }
            } else {
                EXPECT_EQ(fn(), want) << what << " col " << c.col;
            }
        };
        check(plain, c.plainWant, "plain");
        check(defaulted, c.defaultedWant, "defaulted");
    }
    // The same five columns that overflow 16 bits read as 99999 when the result has 32 bits.
    EXPECT_EQ(PlainInt32(ps, 11, 5), 99999);
    // Columns 21-24 hold "7.5 ", so a trailing blank inside the field does not stop the read.
    EXPECT_FLOAT_EQ(PlainSingle(ps, 21, 4), 7.5f);
    // Columns 3-5 are blank, so the default 2.5 comes back.
    EXPECT_FLOAT_EQ(DefaultedSingle(ps, 3, 3, 2.5f), 2.5f);
}

// A field holds a short name in its first 12 characters and a long name from character 13 on;
// which one comes back depends on which file exists in the folder and on the 32-bit flag.
TEST(FileNameField, ShortAndLongNames)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    // SHORT~1.BMP exists on its own, while both BOTH~1.BMP and "Both Long.bmp" exist, so the cases
    // can cover every mix of present and missing names.
    sxtest::WriteFile(folder + QStringLiteral("SHORT~1.BMP"), "x");
    sxtest::WriteFile(folder + QStringLiteral("Both Long.bmp"), "x");
    sxtest::WriteFile(folder + QStringLiteral("BOTH~1.BMP"), "x");
    struct Case { const char* field; bool is32; const char* want; } cases[] = {
        {"", false, ""},
        {"PIC.BMP     ", false, "PIC.BMP"},
        {"ABCDEFGH.BMP", false, "ABCDEFGH.BMP"},                 // exactly 12 after trimming: whole
        {"SHORT~1.BMP Long Name.bmp", false, "SHORT~1.BMP"},      // long missing, short present
        {"SHORT~1.BMP Long Name.bmp", true, "Long Name.bmp"},     // 32-bit lesson keeps the long name
        {"BOTH~1.BMP  Both Long.bmp", false, "Both Long.bmp"},    // long present
        {"NONE~1.BMP  Nowhere.bmp", false, "Nowhere.bmp"},        // neither: the long name
        {"  X.BMP     ", false, "X.BMP"},
        {"ABCDEFGHIJKLM", false, "M"},                           // 13 characters: from character 13
        {"SHORT~1.BMP ..\\..\\etc\\x", false, "SHORT~1.BMP"},  // a long name leaving the folder is not found
    };
    // Every field is resolved against the same folder, and the failing field is printed with the
    // mismatch.
    for (const auto& c : cases)
        EXPECT_EQ(ResolveFileNameField(QString::fromLatin1(c.field), folder, c.is32), QString::fromLatin1(c.want))
            << c.field;
}

// Tests of the keys that every object record carries, run on ObjectFixture.
class CommonKeys : public ObjectFixture {};

TEST_F(CommonKeys, RequiredKeysMissingOrUnreadableFailTheRecord)
{
    // Each of these keys must be present and readable, or Read_String throws.
    const QStringList required{QStringLiteral("PersistentBackground="), QStringLiteral("PersistentForeground="),
                               QStringLiteral("ObjectID="), QStringLiteral("ChangeAction=")};
    // Each required key is broken two ways: its line is replaced by an unrelated key, or its value
    // becomes "maybe", which is not a readable value.
    for (const QString& key : required) {
        for (const QString& bad : {QString(), QStringLiteral("maybe")}) {
            // Common(5, "P") gives a complete set of common key lines for ID 5, and only the line
            // of the key under test is then changed.
            QStringList lines = Common(5, QStringLiteral("P"));
            for (QString& l : lines)
                if (l.startsWith(key))
                    l = bad.isNull() ? QStringLiteral("Other=1") : key + bad;
            // The body ends with CR LF so that the last key still has a line end after its value,
            // which ReadKey needs.
            QString body = QStringLiteral("[IMAGEOBJECT]\r\n") + lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
            auto o = CreateObjectOfKind(KindImage);
            EXPECT_THROW(o->Read_String(body), SxError) << key << bad;
        }
    }
}

// Truth values read as -1 or 0, and the change keys count only when ChangeAction is true.
TEST_F(CommonKeys, ValuesAndChangeKeys)
{
    // Builds an image record from the given lines, reads it with CurrentList set to ACTION_LIST,
    // and returns the object.
    auto read = [&](const QStringList& lines) {
        auto o = CreateObjectOfKind(KindImage);
        QString body = QStringLiteral("[IMAGEOBJECT]\r\n") + lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        Engine().CurrentList = ACTION_LIST;
        o->Read_String(body);
        return o;
    };
    // "ChangeAction=False" leaves the change keys at 0 even when present.
    auto a = read({QStringLiteral("ObjectID=12"), QStringLiteral("ChangeAction=False"), QStringLiteral("ChangeID=4"),
                   QStringLiteral("OriginalID=9"), QStringLiteral("PersistentBackground=1"),
                   QStringLiteral("PersistentForeground=0"), QStringLiteral("ActionName=Logo"),
                   QStringLiteral("reference=Ref 1")});
    EXPECT_EQ(a->ID, 12);
    EXPECT_EQ(a->ChangeAction, 0);
    EXPECT_EQ(a->ChangeID, 0);
    EXPECT_EQ(a->OriginalID, 0);
    // "PersistentBackground=1" reads as -1, so any true value is stored as -1 rather than 1.
    EXPECT_EQ(a->PersistentBackground, -1);
    EXPECT_EQ(a->ActionName, QStringLiteral("Logo"));
    EXPECT_EQ(a->ReferencedAction, QStringLiteral("Ref 1"));
    // The action control's tag holds the object ID as text.
    EXPECT_EQ(a->ActionControl->Tag(), QStringLiteral("12"));
    EXPECT_FALSE(a->ActionControl->IsEnabledControl());

    // The lower-case "changeaction=TRUE" is still found and gives -1, and a response block in the
    // body ends up in Conditions.
    auto b = read({QStringLiteral("ObjectID=13"), QStringLiteral("changeaction=TRUE"), QStringLiteral("ChangeID=4"),
                   QStringLiteral("OriginalID=9"), QStringLiteral("PersistentBackground=False"),
                   QStringLiteral("PersistentForeground=-1"), QStringLiteral("[STARTRESPONSE]"),
                   QStringLiteral("FILTER=A"), QStringLiteral("[ENDRESPONSE]")});
    EXPECT_EQ(b->ChangeAction, -1);
    // ChangeID and OriginalID are kept now that ChangeAction is true.
    EXPECT_EQ(b->ChangeID, 4);
    EXPECT_EQ(b->OriginalID, 9);
    EXPECT_EQ(b->PersistentForeground, -1);
    EXPECT_TRUE(b->Conditions.contains(QStringLiteral("FILTER=A")));

    // A change action whose ChangeID is not a number cannot be read.
    EXPECT_THROW(read({QStringLiteral("ObjectID=14"), QStringLiteral("ChangeAction=1"), QStringLiteral("ChangeID=x"),
                       QStringLiteral("OriginalID=9"), QStringLiteral("PersistentBackground=0"),
                       QStringLiteral("PersistentForeground=0")}),
                 SxError);
    // A 16-bit-looking ID that needs 32 bits is fine; one beyond 32 bits overflows.
    EXPECT_EQ(read(Common(70000, QStringLiteral("Big")))->ID, 70000);
    // Common builds lines with ObjectID=0, which are then changed to a value too large for 32
    // bits.
    EXPECT_THROW(read(Common(0, QStringLiteral("X"), {}).replaceInStrings(QStringLiteral("ObjectID=0"),
                                                                        QStringLiteral("ObjectID=9999999999"))),
                 SxError);
}

TEST_F(CommonKeys, NonVisualKindsReadTheirRecords)
{
    Engine().CurrentList = ACTION_LIST;
    {
        PauseClass p;
        // "Key1" and "key2" differ in letter case yet both are read; the PropertyString puts type
        // 3 in column 1 and the duration and mode in the columns that follow.
        QString body = QStringLiteral("[PAUSEOBJECT]\r\nPropertyString=3     2.51\r\nKey1=A\r\nkey2=B\r\n"
                                      "ObjectID=40\r\nChangeAction=False\r\nActionName=Wait\r\n");
        p.Read_String(body);
        EXPECT_EQ(p.PauseType, 3);
        EXPECT_FLOAT_EQ(p.PauseDuration, 2.5f);
        EXPECT_EQ(p.PauseMode, 1);
        EXPECT_EQ(p.PauseKey1, QStringLiteral("A"));
        EXPECT_EQ(p.PauseKey2, QStringLiteral("B"));
        EXPECT_EQ(p.ActionType, KindPause);
        // A pause is not visual, so Visible() throws.
        EXPECT_THROW(p.Visible(), SxError);
    }
    {
        // Cleared first so that the flag the constructor sets can be seen.
        Engine().BackMarkerSeen = false;
        DividerClass d;
        EXPECT_TRUE(Engine().BackMarkerSeen);
        // FakeBackMarkerText builds a back-marker record with ID 99999, read as BackMarker -1 with
        // no loop and the fixed name "Back marker".
        QString body = FakeBackMarkerText(99999);
        d.Read_String(body);
        EXPECT_EQ(d.ID, 99999);
        EXPECT_EQ(d.BackMarker, -1);
        EXPECT_EQ(d.LoopStart, 0);
        EXPECT_EQ(d.LoopEnd, 0);
        EXPECT_EQ(d.LoopTimes, 0);
        EXPECT_EQ(d.ActionName, QStringLiteral("Back marker"));
        // Fixed widths split "102" into duration 10 and mode 2, so adjacent digits need no blank
        // between them; this second read also overwrites the earlier BackMarker of -1 with 0.
        QString loop = QStringLiteral("PropertyString=1      102   5 0-1 0\r\nObjectID=41\r\nChangeAction=False\r\n");
        d.Read_String(loop);
        EXPECT_EQ(d.LoopType, 1);
        EXPECT_FLOAT_EQ(d.LoopDuration, 10);
        EXPECT_EQ(d.LoopMode, 2);
        EXPECT_EQ(d.LoopTimes, 5);
        EXPECT_EQ(d.BackMarker, 0);
        EXPECT_EQ(d.LoopStart, -1);
    }
    {
        VisibleClass v;
        EXPECT_EQ(v.ChangeAction, -1);
        // Each hide-list entry is a ten-digit ID followed by a two-character flag: "0000001042-1"
        // is ID 1042 hidden (-1), and "0000000007 0" is ID 7 shown (0).
        QString body = FakeHideActionText(QStringLiteral("0000001042-10000000007 0"), 99998);
        v.Read_String(body);
        EXPECT_EQ(v.ID, 99998);
        EXPECT_EQ(v.ActionName, QStringLiteral("FakeVisibleAction"));
        ASSERT_EQ(v.UboundHidelist(), 2);
        EXPECT_EQ(v.GetHideListID(1), 1042);
        EXPECT_EQ(v.GetHideListHide(1), -1);
        EXPECT_EQ(v.GetHideListID(2), 7);
        EXPECT_EQ(v.GetHideListHide(2), 0);
        // The stray "X" after the first entry leaves the list empty, and the two entries from the
        // earlier read are gone as well.
        QString odd = FakeHideActionText(QStringLiteral("0000001042-1X"), 5);
        v.Read_String(odd);
        EXPECT_EQ(v.UboundHidelist(), 0);
    }
    {
        SpecialClass s;
        QString body = QStringLiteral("[SPECIALOBJECT]\r\nObjectID=50\r\nChangeAction=False\r\nSpecialType=0\r\n"
                                      "SpecialId= 12 \r\nCursorX=3\r\nCursorY=\r\nBlinkTime1=0.5\r\nPath=abc\r\n");
        s.Read_String(body);
        EXPECT_EQ(s.SpecialId, 12);
        EXPECT_EQ(s.CursorX, 3);
        EXPECT_EQ(s.CursorY, 0);
        EXPECT_EQ(s.SpecialExit, 3);
        EXPECT_FLOAT_EQ(s.BlinkTime1, 0.5f);
        EXPECT_EQ(s.Path, QStringLiteral("abc"));
        // SpecialId and SpecialType are read leniently: values that are not numbers give 0 instead
        // of throwing as the required common keys do.
        QString lenient = QStringLiteral("ObjectID=51\r\nChangeAction=False\r\nSpecialId=abc\r\nSpecialType=x\r\n");
        s.Read_String(lenient);
        EXPECT_EQ(s.SpecialId, 0);
        EXPECT_EQ(s.SpecialType, 0);
    }
    {
        VariableActionClass va;
        // The Expression value runs over several lines up to the [ENDOFEXPRESSSION] marker,
        // spelled with three S, and the CR LF before the marker is dropped.
        QString body = QStringLiteral("[VARIABLEOBJECT]\r\nObjectID=60\r\nExpressionNumber=2\r\nExpression=[12]=[12]+1\r\n"
                                      "[13]=\"a\"\r\n[ENDOFEXPRESSSION]\r\nChangeAction=False\r\n");
        va.Read_String(body);
        EXPECT_EQ(va.NumExpressions, 2);
        EXPECT_EQ(va.Expressions, QStringLiteral("[12]=[12]+1\r\n[13]=\"a\""));
        EXPECT_EQ(va.IsDisplayable, 0);
    }
}
