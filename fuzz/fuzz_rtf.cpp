// Fuzzes the RTF reader: any text in, a text document out, without a crash, a hang or a
// leak; the reader's escaping of a value must keep the value whole as text.
#include "rtf/RtfReader.h"

#include <QGuiApplication>
#include <QString>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QTextDocument doc;
    sx::rtf::ReadRtf(text, doc);
    doc.setTextWidth(400);
    (void)doc.size();

    // Escaped for RTF, any value reads back as itself (line breaks as line separators).
    const QString value = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).left(200);
    QTextDocument back;
    sx::rtf::ReadRtf(QStringLiteral("{\\rtf1 ") + sx::rtf::EscapeForRtf(value) + u'}', back);
    QString expected;
    for (qsizetype k = 0; k < value.size(); ++k) {
        const QChar c = value.at(k);
        if (c == u'\r' && k + 1 < value.size() && value.at(k + 1) == u'\n')
            continue;
        if (c == u'\r' || c == u'\n')
            expected += QChar(0x2028);
        else if ((c.unicode() >= 0x20 || c == u'\t') && !(c.unicode() >= 0xFDD0 && c.unicode() <= 0xFDEF) && c.unicode() != 0xFFFC)
            expected += c;
    }
    Check(back.toRawText() == expected);
    return 0;
}
