/*
 * Reads a lesson source written as JSON into a LessonSource, and writes such JSON back from an
 * outline and store tables. A Parser holds the source's name for messages and its folder for
 * resolving file paths. It checks the top-level object first, then the outline, the store tables
 * and the files, in that order. At the first problem it throws SxError with a dotted JSON path.
 * Writing goes the other way: typed JetTable rows are first turned into StoreTable text, each
 * known table is then rendered column by column into JSON objects, and RootJson assembles the
 * document. OutlineBytes and StoreBytes pass a parsed source to the outline and Jet writers.
 */
#include "LessonSource.h"

#include "platform/Paths.h"
#include "platform/SxError.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace lessonkit {

namespace {

// Given to any date column, and to the package date, that the source leaves out. For that reason
// ToSourceJson can omit empty dates.
const QDateTime kDefaultDate(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);

// "2003-05-01T10:00:00" (seconds, milliseconds and the time itself optional) as written,
// without any time zone: an invalid QDateTime for anything else. Read field by field so
// that a time that the local zone skips (a daylight-saving gap) stays as written.
QDateTime ParseIsoDate(const QString& text)
{
    // Splits at the first 'T'. Without a 'T' the whole text is taken as a date, and the length
    // check below then requires exactly ten characters, as in "2003-05-01".
    const qsizetype t = text.indexOf(u'T');
    const QDate date = QDate::fromString(t < 0 ? text : text.left(t), Qt::ISODate);
    QTime time(0, 0);
    if (t >= 0) {
        const QString tp = text.mid(t + 1);
        // Time text shorter than "HH:mm", or carrying a zone marker, gives an invalid result
        // instead of a shifted time. "10:00Z" and "10:00+02:00" both fail here.
        if (tp.size() < 5 || tp.endsWith(u'Z') || tp.contains(u'+') || tp.contains(u'-'))
            return QDateTime();
        time = QTime::fromString(tp, Qt::ISODateWithMs);
    }
    if (!date.isValid() || !time.isValid() || (t < 0 && text.size() != 10))
        return QDateTime();
    // Built as UTC so that no local-zone rule can move or reject the written fields.
    // WriteLessonPackage later reads the same fields again as local time.
    return QDateTime(date, time, Qt::UTC);
}

// Validates one source document. Every check either returns a value that passed or throws through
// Fail, so callers never see a half-checked value. file_ starts each message and baseDir_ anchors
// the "files" paths.
class Parser {
public:
    Parser(QString file, QString baseDir) : file_(std::move(file)), baseDir_(std::move(baseDir)) {}
    LessonSource Parse(const QByteArray& json);

private:
    // Messages read "file: path: what", for example "lesson.json: outline[3].level: missing".
    [[noreturn]] void Fail(const QString& path, const QString& what) const
    {
        throw sx::SxError(sx::ErrInvalidCall, QStringLiteral("%1: %2: %3").arg(file_, path, what));
    }
    // The first key that is not in `allowed` stops parsing, so a misspelt key is an error rather
    // than being ignored.
    void OnlyKeys(const QJsonObject& o, const QString& path, const QStringList& allowed) const
    {
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!allowed.contains(it.key()))
                Fail(Join(path, it.key()), QStringLiteral("unknown key"));
    }
    // Top-level keys get no leading dot: Join("", "name") is "name" and Join("outline[0]", "id")
    // is "outline[0].id".
    static QString Join(const QString& path, const QString& key) { return path.isEmpty() ? key : path + u'.' + key; }
    static QString Index(const QString& path, qsizetype i) { return QStringLiteral("%1[%2]").arg(path).arg(i); }

    qint64 Whole(const QJsonValue& v, const QString& path, qint64 lo, qint64 hi) const;
    QString Text(const QJsonValue& v, const QString& path, bool linesAllowed) const;
    QDateTime Date(const QJsonValue& v, const QString& path) const;
    void ParseOutline(const QJsonValue& v, LessonSource& src) const;
    void ParseTables(const QJsonValue& v, LessonSource& src) const;
    void ParseFiles(const QJsonValue& v, LessonSource& src) const;

