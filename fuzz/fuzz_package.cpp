// Fuzzes package handling with arbitrary archive bytes: whatever the archive holds,
// nothing is written outside TempPath and nothing but plain files appear in it.
#include "data/Packages.h"
#include "shell/PlayerSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/");
    QDir(root + QStringLiteral("T")).removeRecursively();
    QDir().mkpath(root + QStringLiteral("T"));
    const QString zip = root + QStringLiteral("P.ZIP");
    {
        QFile f(zip);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    sx::Settings().TempPath = root + QStringLiteral("T/");
    sx::PackageLimits lim;
    lim.maxTotalBytes = 8 << 20;
    sx::SetPackageLimits(lim);
    if (sx::IsPackage(zip)) {
        sx::FindLessonInPackage(zip, QStringLiteral("P.ZIP"));
        sx::PackageLessonDate(zip);
        sx::ExtractPackage(zip);
    }
    // Only the archive and the unpack folder exist under the root, and the folder holds
    // plain files only.
    const QStringList top = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (top != QStringList{QStringLiteral("P.ZIP"), QStringLiteral("T")})
        __builtin_trap();
    QDirIterator it(root + QStringLiteral("T"), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo fi(it.next());
        if (!fi.isFile() || fi.isSymLink())
            __builtin_trap();
    }
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}
