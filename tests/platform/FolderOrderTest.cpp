// The folders under src/ include each other one way, in the order
//   platform <- diag <- vars, data <- objects <- display <- engine <- input <- web <- shell;
//   media sits between engine and shell
// except for the pairs listed here, which still include each other both ways and are
// being taken apart. A new pair fails this test; a pair that is gone must be struck off.
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Pairs of folders that still include each other, alphabetically within each pair.
const QStringList kKnownPairs{
    "data|shell",    "diag|shell",     "display|engine", "display|objects", "display|shell",
    "engine|objects", "engine|shell",  "engine|vars",    "input|objects",   "input|shell",
    "objects|shell", "shell|vars",
};

QSet<QString> FolderEdges()
{
    QSet<QString> edges;
    const QString src = sxtest::SourceDir() + "/src";
    const QRegularExpression include(R"re(^\s*#\s*include\s+"(\w+)/)re");
    QDirIterator it(src, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString folder = path.mid(src.size() + 1).section('/', 0, 0);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
            const auto m = include.match(line);
            if (m.hasMatch() && m.captured(1) != folder)
                edges.insert(folder + ">" + m.captured(1));
        }
    }
    return edges;
}

} // namespace

TEST(FolderOrder, OnlyTheListedFoldersIncludeEachOther)
{
    const QSet<QString> edges = FolderEdges();
    ASSERT_GT(edges.size(), 10) << "the sources were not found under " << sxtest::SourceDir().toStdString();
    QStringList pairs;
    for (const QString& e : edges) {
        const QString a = e.section('>', 0, 0), b = e.section('>', 1, 1);
        if (a < b && edges.contains(b + ">" + a))
            pairs << a + "|" + b;
    }
    pairs.sort();
    QStringList known = kKnownPairs;
    known.sort();
    EXPECT_EQ(pairs, known);
}