    QString file_;
    QString baseDir_;
};

// JSON numbers arrive as doubles, so a value counts as whole only when floor leaves it unchanged:
// 3.0 passes as 3 and 3.5 fails. The range is compared while the value is still a double, so the
// final cast only ever sees values within lo..hi.
qint64 Parser::Whole(const QJsonValue& v, const QString& path, qint64 lo, qint64 hi) const
{
    if (!v.isDouble())
        Fail(path, QStringLiteral("expected a whole number"));
    const double d = v.toDouble();
    if (std::floor(d) != d)
        Fail(path, QStringLiteral("expected a whole number"));
    if (d < double(lo) || d > double(hi))
        Fail(path, QStringLiteral("number out of range (%1 to %2)").arg(lo).arg(hi));
    return qint64(d);
}

// With linesAllowed, an array of strings becomes one text with every element followed by CR LF.
// ["a","b"] gives "a\r\nb\r\n", and an empty array gives empty text. TextValue undoes this when
// writing.
QString Parser::Text(const QJsonValue& v, const QString& path, bool linesAllowed) const
{
    if (v.isString())
        return v.toString();
    if (linesAllowed && v.isArray()) {
        QString out;
        const QJsonArray a = v.toArray();
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (!a[i].isString())
                Fail(Index(path, i), QStringLiteral("expected text"));
            out += a[i].toString();
            out += QStringLiteral("\r\n");
        }
        return out;
    }
    // Fail never returns, so no return statement is needed after it.
    Fail(path, linesAllowed ? QStringLiteral("expected text or an array of lines") : QStringLiteral("expected text"));
}

QDateTime Parser::Date(const QJsonValue& v, const QString& path) const
{
    if (!v.isString())
        Fail(path, QStringLiteral("expected an ISO date and time such as 2003-05-01T10:00:00"));
    const QDateTime dt = ParseIsoDate(v.toString());
    if (!dt.isValid())
        Fail(path, QStringLiteral("not an ISO date and time: \"%1\"").arg(v.toString()));
    return dt;
}

LessonSource Parser::Parse(const QByteArray& json)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError) {
        const QByteArray before = json.left(err.offset);
        const int line = int(before.count('\n')) + 1;
        const int column = int(before.size() - before.lastIndexOf('\n'));
        Fail(QStringLiteral("line %1, column %2").arg(line).arg(column), err.errorString());
    }
    if (!doc.isObject())
        Fail(QStringLiteral("(top)"), QStringLiteral("expected an object"));
    const QJsonObject root = doc.object();
    // Only these seven keys may appear at the top. "tables" and "files" may be absent; root.value
    // then yields an undefined value, which their parsers treat as empty.
    OnlyKeys(root, QString(), {"name", "jet", "responseTableType", "packageDate", "outline", "tables", "files"});

    LessonSource src;
    if (!root.contains(QLatin1String("name")))
        Fail(QStringLiteral("name"), QStringLiteral("missing"));
    src.name = Text(root.value(QLatin1String("name")), QStringLiteral("name"), false);
    // The name becomes the built file names name.svx and name.mdb. It must therefore pass
    // IsPlainFileName and carry no leading or trailing blanks.
    if (!sx::IsPlainFileName(src.name) || src.name.trimmed() != src.name)
        Fail(QStringLiteral("name"), QStringLiteral("not a plain file name: \"%1\"").arg(src.name));
    if (root.contains(QLatin1String("jet"))) {
        // Only 3 or 4 is accepted. When absent, the default of 4 in LessonSource stays.
        src.jet = int(Whole(root.value(QLatin1String("jet")), QStringLiteral("jet"), 3, 4));
    }
    if (root.contains(QLatin1String("responseTableType"))) {
        const QJsonValue v = root.value(QLatin1String("responseTableType"));
        if (!v.isBool())
            Fail(QStringLiteral("responseTableType"), QStringLiteral("expected true or false"));
        // Read before the tables because ParseTables passes it to LessonStoreColumns, which
        // decides whether the Response table has a TableType column.
        src.responseTableType = v.toBool();
    }
    src.packageDate = root.contains(QLatin1String("packageDate"))
                          ? Date(root.value(QLatin1String("packageDate")), QStringLiteral("packageDate"))
                          : kDefaultDate;
    if (!root.contains(QLatin1String("outline")))
        Fail(QStringLiteral("outline"), QStringLiteral("missing"));
    ParseOutline(root.value(QLatin1String("outline")), src);
    ParseTables(root.value(QLatin1String("tables")), src);
    ParseFiles(root.value(QLatin1String("files")), src);
    return src;
}

