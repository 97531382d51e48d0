// lessonkit dump LESSON.svx: the lesson (outline and the store beside it) as lesson
// source JSON on standard output, such that `lessonkit build` of it gives the same
// outline and the same table contents.
#include "Commands.h"

#include "data/LessonStore.h"
#include "data/Outline.h"
#include "data/StoreRead.h"
#include "data/StoreWire.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace lessonkit {

namespace {

// A small JSON writer that keeps the order of keys as given.
class Json {
public:
    QString out;
    void raw(const QString& s) { out += s; }
    void str(const QString& s)
    {
        out += u'"';
        for (const QChar c : s) {
            switch (c.unicode()) {
            case '"': out += QStringLiteral("\\\""); break;
            case '\\': out += QStringLiteral("\\\\"); break;
            case '\n': out += QStringLiteral("\\n"); break;
            case '\r': out += QStringLiteral("\\r"); break;
            case '\t': out += QStringLiteral("\\t"); break;
            default:
                if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029)
                    out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
                else
                    out += c; // lone surrogates are kept as they are; the reader replaces them
            }
        }
        out += u'"';
    }
};

// A text made of whole CR LF lines is written as the array of its lines, as sources
// write object lists; any other text as one string.
void TextValue(Json& j, const QString& text)
{
    if (text.endsWith(QStringLiteral("\r\n"))) {
        QStringList lines = text.split(QStringLiteral("\r\n"));
        lines.removeLast();
        bool plain = true;
        for (const QString& l : lines)
            if (l.contains(u'\r') || l.contains(u'\n'))
                plain = false;
        if (plain) {
            j.raw(QStringLiteral("["));
            for (int i = 0; i < lines.size(); ++i) {
                if (i)
                    j.raw(QStringLiteral(", "));
                j.str(lines[i]);
            }
            j.raw(QStringLiteral("]"));
            return;
        }
    }
    j.str(text);
}

void CellValue(Json& j, uint8_t type, const QString& value)
{
    switch (type) {
    case sxwire::TypeBool:
        j.raw(value == QLatin1String("0") || value.isEmpty() ? QStringLiteral("false") : QStringLiteral("true"));
        return;
    case sxwire::TypeByte:
    case sxwire::TypeInt:
    case sxwire::TypeLong: {
        bool ok = false;
        const qlonglong v = value.toLongLong(&ok);
        j.raw(ok ? QString::number(v) : QStringLiteral("0"));
        return;
    }
    case sxwire::TypeDate:
        if (value.isEmpty())
            return j.str(QStringLiteral("2000-01-01T00:00:00"));
        return j.str(value);
    default:
        TextValue(j, value);
    }
}

int Fail(const QString& text)
{
    QTextStream(stderr) << "lessonkit dump: " << text << "\n";
    return 2;
}

} // namespace

int Dump(const QStringList& args)
{
    if (args.size() != 1)
        return Fail(QStringLiteral("usage: lessonkit dump LESSON.svx"));
    const QFileInfo svx(args[0]);
    sx::LessonOutline outline;
    QString error;
    if (!outline.loadFromFile(svx.filePath(), &error))
        return Fail(svx.filePath() + QStringLiteral(": ") + error);

    const QString base = svx.absolutePath() + u'/' + svx.completeBaseName();
    int status = 0;
    QString description;
    auto db = sx::LessonDatabaseClass::Open(base, status, &description);
    if (!db)
        return Fail(base + QStringLiteral(".mdb: error ") + QString::number(status) + u' ' + description);

    Json j;
    j.raw(QStringLiteral("{\n  \"name\": "));
    j.str(svx.completeBaseName());
    j.raw(QStringLiteral(",\n  \"jet\": ") + QString::number(db->JetVersion() == 3 ? 3 : 4));
    j.raw(QStringLiteral(",\n  \"responseTableType\": ") +
          (db->HasField(sx::TableResponse, QStringLiteral("TableType")) ? QStringLiteral("true")
                                                                         : QStringLiteral("false")));
    j.raw(QStringLiteral(",\n  \"outline\": ["));
    for (int i = 0; i < outline.count(); ++i) {
        const sx::OutlineItem& it = outline.item(i);
        j.raw(i ? QStringLiteral(",\n    {") : QStringLiteral("\n    {"));
        j.raw(QStringLiteral("\"level\": ") + QString::number(it.level) + QStringLiteral(", \"caption\": "));
        j.str(it.caption);
        j.raw(QStringLiteral(", \"data\": "));
        j.str(it.data);
        j.raw(QStringLiteral(", \"legacy\": "));
        j.str(it.legacy);
        j.raw(QStringLiteral("}"));
    }
    j.raw(QStringLiteral("\n  ],\n  \"tables\": {"));
    const int order[] = {sx::TableLesson, sx::TableElements, sx::TableResponse, sx::TableReferencedAction};
    for (int k = 0; k < 4; ++k) {
        const sx::StoreTable& t = db->Table(order[k]);
        j.raw(k ? QStringLiteral(",\n    ") : QStringLiteral("\n    "));
        j.str(db->TableName(order[k]));
        j.raw(QStringLiteral(": ["));
        for (int r = 0; r < t.rows.size(); ++r) {
            j.raw(r ? QStringLiteral(",\n      {") : QStringLiteral("\n      {"));
            for (int c = 0; c < t.columns.size(); ++c) {
                if (c)
                    j.raw(QStringLiteral(", "));
                j.str(t.columns[c]);
                j.raw(QStringLiteral(": "));
                CellValue(j, c < t.types.size() ? t.types[c] : uint8_t(sxwire::TypeMemo), t.rows[r].value(c));
            }
            j.raw(QStringLiteral("}"));
        }
        j.raw(t.rows.isEmpty() ? QStringLiteral("]") : QStringLiteral("\n    ]"));
    }
    j.raw(QStringLiteral("\n  }\n}\n"));
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return Fail(QStringLiteral("cannot write to standard output"));
    out.write(j.out.toUtf8());
    out.flush();
    return 0;
}

} // namespace lessonkit
