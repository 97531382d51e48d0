/*
 * Turns play-script text into a list of parsed commands. ParseScript goes through the text line by
 * line. It drops a trailing "\r" and skips blank lines and "#" lines. It then splits off an
 * optional "!" and the command word and parses the arguments for that command, sending every
 * target through ParseTarget. It stops at the first bad line with that line's 1-based number in
 * the error, and the commands taken from earlier lines stay appended in the script.
 */
#include "PlayScript.h"

#include <QRegularExpression>

namespace lessonkit {

bool ParseTarget(const QString& text, ScriptTarget& t)
{
    const QString s = text.trimmed();
    // A bare "#" or "#x" still sets kind to Id, but it returns false because toInt fails.
    if (s.startsWith(u'#')) {
        bool ok = false;
        t.id = s.mid(1).toInt(&ok);
        t.kind = ScriptTarget::Id;
        return ok;
    }
    // A lone "@" is not a name: it falls through to the point pattern, which fails.
    if (s.startsWith(u'@') && s.size() > 1) {
        t.kind = ScriptTarget::Name;
        t.name = s.mid(1);
        return true;
    }
    // Spaces are allowed around the comma, so "10 , -5" gives QPoint(10, -5).
    static const QRegularExpression point(QStringLiteral("^(-?\\d+)\\s*,\\s*(-?\\d+)$"));
    const auto m = point.match(s);
    if (m.hasMatch()) {
        t.kind = ScriptTarget::Point;
        t.point = QPoint(m.captured(1).toInt(), m.captured(2).toInt());
        return true;
    }
    return false;
}

bool ParseScript(const QString& text, Script& script, QString& error)
{
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        // A "#" makes a comment only at the start of a line, so "click #3" is unaffected.
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        ScriptCommand c;
        // The count includes skipped lines, so it matches the line in the file.
        c.line = i + 1;
        QString body = trimmed;
        if (body.startsWith(u'!')) {
            c.immediate = true;
            body = body.mid(1).trimmed();
        }
        c.text = body;
        // Only a space ends the command word, so "click\t#3" gives an unknown command.
        const qsizetype sp = body.indexOf(u' ');
        c.name = (sp < 0 ? body : body.left(sp)).toLower();
        const QString rest = sp < 0 ? QString() : body.mid(sp + 1);
        auto fail = [&](const QString& why) {
            error = QStringLiteral("line %1: %2").arg(i + 1).arg(why);
            return false;
        };
        if (c.name == u"click" || c.name == u"dblclick" || c.name == u"rclick") {
            c.targetText = rest.trimmed();
            if (!ParseTarget(c.targetText, c.target))
                return fail(QStringLiteral("bad target \"%1\"").arg(rest));
        } else if (c.name == u"drag") {
            // The split is at the first " to ", so "@a to @b" gives the targets "@a" and "@b".
            const qsizetype to = rest.indexOf(QStringLiteral(" to "));
            if (to < 0)
                return fail(QStringLiteral("drag needs TARGET to TARGET"));
            c.targetText = rest.left(to).trimmed();
            c.target2Text = rest.mid(to + 4).trimmed();
            if (!ParseTarget(c.targetText, c.target) || !ParseTarget(c.target2Text, c.target2))
                return fail(QStringLiteral("bad drag targets"));
        } else if (c.name == u"hover") {
            // The time is the last word, so a name can hold spaces: "hover @Save As 500" targets
            // "@Save As" for 500 ms.
            const qsizetype last = rest.trimmed().lastIndexOf(u' ');
            if (last < 0)
                return fail(QStringLiteral("hover needs TARGET MS"));
            const QString r = rest.trimmed();
            c.targetText = r.left(last).trimmed();
            bool ok = false;
            c.ms = r.mid(last + 1).toInt(&ok);
            if (!ok || c.ms < 0 || !ParseTarget(c.targetText, c.target))
                return fail(QStringLiteral("bad hover"));
        } else if (c.name == u"key") {
            c.arg = rest.trimmed();
            if (c.arg.isEmpty())
                return fail(QStringLiteral("key needs a key"));
        } else if (c.name == u"type") {
            // The text after the first space is not trimmed, so extra leading spaces are typed.
            // Trailing spaces were already trimmed off with the line.
            c.arg = sp < 0 ? QString() : body.mid(sp + 1);
        } else if (c.name == u"box") {
            const QString a = rest.trimmed().toLower();
            // Unlike the pointer, key, type and shot commands, box and wait are marked not to wait
            // for the lesson.
            c.waitsForLesson = false;
            if (a == u"ok")
                c.answer = sx::MsgAnswer::Ok;
            else if (a == u"yes")
                c.answer = sx::MsgAnswer::Yes;
            else if (a == u"no")
                c.answer = sx::MsgAnswer::No;
            else if (a == u"cancel")
                c.answer = sx::MsgAnswer::Cancel;
            else
                return fail(QStringLiteral("box needs ok, yes, no or cancel"));
        } else if (c.name == u"wait") {
            bool ok = false;
            c.ms = rest.trimmed().toInt(&ok);
            c.waitsForLesson = false;
            if (!ok || c.ms < 0)
                return fail(QStringLiteral("wait needs milliseconds"));
        } else if (c.name == u"shot") {
            c.arg = rest.trimmed();
            static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]+$"));
            // The name may use only letters, digits, "_", "." and "-", and it may not start with
            // ".". So "a/b" and ".." are rejected.
            if (!plain.match(c.arg).hasMatch() || c.arg.startsWith(u'.'))
                return fail(QStringLiteral("shot needs a plain name"));
        } else {
            return fail(QStringLiteral("unknown command \"%1\"").arg(c.name));
        }
        script.commands.append(c);
    }
    return true;
}

} // namespace lessonkit
