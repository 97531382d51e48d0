#pragma once
// Reading and writing the player's text files. Files we read may be UTF-8 or
// Windows-1252; files we write are UTF-8. Legacy formats (learner file, logs, INI
// files, statistics, records) use CR LF line ends.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <optional>

namespace sx {

// UTF-8 when the bytes are valid UTF-8 (a BOM is dropped), otherwise Windows-1252.
QString DecodeText(const QByteArray& bytes);
// Windows-1252 decoding of every byte (undefined bytes map to the same code point).
QString DecodeCp1252(const QByteArray& bytes);
// A character's 8-bit code-page value (Windows-1252), '?' when it has none.
unsigned char Cp1252Byte(QChar c);

// Opens `file` read-only on the regular file `path`, never blocking on a named pipe or
// a device (platform/RegularFile.h); the QFile owns the descriptor. False otherwise, with
// the reason in `why` when given.
bool OpenRegularFile(QFile& file, const QString& path, QString* why = nullptr);
// True when `path` names a regular file (after links).
bool IsRegularFile(const QString& path);

// The whole file (a regular file only), decoded; nullopt when it cannot be read.
std::optional<QString> ReadTextFile(const QString& path);

// Appends `text` (already holding its line ends) to the file in one write and flushes
// it to disk, so that an interrupted run leaves either all of it or none. Creates the
// file when missing; anything but a regular file is refused. Returns false on failure
// (nothing is reported).
bool AppendDurable(const QString& path, const QString& text);

// Writes the file anew: beside it first, flushed, then renamed over it.
bool ReplaceFileAtomically(const QString& path, const QByteArray& bytes);

// Same, saying which stage failed: the new copy could not be written beside the file,
// or it could not be put in the file's place. The original is untouched either way.
enum class ReplaceFailure { None, Write, Rename };
bool ReplaceFileAtomically(const QString& path, const QByteArray& bytes, ReplaceFailure* failure);

} // namespace sx
