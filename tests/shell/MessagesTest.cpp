// Message texts and titles, with and without a translation file; reading and writing
// INI files.
#include "ShellFixture.h"

#include "display/Display.h"
#include "display/Overlap.h"
#include "platform/SxError.h"
#include "shell/Messages.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace {
// The inode number of a path; a file replaced by a rename gets a new one, while a file rewritten
// in place keeps its own.
ino_t Inode(const QString& p)
{
    struct stat st {};
    ::stat(QFile::encodeName(p).constData(), &st);
    return st.st_ino;
}
} // namespace

using namespace sx;
using sxtest::ShellTest;

namespace {
// kKeys[no] is the key of message no. Index 0 is outside the loop below, and message 17 has an
// empty key.
const char* const kKeys[] = {nullptr, "MSG_FILENOTFOUND", "MSG_APPNOTFOUND", "MSG_NOMEMORY",
                             "MSG_APPNOOPEN", "MSG_RESULTSERROR", "MSG_NOLESSON", "MSG_APPNOSTART",
                             "MSG_NOINTERACTION", "MSG_FORCEEXITLESSON", "MSG_TIMESUP", "MSG_RETEST",
                             "MSG_EXITLESSON", "MSG_NAVBUTTON", "MSG_256COLOUR", "MSG_FATAL",
                             "MSG_RESOURCENOTFOUND", "", "MSG_UNABLETODELETE", "MSG_SAVESETTING",
                             "MSG_MISSINGFOLDER", "MSG_MEDIAPLAYER"};
} // namespace

TEST_F(ShellTest, EveryMessageHasItsKeyAndText)
{
    // Messages run from 1 to 21, and 21 is the last entry of kKeys.
    for (int no = 1; no <= 21; ++no) {
        SCOPED_TRACE(no);
        EXPECT_EQ(MessageKey(no), QString::fromLatin1(kKeys[no]));
        EXPECT_FALSE(MessageEnglish(no).isEmpty());
    }
    EXPECT_EQ(MessageEnglish(6), "Unable to open the lesson.  If the lesson is on CD-ROM, please make sure "
                                 "that the CD-ROM is inserted in the drive.");
    EXPECT_EQ(MessageEnglish(7), "Unable to start ");
    // MessageEnglish gives the raw text with its "||"; a translated text shows "||" turned into
    // CRLF by ComposeMessage.
    EXPECT_EQ(MessageEnglish(15), "An unexpected error has occurred||Please inform Halvorine.");
}

TEST_F(ShellTest, MessageTextsWithoutTranslation)
{
    // title is an MSGT_ constant, 0, or a given string; boxTitle is the title expected on the box.
    struct Case {
        int no;
        MessageTitle title;
        const char* text;
        const char* boxTitle;
    } cases[] = {
        {9, MessageTitle(MSGT_WARNING), "Too many questions incorrect.\r\nPlease see your instructor.", "Warning"},
        {10, MessageTitle(MSGT_INFORMATION), "The timelimit has expired.\r\nThis lesson will now end.", "Information"},
        {11, MessageTitle(MSGT_EXITLESSON), "Retest lesson?", "Exit this SORVEX lesson?"},
        {12, MessageTitle(MSGT_FILEERROR), "Do you want to exit?", "File Error"},
        {12, MessageTitle(MSGT_LESSONFILE), "Do you want to exit?", "DEMO.svx"},
        {12, MessageTitle(0), "Do you want to exit?", ""},
        {12, MessageTitle(QStringLiteral("given text")), "Do you want to exit?", ""},
        {6, MessageTitle(QStringLiteral("/l/DEMO.svx")),
         "Unable to open the lesson.  If the lesson is on CD-ROM, please make sure that the CD-ROM is "
         "inserted in the drive.", "/l/DEMO.svx"},
        {7, MessageTitle(QStringLiteral("xterm")), "Unable to start ", "xterm"},
        {20, MessageTitle(QStringLiteral("TempPath")), "Missing SORVEX32 folder.  Please reinstall.", "TempPath"},
        {17, MessageTitle(MSGT_WARNING),
         "This lesson requires a larger display resolution.  Please set your display height and width to a "
         "larger number of pixels or, if you are using large fonts, change to small fonts.", "Warning"},
    };
    // MSGT_LESSONFILE uses LessonFile as the title. For message 12, title 0 and a given string
    // both give an empty title, yet messages 6, 7 and 20 take the given string as their title.
    Settings().LessonFile = "DEMO.svx";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.no);
        // Only composes the text and title; no box is shown and nothing is recorded in boxes.
        const MessageBoxText box = ComposeMessage(c.no, c.title);
        EXPECT_EQ(box.text, QString::fromUtf8(c.text));
        EXPECT_EQ(box.title, QString::fromUtf8(c.boxTitle));
    }
    // Message 14 is long, so only its start and its end are checked.
    const MessageBoxText colour = ComposeMessage(14, MSGT_WARNING);
    EXPECT_TRUE(colour.text.startsWith("This lesson was designed for high colour or true colour display.\r\n"
                                       "You are currenting running in 256 colour mode.  Please change"));
    EXPECT_TRUE(colour.text.endsWith("the lesson will run slower.\r\n\r\nDo you wish to exit the lesson now?"));
}

