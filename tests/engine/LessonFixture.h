/*
 * Builds engine-test lessons from parts and plays them. Record and its wrappers give the lines of
 * one object record, Concat joins records into a list text, and Items become the outline and the
 * Lesson and Elements tables through LessonJson. LessonTest::Build writes that JSON under root +
 * "src", adding the default picture, and runs lessonkit build. Play runs lessonkit play with a
 * fresh trace file per call and parses each JSON line into a TraceEvent, which PlayResult::Summary
 * and Of filter.
 */
#pragma once
// Lessons for the engine tests, written as lesson source JSON and built with
// `lessonkit build`, and runs of `lessonkit play --fast` with their trace read back.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>
#include <gtest/gtest.h>

namespace enginetest {

// One object record as the lines of a list text.
inline QJsonArray Record(const QString& header, int id, const QString& name, const QStringList& more = {},
                         bool common = true)
{
    // Order of lines: start marker, header, the common lines if asked, the extra lines as given,
    // an empty PropertyString if none was given, end marker.
    QJsonArray a;
    a.append("[STARTOFOBJECT]");
    a.append(header);
    // Callers that write their own ActionName, ObjectID and ChangeAction lines (pauses, dividers,
    // show/hide actions) pass false; name is then not used.
    if (common) {
        for (const QString& l : {QStringLiteral("ActionName=") + name, QStringLiteral("Reference="),
                                 QStringLiteral("PersistentBackground=False"),
                                 QStringLiteral("PersistentForeground=False"),
                                 QStringLiteral("ObjectID=") + QString::number(id),
                                 QStringLiteral("ChangeAction=False")})
            a.append(l);
    }
    // Only a line starting exactly with "PropertyString=" counts; otherwise an empty one is
    // appended after the extra lines, so every record has one.
    bool hasPs = false;
    for (const QString& l : more) {
        a.append(l);
        hasPs = hasPs || l.startsWith(QStringLiteral("PropertyString="));
    }
    if (!hasPs)
        a.append("PropertyString=");
    a.append("[ENDOFOBJECT]");
    return a;
}

// A picture showing PIC.PNG, a small red picture that Build puts into every lesson
// that names no files of its own.
inline QJsonArray Image(int id, const QString& name = QStringLiteral("Pic"), const QStringList& more = {})
{
    QStringList lines = more;
    bool named = false;
    for (const QString& l : more)
        named = named || l.startsWith(QStringLiteral("FileName="));
    // Prepended so the file line comes first; the name is padded to 12 columns and repeated, the
    // same layout FileField produces.
    if (!named)
        lines.prepend(QStringLiteral("FileName=PIC.PNG     PIC.PNG"));
    return Record(QStringLiteral("[IMAGEOBJECT]"), id, name, lines);
}

// Gives a lesson without files of its own the picture PIC.PNG (written under dir).
inline QJsonObject WithDefaultPicture(QJsonObject lesson, const QString& dir)
{
    // A lesson that names its own files gets no PIC.PNG, so Image records in it need their own
    // FileName line.
    if (lesson.contains("files"))
        return lesson;
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    QDir().mkpath(dir);
    red.save(dir + "/pic.png");
    // The key is the name records use; the value is the file written above, relative to the source
    // folder.
    lesson.insert("files", QJsonObject{{"PIC.PNG", "pic.png"}});
    return lesson;
}

// A pause: type (how the learner may end it), seconds, mode (0 timed, 1 until ended, 2 synchronised).
inline QJsonArray Pause(int id, int type, double seconds, int mode, const QStringList& more = {})
{
    // Property string is the type digit, the seconds with two decimals right-aligned in 8 columns,
    // then the mode digit: Pause(7, 1, 2.5, 0) gives "1    2.500". Wider values are not cut, so
    // they lengthen the string.
    QString dur = QString::number(seconds, 'f', 2).rightJustified(8, u' ');
    QStringList lines{QStringLiteral("ActionName=Pause"), QStringLiteral("ObjectID=") + QString::number(id),
                      QStringLiteral("ChangeAction=False"),
                      QStringLiteral("PropertyString=") + QString::number(type) + dur + QString::number(mode)};
    return Record(QStringLiteral("[PAUSEOBJECT]"), id, QString(), lines + more, false);
}

// A divider: back marker, loop start, loop end; loop type, mode, times, duration.
inline QJsonArray Divider(int id, bool backMarker, bool loopStart = false, bool loopEnd = false, int loopType = 0,
                          int loopMode = 0, int loopTimes = 0, double duration = 0)
{
    // Loop type digit, duration in 8 columns, loop mode digit, times in 4 columns, then three
    // flags of "-1" or " 0": Divider(5, true) gives "0    0.000   0-1 0 0", 20 characters.
    const QString ps = QString::number(loopType) + QString::number(duration, 'f', 2).rightJustified(8, u' ') +
                       QString::number(loopMode) + QString::number(loopTimes).rightJustified(4, u' ') +
                       (backMarker ? QStringLiteral("-1") : QStringLiteral(" 0")) +
                       (loopStart ? QStringLiteral("-1") : QStringLiteral(" 0")) +
                       (loopEnd ? QStringLiteral("-1") : QStringLiteral(" 0"));
    QStringList lines{QStringLiteral("ActionName=Div") + QString::number(id),
                      QStringLiteral("ObjectID=") + QString::number(id), QStringLiteral("ChangeAction=False"),
                      QStringLiteral("PropertyString=") + ps};
    return Record(QStringLiteral("[DIVIDEROBJECT]"), id, QString(), lines, false);
}

// Flattens the parts in order, keeping duplicates.
inline QJsonArray Concat(std::initializer_list<QJsonArray> parts)
{
    QJsonArray all;
    for (const QJsonArray& p : parts)
        for (const auto& v : p)
            all.append(v);
    return all;
}

struct Item {
    int level;
    QString caption;
    int id;
    int type;
    QJsonArray list = {};         // ObjectList (options: MENUACTION; root: BACKGROUND)
    QJsonArray interaction = {};  // Interaction
    QJsonArray intro = {};        // options: Introduction
    QJsonArray end = {};          // options: End
    QStringList prefs = {};       // options and root: Preferences
};

inline QJsonObject LessonJson(const QString& name, const QVector<Item>& items)
{
    QJsonArray outline, lesson, elements;
    for (const Item& it : items) {
        outline.append(QJsonObject{{"level", it.level}, {"caption", it.caption}, {"id", it.id}, {"type", it.type}});
        QJsonArray prefs;
        for (const QString& p : it.prefs)
            prefs.append(p);
        // Types 1 to 4 (root, parts, options) go into the Lesson table with preferences,
        // introduction and end; any other type goes into Elements with only its list and
        // interaction, and its prefs, intro and end are dropped.
        if (it.type >= 1 && it.type <= 4)
            lesson.append(QJsonObject{{"ID#", it.id}, {"Type", QString::number(it.type)}, {"Name", it.caption},
                                      {"Preferences", prefs}, {"ObjectList", it.list},
                                      {"Interaction", it.interaction}, {"Introduction", it.intro},
                                      {"End", it.end}});
        else
            elements.append(QJsonObject{{"ID#", it.id}, {"Type", QString::number(it.type)}, {"Name", it.caption},
                                        {"ObjectList", it.list}, {"Interaction", it.interaction}});
    }
    // Outline rows keep the order of items, whichever table each one goes into.
    return QJsonObject{{"name", name}, {"outline", outline},
                       {"tables", QJsonObject{{"Lesson", lesson}, {"Elements", elements}}}};
}

struct TraceEvent {
    QJsonObject o;
    QString ev() const { return o.value("ev").toString(); }
    // Gives 0 when the key is missing or not a number.
    int num(const char* k) const { return o.value(QLatin1String(k)).toInt(); }
};

struct PlayResult {
    int status = -1;
    QVector<TraceEvent> events;
    QByteArray err;
    // "entity:ID" "list:N" "wait:N" "step:N" "show:ID" "hide:ID" "message:NO" "end:1/0", in order.
    QStringList Summary(const QStringList& kinds = {"entity", "list", "wait", "step", "show", "hide", "message",
                                                    "end"}) const
    {
        QStringList out;
        for (const TraceEvent& e : events) {
            const QString ev = e.ev();
            // Events of other kinds are skipped, so the summary keeps only the trace order of the
            // chosen kinds.
            if (!kinds.contains(ev))
                continue;
            // E.g. {"ev":"list","list":3} becomes "list:3" and an end with completed true becomes
            // "end:1".
            if (ev == "entity" || ev == "show" || ev == "hide")
                out << ev + ":" + QString::number(e.o.value("id").toInteger());
            else if (ev == "list" || ev == "wait")
                out << ev + ":" + QString::number(e.num("list"));
            else if (ev == "step")
                out << ev + ":" + QString::number(e.num("code"));
            else if (ev == "message")
                out << ev + ":" + QString::number(e.num("no"));
            else if (ev == "end")
                out << ev + ":" + (e.o.value("completed").toBool() ? "1" : "0");
        }
        return out;
    }
    QVector<TraceEvent> Of(const QString& ev) const
    {
        QVector<TraceEvent> out;
        for (const TraceEvent& e : events)
            if (e.ev() == ev)
                out << e;
        return out;
    }
};

class LessonTest : public ::testing::Test {
protected:
    // The assertion stops the test if no temporary folder could be made; root ends in "/" so paths
    // are joined by plain concatenation.
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); root = tmp.path() + "/"; }

    // Builds the lesson; returns the outline file's path.
    QString Build(const QJsonObject& lesson)
    {
        const QString name = lesson.value("name").toString();
        const QString src = root + "src/" + name + ".json";
        sxtest::WriteFile(src, QJsonDocument(WithDefaultPicture(lesson, root + "src")).toJson());
        QByteArray err;
        EXPECT_EQ(sxtest::RunLessonkit({"build", src, root + "lessons/" + name}, nullptr, &err), 0) << err.constData();
        return root + "lessons/" + name + "/" + name + ".svx";
    }

    PlayResult Play(const QStringList& args, const QString& script = QString(), int timeout = 30)
    {
        PlayResult r;
        QStringList a{"play"};
        a << args;
        // Numbered per call, so several plays in one test keep separate traces.
        const QString trace = root + "trace" + QString::number(++runs) + ".jsonl";
        a << "--trace" << trace << "--root" << root + "run" << "--timeout" << QString::number(timeout);
        // The trace, root and timeout options follow the caller's arguments; --fast is added
        // unless --real was passed, and --real itself is removed before the call.
        if (!args.contains("--real"))
            a << "--fast";
        else
            a.removeAll("--real");
        // A null script (the default) adds no --script; an empty but non-null one still writes
        // script.txt.
        if (!script.isNull()) {
            sxtest::WriteFile(root + "script.txt", script.toUtf8());
            a << "--script" << root + "script.txt";
        }
        // The process gets 30 seconds more than the play timeout, in milliseconds: 30 gives 60000.
        r.status = sxtest::RunLessonkit(a, nullptr, &r.err, (timeout + 30) * 1000);
        const QByteArray text = sxtest::ReadFile(trace);
        for (const QByteArray& line : text.split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            // A line that is not a JSON object becomes an event with an empty object, whose ev()
            // is empty.
            r.events.append({QJsonDocument::fromJson(line).object()});
        }
        return r;
    }

    QTemporaryDir tmp;
    QString root;
    int runs = 0;
};

} // namespace enginetest
