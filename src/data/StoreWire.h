#pragma once
// The byte stream in which the store reader (the small helper program that opens a
// lesson store with libmdb in its own, limited process) hands the four tables to the
// player. Plain C++ so that the helper needs no Qt.
//
//   success:  "SXSTORE1"  u32 jet (0 Jet 3, 1 Jet 4)  u32 tableCount
//             per table:  str name  u32 columnCount  (str columnName  u8 type)...
//                         rows: (u8 1, then str value per column)...  u8 0
//             "SXSTEND1"
//   failure:  "SXSTERR1"  u32 errorNumber  str description
//
// u32 is little-endian; str is a u32 byte length followed by UTF-8 bytes. Values are
// text: numbers in decimal, Yes/No as "-1"/"0", Date/Time as ISO "yyyy-MM-ddTHH:mm:ss",
// NULL as empty text.
#include <cstddef>
#include <cstdint>
#include <string>

namespace sxwire {

inline constexpr char kMagicTables[8] = {'S', 'X', 'S', 'T', 'O', 'R', 'E', '1'};
inline constexpr char kMagicError[8] = {'S', 'X', 'S', 'T', 'E', 'R', 'R', '1'};
inline constexpr char kMagicEnd[8] = {'S', 'X', 'S', 'T', 'E', 'N', 'D', '1'};

// Column types as the store format has them (Jet type codes).
enum ColumnType : uint8_t {
    TypeBool = 0x01, TypeByte = 0x02, TypeInt = 0x03, TypeLong = 0x04, TypeMoney = 0x05,
    TypeFloat = 0x06, TypeDouble = 0x07, TypeDate = 0x08, TypeBinary = 0x09, TypeText = 0x0A,
    TypeOle = 0x0B, TypeMemo = 0x0C, TypeRepId = 0x0F, TypeNumeric = 0x10,
};

inline void PutU32(std::string& out, uint32_t v)
{
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                       char((v >> 24) & 0xFF)};
    out.append(b, 4);
}

inline void PutStr(std::string& out, const char* data, size_t len)
{
    PutU32(out, uint32_t(len));
    out.append(data, len);
}

inline void PutStr(std::string& out, const std::string& s) { PutStr(out, s.data(), s.size()); }

} // namespace sxwire
