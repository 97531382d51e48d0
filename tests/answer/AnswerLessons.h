/*
 * Builds lesson descriptions as JSON for `lessonkit build`, together with the object records the
 * tests place on an element's lists. Resp describes one response record and ResponseText turns it
 * into its KEY=VALUE lines; Entity describes one outline entry, and Lesson sorts entities into the
 * Lesson, Elements and Response tables. Cell and Columns lay out the fixed-column PropertyString
 * that MainButton, Box and Field put in their records, with pixel positions converted to twips
 * through kTw.
 */
#pragma once
// Lessons with responses for the answer tests: elements with parameters and response
// records, options with option responses, built by `lessonkit build`.
#include "engine/LessonFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace answertest {

using enginetest::Concat;
using enginetest::Record;

// One condition line: connective, a variable's name and ID, operator, literal right side.
inline QString CondLine(const QString& conn, const QString& name = QString(), const QString& id = QString(),
                        const QString& op = QString(), const QString& rhs = QString())
{
    // Fields are padded to fixed widths but never cut. CondLine("IF", "ANSWER", "0000", "=",
    // "Yes") gives "IF   ", then "ANSWER" padded to 21 followed by "V0000" and padded to 32, then
    // "=    ", then " Yes". Else() is "ELSE " followed by 37 spaces and no right side.
    QString lhs = name.isEmpty() ? QString() : (name.leftJustified(21, u' ') + u'V' + id);
    return conn.leftJustified(5, u' ') + lhs.leftJustified(32, u' ') + op.leftJustified(5, u' ') +
           (rhs.isEmpty() ? QString() : u' ' + rhs);
}
// ANSWER = text (literal, exact).
inline QString AnswerIs(const QString& text) { return CondLine("IF", "ANSWER", "0000", "=", text); }
inline QString Else() { return CondLine("ELSE"); }

// Members are in brace-initialisation order (id, attempt, conditions, repeat, score, leave, extra,
// …). The defaults (every attempt, a single ELSE, no repeat, score 0) make Resp{502} a catch-all
// record that always matches.
struct Resp {
    int id;                   // Response_ID
    QString attempt = "ALL";
    QStringList conditions = {Else()};
    QString repeat = "NONE";
    QString score = "0";
    QString leave = "FALSE";
    QStringList extra = {};   // further KEY=VALUE lines (NOTANATTEMPT=, RESETINTERACTION=, FILTER=)
    QJsonArray objects = {};  // the RESPONSEACTION_LIST records
    bool noObjectList = false;
    QString filter = "";      // the FILTER= letters
};

// The lines come in a fixed order, with LISTLINE and LESSONFLOW constant. The extra lines go after
// LEAVEFEEDBACK and before the object-list marker.
inline QJsonArray ResponseText(const Resp& r)
{
    QJsonArray a;
    a.append("RESPONSENAME=R" + QString::number(r.id));
    a.append("LISTLINE=1 2 3");
    a.append("FILTER=" + r.filter);
    a.append("ATTEMPT=" + r.attempt);
    a.append("CONDITIONS=" + QString::number(r.conditions.size()));
    for (const QString& c : r.conditions)
        a.append(c);
    a.append("LESSONFLOW=CONTIN");
    a.append("REPEAT=" + r.repeat);
    a.append("SCORE=" + r.score);
    a.append("LEAVEFEEDBACK=" + r.leave);
    for (const QString& e : r.extra)
        a.append(e);
    // With noObjectList set, both the "[STARTOBJECTLIST]" marker and the records are left out,
    // even when objects is non-empty.
    if (!r.noObjectList) {
        a.append("[STARTOBJECTLIST]");
        for (const auto& v : r.objects)
            a.append(v);
    }
    return a;
}