void Parser::ParseOutline(const QJsonValue& v, LessonSource& src) const
{
    const QString path = QStringLiteral("outline");
    if (!v.isArray())
        Fail(path, QStringLiteral("expected an array of items"));
    const QJsonArray items = v.toArray();
    // An empty outline is refused because the first item must be the lesson item at level 0.
    if (items.isEmpty())
        Fail(path, QStringLiteral("the outline needs at least the lesson item"));
    if (items.size() > sx::OutlineMaxItems)
        Fail(path, QStringLiteral("more than %1 items").arg(sx::OutlineMaxItems));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString p = Index(path, i);
        if (!items[i].isObject())
            Fail(p, QStringLiteral("expected an object"));
        const QJsonObject o = items[i].toObject();
        OnlyKeys(o, p, {"level", "caption", "id", "type", "data", "legacy"});
        sx::OutlineItem item;
        if (!o.contains(QLatin1String("level")))
            Fail(Join(p, QStringLiteral("level")), QStringLiteral("missing"));
        // Tree order: the lesson item at level 0 first, then every item at most one
        // level below the one before it.
        const qint64 lo = i == 0 ? 0 : 1, hi = i == 0 ? 0 : src.outline.last().level + 1;
        // The first item must be at level 0. Each later item must be between 1 and one more than
        // the previous level, capped at 32767 so the int16_t cast holds. Levels 0,1,2,1 pass,
        // while 0,2 fails because hi is 1 there.
        item.level = int16_t(Whole(o.value(QLatin1String("level")), Join(p, QStringLiteral("level")), lo, std::min<qint64>(hi, 32767)));
        if (o.contains(QLatin1String("caption")))
            item.caption = Text(o.value(QLatin1String("caption")), Join(p, QStringLiteral("caption")), false);
        if (o.contains(QLatin1String("legacy")))
            item.legacy = Text(o.value(QLatin1String("legacy")), Join(p, QStringLiteral("legacy")), false);
        const bool hasId = o.contains(QLatin1String("id")), hasType = o.contains(QLatin1String("type"));
        // id and type are range-checked whenever present, even when "data" then takes precedence
        // and their values go unused.
        const qint64 id = hasId ? Whole(o.value(QLatin1String("id")), Join(p, QStringLiteral("id")), INT32_MIN, INT32_MAX) : 0;
        const qint64 type = hasType ? Whole(o.value(QLatin1String("type")), Join(p, QStringLiteral("type")), -32768, 32767) : 0;
        // Explicit data wins. Otherwise id and type must come together and are packed into text,
        // so id 5 with type 2 becomes "|ID=5||TYPE=2|". With neither, data stays empty.
        if (o.contains(QLatin1String("data"))) {
            item.data = Text(o.value(QLatin1String("data")), Join(p, QStringLiteral("data")), false);
        } else if (hasId != hasType) {
            Fail(p, QStringLiteral("needs both \"id\" and \"type\" (or \"data\")"));
        } else if (hasId) {
            item.data = QStringLiteral("|ID=%1||TYPE=%2|").arg(id).arg(type);
        }
        // Caption, data and legacy texts are each checked for NUL characters.
        for (const QString* t : {&item.caption, &item.data, &item.legacy})
            if (t->contains(u'\0'))
                Fail(p, QStringLiteral("text holds a NUL character"));
        src.outline.push_back(item);
    }
    // The size limit is checked once, after all items are in, by producing the outline bytes with
    // the same writer that a build uses.
    if (OutlineBytes(src).size() > sx::OutlineMaxFileBytes)
        Fail(path, QStringLiteral("the outline file would be larger than %1 bytes").arg(sx::OutlineMaxFileBytes));
}

