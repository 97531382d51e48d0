// OpenLesson in-process on lessons built and packed by lessonkit: folders, packages,
// the stale copy in TempPath, a package naming a web address, failures.
#include "ZipMaker.h"

#include "data/LessonStore.h"
#include "data/Outline.h"
#include "data/Packages.h"
#include "data/StoreRead.h"
#include "diag/Logs.h"
#include "platform/Services.h"
#include "shell/PlayerSettings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sx;

namespace {

class Boxes : public MessagePresenter {
public:
    explicit Boxes(QStringList* log) : log_(log) {}
    MsgAnswer show(const QString& text, const QString& title, MsgButtons, MsgIcon) override
    {
        log_->append(title + u'|' + text);
        return MsgAnswer::Ok;
    }
private:
    QStringList* log_;
};

class OpenLessonTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static QTemporaryDir dir;
        built = dir.path() + "/";
        QByteArray err;
        const QString demo = sxtest::SourceDir() + "/examples/demo/demo.json";
        ASSERT_EQ(sxtest::RunLessonkit({"build", demo, built + "folder"}, nullptr, &err), 0) << err.constData();
        ASSERT_EQ(sxtest::RunLessonkit({"pack", demo, built + "DEMO.ZIP"}, nullptr, &err), 0) << err.constData();
    }
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path() + "/";
        ResetSettings();
        Settings().TempPath = root + "TEMP/";
        QDir().mkpath(Settings().TempPath);
        old = Services::setMessages(std::make_unique<Boxes>(&boxes));
        SetStoreReaderPath(QFileInfo(sxtest::LessonkitPath()).absolutePath() + "/sorvex-storeread");
        CloseLessonStore();
        Outline().clear();
        InstallWeb(std::make_unique<WebLessons>()); // as WirePlayer does: not built yet
    }
    void TearDown() override
    {
        CloseLessonStore();
        Services::setMessages(std::move(old));
        InstallWeb(nullptr);
        ResetSettings();
    }
    // Copies the built lesson folder's files into `dir`, renamed with `base`.
    void CopyLesson(const QString& dir, const QString& base)
    {
        QDir().mkpath(dir);
        ASSERT_TRUE(QFile::copy(built + "folder/DEMO.svx", dir + base + ".svx"));
        ASSERT_TRUE(QFile::copy(built + "folder/DEMO.mdb", dir + base + ".mdb"));
    }

    static inline QString built;
    QTemporaryDir tmp;
    QString root;
    QStringList boxes;
    std::unique_ptr<MessagePresenter> old;
};

} // namespace

TEST_F(OpenLessonTest, FromAFolderWhateverTheCaseOfTheName)
{
    ASSERT_TRUE(OpenLesson(built + "folder/", "demo.SVX"));
    EXPECT_EQ(Settings().LessonFolder, built + "folder/");
    EXPECT_EQ(Settings().LessonFile, "demo.SVX");
    EXPECT_EQ(Settings().LessonName, "demo");
    EXPECT_GT(Outline().count(), 1);
    ASSERT_NE(Store(), nullptr);
    EXPECT_EQ(GetPreference("PassRate", "100"), "50");
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(OpenLessonTest, FromAPackageUnderAnyNameItsOutlineEntryNamesTheLesson)
{
    // COURSE.ZIP holding INTRO.SVX and INTRO.mdb in a sub-folder.
    ASSERT_TRUE(sxtest::MakeZip(root + "COURSE.ZIP",
                                {{"course/INTRO.SVX", sxtest::ReadFile(built + "folder/DEMO.svx")},
                                 {"course/INTRO.mdb", sxtest::ReadFile(built + "folder/DEMO.mdb")},
                                 {"course/PIC.BMP", "p"}}));
    ASSERT_TRUE(OpenLesson(root, "COURSE.ZIP"));
    EXPECT_EQ(Settings().LessonFile, "INTRO.SVX");
    EXPECT_EQ(Settings().LessonName, "INTRO");
    EXPECT_EQ(Settings().LessonFolder, Settings().TempPath);
    EXPECT_TRUE(QFileInfo::exists(Settings().TempPath + "PIC.BMP"));
    ASSERT_NE(Store(), nullptr);
    EXPECT_TRUE(boxes.isEmpty());

    // lessonkit's own package.
    CloseLessonStore();
    ASSERT_TRUE(OpenLesson(built, "DEMO.ZIP"));
    EXPECT_EQ(Settings().LessonFile, "DEMO.svx");
    EXPECT_NE(Store(), nullptr);
}

TEST_F(OpenLessonTest, StaleCopyGoesButNeverTheLessonBeingOpened)
{
    // A lesson that lives in TempPath itself.
    CopyLesson(Settings().TempPath, "HERE");
    ASSERT_TRUE(OpenLesson(Settings().TempPath, "HERE.svx"));
    EXPECT_TRUE(QFileInfo::exists(Settings().TempPath + "HERE.svx"));

    // A package in TempPath whose own name is that of its outline entry.
    CloseLessonStore();
    ASSERT_TRUE(sxtest::MakeZip(root + "x.zip", {{"SAME.SVX", sxtest::ReadFile(built + "folder/DEMO.svx")},
                                                 {"SAME.mdb", sxtest::ReadFile(built + "folder/DEMO.mdb")}}));
    QDir().mkpath(root + "pk");
    ASSERT_TRUE(QFile::copy(root + "x.zip", root + "pk/SAME.SVX"));
    ASSERT_TRUE(OpenLesson(root + "pk/", "SAME.SVX"));
    EXPECT_TRUE(IsPackage(root + "pk/SAME.SVX"));

    // A copy of another lesson's outline left in TempPath by an earlier run goes.
    CloseLessonStore();
    sxtest::WriteFile(Settings().TempPath + "DEMO.svx", "stale");
    ASSERT_TRUE(OpenLesson(built + "folder/", "DEMO.svx"));
    EXPECT_FALSE(QFileInfo::exists(Settings().TempPath + "DEMO.svx"));
}

TEST_F(OpenLessonTest, FailuresShowMessageSixWithTheAttemptedLocation)
{
    EXPECT_FALSE(OpenLesson(root, "MISSING.svx"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(root + "MISSING.svx|Unable to open the lesson."));

    // A file name that is not a plain name.
    boxes.clear();
    EXPECT_FALSE(OpenLesson(built + "folder/", "../folder/DEMO.svx"));
    ASSERT_EQ(boxes.size(), 1);

    // A package refused as a bomb.
    boxes.clear();
    PackageLimits lim;
    lim.maxEntries = 1;
    SetPackageLimits(lim);
    EXPECT_FALSE(OpenLesson(built, "DEMO.ZIP"));
    SetPackageLimits(PackageLimits{});
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(built + "DEMO.svx|"));

    // An outline without its store: message 15 from the store, then message 6.
    boxes.clear();
    QDir().mkpath(root + "nostore");
    ASSERT_TRUE(QFile::copy(built + "folder/DEMO.svx", root + "nostore/DEMO.svx"));
    EXPECT_FALSE(OpenLesson(root + "nostore/", "DEMO.svx"));
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].contains("Please inform Halvorine."));
    EXPECT_TRUE(boxes[1].startsWith(root + "nostore/DEMO.svx|Unable to open the lesson."));
}