TEST_F(ShellTest, ErrorMessagesTakeTheErrorAsTitleOrText)
{
    const SxError err(ErrOutOfMemory);
    // Messages 5 and 15 take the error's description and number as the title, whether the given
    // title was MSGT_WARNING or 0.
    EXPECT_EQ(ComposeMessage(5, MessageTitle(MSGT_WARNING), &err).title, "Out of memory 7");
    EXPECT_EQ(ComposeMessage(15, MessageTitle(0), &err).title, "Out of memory 7");
    // Message 21 instead appends "Error = number.  description" to its text and keeps the given
    // title.
    const MessageBoxText media = ComposeMessage(21, MessageTitle(MSGT_WARNING), &err);
    EXPECT_TRUE(media.text.endsWith("DCOM95 upgrade installed.\r\nError = 7.  Out of memory"));
    EXPECT_EQ(media.title, "Warning");
}

TEST_F(ShellTest, TranslationFileReplacesTextsAndTitles)
{
    // PARSER.INI in the Windows folder holds the translations: MSG_ keys for texts, MSGT_ keys for
    // titles, and [Variables] for variable names.
    sxtest::WriteFile(Settings().WindowsFolder + "PARSER.INI",
                      "[Translation]\r\n"
                      "MSG_RETEST=Nochmals?\r\n"
                      "MSG_FORCEEXITLESSON=Zu viele Fehler.||Bitte fragen Sie Ihren Lehrer.\r\n"
                      "MSGT_WARNING=Warnung\r\n"
                      "MSG_TIMESUP =Zeit ist um\r\n"
                      "\r\n"
                      "[Variables]\r\n"
                      "VORNAME=FIRSTNAME\r\n");
    EXPECT_EQ(ComposeMessage(11, MSGT_WARNING).text, "Nochmals?");
    EXPECT_EQ(ComposeMessage(11, MSGT_WARNING).title, "Warnung");
    // A "||" in a translated text becomes CRLF.
    EXPECT_EQ(ComposeMessage(9, 0).text, "Zu viele Fehler.\r\nBitte fragen Sie Ihren Lehrer.");
    // A space before "=" is part of the key: not found.
    EXPECT_EQ(ComposeMessage(10, 0).text, "The timelimit has expired.\r\nThis lesson will now end.");
    // A title with no translation keeps its English.
    EXPECT_EQ(ComposeMessage(12, MSGT_INFORMATION).title, "Information");

    // Translation counts as present only through MSG_FILENOTFOUND; variable names follow it.
    EXPECT_FALSE(ReadTranslationPresent());
    // TranslateVariableName follows this flag in Settings. It is false here, so VORNAME comes back
    // unchanged even though [Variables] maps it.
    Settings().TranslationPresent = ReadTranslationPresent();
    EXPECT_EQ(TranslateVariableName("VORNAME"), "VORNAME");
    sxtest::WriteFile(Settings().WindowsFolder + "PARSER.INI",
                      "[Translation]\r\nMSG_FILENOTFOUND=Speicher\r\n[Variables]\r\nVORNAME=FIRSTNAME\r\n");
    EXPECT_TRUE(ReadTranslationPresent());
    Settings().TranslationPresent = true;
    // Lookups ignore case, so vorname finds VORNAME; names not listed under [Variables] come back
    // as given.
    EXPECT_EQ(TranslateVariableName("vorname"), "FIRSTNAME");
    EXPECT_EQ(TranslateVariableName("SCORE"), "SCORE");
}