// Every name in LessonStoreTableNames gets a table, even one absent from the source, which then
// has no rows. src.tables therefore always follows that list's order.
void Parser::ParseTables(const QJsonValue& v, LessonSource& src) const
{
    const QString path = QStringLiteral("tables");
    const QStringList names = sx::LessonStoreTableNames();
    QJsonObject tables;
    if (!v.isUndefined() && !v.isNull()) {
        if (!v.isObject())
            Fail(path, QStringLiteral("expected an object of tables"));
        tables = v.toObject();
        OnlyKeys(tables, path, names);
    }
    for (const QString& name : names) {
        sx::JetTable table{name, sx::LessonStoreColumns(name, src.responseTableType), {}};
        const QString tp = Join(path, name);
        const QJsonValue tv = tables.value(name);
        QJsonArray rows;
        if (!tv.isUndefined() && !tv.isNull()) {
            if (!tv.isArray())
                Fail(tp, QStringLiteral("expected an array of rows"));
            rows = tv.toArray();
        }
        // Rows are keyed by Response_ID in the Response table and by ID# elsewhere. A repeated key
        // is reported together with the index of the row that used it first.
        const QString keyColumn = name == QLatin1String("Response") ? QStringLiteral("Response_ID") : QStringLiteral("ID#");
        QHash<qint64, qsizetype> seen;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QString rp = Index(tp, r);
            if (!rows[r].isObject())
                Fail(rp, QStringLiteral("expected an object"));
            const QJsonObject row = rows[r].toObject();
            // Unknown row keys are refused before any value is read. A TableType key gets its own
            // message because the column exists only when responseTableType is true.
            for (auto it = row.begin(); it != row.end(); ++it) {
                bool known = false;
                for (const auto& c : table.columns)
                    known = known || c.name == it.key();
                if (!known)
                    Fail(Join(rp, it.key()), name == QLatin1String("Response") && it.key() == QLatin1String("TableType")
                                                 ? QStringLiteral("no TableType column when responseTableType is false")
                                                 : QStringLiteral("no such column in the %1 table").arg(name));
            }
            sx::JetRow values;
            // Values are pushed in column order, so each JetRow lines up with table.columns.
            // Missing or null values take a per-type default: false, 0, kDefaultDate or empty
            // text.
            for (const sx::JetColumn& c : table.columns) {
                const QString cp = Join(rp, c.name);
                const QJsonValue cv = row.value(c.name);
                const bool missing = cv.isUndefined() || cv.isNull();
                QVariant value;
                switch (c.type) {
                case sx::JetType::YesNo:
                    if (!missing && !cv.isBool() && !cv.isDouble())
                        Fail(cp, QStringLiteral("expected true or false"));
                    // Numbers are accepted for Yes/No as well: any nonzero number is true, so both
                    // -1 and 1 give true.
                    value = missing ? false : cv.isBool() ? cv.toBool() : cv.toDouble() != 0;
                    break;
                case sx::JetType::Integer:
                    value = missing ? 0 : Whole(cv, cp, -32768, 32767);
                    break;
                case sx::JetType::Long:
                    value = missing ? 0 : Whole(cv, cp, INT32_MIN, INT32_MAX);
                    break;
                case sx::JetType::DateTime:
                    value = missing ? kDefaultDate : Date(cv, cp);
                    break;
                case sx::JetType::Text:
                    value = missing ? QString() : Text(cv, cp, false);
                    break;
                default:
                    // Column types not listed above, memo among them, also accept an array of
                    // lines.
                    value = missing ? QString() : Text(cv, cp, true);
                    break;
                }
                // The value is checked against the column and the store version; any problem text
                // it returns becomes the failure message.
                const QString problem = sx::JetValueProblem(c, value, src.jet);
                if (!problem.isEmpty())
                    Fail(cp, problem);
                if (c.name == keyColumn) {
                    // The key comes from the value after defaulting, so two rows that both omit
                    // the key column both get key 0 and collide.
                    const qint64 key = value.toLongLong();
                    if (seen.contains(key))
                        Fail(cp, QStringLiteral("%1 %2 is already used by row %3").arg(c.name).arg(key).arg(seen.value(key)));
                    seen.insert(key, r);
                }
                values.push_back(value);
            }
            table.rows.push_back(values);
        }
        src.tables.push_back(table);
    }
}