// level is the outline depth. type 1 to 4 makes the entry an option and any other type an element
// (see Lesson), so the root entry (type 1) is also written to the Lesson table.
struct Entity {
    int level;
    QString caption;
    int id;
    int type;
    QJsonArray list = {};          // elements: ACTION_LIST; options: MENUACTION; root: BACKGROUND
    QJsonArray interaction = {};   // INTERACTION_LIST records
    QStringList params = {};       // element parameters (after [STARTPARAMETERS])
    QStringList prefs = {};        // options and root
    QVector<Resp> responses = {};  // element (TableType 0) or option (TableType 2) responses
    QStringList order = {};        // element: the Response field's order list (Response_IDs)
    QJsonArray end = {};           // options: END_LIST
};

inline QJsonObject Lesson(const QString& name, const QVector<Entity>& items, bool tableType = true)
{
    QJsonArray outline, lesson, elements, responses;
    for (const Entity& it : items) {
        outline.append(QJsonObject{{"level", it.level}, {"caption", it.caption}, {"id", it.id}, {"type", it.type}});
        QJsonArray prefs;
        for (const QString& p : it.prefs)
            prefs.append(p);
        QJsonArray interaction = it.interaction;
        // Parameters follow the interaction records after a "[STARTPARAMETERS]" marker. Without
        // parameters the marker is not written.
        if (!it.params.isEmpty()) {
            interaction.append("[STARTPARAMETERS]");
            for (const QString& p : it.params)
                interaction.append(p);
        }
        // Options carry Preferences and End, while elements carry the Response order list instead.
        // The outline gets every entry whatever its type.
        const bool option = it.type >= 1 && it.type <= 4;
        if (option) {
            lesson.append(QJsonObject{{"ID#", it.id}, {"Type", QString::number(it.type)}, {"Name", it.caption},
                                      {"Preferences", prefs}, {"ObjectList", it.list}, {"Interaction", interaction},
                                      {"End", it.end}});
        } else {
            QJsonArray order;
            if (!it.order.isEmpty()) {
                // An order list {"503", "501"} is written as "[START_RESPONSEIDS]",
                // "RESPONSE1=503", "RESPONSE2=501". An empty list leaves Response an empty array.
                order.append("[START_RESPONSEIDS]");
                for (int k = 0; k < it.order.size(); ++k)
                    order.append("RESPONSE" + QString::number(k + 1) + "=" + it.order[k]);
            }
            elements.append(QJsonObject{{"ID#", it.id}, {"Type", QString::number(it.type)}, {"Name", it.caption},
                                        {"ObjectList", it.list}, {"Interaction", interaction}, {"Response", order}});
        }
        // Sequence# restarts at 1 for each entity's responses.
        int seq = 0;
        for (const Resp& r : it.responses) {
            QJsonObject row{{"ID#", it.id}, {"Response_ID", r.id}, {"Sequence#", ++seq},
                            {"Element_Name", it.caption}, {"Response", ResponseText(r)}};
            // When tableType is false the TableType column is missing from every row, and
            // responseTableType records that on the lesson.
            if (tableType)
                row.insert("TableType", option ? 2 : 0);
            responses.append(row);
        }
    }
    return QJsonObject{{"name", name}, {"responseTableType", tableType}, {"outline", outline},
                       {"tables", QJsonObject{{"Lesson", lesson}, {"Elements", elements}, {"Response", responses}}}};
}

inline QJsonArray Image(int id, const QString& name = QStringLiteral("Pic"))
{
    return Record(QStringLiteral("[IMAGEOBJECT]"), id, name);
}
// A picture showing the lesson file PIC.PNG (see WithPicture).
inline QJsonArray Picture(int id, const QString& name = QStringLiteral("Pic"))
{
    return Record(QStringLiteral("[IMAGEOBJECT]"), id, name, {"FileName=PIC.PNG     PIC.PNG"});
}
// Records laid out column by column as the lesson editor writes them (a PropertyString
// of `length` columns; numbers right-aligned in their width, "0" elsewhere).
struct Cell {
    int column;
    int width;
    qint64 value;
};
// The string starts as `length` '0' characters, and each cell overwrites `width` of them at column
// - 1 with its number right-aligned in that width. For example, {1, 6, 540} puts "   540" in
// columns 1 to 6, and {32, 2, -1} puts "-1" in columns 32 and 33.
inline QString Columns(int length, std::initializer_list<Cell> cells)
{
    QString s(length, u'0');
    for (const Cell& c : cells)
        s.replace(c.column - 1, c.width, QString::number(c.value).rightJustified(c.width, u' '));
    return s;
}
constexpr int kTw = 15; // twips per pixel