TEST_F(ShellTest, ShowMessageUsesButtonsIconAndAnswer)
{
    answers.push_back(MsgAnswer::Yes);
    // Buttons and icon are added together as flags, and the MSGT_WARNING title becomes "Warning".
    EXPECT_EQ(ShowMessage(14, MB_YESNO + MB_ICONEXCLAMATION, MSGT_WARNING), IDYES);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(boxes[0].title, "Warning");
    // A frozen picture over the lesson window goes before the box.
    FreezeScreen();
    // No reply is left in the queue, so this box gets No; showing it also unfreezes the screen.
    EXPECT_EQ(ShowMessage(12, MB_YESNO + MB_ICONQUESTION, MSGT_EXITLESSON), IDNO);
    EXPECT_FALSE(DisplayState().ScreenFrozen);
    EXPECT_EQ(boxes[1].icon, MsgIcon::Question);
}

TEST_F(ShellTest, IniFileNames)
{
    const QString w = Settings().WindowsFolder;
    // A bare name gets .INI and the Windows folder; a name with its own extension keeps it; a full
    // path gets .INI and keeps its own folder.
    EXPECT_EQ(IniFilePath("PARSER"), w + "PARSER.INI");
    EXPECT_EQ(IniFilePath("EXCH.TXT"), w + "EXCH.TXT");
    EXPECT_EQ(IniFilePath("/a/b/RUN"), "/a/b/RUN.INI");
    // With the setting empty, WindowsFolder falls back to a path ending in /SORVEX32/.
    Settings().WindowsFolder.clear();
    EXPECT_TRUE(WindowsFolder().endsWith("/SORVEX32/"));
}

TEST_F(ShellTest, ReadIniValueTable)
{
    const QString file = root + "T.INI";
    sxtest::WriteFile(file,
                      "; comment\r\n"           // 1
                      "  [Alpha]  \r\n"          // 2
                      "one=1\r\n"               // 3
                      "Two= spaced = value \r\n" // 4
                      "\r\n"                    // 5
                      "orphan=9\r\n"            // 6
                      "[Beta]\r\n"              // 7
                      "one=beta\r\n"            // 8
                      "[ALPHA]\r\n"             // 9
                      "three=3\r\n"             // 10
                      " four=4\r\n"             // 11
                      "five =5\r\n"             // 12
                      "empty=\r\n");            // 13
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        int sectionLine;
        int keyLine;
    } cases[] = {
        {"Alpha", "one", "1", 2, 3},
        {"alpha", "TWO", " spaced = value ", 2, 4},
        {" Alpha ", " one ", "1", 2, 3},
        {"Alpha", "orphan", "default", 9, 0},  // after the blank line: outside the section
        {"Alpha", "three", "3", 9, 10},        // the second header of the section
        {"Alpha", "four", "default", 9, 0},    // a key must start its line
        {"Alpha", "five", "default", 9, 0},    // and be followed directly by "="
        {"Alpha", "empty", "", 9, 13},
        {"Beta", "one", "beta", 7, 8},
        {"Gamma", "one", "default", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        // Both start at -1, so that the 0s expected for Gamma show that ReadIniValue writes them
        // even when nothing is found.
        int sl = -1, kl = -1;
        // Section and key are trimmed and matched without case, while the value keeps its spaces
        // and any "=" after the first.
        EXPECT_EQ(ReadIniValue(file, QString::fromUtf8(c.section), QString::fromUtf8(c.key), "default", &sl, &kl),
                  QString::fromUtf8(c.value));
        EXPECT_EQ(sl, c.sectionLine);
        EXPECT_EQ(kl, c.keyLine);
    }
    // A missing file gives the default.
    EXPECT_EQ(ReadIniValue(root + "missing.INI", "A", "B", "dflt"), "dflt");
    // LF-only files and a header repeated right after its own run.
    sxtest::WriteFile(root + "LF.INI", "[S]\na=1\n[S]\nb=2\n");
    EXPECT_EQ(ReadIniValue(root + "LF.INI", "S", "a", "-"), "1");
    EXPECT_EQ(ReadIniValue(root + "LF.INI", "S", "b", "-"), "2");
}

