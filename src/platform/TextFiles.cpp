/*
 * Converts between bytes and text for strict UTF-8 and Windows-1252, and opens, reads, appends to
 * and replaces files on disk. Reads open a descriptor through the byte-path helper of
 * platform/RegularFile.h, hand it to a QFile, then pass the contents to DecodeText. DecodeText
 * tries UTF-8 and falls back to the Windows-1252 table, which DecodeCp1252 and Cp1252Byte also
 * use. Appends write UTF-8 through a raw descriptor and fsync it, and replacements go through
 * QSaveFile, so the target changes only on commit.
 */
#include "platform/TextFiles.h"

#include "platform/RegularFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace sx {

namespace {
// Code points of Windows-1252 bytes 0x80..0x9F; the five undefined bytes keep their value.
const char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

QString DecodeCp1252(const QByteArray& bytes)
{
    QString out;
    // Each input byte yields exactly one UTF-16 unit, so the output is sized once and the loop
    // writes in place.
    out.resize(bytes.size());
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Only 0x80..0x9F go through the table; every other byte maps to the same code point, e.g.
        // byte 0xE9 becomes U+00E9.
        d[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}

unsigned char Cp1252Byte(QChar c)
{
    const char16_t u = c.unicode();
    // This reverses DecodeCp1252 for the code points that map to themselves; the five undefined
    // bytes are found by the search below because their table entry equals their own value.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<unsigned char>(u);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u)
            return static_cast<unsigned char>(0x80 + i);
    // Characters outside the code page, such as any CJK character, end here.
    return '?';
}

QString DecodeText(const QByteArray& bytes)
{
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    // If any sequence is invalid, hasError is set and the whole original input is reread as
    // Windows-1252.
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = dec(b);
    if (!dec.hasError())
        return s;
    return DecodeCp1252(bytes);
}

bool OpenRegularFile(QFile& file, const QString& path, QString* why)
{
    // When this helper fails with EINVAL, the message reports a non-regular file; any other errno
    // gives its system message.
    const int fd = OpenRegularFile(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) {
        if (why)
            *why = errno == EINVAL ? QStringLiteral("not a regular file") : QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // AutoCloseHandle hands the descriptor to the QFile; it is closed here only when open fails,
    // so it is never closed twice.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (why)
            *why = file.errorString();
        return false;
    }
    return true;
}

bool IsRegularFile(const QString& path)
{
    return !path.isEmpty() && IsRegularFile(QFile::encodeName(path).constData());
}

std::optional<QString> ReadTextFile(const QString& path)
{
    QFile f;
    // Every failure gives nullopt and the reason is dropped.
    if (!OpenRegularFile(f, path))
        return std::nullopt;
    return DecodeText(f.readAll());
}

bool AppendDurable(const QString& path, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const QByteArray p = QFile::encodeName(path);
    const int fd = OpenRegularFile(p.constData(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    bool ok = true;
    // write may take fewer bytes than asked, or be interrupted by a signal before writing, so the
    // loop resumes from done until every byte is out.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        done += n;
    }
    // fsync runs only after a complete write, and a failed fsync also makes the result false; the
    // descriptor is closed on every path after a successful open.
    if (ok && ::fsync(fd) != 0)
        ok = false;
    ::close(fd);
    return ok;
}

bool ReplaceFileAtomically(const QString& path, const QByteArray& bytes)
{
    return ReplaceFileAtomically(path, bytes, nullptr);
}

bool ReplaceFileAtomically(const QString& path, const QByteArray& bytes, ReplaceFailure* failure)
{
    auto fail = [&](ReplaceFailure f) {
        if (failure)
            *failure = f;
        return false;
    };
    // Reset first, so a caller sees None on success.
    if (failure)
        *failure = ReplaceFailure::None;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return fail(ReplaceFailure::Write);
    if (f.write(bytes) != bytes.size()) {
        // The save is abandoned, so the temporary copy is discarded instead of being put in place.
        f.cancelWriting();
        return fail(ReplaceFailure::Write);
    }
    // commit flushes the temporary and renames it over the target; only this stage reports Rename.
    if (!f.commit())
        return fail(ReplaceFailure::Rename);
    return true;
}

} // namespace sx
