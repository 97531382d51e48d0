#pragma once
// The script of lessonkit play: one command a line (click, dblclick, rclick, drag, hover,
// key, type, box, wait, shot); "#" comments and blank lines are skipped; a leading "!"
// carries a command out at once instead of waiting for the lesson to wait.
#include "platform/Services.h"

#include <QPoint>
#include <QString>
#include <QVector>

namespace lessonkit {

struct ScriptTarget {
    enum Kind { None, Id, Name, Point } kind = None;
    int32_t id = 0;
    QString name;
    QPoint point;
};

struct ScriptCommand {
    int line = 0;
    QString text;            // the command as written (without "!")
    QString name;            // click, dblclick, rclick, drag, hover, key, type, box, wait, shot
    bool immediate = false;  // written with "!"
    bool waitsForLesson = true;
    ScriptTarget target;
    QString targetText;
    ScriptTarget target2;    // drag
    QString target2Text;
    int ms = 0;              // hover, wait
    QString arg;             // key, type, shot
    sx::MsgAnswer answer = sx::MsgAnswer::Ok; // box
};

struct Script {
    QVector<ScriptCommand> commands;
};

// Parses a target: "#ID", "@NAME" or "X,Y"; false when it is none of them.
bool ParseTarget(const QString& text, ScriptTarget& target);
// Parses a whole script; false with a message naming the line on the first bad command.
bool ParseScript(const QString& text, Script& script, QString& error);

} // namespace lessonkit
