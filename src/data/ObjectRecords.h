#pragma once
// Object-list texts: records framed by "[STARTOFOBJECT]" and "[ENDOFOBJECT]", a kind
// header, then KEY=VALUE lines ended by CR LF. This module reads keys out of a record,
// cuts a list text into records, makes an object per record (with the hide actions and
// back markers the loader adds itself) and puts them on the object list.
#include <QString>
#include <cstdint>
#include <memory>

namespace sx {

class LessonObject;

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

// Creates the object for a kind header ("[IMAGEOBJECT]" ...); nullptr for an unknown header.
std::shared_ptr<LessonObject> CreateObjectForHeader(const QString& header);
// Creates the object of a kind code; nullptr for a code no class has.
std::shared_ptr<LessonObject> CreateObjectOfKind(int kind);

// The texts the loader makes itself.
QString FakeHideActionText(const QString& hideList, int32_t id);
QString FakeBackMarkerText(int32_t id);

// Creates the objects of a list text and adds them to the object list in the segment of
// CurrentList. Errors are logged as "ParseIntoList" and end the parse (objects added before
// stay).
void ParseIntoList(const QString& listText, bool unused = false);
// Reads the current entity's texts for CurrentList from the lesson store and parses them.
void Load_Object_List(bool alsoForeground = false);
// The response text with its "LISTLINE=" line made empty.
QString ExtractListLine(const QString& text);

} // namespace sx