TEST_F(ShellTest, WriteIniValueTable)
{
    const QString file = root + "W.INI";
    // A new file: the two lines.
    ASSERT_TRUE(WriteIniValue(file, "Variables", "SCORE", "7"));
    EXPECT_EQ(sxtest::ReadFile(file), "[Variables]\r\nSCORE=7\r\n");
    // A file without the section: appended.
    sxtest::WriteFile(file, "[Other]\r\nx=1");
    ASSERT_TRUE(WriteIniValue(file, "Variables", "SCORE", "7"));
    EXPECT_EQ(sxtest::ReadFile(file), "[Other]\r\nx=1\r\n[Variables]\r\nSCORE=7\r\n");
    // The section exists: a new key goes right after the header, the rest unchanged.
    sxtest::WriteFile(file, "top=0\r\n[Other]\r\nx=1\r\n[variables]\r\nA=1\r\nB=2\r\n\r\n[Z]\r\nz=9\r\n");
    ASSERT_TRUE(WriteIniValue(file, "Variables", "NEW", "n"));
    EXPECT_EQ(sxtest::ReadFile(file),
              "top=0\r\n[Other]\r\nx=1\r\n[variables]\r\nNEW=n\r\nA=1\r\nB=2\r\n\r\n[Z]\r\nz=9\r\n");
    // An existing key (any case) is replaced where it stands.
    ASSERT_TRUE(WriteIniValue(file, "VARIABLES", "a", "changed=yes"));
    EXPECT_EQ(sxtest::ReadFile(file),
              "top=0\r\n[Other]\r\nx=1\r\n[variables]\r\nNEW=n\r\na=changed=yes\r\nB=2\r\n\r\n[Z]\r\nz=9\r\n");
    EXPECT_EQ(ReadIniValue(file, "Variables", "A", "-"), "changed=yes");
    // A key of the same name in another section is left alone.
    ASSERT_TRUE(WriteIniValue(file, "Z", "x", "zz"));
    EXPECT_EQ(ReadIniValue(file, "Other", "x", "-"), "1");
    EXPECT_EQ(ReadIniValue(file, "Z", "x", "-"), "zz");
    // Nothing is left beside the file.
    EXPECT_EQ(QDir(root).entryList({"W*"}, QDir::Files), QStringList{"W.INI"});
    // Successful writes show no message box.
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ShellTest, WriteIniValueReplacesTheFileWholeOrNotAtAll)
{
    const QString file = root + "K.INI";
    sxtest::WriteFile(file, "[S]\r\na=1\r\n");
    // Taken before the write, to compare with the inode afterwards.
    const auto inode = Inode(file);
    // The file is replaced by a rename, not rewritten in place (a crash mid-write
    // never leaves a half file): it is a new inode.
    ASSERT_TRUE(WriteIniValue(file, "S", "a", "2"));
    EXPECT_NE(Inode(file), inode);
    EXPECT_EQ(sxtest::ReadFile(file), "[S]\r\na=2\r\n");
    // A file that cannot be replaced (its name is taken by a folder): false, nothing shown.
    QDir().mkpath(root + "D.INI");
    // Writing over a folder fails quietly, returning false without a box.
    EXPECT_FALSE(WriteIniValue(root + "D.INI", "S", "a", "1"));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ShellTest, WriteIniValueMakesTheWindowsFolder)
{
    // This folder does not exist yet; WriteIniValue creates it, then writes EXCHANGE.INI inside
    // it.
    Settings().WindowsFolder = root + "new/win/";
    ASSERT_TRUE(WriteIniValue("EXCHANGE", "Variables", "SCORE", "3"));
    // The bare name resolves as IniFilePath does, to EXCHANGE.INI in the new folder.
    EXPECT_EQ(ReadIniValue("EXCHANGE", "Variables", "SCORE", "-"), "3");
    EXPECT_TRUE(QFileInfo::exists(root + "new/win/EXCHANGE.INI"));
}
