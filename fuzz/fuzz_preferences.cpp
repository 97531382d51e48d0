// Fuzzes the reading of KEY=VALUE preference texts (exact-case presence test, value up
// to the line end) directly and through a store built in memory, and the scrambler's
// round trip. The first byte gives the key's length; the key follows, then the text.
#include "data/LessonStore.h"
#include "platform/TextFiles.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace sx;

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t keyLen = std::min<size_t>(data[0] % 24, size - 1);
    const QString key = DecodeText(QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(keyLen)));
    const QByteArray rest(reinterpret_cast<const char*>(data + 1 + keyLen), static_cast<qsizetype>(size - 1 - keyLen));
    const QString text = DecodeText(rest);
    const QString fallback = QStringLiteral("\x01fallback");

    const QString value = ReadPreferenceText(text, key, fallback);
    if (!text.contains(key + u'=', Qt::CaseSensitive))
        Check(value == fallback);
    if (value != fallback) {
        Check(!value.isEmpty());
        Check(!value.contains(QStringLiteral("\r\n")));
        Check(text.contains(value));
    }

    // The same through the store: the lesson's preferences and an element's parameters.
    StoreTable lesson;
    lesson.name = QStringLiteral("Lesson");
    lesson.columns = {QStringLiteral("ID#"), QStringLiteral("Preferences")};
    lesson.rows = {{QStringLiteral("0"), text}};
    StoreTable elements;
    elements.name = QStringLiteral("Elements");
    elements.columns = {QStringLiteral("ID#"), QStringLiteral("Interaction")};
    elements.rows = {{QStringLiteral("5"), QStringLiteral("[STARTPARAMETERS]\r\n") + text}};
    SetStore(LessonDatabaseClass::FromTables({lesson, elements}));
    Check(GetPreference(key, fallback, 0) == value);
    GetPreference(key, fallback, 7); // no such record
    GetElementParameter(key, fallback, 5);
    SetStore(nullptr);

    // The scrambler keeps every Windows-1252 text.
    const QString plain = DecodeCp1252(rest);
    const bool bypass = EncryptionEngineClass::Bypass();
    EncryptionEngineClass::SetBypass(false);
    EncryptionEngineClass engine;
    Check(engine.Decrypt(engine.Encrypt(plain)) == plain);
    EncryptionEngineClass::SetBypass(bypass);
    return 0;
}
