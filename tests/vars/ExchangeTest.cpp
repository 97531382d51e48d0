// The exchange file for external programs: its name, place, permissions and content,
// the values read back, and names that must not leave their folder.
#include "VarsFixture.h"

#include "support/TestSupport.h"
#include "vars/UserVariables.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

using namespace sx;
using varstest::VarsTest;

namespace {

// Each test gets a temporary folder with windows/ as WindowsFolder and temp/ as TempPath. The
// clipboard is preset to a marker so a test can tell whether the export wrote the exchange name
// there.
class Exchange : public VarsTest {
protected:
    void SetUp() override
    {
        VarsTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        // The exchange file lives in the Windows folder, not in TempPath.
        folder_ = dir_.path() + QStringLiteral("/windows/");
        QDir().mkpath(folder_);
        Settings().WindowsFolder = folder_;
        Settings().TempPath = dir_.path() + QStringLiteral("/temp/");
        QDir().mkpath(Settings().TempPath);
        QGuiApplication::clipboard()->setText(kUntouched);
    }
    // The application's clipboard, where the export puts the exchange name.
    static QString Clipboard() { return QGuiApplication::clipboard()->text(); }
    const QString kUntouched = QStringLiteral("(clipboard before)");
    QStringList Lines(const QString& path) const
    {
        // Splits on CRLF and drops empty pieces, so a final line end adds no entry; the file is
        // read as UTF-8.
        return QString::fromUtf8(sxtest::ReadFile(path)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    QTemporaryDir dir_;
    QString folder_;
};

TEST_F(Exchange, ExportWritesEverySystemVariableForTheUserOnly)
{
    // RunUser names the file, so ANNE becomes ANNE.INI in the Windows folder.
    Settings().RunUser = QStringLiteral("ANNE");
    SetSystemValue(VarANSWER, VarValue::Text(QStringLiteral("B,C")));
    ExportVariables();
    const QString path = folder_ + QStringLiteral("ANNE.INI");
    ASSERT_TRUE(QFileInfo::exists(path));
    // The file must have no read or write bits for group or others.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                          QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    const QStringList lines = Lines(path);
    // One "[Variables]" header, then exactly one line per system variable.
    ASSERT_EQ(lines.size(), 1 + SystemVariableCount);
    EXPECT_EQ(lines[0], QStringLiteral("[Variables]"));
    // Each key missing from the section goes right after its header, so the keys written
    // in code order stand in reverse order.
    const auto line = [&](int code) { return lines[SystemVariableCount - code]; };
    EXPECT_EQ(line(VarANSWER), QStringLiteral("ANSWER=B,C"));
    // STARTTIME and DATE come from the fixture's fixed clock, the same clock that sets 09:05:30 in
    // the next test.
    EXPECT_EQ(line(VarSTARTTIME), QStringLiteral("STARTTIME=09:05"));
    EXPECT_EQ(line(VarDATE), QStringLiteral("DATE=13/12/2026"));
    EXPECT_EQ(line(VarOPTIONTIME), QStringLiteral("OPTIONTIME="));
    EXPECT_EQ(line(VarPERCENTSCORE), QStringLiteral("%SCORE=0"));
    EXPECT_EQ(Clipboard(), QStringLiteral("ANNE"));
    // The export leaves only the one file in the folder.
    EXPECT_EQ(QDir(folder_).entryList(QDir::Files), QStringList{QStringLiteral("ANNE.INI")});
}

TEST_F(Exchange, NameFromTheClockWhenNoUserIsNamed)
{
    // With no user, the name is the seconds since midnight padded on the right with zeros to eight
    // characters: 32730 becomes "32730000" and 5 becomes "50000000".
    EXPECT_EQ(ExchangeName(), QStringLiteral("32730000")); // 09:05:30 is 32730 seconds
    ExportVariables();
    EXPECT_TRUE(QFileInfo::exists(folder_ + QStringLiteral("32730000.INI")));
    EXPECT_EQ(Clipboard(), QStringLiteral("32730000"));
    clock_->advance(15 * 3600 * 1000 - 5 * 60 * 1000 - 25 * 1000); // 00:00:05 the next day
    EXPECT_EQ(ExchangeName(), QStringLiteral("50000000"));
    // 37 more seconds make 42 seconds after midnight, which gives "42000000".
    clock_->advance(37 * 1000);
    EXPECT_EQ(ExchangeName(), QStringLiteral("42000000"));
    // A name containing a dot gets no ".INI" added.
    Settings().RunUser = QStringLiteral("results.txt"); // a name with a dot is used as it is
    EXPECT_EQ(QFileInfo(ExchangeFilePath(ExchangeName())).fileName(), QStringLiteral("results.txt"));
}

TEST_F(Exchange, ImportReadsBackTheListedVariables)
{
    Settings().RunUser = QStringLiteral("ANNE");
    ExportVariables();
    const QString path = folder_ + QStringLiteral("ANNE.INI");
    QString text = QString::fromUtf8(sxtest::ReadFile(path));
    // The edits check reading back. The key "firstname" is found in lower case and its value keeps
    // its later '=' and spaces. SCORE and CORRECT are recomputed over the file's values, USERID is
    // not read, and a removed LASTNAME keeps its old value.
    text.replace(QStringLiteral("ANSWER=\r\n"), QStringLiteral("ANSWER=42\r\n"));
    text.replace(QStringLiteral("FIRSTNAME=TRAINEE"), QStringLiteral("firstname=Bob = Smith"));
    text.replace(QStringLiteral("SCORE=0\r\n"), QStringLiteral("SCORE=99\r\n"));
    text.replace(QStringLiteral("CORRECT=False"), QStringLiteral("CORRECT=junk"));
    text.replace(QStringLiteral("USERID=\r\n"), QStringLiteral("USERID=u1\r\n"));
    text.remove(QStringLiteral("LASTNAME=STUDENT\r\n"));
    sxtest::WriteFile(path, text.toUtf8());
    ImportVariables();
    EXPECT_EQ(SystemValue(VarANSWER).toText(), QStringLiteral("42"));
    EXPECT_EQ(SystemValue(VarFIRSTNAME).toText(), QStringLiteral("Bob = Smith"));
    EXPECT_EQ(SystemValue(VarLASTNAME).toText(), QStringLiteral("STUDENT")); // missing: kept
    EXPECT_EQ(SystemValue(VarSCORE).toText(), QStringLiteral("0"));          // computed
    EXPECT_EQ(SystemValue(VarCORRECT).toText(), QStringLiteral("False"));    // computed
    EXPECT_EQ(SystemValue(VarUSERID).toText(), QString());                   // not read back
    // A successful import deletes the exchange file.
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(Exchange, ImportUsesTheNameOfTheExport)
{
    ExportVariables();
    const QString path = folder_ + QStringLiteral("32730000.INI");
    QString text = QString::fromUtf8(sxtest::ReadFile(path));
    text.replace(QStringLiteral("HYPERTEXT=\r\n"), QStringLiteral("HYPERTEXT=link\r\n"));
    sxtest::WriteFile(path, text.toUtf8());
    // Although the clock moves 90 s, the import still finds 32730000.INI, so it reuses the name
    // chosen at export time.
    clock_->advance(90 * 1000); // the program ran for a while
    ImportVariables();
    EXPECT_EQ(SystemValue(VarHYPERTEXT).toText(), QStringLiteral("link"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(Exchange, ExistingFileKeepsItsOtherLines)
{
    Settings().RunUser = QStringLiteral("ANNE");
    const QString path = folder_ + QStringLiteral("ANNE.INI");
    // The section header is written in lower case with surrounding spaces and is still taken as
    // the Variables section. ANSWER is overwritten, while KEEP and EXTRA stay.
    sxtest::WriteFile(path, "[Other]\r\nKEEP=1\r\n  [variables] \r\nANSWER=old\r\nEXTRA=x\r\n");
    SetSystemValue(VarANSWER, VarValue::Text(QStringLiteral("new")));
    ExportVariables();
    const QStringList lines = Lines(path);
    EXPECT_EQ(lines[0], QStringLiteral("[Other]"));
    EXPECT_EQ(lines[1], QStringLiteral("KEEP=1"));
    EXPECT_TRUE(lines.contains(QStringLiteral("ANSWER=new")));
    EXPECT_FALSE(lines.contains(QStringLiteral("ANSWER=old")));
    EXPECT_TRUE(lines.contains(QStringLiteral("EXTRA=x")));
    // 2 lines of [Other], the header, one line per system variable, and the extra EXTRA line.
    EXPECT_EQ(lines.size(), 2 + 1 + SystemVariableCount + 1);
    // The permissions are narrowed even though the file already existed.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

TEST_F(Exchange, LineBreaksInValuesCannotAddEntries)
{
    Settings().RunUser = QStringLiteral("ANNE");
    // The value holds CRLF and LF breaks. Neither adds a line, and the import leaves FIRSTNAME and
    // LASTNAME at their defaults.
    SetSystemValue(VarANSWER, VarValue::Text(QStringLiteral("a\r\nFIRSTNAME=Eve\nLASTNAME=X")));
    ExportVariables();
    const QStringList lines = Lines(folder_ + QStringLiteral("ANNE.INI"));
    EXPECT_EQ(lines.size(), 1 + SystemVariableCount);
    ImportVariables();
    EXPECT_EQ(SystemValue(VarFIRSTNAME).toText(), QStringLiteral("TRAINEE"));
    EXPECT_EQ(SystemValue(VarLASTNAME).toText(), QStringLiteral("STUDENT"));
}

TEST_F(Exchange, NamesThatWouldLeaveTheFolderAreRefused)
{
    const QString outside = dir_.path() + QStringLiteral("/outside.INI");
    sxtest::WriteFile(outside, "untouched");
    // Parent steps with either separator, a subfolder, an absolute path, a drive prefix and ".."
    // each give exactly one error on export; the import is run for each name too.
    for (const char* user : {"../outside", "..\\outside", "sub/ANNE", "/tmp/ANNE", "C:ANNE", ".."}) {
        Settings().RunUser = QString::fromLatin1(user);
        errors.clear();
        ExportVariables();
        EXPECT_EQ(errors.size(), 1) << user;
        ImportVariables();
    }
    // A link planted under the exchange name that points outside is not followed.
    Settings().RunUser = QStringLiteral("LINKED");
    // The link into the exchange folder points at `outside`. The checks then show the target
    // unchanged, the clipboard still holding the marker, and the link itself left in place.
    ASSERT_TRUE(QFile::link(outside, folder_ + QStringLiteral("LINKED.INI")));
    ExportVariables();
    ImportVariables();
    EXPECT_EQ(sxtest::ReadFile(outside), QByteArray("untouched"));
    EXPECT_EQ(Clipboard(), kUntouched);
    // QDir::System is needed to list the symbolic link.
    EXPECT_EQ(QDir(folder_).entryList(QDir::Files | QDir::System), QStringList{QStringLiteral("LINKED.INI")});
}

TEST_F(Exchange, TheFolderIsTheWindowsFolder)
{
    const QString other = dir_.path() + QStringLiteral("/other/");
    QDir().mkpath(other);
    // Changing WindowsFolder alone moves the exchange file, and nothing is written to TempPath.
    Settings().WindowsFolder = other;
    Settings().RunUser = QStringLiteral("ANNE");
    ExportVariables();
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("ANNE.INI")));
    EXPECT_TRUE(QDir(Settings().TempPath).entryList(QDir::Files).isEmpty());
    ImportVariables();
    EXPECT_FALSE(QFileInfo::exists(other + QStringLiteral("ANNE.INI")));
}

} // namespace
