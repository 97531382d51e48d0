#pragma once
// Shared by the button tests: records of main and image buttons with every plain column
// filled, picture files in a lesson folder, and a recorder of the interactions raised.
#include "objects/ObjectFixture.h"

#include "engine/EngineTimers.h"
#include "engine/ListHandler.h"
#include "engine/Options.h"
#include "input/WindowEvents.h"
#include "objects/ButtonEvents.h"
#include "objects/ImageButtonClass.h"
#include "objects/MainButtonClass.h"
#include "objects/controls/PushButtonWidget.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <map>
#include <utility>

namespace buttontest {

// A PropertyString: each column (1-based) gets its text, padded with blanks to its width.
using Columns = std::map<int, std::pair<int, QString>>;
inline QString Fill(const Columns& cols, int length)
{
    QString s(length, u' ');
    for (const auto& [col, f] : cols) {
        const QString text = f.second.left(f.first).leftJustified(f.first, u' ');
        s.replace(col - 1, f.first, text);
    }
    return s;
}

// Every plain column of a main button with a plain value (the defaulted ones blank).
inline Columns MainColumns()
{
    return {
        {1, {6, "495"}},   {7, {6, "1440"}},  {13, {6, "720"}},  {19, {6, "1500"}}, {25, {1, "0"}},
        {26, {3, "0"}},    {29, {3, "0"}},    {32, {2, "0"}},    {34, {2, "0"}},    {36, {4, "10"}},
        {40, {2, "0"}},    {42, {2, "0"}},    {44, {10, "0"}},   {54, {1, "0"}},    {55, {10, "12632256"}},
        {65, {5, "0"}},    {70, {1, "0"}},    {71, {3, "0"}},    {74, {3, "0"}},    {77, {1, "1"}},
        {78, {10, "16777215"}}, {88, {10, "8421504"}}, {98, {2, "2"}}, {100, {2, "1"}}, {102, {3, "0"}},
        {105, {3, "0"}},   {108, {3, "0"}},   {111, {3, "0"}},   {114, {2, "0"}},   {116, {2, "0"}},
        {118, {5, "0"}},   {123, {5, "0"}},   {128, {2, "0"}},   {130, {1, "0"}},   {131, {3, "0"}},
        {134, {2, "0"}},   {136, {6, "0"}},   {142, {2, "0"}},   {144, {2, "0"}},   {146, {2, "0"}},
        {148, {2, "0"}},
    };
}
inline QString MainPS(const Columns& overrides = {})
{
    Columns c = MainColumns();
    for (const auto& [col, f] : overrides)
        c[col] = f;
    return Fill(c, 157);
}

inline Columns ImageColumns()
{
    return {
        {1, {3, "0"}},   {4, {3, "0"}},   {7, {3, "0"}},   {10, {1, "0"}},  {11, {3, "0"}},
        {14, {3, "0"}},  {17, {3, "0"}},  {20, {1, "0"}},  {21, {1, "0"}},  {22, {2, "0"}},
        {24, {2, "0"}},  {26, {1, "0"}},  {27, {2, "0"}},  {29, {10, "0"}}, {39, {6, "600"}},
        {45, {6, "300"}}, {51, {6, "450"}}, {57, {6, "900"}}, {63, {10, "0"}}, {73, {2, "0"}},
        {78, {3, "0"}},  {81, {10, "1"}}, {93, {2, "0"}},  {95, {2, "0"}},  {97, {1, "0"}},
        {98, {3, "0"}},  {101, {2, "0"}}, {103, {3, "0"}}, {106, {2, "0"}}, {108, {3, "0"}},
        {111, {2, "0"}}, {113, {2, "0"}}, {115, {6, "0"}},
    };
}
inline QString ImagePS(const Columns& overrides = {})
{
    Columns c = ImageColumns();
    for (const auto& [col, f] : overrides)
        c[col] = f;
    return Fill(c, 124);
}

// A record with the common keys; `ps` replaces the empty PropertyString.
inline QString ButtonRecord(const char* header, int id, const QString& ps, const QStringList& more)
{
    QStringList lines = objtest::Common(id, QStringLiteral("B") + QString::number(id), more);
    lines[0] = QStringLiteral("PropertyString=") + ps;
    return objtest::Rec(QString::fromLatin1(header), lines);
}
inline QString MainRecord(int id, const QString& ps, const QStringList& more = {})
{
    return ButtonRecord("[MAINBUTTONOBJECT]", id, ps, more);
}
inline QString ImageRecord(int id, const QString& ps, const QStringList& more = {})
{
    return ButtonRecord("[IMAGEBUTTONOBJECT]", id, ps, more);
}

struct Raised {
    QString key;
    int kind;
};

// The real lesson window, except that it notes the interactions the buttons raise
// instead of starting them, and notes the keys and mouse-overs handed to it.
struct ButtonWindow : sx::LessonWindowInput {
    QVector<Raised>* raised = nullptr; // the fixture's
    QVector<int> keys;
    QStringList overs;
    void Interaction(const QString& key, int16_t kind, const QString*) override { raised->append({key, kind}); }
    void ButtonKey(int qtKey, int) override { keys.append(qtKey); }
    void MouseOver(const QString& tag) override { overs.append(tag); }
};

class ButtonFixture : public objtest::ObjectFixture {
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        events = &objtest::StandIn<ButtonWindow>(sx::InstallWindowEvents);
        events->raised = &raised;
        sx::OptionList().Clear();
        sx::ClearLoopTable();
        ASSERT_TRUE(dir.isValid());
        sx::Settings().LessonFolder = dir.path() + u'/';
    }
    void TearDown() override
    {
        sx::StopEngineTimers();
        sx::StopButtonSound();
        sx::OptionList().Clear();
        sx::ClearLoopTable();
        ObjectFixture::TearDown();
    }
    // A picture file of one colour in the lesson folder.
    QString Picture(const QString& name, const QColor& colour, QSize size = QSize(20, 12))
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        EXPECT_TRUE(img.save(dir.filePath(name)));
        return name;
    }
    template <class T>
    std::shared_ptr<T> Get(int32_t id)
    {
        return std::dynamic_pointer_cast<T>(sx::ObjectList().itemById(id));
    }
    QTemporaryDir dir;
    QVector<Raised> raised;
    ButtonWindow* events = nullptr; // what the lesson window is handed
};

} // namespace buttontest
