// Fuzz target: the store reader's work on a file (what sorvex-storeread does in its child
// process): header checks, the catalog, the four tables, rows, texts, memos and dates.
// The file is opened from memory.
//
// An input that starts like a Jet file is the file. Any other input is a list of byte
// patches (3 bytes of offset, 1 byte of value) over a small lesson store built here by the
// project's Jet writer (Jet 3 or Jet 4 by the first byte), so that even an empty corpus
// starts inside the format.
#include "StoreReadCore.h"

#include "data/JetWriter.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

sx::JetColumn C(const char* name, sx::JetType type, int size = 20) { return {QString::fromLatin1(name), type, size}; }

const QByteArray& BaseStore(int version)
{
    static QByteArray built[2];
    QByteArray& b = built[version == 3 ? 0 : 1];
    if (b.isEmpty()) {
        using sx::JetType;
        const QDateTime when(QDate(2003, 5, 1), QTime(10, 0), Qt::UTC);
        QVector<sx::JetTable> t;
        t.append({"Elements",
                  {C("MultipleUse", JetType::YesNo), C("ID#", JetType::Long), C("Type", JetType::Text),
                   C("Name", JetType::Text), C("ObjectList", JetType::Memo), C("Interaction", JetType::Memo),
                   C("Date", JetType::DateTime)},
                  {{true, 100, "6", "Q1", QString(6000, QChar(u'x')) + "\r\n", "A=1\r\n", when},
                   {false, 101, "7", QVariant(), "short", QString(200, QChar(0x20AC)), QVariant()}}});
        t.append({"ReferencedAction", {C("ID#", JetType::Long), C("Action", JetType::Memo)}, {{1, "R"}}});
        t.append({"Lesson", {C("ID#", JetType::Long), C("Preferences", JetType::Memo)}, {{0, "Width=640\r\n"}}});
        t.append({"Response",
                  {C("ID#", JetType::Long), C("Response_ID", JetType::Long), C("Sequence#", JetType::Long),
                   C("Response", JetType::Memo), C("TableType", JetType::Integer)},
                  {{100, 2, 2, "b", 0}, {100, 1, 1, QString(3000, QChar(u'y')), 2}}});
        sx::JetOptions o;
        o.version = version;
        b = sx::WriteJetDatabase(t, o);
    }
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const unsigned char sig[4] = {0, 1, 0, 0};
    std::vector<uint8_t> file;
    if (size >= 4 && std::memcmp(data, sig, 4) == 0) {
        file.assign(data, data + size);
    } else {
        const QByteArray& base = BaseStore(size > 0 && (data[0] & 1) ? 3 : 4);
        file.assign(base.begin(), base.end());
        for (size_t i = 1; i + 3 < size; i += 4) {
            const size_t at = ((size_t(data[i]) << 16) | (size_t(data[i + 1]) << 8) | data[i + 2]) % file.size();
            file[at] = data[i + 3];
        }
    }
    sxstore::Failure failure;
    int jet = 0;
    if (!sxstore::CheckHeader(file.data(), file.size(), jet, failure)) {
        (void)sxstore::FailureRecord(failure);
        return 0;
    }
    MdbHandle* mdb = mdb_open_buffer(file.data(), file.size(), MDB_NOFLAGS);
    if (!mdb)
        return 0;
    std::string out;
    const bool ok = sxstore::ReadLessonTables(
        mdb, jet,
        [&out](const char* d, size_t n) {
            out.append(d, n);
            return out.size() < (size_t(64) << 20);
        },
        failure);
    if (!ok)
        (void)sxstore::FailureRecord(failure);
    mdb_close(mdb);
    return 0;
}