void Parser::ParseFiles(const QJsonValue& v, LessonSource& src) const
{
    const QString path = QStringLiteral("files");
    // An absent or null "files" means the lesson has no extra files.
    if (v.isUndefined() || v.isNull())
        return;
    if (!v.isObject())
        Fail(path, QStringLiteral("expected an object of file names and paths"));
    const QJsonObject files = v.toObject();
    // Starts with the two built file names in lower case, so no lesson file may overwrite name.svx
    // or name.mdb, whatever its case.
    QSet<QString> seen{(src.name + QStringLiteral(".svx")).toLower(), (src.name + QStringLiteral(".mdb")).toLower()};
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString p = Join(path, it.key());
        QString name = it.key();
        // Backslashes become '/' before splitting, so every folder part and the final name must
        // each pass IsPlainFileName. The stored name keeps '/' as separator.
        name.replace(u'\\', u'/');
        for (const QString& part : name.split(u'/'))
            if (!sx::IsPlainFileName(part))
                Fail(p, QStringLiteral("not a file name inside the lesson folder"));
        if (seen.contains(name.toLower()))
            Fail(p, QStringLiteral("names the same file as another lesson file (names are matched without regard to case)"));
        seen.insert(name.toLower());
        const QString from = Text(it.value(), p, false);
        // JoinInside yields nothing when `from` leads outside baseDir_. The resolved file must
        // exist and be readable at parse time, and its absolute path is stored.
        const auto resolved = sx::JoinInside(baseDir_, from);
        if (!resolved)
            Fail(p, QStringLiteral("the path must stay inside the folder of the source: \"%1\"").arg(from));
        const QFileInfo info(*resolved);
        if (!info.isFile() || !info.isReadable())
            Fail(p, QStringLiteral("no such readable file: %1").arg(*resolved));
        src.files.push_back({name, info.absoluteFilePath()});
    }
}

// ---------------------------------------------------------------------------------
// Writing sources.

QJsonValue TextValue(const QString& text, bool memo)
{
    // Only memo text that ends in CR LF can become an array. For "a\r\nb\r\n" the split gives "a",
    // "b" and "", the last of which is dropped, leaving ["a","b"].
    if (!memo || text.isEmpty() || !text.endsWith(QLatin1String("\r\n")))
        return text;
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeLast();
    QJsonArray a;
    for (const QString& l : lines) {
        // A CR or LF inside a line would not come back unchanged through Parser::Text, so such
        // text is written as a single string.
        if (l.contains(u'\r') || l.contains(u'\n'))
            return text; // not plain lines: keep the text as it is
        a.append(l);
    }
    return a;
}