TEST_F(OpenLessonTest, APackageNamingAWebAddressGoesToTheWeb)
{
    ASSERT_TRUE(sxtest::MakeZip(root + "W.ZIP", {{"INTRO.SVX", sxtest::ReadFile(built + "folder/DEMO.svx")},
                                                 {"INTRO.mdb", sxtest::ReadFile(built + "folder/DEMO.mdb")},
                                                 {"INTRO.WEB", "[WebAddress]\r\nAddress=http://h/l/INTRO.svx\r\n"}}));
    // Without the web half: a clean failure, titled with the web location; the error
    // log says that web lessons are not built yet.
    QStringList logged;
    const int listener = AddLogListener([&](const LogEvent& e) {
        if (e.kind == LogEvent::Error)
            logged << e.proc + " " + QString::number(e.number) + " " + e.text;
    });
    EXPECT_FALSE(OpenLesson(root, "W.ZIP"));
    RemoveLogListener(listener);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("http://h/l/INTRO.SVX|Unable to open the lesson.")) << boxes[0].toStdString();
    EXPECT_EQ(logged, (QStringList{"Not built 438 Web lessons is not built yet",
                                   "OpenLesson 53 Web lessons are not available"}));

    // Through a stand-in web half: the version file is fetched; the package (already
    // unpacked) is not fetched again, and is played from TempPath.
    boxes.clear();
    QStringList calls;
    class RecordingWeb : public WebLessons {
    public:
        RecordingWeb(QStringList& calls, const QString& root) : calls_(calls), root_(root) {}
        bool Available() override { return true; }
        void SetLessonAddress(const QString& a) override { calls_ << "address " + a; }
        void AddToDownloadList(const QString& n) override { calls_ << "add " + n; }
        QString GetResource(const QString& n) override
        {
            calls_ << "get " + n;
            if (n == "INTRO.ver") {
                sxtest::WriteFile(root_ + "cache/INTRO.ver", "[Version]\r\nDate=\r\n");
                return root_ + "cache/INTRO.ver";
            }
            return root_ + "W.ZIP";
        }
    private:
        QStringList& calls_;
        QString root_;
    };
    InstallWeb(std::make_unique<RecordingWeb>(calls, root));
    ASSERT_TRUE(OpenLesson(root, "W.ZIP")) << boxes.join("\n").toStdString();
    EXPECT_EQ(Settings().LessonFolder, Settings().TempPath);
    EXPECT_EQ(calls, (QStringList{"address http://h/l/", "add INTRO.ver", "get INTRO.ver"}))
        << calls.join(", ").toStdString();
}
