#include "platform/Paths.h"

#include "platform/SxError.h"

#include <QDir>
#include <QFileInfo>

namespace sx {

QString WithSlash(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

bool IsPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c == QChar(0) || c == u':')
            return false;
    return true;
}

QString LastComponent(const QString& name)
{
    const qsizetype a = name.lastIndexOf(u'/');
    const qsizetype b = name.lastIndexOf(u'\\');
    return name.mid(std::max(a, b) + 1);
}

namespace {

// The entry of `dir` whose name equals `component` exactly, else without regard to case.
QString MatchEntry(const QString& dir, const QString& component)
{
    if (QFileInfo::exists(dir + component))
        return component;
    const QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries)
        if (e.compare(component, Qt::CaseInsensitive) == 0)
            return e;
    return component;
}

} // namespace

std::optional<QString> JoinInside(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || name.isEmpty() || name.contains(QChar(0)))
        return std::nullopt;
    if (name.startsWith(u'/') || name.startsWith(u'\\'))
        return std::nullopt;
    if (name.size() >= 2 && name[1] == u':')
        return std::nullopt; // drive letter
    QString normal = name;
    normal.replace(u'\\', u'/');
    QStringList parts;
    for (const QString& p : normal.split(u'/', Qt::SkipEmptyParts)) {
        if (p == u"..")
            return std::nullopt;
        if (p.contains(u':'))
            return std::nullopt;
        if (p != u".")
            parts.append(p);
    }
    if (parts.isEmpty())
        return std::nullopt; // names nothing inside the folder
    // A link inside the folder must not lead outside it. Every component that is a
    // link is resolved (a dangling link is refused: writing through it would create
    // its target wherever that is).
    const QString base = QFileInfo(folder).canonicalFilePath();
    QString path = WithSlash(folder);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        path += MatchEntry(path, parts[i]);
        const QFileInfo fi(path);
        if (fi.isSymLink()) {
            const QString real = fi.canonicalFilePath();
            if (real.isEmpty() || base.isEmpty())
                return std::nullopt;
            if (real != base && !real.startsWith(WithSlash(base)))
                return std::nullopt;
        }
        if (i + 1 < parts.size())
            path += u'/';
    }
    return path;
}

QString JoinInsideOrThrow(const QString& folder, const QString& name)
{
    if (auto p = JoinInside(folder, name))
        return *p;
    throw SxError(ErrBadFileName);
}

} // namespace sx