// Reverses the id/type packing of ParseOutline. Data becomes id and type only when re-formatting
// them gives back exactly the same text. "|ID=007||TYPE=2|" therefore stays as data, because 7
// formats as "|ID=7||TYPE=2|". The ranges match those ParseOutline accepts.
QJsonArray OutlineJson(const QVector<sx::OutlineItem>& outline)
{
    static const QRegularExpression canonical(QStringLiteral("^\\|ID=(-?\\d+)\\|\\|TYPE=(-?\\d+)\\|$"));
    QJsonArray out;
    for (const sx::OutlineItem& it : outline) {
        QJsonObject o;
        o.insert(QStringLiteral("level"), it.level);
        o.insert(QStringLiteral("caption"), it.caption);
        const auto m = canonical.match(it.data);
        bool ok1 = false, ok2 = false;
        const qint64 id = m.hasMatch() ? m.captured(1).toLongLong(&ok1) : 0;
        const qint64 type = m.hasMatch() ? m.captured(2).toLongLong(&ok2) : 0;
        if (ok1 && ok2 && id >= INT32_MIN && id <= INT32_MAX && type >= -32768 && type <= 32767
            && QStringLiteral("|ID=%1||TYPE=%2|").arg(id).arg(type) == it.data) {
            o.insert(QStringLiteral("id"), id);
            o.insert(QStringLiteral("type"), type);
        } else {
            o.insert(QStringLiteral("data"), it.data);
        }
        // Caption is always written, while legacy is written only when non-empty.
        if (!it.legacy.isEmpty())
            o.insert(QStringLiteral("legacy"), it.legacy);
        out.append(o);
    }
    return out;
}

QJsonObject RootJson(const QString& name, int jet, bool responseTableType, const QVector<sx::OutlineItem>& outline,
                     const QJsonObject& tables, const QVector<LessonFileEntry>& files)
{
    QJsonObject root;
    root.insert(QStringLiteral("name"), name);
    // Any version other than 3 is written as 4.
    root.insert(QStringLiteral("jet"), jet == 3 ? 3 : 4);
    root.insert(QStringLiteral("responseTableType"), responseTableType);
    root.insert(QStringLiteral("outline"), OutlineJson(outline));
    root.insert(QStringLiteral("tables"), tables);
    QJsonObject f;
    for (const auto& e : files)
        f.insert(e.name, e.from);
    root.insert(QStringLiteral("files"), f);
    return root;
}

QString IsoText(const QDateTime& dt)
{
    // Milliseconds are written only when nonzero, so a whole-second time round-trips as
    // "2003-05-01T10:00:00". No zone is written, matching what ParseIsoDate accepts.
    return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz") : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

} // namespace

LessonSource ParseLessonSource(const QByteArray& json, const QString& file, const QString& baseDir)
{
    return Parser(file, baseDir).Parse(json);
}

LessonSource ReadLessonSource(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw sx::SxError(sx::ErrInvalidCall, QStringLiteral("%1: (file): cannot be read: %2").arg(path, f.errorString()));
    // The folder of the source file becomes baseDir, so "files" paths are resolved relative to the
    // JSON file itself.
    return ParseLessonSource(f.readAll(), path, QFileInfo(path).absolutePath());
}

