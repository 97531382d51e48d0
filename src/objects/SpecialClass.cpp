/*
 * Reads a special action's record from its text. The common keys are read first, with the
 * persistent keys excluded; then the action's own keys are read one by one. Every numeric key
 * passes through the lenient helpers below, so a blank or non-numeric value reads as 0 instead of
 * failing.
 */
#include "objects/SpecialClass.h"

#include "data/ObjectRecords.h"
#include "platform/Convert.h"

namespace sx {

namespace {
// A whole number that is 0 when empty or not a number (out of range stays an error).
int32_t LenientLong(const QString& text)
{
    // The text is trimmed before the numeric test, so surrounding blanks do not make a number read
    // as 0.
    const QString t = text.trimmed();
    return IsNumeric(t) ? CLngText(t) : 0;
}
int16_t LenientInt(const QString& text)
{
    const QString t = text.trimmed();
    return IsNumeric(t) ? CIntText(t) : 0;
}
float LenientSingle(const QString& text)
{
    const QString t = text.trimmed();
    return IsNumeric(t) ? static_cast<float>(CDbl(t)) : 0.0f;
}
} // namespace

SpecialClass::SpecialClass() : LessonObject(KindSpecial) {}

QStringList SpecialClass::Members() const
{
    return {QStringLiteral("Read_String"), QStringLiteral("Backup"), QStringLiteral("Restore")};
}

void SpecialClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    // The persistent keys are marked NotRead for ReadCommon. The file name key is read separately
    // below.
    keys.persistent = CommonKeys::NotRead;
    ReadCommon(actionstr, keys);
    FileName = ReadFileNameField(ReadKey(actionstr, QStringLiteral("FileName=")));
    SpecialType = LenientInt(ReadKey(actionstr, QStringLiteral("SpecialType=")));
    SpecialParameter = ReadKey(actionstr, QStringLiteral("SpecialParameter="));
    SpecialId = LenientLong(ReadKey(actionstr, QStringLiteral("SpecialId=")));
    BlinkTime1 = LenientSingle(ReadKey(actionstr, QStringLiteral("BlinkTime1=")));
    BlinkTime2 = LenientSingle(ReadKey(actionstr, QStringLiteral("BlinkTime2=")));
    CursorX = LenientInt(ReadKey(actionstr, QStringLiteral("CursorX=")));
    CursorY = LenientInt(ReadKey(actionstr, QStringLiteral("CursorY=")));
    CommandLine = ReadKey(actionstr, QStringLiteral("CommandLine="));
    Path = ReadKey(actionstr, QStringLiteral("Path="));
    // This has to come after CursorX is read, because type 0 takes its exit value from CursorX;
    // for example, CursorX=3 gives SpecialExit 3. For any other type, SpecialExit keeps its
    // earlier value.
    if (SpecialType == 0)
        SpecialExit = CursorX;
}

} // namespace sx