// A main button (cycle 0: an ordinary push button) at x, y pixels.
inline QJsonArray MainButton(int id, const QString& name, const QString& value, int x, int y, int cycle = 0)
{
    const int w = 160, h = 36;
    // The first four cells are height, x, y and width in twips; a 36-pixel height gives 540, and x
    // = 300 gives 4500.
    const QString ps = Columns(157, {{1, 6, h * kTw},  {7, 6, x * kTw},       {13, 6, y * kTw}, {19, 6, w * kTw},
                                     {25, 1, 0},       {26, 3, 0},            {29, 3, 0},       {32, 2, -1},
                                     {34, 2, 0},       {36, 4, 12},           {55, 10, 14737632}, {70, 1, cycle},
                                     {71, 3, 1},       {74, 3, 1},            {77, 1, 1},       {78, 10, 16777215},
                                     {88, 10, 8421504}, {98, 2, 2},           {100, 2, 1},      {134, 2, 0},
                                     {136, 6, 0},      {154, 2, -1},          {156, 2, -1}});
    return Record(QStringLiteral("[MAINBUTTONOBJECT]"), id, name,
                  {"PropertyString=" + ps, "Tag=", "Value=" + value, "ButtonSound1=", "ButtonSound2=",
                   "ButtonFeedbackSound=", "ButtonFeedbackText=", "ButtonResponseValue=", "PictureArrayLength=0",
                   "MenuTickImage=", "CaptureVideo=", "MouseIcon=", "Caption=" + name, "[ENDOFCAPTION]",
                   "FontNameStr=Arial", "CCBFileName=", "Key1=", "Key2="});
}
// A check box or radio button (they share their columns) at x, y pixels.
inline QJsonArray Box(const QString& header, int id, const QString& name, int x, int y)
{
    const int w = 220, h = 28;
    // The box's height, x, y and width are in the same first four columns as a main button, but
    // the string is only 64 columns long.
    const QString ps = Columns(64, {{1, 6, h * kTw}, {7, 6, x * kTw}, {13, 6, y * kTw}, {19, 6, w * kTw},
                                    {25, 10, 16777215}, {35, 10, 0}, {51, 6, 12}, {61, 2, -1}});
    return Record(header, id, name,
                  {"PropertyString=" + ps, "Tag=", "Value=False", "FontName=Arial", "Caption=" + name});
}

// Boxes stack 30 pixels apart by ID, so ID 1 is at y 50 and ID 3 at y 110.
inline QJsonArray CheckBox(int id, const QString& name) { return Box("[CHECKBOXOBJECT]", id, name, 40, 20 + 30 * id); }
inline QJsonArray Radio(int id, const QString& name) { return Box("[RADIOBUTTONOBJECT]", id, name, 40, 20 + 30 * id); }
inline QJsonArray Button(int id, const QString& name, const QString& value)
{
    // Buttons sit at x 300, 40 pixels apart by the ID's last digit, so IDs 4 and 14 land in the
    // same place.
    return MainButton(id, name, value, 300, 20 + 40 * (id % 10));
}
inline QJsonArray Field(int id, const QString& name)
{
    const int x = 40, y = 20 + 30 * id, w = 240, h = 30;
    // A field's height, x, y and width start at column 62, not 1, in a 152-column string.
    const QString ps = Columns(152, {{62, 6, h * kTw}, {68, 6, x * kTw}, {74, 6, y * kTw}, {80, 6, w * kTw},
                                     {86, 10, 16777215}, {96, 10, 0}, {112, 6, 14}, {135, 3, 40}});
    return Record(QStringLiteral("[FIELDTEXTOBJECT]"), id, name,
                  {"PropertyString=" + ps, "Tag=", "FontName=Arial", "CharValidation=", "Text=", "PasswordChar="});
}

} // namespace answertest
