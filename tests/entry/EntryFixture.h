/*
 * Builds the lesson records and the live lesson window that the entry tests load them into. Ps
 * writes fixed-width values into a blank PropertyString by 1-based column. FieldPs and BoxPs fill
 * the column layouts of field-text and box records, and CommonKeys adds the keys every record
 * carries before objtest::Rec frames the record under its section header. EntryFixture resets the
 * engine, settings and object list, installs a real window input and redisplay, and registers a
 * fresh SorvexForm as the lesson window. Load must set the list code before parsing so that
 * records land in that list; Obj, Field and Box then cast back the parsed objects and their
 * controls.
 */
#pragma once
// Shared by the entry tests: a real lesson window (SorvexForm) with its controls, and
// builders of field-text, check-box and radio-button records.
#include "objects/ObjectFixture.h"

#include "display/Redisplay.h"
#include "input/WindowEvents.h"
#include "objects/CheckBoxClass.h"
#include "objects/FieldTextClass.h"
#include "objects/PendingFeatures.h"
#include "objects/RadioButtonClass.h"
#include "objects/controls/EntryControls.h"
#include "shell/Forms.h"
#include "vars/Variables.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <map>

namespace entrytest {

// A PropertyString of `length` blanks with the given fields written from their
// 1-based columns.
inline QString Ps(int length, const std::map<int, QString>& fields)
{
    // Example: Ps(8, {{3, "ab"}}) gives two blanks, "ab" and four blanks. The map writes fields in
    // ascending column order, so a field running into the next one is overwritten by it.
    QString ps(length, u' ');
    for (const auto& [col, text] : fields)
        ps.replace(col - 1, text.size(), text);
    return ps;
}

// Every plain column of a field-text record at 0, then the given overrides.
// Columns: {column, width}.
inline QString FieldPs(std::map<int, QString> over = {})
{
    // Only the first number of each pair is used here: "0" goes at the start column, and blanks
    // pad the rest of the width.
    static const int cols[][2] = {
        {1, 10}, {11, 3}, {14, 10}, {24, 10}, {34, 3}, {37, 1}, {38, 10}, {48, 10}, {58, 3}, {61, 1},
        {62, 6}, {68, 6}, {74, 6}, {80, 6}, {86, 10}, {96, 10}, {106, 2}, {108, 2}, {110, 2}, {112, 6},
        {118, 2}, {120, 2}, {122, 2}, {124, 2}, {126, 1}, {127, 2}, {129, 1}, {130, 1}, {131, 2}, {133, 2},
        {135, 3}, {138, 1}, {139, 2}, {141, 2}, {143, 2}, {145, 2},
    };
    std::map<int, QString> all;
    for (const auto& c : cols)
        all[c[0]] = QStringLiteral("0");
    // Column 112 is the font size, as the tests read it, and it starts at 10 rather than 0.
    all[112] = QStringLiteral("10");
    for (auto& [k, v] : over)
        all[k] = v;
    // The string is 155 wide, so columns beyond the last listed one (147, 152) can still be
    // written by tests.
    return Ps(155, all);
}

// A check box / radio button PropertyString: height, left, top, width, back and fore
// colours, bold, italic, underline, size, pointer, GenerateResponse, WaitUntilComplete.
struct BoxCols {
    // Geometry is in the same units the objects report through oLeft and the others; the defaults
    // give a 2400 × 300 box at (1500, 900).
    int height = 300, left = 1500, top = 900, width = 2400;
    long long back = 0xFFFFFF, fore = 0;
    QString bold = QStringLiteral("0"), italic = QStringLiteral("0"), underline = QStringLiteral("0");
    int size = 10, pointer = 0;
    QString generate = QStringLiteral("0");
    int wait = -1;
    QString leave; // column 63, blank by default
};
inline QString BoxPs(const BoxCols& b)
{
    // Geometry and the size and pointer take 6 columns each, the colours 10, and the flags,
    // generate, wait and leave 2.
    return Ps(65, {{1, QString::number(b.height)},
                   {7, QString::number(b.left)},
                   {13, QString::number(b.top)},
                   {19, QString::number(b.width)},
                   {25, QString::number(b.back)},
                   {35, QString::number(b.fore)},
                   {45, b.bold},
                   {47, b.italic},
                   {49, b.underline},
                   {51, QString::number(b.size)},
                   {57, QString::number(b.pointer)},
                   {59, b.generate},
                   {61, QString::number(b.wait)},
                   {63, b.leave}});
}

inline QStringList CommonKeys(int id, const QString& name, const QString& ps, bool change = false, int original = 0)
{
    // Every record carries these keys, whatever its kind.
    QStringList l{QStringLiteral("PropertyString=") + ps, QStringLiteral("ActionName=") + name,
                  QStringLiteral("Reference="), QStringLiteral("PersistentBackground=False"),
                  QStringLiteral("PersistentForeground=False"), QStringLiteral("ObjectID=") + QString::number(id),
                  QStringLiteral("ChangeAction=") + (change ? QStringLiteral("True") : QStringLiteral("False")),
                  QStringLiteral("Tag=")};
    // Change records also name the object they act on through OriginalID.
    if (change)
        l << QStringLiteral("ChangeID=1") << QStringLiteral("OriginalID=") + QString::number(original);
    return l;
}

inline QString FieldRecord(int id, const QString& name, const QString& ps, const QStringList& keys)
{
    return objtest::Rec(QStringLiteral("[FIELDTEXTOBJECT]"), CommonKeys(id, name, ps) + keys);
}
inline QString CheckBoxRecord(int id, const QString& name, const BoxCols& b, const QStringList& keys,
                              bool change = false, int original = 0)
{
    return objtest::Rec(QStringLiteral("[CHECKBOXOBJECT]"), CommonKeys(id, name, BoxPs(b), change, original) + keys);
}
inline QString RadioRecord(int id, const QString& name, const BoxCols& b, const QStringList& keys,
                           bool change = false, int original = 0)
{
    return objtest::Rec(QStringLiteral("[RADIOBUTTONOBJECT]"), CommonKeys(id, name, BoxPs(b), change, original) + keys);
}

class EntryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Engine, settings and object list are reset first, so no state from an earlier test leaks
        // in.
        sx::ResetEngine();
        sx::ResetSettings();
        sx::ResetObjectList();
        // The fields and boxes reach the real lesson window and display, as the wiring
        // connects them.
        sx::InstallWindowEvents(std::make_unique<sx::LessonWindowInput>());
        sx::InstallRedisplay(std::make_unique<sx::ScreenRedisplay>());
        sx::SetTwipsPerPixel(15);
        sx::BuildVariableTable();
        form = std::make_unique<sx::SorvexForm>();
        form->resize(800, 600);
        sx::SetKeyPreview(true, false);
        // The form is registered both as the lesson form and as the lesson window.
        sx::Forms().lesson = form.get();
        sx::SetLessonWindow(form.get());
    }
    void TearDown() override
    {
        // The object list is cleared before the handlers and the window are removed and before the
        // form is destroyed.
        sx::ResetObjectList();
        sx::InstallWindowEvents(nullptr);
        sx::InstallRedisplay(nullptr);
        sx::InstallTips(nullptr);
        sx::SetControlEventHandler({});
        sx::SetLessonWindow(nullptr);
        sx::Forms().lesson = nullptr;
        sx::ClearVariableTable();
        form.reset();
    }
    // Reads a list text into a list code; answers the objects in order.
    void Load(int list, const QString& text)
    {
        // ParseIntoList files records into Engine().CurrentList, so the list code must be set
        // before parsing.
        sx::Engine().CurrentList = static_cast<int16_t>(list);
        sx::ParseIntoList(text);
    }
    template <class T>
    T* Obj(int id)
    {
        // dynamic_cast gives null if no object has this id or if it is of another kind.
        return dynamic_cast<T*>(sx::ObjectList().itemById(id).get());
    }
    static sx::FieldControl* Field(sx::LessonObject* o)
    {
        // Null for a null object or for a control of another kind.
        return o ? qobject_cast<sx::FieldControl*>(o->ActionControl.data()) : nullptr;
    }
    static sx::BoxControl* Box(sx::LessonObject* o)
    {
        return o ? qobject_cast<sx::BoxControl*>(o->ActionControl.data()) : nullptr;
    }
    std::unique_ptr<sx::SorvexForm> form;
};

} // namespace entrytest
