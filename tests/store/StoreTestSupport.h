#pragma once
// Shared by the lesson store tests: the reader helper's path, a recorder for message 15,
// and the building of stores with lessonkit.
#include "data/LessonStore.h"
#include "data/StoreRead.h"
#include "platform/SxError.h"
#include "platform/TextFiles.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QVector>

namespace storetest {

inline QString ReaderPath()
{
    return QFileInfo(sxtest::LessonkitPath()).absolutePath() + QStringLiteral("/sorvex-storeread");
}

// Records every store failure report (number, description) while alive.
struct FailureRecorder {
    QVector<std::pair<int, QString>> reports;
    FailureRecorder()
    {
        sx::SetStoreFailureReporter([this](int n, const QString& d) { reports.append({n, d}); });
    }
    ~FailureRecorder() { sx::SetStoreFailureReporter({}); }
};

// Builds a lesson source with lessonkit into `outDir`; returns the path of the store
// without extension ("" on failure, with lessonkit's messages in `error`).
inline QString BuildLesson(const QJsonObject& source, const QString& outDir, QString* error = nullptr)
{
    const QString src = outDir + QStringLiteral("/src/") + source.value(QStringLiteral("name")).toString() +
                        QStringLiteral(".json");
    sxtest::WriteFile(src, QJsonDocument(source).toJson());
    QByteArray out, err;
    const int rc = sxtest::RunLessonkit({QStringLiteral("build"), src, outDir}, &out, &err);
    if (rc != 0) {
        if (error)
            *error = QString::fromUtf8(out + err);
        return {};
    }
    return outDir + u'/' + source.value(QStringLiteral("name")).toString();
}

} // namespace storetest
