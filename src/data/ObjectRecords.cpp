/*
 * Parses object-list texts made of CR LF lines: it reads single keys out of a record, cuts a list
 * text into records framed by start and end markers, and classifies each record by its header line
 * through the kKinds table. ObjectRecordReader owns the list text and the position of the next
 * start marker; each Next call fills one ObjectRecord and moves that position on. Only ReadKey,
 * KindOfHeader and the LISTLINE search ignore letter case; the marker and flag searches match case
 * exactly. The Fake* functions build key texts in the same CR LF layout, so ReadKey can read their
 * values back.
 */
#include "data/ObjectRecords.h"

#include "diag/Guarded.h"

#include <algorithm>
#include <utility>

namespace sx {

namespace {
// Every value in this file ends at CR LF; a lone LF is not a line end here, so text with LF-only
// endings yields empty values.
const QString kCrLf = QStringLiteral("\r\n");
}

// ---- reading records ----

QString ReadKey(const QString& body, const QString& key)
{
    if (key.isEmpty())
        return {};
    // The key is matched anywhere in the body, not only at a line start. For example, in
    // "ObjectID=7\r\nID=3\r\n" the key "ID=" is first found inside "ObjectID=" and gives "7".
    const qsizetype s = body.indexOf(key, 0, Qt::CaseInsensitive);
    if (s < 0)
        return {};
    const qsizetype from = s + key.size();
    const qsizetype e = body.indexOf(kCrLf, from);
    if (e < 0)
        return {};
    return body.mid(from, e - from);
}

QString NthLine(const QString& text, int n)
{
    if (n < 1)
        return {};
    qsizetype start = 0;
    // Each pass skips one CR LF. For n = 3 over "a\r\nb\r\nc\r\n", start goes 0, 3, 6 and the
    // result is "c"; a last line without a trailing CR LF gives empty.
    for (int i = 1; i < n; ++i) {
        const qsizetype e = text.indexOf(kCrLf, start);
        if (e < 0)
            return {};
        start = e + 2;
    }
    const qsizetype e = text.indexOf(kCrLf, start);
    if (e < 0)
        return {};
    return text.mid(start, e - start);
}

QString TextBetweenMarkers(const QString& text, const QString& startMarker, const QString& endMarker)
{
    const qsizetype s = text.indexOf(startMarker);
    if (s < 0)
        return {};
    const qsizetype from = s + startMarker.size();
    const qsizetype e = text.indexOf(endMarker, from);
    if (e < 0)
        return {};
    // The 2 drops the line break before the end marker. Example: "[A]x\r\n[B]" gives from = 3, e =
    // 6 and the text "x". The clamp turns a gap shorter than two characters into an empty text
    // instead of a negative length.
    const qsizetype len = std::max<qsizetype>(0, e - 2 - from);
    return text.mid(from, len);
}

QString ConditionsBlock(const QString& body)
{
    static const QString start = QStringLiteral("[STARTRESPONSE]");
    static const QString end = QStringLiteral("[ENDRESPONSE]");
    const qsizetype s = body.indexOf(start);
    if (s < 0)
        return {};
    // The end marker is searched from the start marker's position, and the result keeps both
    // markers.
    const qsizetype e = body.indexOf(end, s);
    if (e < 0)
        return {};
    return body.mid(s, e + end.size() - s);
}

// ---- the kinds ----

namespace {
struct KindEntry {
    const char* header;
    int kind;
};
// Looked up by a linear scan, so the first entry whose header matches wins.
constexpr KindEntry kKinds[] = {
    {"[IMAGEOBJECT]", KindImage},         {"[BACKGROUNDOBJECT]", KindBackground},
    {"[SOUNDOBJECT]", KindSound},         {"[VIDEOOBJECT]", KindVideo},
    {"[LABELOBJECT]", KindLabel},         {"[PAUSEOBJECT]", KindPause},
    {"[DIVIDEROBJECT]", KindDivider},     {"[MAINBUTTONOBJECT]", KindMainButton},
    {"[IMAGEBUTTONOBJECT]", KindImageButton}, {"[TXTEXTOBJECT]", KindTXText},
    {"[DRAGDROPOBJECT]", KindDragDrop},   {"[CHECKBOXOBJECT]", KindCheckBox},
    {"[FIELDTEXTOBJECT]", KindFieldText}, {"[HOTSPOTOBJECT]", KindHotSpot},
    {"[VISIBLEOBJECT]", KindVisible},     {"[SPECIALOBJECT]", KindSpecial},
    {"[MEDIAOBJECT]", KindMedia},         {"[VARIABLEOBJECT]", KindVariable},
    {"[RADIOBUTTONOBJECT]", KindRadioButton}, {"[IPIXOBJECT]", KindIpix},
};
} // namespace

int KindOfHeader(const QString& header)
{
    // Trimming lets a header with surrounding blanks or a stray CR still match.
    const QString h = header.trimmed();
    for (const KindEntry& k : kKinds)
        if (h.compare(QLatin1String(k.header), Qt::CaseInsensitive) == 0)
            return k.kind;
    return KindNone;
}

// ---- cutting a list text ----

namespace {
const QString kStartMarker = QStringLiteral("[STARTOFOBJECT]");
const QString kEndMarker = QStringLiteral("[ENDOFOBJECT]");
} // namespace

ObjectRecordReader::ObjectRecordReader(QString listText) : text_(std::move(listText))
{
    // -1 when the text has no start marker, so the first Next already returns false.
    start_ = text_.indexOf(kStartMarker);
}

bool ObjectRecordReader::Next(ObjectRecord& record)
{
    if (start_ < 0)
        return false;
    const qsizetype a = start_;
    // A start marker with no later end marker stops the reader for good, even if complete records
    // follow it in the text.
    const qsizetype e = text_.indexOf(kEndMarker, a);
    if (e < 0) {
        start_ = -1;
        return false;
    }
    qsizetype bodyStart = a + kStartMarker.size();
    // Skips the line break after the start marker, so the body begins with the header line.
    if (text_.mid(bodyStart, 2) == kCrLf)
        bodyStart += 2;
    record.body = text_.mid(bodyStart, std::max<qsizetype>(0, e + kEndMarker.size() - bodyStart));
    // The search restarts just after this start marker, not after the end marker. A second start
    // marker before the same end marker therefore begins another record that shares that end
    // marker.
    start_ = text_.indexOf(kStartMarker, a + 1);

    const qsizetype headerEnd = record.body.indexOf(kCrLf);
    // The header is the body's first line, or the whole body when it has no CR LF.
    record.header = headerEnd >= 0 ? record.body.left(headerEnd) : record.body;
    record.kind = KindOfHeader(record.header);
    // These flags are plain substring tests over the whole body, so they also match text inside
    // other values.
    record.soundRecord = record.body.contains(QStringLiteral("[SOUNDOBJECT]"));
    record.removeActions = record.body.contains(QStringLiteral("RemoveActions=1"));
    record.backMarker = record.body.contains(QStringLiteral("BackMarker=1"));
    return true;
}

// ---- made-up objects ----

QString FakeHideActionText(const QString& hideList, int32_t id)
{
    // Every line, including the last, ends in CR LF, which ReadKey needs in order to find each
    // value.
    return QStringLiteral("HideList=") + hideList + kCrLf + QStringLiteral("ObjectID=") + QString::number(id)
           + kCrLf + QStringLiteral("ActionName=FakeVisibleAction") + kCrLf
           + QStringLiteral("ChangeAction=True") + kCrLf + QStringLiteral("ChangeID=0") + kCrLf
           + QStringLiteral("OriginalID=0") + kCrLf;
}

QString FakeBackMarkerText(int32_t id)
{
    return QStringLiteral("PropertyString=0       00   0-1 0 0") + kCrLf + QStringLiteral("ObjectID=")
           + QString::number(id) + kCrLf + QStringLiteral("ActionName=Back marker") + kCrLf
           + QStringLiteral("ChangeAction=False") + kCrLf;
}

QString ExtractListLine(const QString& text)
{
    // On an error, LoggedOr logs it under this name and the input text is returned unchanged.
    return LoggedOr(QStringLiteral("ExtractListLine"), text, [&]() -> QString {
        const qsizetype s = text.indexOf(QStringLiteral("LISTLINE="), 0, Qt::CaseInsensitive);
        if (s < 0)
            return text;
        const qsizetype e = text.indexOf(kCrLf, s);
        if (e < 0)
            return text;
        // Cuts from "LISTLINE=" through its CR LF and puts a CR LF back, leaving an empty line:
        // "a\r\nLISTLINE=5\r\nb" becomes "a\r\n\r\nb". With no CR LF after the key, the text is
        // returned unchanged.
        return text.left(s) + kCrLf + text.mid(e + 2);
    });
}

} // namespace sx
