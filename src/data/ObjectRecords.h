#pragma once
// Object-list texts: records framed by "[STARTOFOBJECT]" and "[ENDOFOBJECT]", a kind
// header, then KEY=VALUE lines ended by CR LF. This module reads keys out of a record,
// cuts a list text into records with their kind codes and the keys the loader itself
// reads, and writes the texts of the objects the loader makes up. It yields plain data:
// the objects are made from it in objects/ (ObjectFactory) and put on the object list by
// the list loading in engine/ (ObjectListLoading).
#include <QString>
#include <cstdint>

namespace sx {

// ObjectKind: the kind code a record's header stands for, which its object holds in
// ActionType.
enum ObjectKind : int16_t {
    KindNone = -1, // NoClass placeholder; also a header no kind has
    KindImage = 0,
    KindBackground = 2,
    KindSound = 3,
    KindVideo = 4,
    KindLabel = 6,
    KindPause = 11,
    KindDivider = 12,
    KindMainButton = 15,
    KindImageButton = 16,
    KindTXText = 21,
    KindDragDrop = 24,
    KindCheckBox = 25,
    KindFieldText = 29,
    KindHotSpot = 32,
    KindVisible = 34,
    KindSpecial = 37,
    KindMedia = 40,
    KindVariable = 41,
    KindRadioButton = 43,
    KindIpix = 47,
};

// The kind code of a kind header ("[IMAGEOBJECT]" ..., letter case and surrounding blanks
// ignored); KindNone for a header no kind has.
int KindOfHeader(const QString& header);

// The value of a key (given with its "=") in a record body: the text after the key's
// first occurrence, found without regard to case, up to the next CR LF. Empty when the
// key is absent or no CR LF follows.
QString ReadKey(const QString& body, const QString& key);
// Line n (1-based) of a text: between the (n-1)-th and n-th CR LF; empty when no CR LF ends it.
QString NthLine(const QString& text, int n);
// The text after the first start marker up to the first following end marker, without
// the two characters (a line break) just before the end marker; empty when a marker is
// missing.
QString TextBetweenMarkers(const QString& text, const QString& startMarker, const QString& endMarker);
// The conditions block: from the first "[STARTRESPONSE]" through the first following
// "[ENDRESPONSE]"; empty without both markers.
QString ConditionsBlock(const QString& body);

// One record of a list text.
struct ObjectRecord {
    QString body;                 // from the line after "[STARTOFOBJECT]" through "[ENDOFOBJECT]"
    QString header;               // the body's first line
    int kind = KindNone;          // the header's kind code
    // The keys the loader reads itself, anywhere in the body.
    bool soundRecord = false;     // "[SOUNDOBJECT]"
    bool removeActions = false;   // "RemoveActions=1"
    bool backMarker = false;      // "BackMarker=1"
};
// Reads the records of a list text one after the other, in text order. Each start
// marker is paired with the first end marker after it, and the next search for a start
// marker begins one character after the last one found; a start marker without an end
// marker ends the text.
class ObjectRecordReader {
public:
    explicit ObjectRecordReader(QString listText);
    // The next record; false when the text has no more.
    bool Next(ObjectRecord& record);

private:
    QString text_;
    qsizetype start_ = -1; // the next start marker, -1 at the end
};

// The texts the loader makes itself.
QString FakeHideActionText(const QString& hideList, int32_t id);
QString FakeBackMarkerText(int32_t id);

// The response text with its "LISTLINE=" line made empty.
QString ExtractListLine(const QString& text);

} // namespace sx
