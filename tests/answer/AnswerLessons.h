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
    QString lhs = name.isEmpty() ? QString() : (name.leftJustified(21, u' ') + u'V' + id);
    return conn.leftJustified(5, u' ') + lhs.leftJustified(32, u' ') + op.leftJustified(5, u' ') +
           (rhs.isEmpty() ? QString() : u' ' + rhs);
}
// ANSWER = text (literal, exact).
inline QString AnswerIs(const QString& text) { return CondLine("IF", "ANSWER", "0000", "=", text); }
inline QString Else() { return CondLine("ELSE"); }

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
};

inline QJsonArray ResponseText(const Resp& r)
{
    QJsonArray a;
    a.append("RESPONSENAME=R" + QString::number(r.id));
    a.append("LISTLINE=1 2 3");
    a.append("FILTER=");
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
    if (!r.noObjectList) {
        a.append("[STARTOBJECTLIST]");
        for (const auto& v : r.objects)
            a.append(v);
    }
    return a;
}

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
        if (!it.params.isEmpty()) {
            interaction.append("[STARTPARAMETERS]");
            for (const QString& p : it.params)
                interaction.append(p);
        }
        const bool option = it.type >= 1 && it.type <= 4;
        if (option) {
            lesson.append(QJsonObject{{"ID#", it.id}, {"Type", QString::number(it.type)}, {"Name", it.caption},
                                      {"Preferences", prefs}, {"ObjectList", it.list}, {"Interaction", interaction},
                                      {"End", it.end}});
        } else {
            QJsonArray order;
            if (!it.order.isEmpty()) {
                order.append("[START_RESPONSEIDS]");
                for (int k = 0; k < it.order.size(); ++k)
                    order.append("RESPONSE" + QString::number(k + 1) + "=" + it.order[k]);
            }
            elements.append(QJsonObject{{"ID#", it.id}, {"Type", QString::number(it.type)}, {"Name", it.caption},
                                        {"ObjectList", it.list}, {"Interaction", interaction}, {"Response", order}});
        }
        int seq = 0;
        for (const Resp& r : it.responses) {
            QJsonObject row{{"ID#", it.id}, {"Response_ID", r.id}, {"Sequence#", ++seq},
                            {"Element_Name", it.caption}, {"Response", ResponseText(r)}};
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
inline QJsonArray CheckBox(int id, const QString& name)
{
    return Record(QStringLiteral("[CHECKBOXOBJECT]"), id, name, {"Value=False", "Caption=" + name});
}
inline QJsonArray Radio(int id, const QString& name)
{
    return Record(QStringLiteral("[RADIOBUTTONOBJECT]"), id, name, {"Value=False", "Caption=" + name});
}
inline QJsonArray Field(int id, const QString& name)
{
    return Record(QStringLiteral("[FIELDTEXTOBJECT]"), id, name);
}
inline QJsonArray Button(int id, const QString& name, const QString& value)
{
    return Record(QStringLiteral("[MAINBUTTONOBJECT]"), id, name, {"Value=" + value, "Caption=" + name});
}

} // namespace answertest