QJsonDocument ToSourceJson(const QString& name, int jet, const QVector<sx::OutlineItem>& outline,
                           const QVector<sx::StoreTable>& tables, const QVector<LessonFileEntry>& files)
{
    auto find = [&](const QString& n) -> const sx::StoreTable* {
        for (const auto& t : tables)
            if (t.name.compare(n, Qt::CaseInsensitive) == 0)
                return &t;
        return nullptr;
    };
    auto columnOf = [](const sx::StoreTable& t, const QString& c) {
        for (int i = 0; i < t.columns.size(); ++i)
            if (t.columns[i].compare(c, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    const sx::StoreTable* response = find(QStringLiteral("Response"));
    // responseTableType becomes false only when a Response table exists and lacks a TableType
    // column. When there is no Response table, it stays true.
    const bool tableType = !response || columnOf(*response, QStringLiteral("TableType")) >= 0;
    QJsonObject out;
    // Walking the known table names drops any other tables in the input and gives an empty row
    // array for each table that is missing.
    for (const QString& name : sx::LessonStoreTableNames()) {
        QJsonArray rows;
        if (const sx::StoreTable* t = find(name)) {
            const auto columns = sx::LessonStoreColumns(name, tableType);
            for (const sx::StoreRow& row : t->rows) {
                QJsonObject o;
                for (const auto& c : columns) {
                    const int i = columnOf(*t, c.name);
                    // A column that the input table lacks, or a row too short to reach it, is
                    // skipped. The key is then absent and the value builds as its default.
                    if (i < 0 || i >= row.size())
                        continue;
                    const QString v = row[i];
                    switch (c.type) {
                    case sx::JetType::YesNo:
                        // "-1", "1" and "true" in any case give true; every other text gives
                        // false.
                        o.insert(c.name, v == QLatin1String("-1") || v == QLatin1String("1")
                                             || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
                        break;
                    case sx::JetType::Integer:
                    case sx::JetType::Long: {
                        bool ok = false;
                        // Text that does not parse as a number is left out, so it builds as 0.
                        const qint64 n = v.trimmed().toLongLong(&ok);
                        if (ok)
                            o.insert(c.name, n);
                        break;
                    }
                    case sx::JetType::DateTime: {
                        // An accepted date is rewritten through IsoText, other non-empty text is
                        // kept as written, and an empty date is left out.
                        const QDateTime dt = ParseIsoDate(v);
                        if (dt.isValid())
                            o.insert(c.name, IsoText(dt));
                        else if (!v.isEmpty())
                            o.insert(c.name, v);
                        break;
                    }
                    default:
                        // Text columns are written as strings. Memo columns go through TextValue,
                        // which may turn them into arrays of lines.
                        o.insert(c.name, TextValue(v, c.type == sx::JetType::Memo));
                    }
                }
                rows.append(o);
            }
        }
        out.insert(name, rows);
    }
    return QJsonDocument(RootJson(name, jet, tableType, outline, out, files));
}

QJsonDocument ToSourceJson(const QString& name, int jet, const sx::LessonOutline& outline,
                           const QVector<sx::StoreTable>& tables, const QVector<LessonFileEntry>& files)
{
    QVector<sx::OutlineItem> items;
    // Copies each outline item, in order, into a vector for the overload above.
    for (int i = 0; i < outline.count(); ++i)
        items.push_back(outline.item(i));
    return ToSourceJson(name, jet, items, tables, files);
}

QJsonDocument ToSourceJson(const QString& name, int jet, const QVector<sx::OutlineItem>& outline,
                           const QVector<sx::JetTable>& tables, const QVector<LessonFileEntry>& files)
{
    // Through the text form, so that both kinds of input are written the same way.
    QVector<sx::StoreTable> text;
    for (const sx::JetTable& t : tables) {
        sx::StoreTable s;
        s.name = t.name;
        for (const auto& c : t.columns)
            s.columns << c.name;
        for (const sx::JetRow& r : t.rows) {
            QStringList row;
            for (int i = 0; i < t.columns.size(); ++i) {
                // A row shorter than the columns is padded with invalid values, which become empty
                // text.
                const QVariant v = i < r.size() ? r[i] : QVariant();
                // Yes/No is written as "-1"/"0" and dates through IsoText, the forms the text
                // overload reads back. An invalid date becomes empty text, which is then left out
                // of the JSON.
                if (t.columns[i].type == sx::JetType::YesNo)
                    row << (v.toBool() ? QStringLiteral("-1") : QStringLiteral("0"));
                else if (t.columns[i].type == sx::JetType::DateTime)
                    row << (v.isValid() ? IsoText(v.toDateTime()) : QString());
                else
                    row << v.toString();
            }
            s.rows.push_back(row);
        }
        text.push_back(s);
    }
    return ToSourceJson(name, jet, outline, text, files);
}

QByteArray OutlineBytes(const LessonSource& src)
{
    // Appends the items in order and serializes them. ParseOutline also calls this for its size
    // check once all items are in.
    sx::LessonOutline o;
    for (const auto& item : src.outline)
        o.append(item);
    return o.toBytes();
}

QByteArray StoreBytes(const LessonSource& src)
{
    // The store is written in the Jet version chosen by the source.
    sx::JetOptions opt;
    opt.version = src.jet;
    return sx::WriteJetDatabase(src.tables, opt);
}

} // namespace lessonkit
