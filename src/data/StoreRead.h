#pragma once
// Reading a store file in a child process: the helper program sorvex-storeread opens it
// with libmdb under limits (address space, CPU time, wall-clock time, output size) and
// streams the tables back; a crash, hang or garbled stream is an open failure here.
#include "data/LessonStore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace sx {

struct StoreReadResult {
    int number = 0;          // 0 success, otherwise the database error number
    QString description;
    int jet = -1;            // 0 Jet 3, 1 Jet 4
    QVector<StoreTable> tables;
};

// Decodes the helper's output (data/StoreWire.h). Any defect gives error 3049. The rows
// read keep a share of `bytes` (which must own its data, not be QByteArray::fromRawData).
StoreReadResult DecodeStoreStream(const QByteArray& bytes);

struct StoreReadLimits {
    qint64 memoryBytes = qint64(1) << 30; // address space of the child
    int cpuSeconds = 30;
    int wallMs = 30000;
    qint64 maxOutputBytes = 0;            // 0: 64 MB + 4 x the file's size
};
void SetStoreReadLimits(const StoreReadLimits& limits);
StoreReadLimits CurrentStoreReadLimits();

// The helper program: by default sorvex-storeread beside the running program.
void SetStoreReaderPath(const QString& path); // empty: back to the default
QString StoreReaderPath();

// Runs the helper on a file (the four lesson tables, or the tables named).
StoreReadResult RunStoreReader(const QString& mdbPath, const QStringList& tables = {});

} // namespace sx
