#pragma once
// Lesson stores for the tests, written by the project's Jet writer: the four tables with
// the store format's columns, filled with awkward values.
#include "data/JetWriter.h"

#include <QString>
#include <QVector>

namespace storetest {

// The four tables (optionally without TableType, or without ReferencedAction), empty.
QVector<sx::JetTable> Schema(bool withTableType = true, bool withReferencedAction = true);
sx::JetTable& TableOf(QVector<sx::JetTable>& tables, const char* name);
// Texts for Notes that the file format can hold (Jet 3: code page 1252 only).
QString Accents(int version);
// A store with awkward values; `memo` receives the > 40 KB text of element 100's ObjectList.
QVector<sx::JetTable> SampleTables(int version, QString* memo, bool withTableType = true, bool withRef = true);
// Writes dir/name.mdb; returns dir/name.
QString WriteStore(const QString& dir, const QString& name, const QVector<sx::JetTable>& tables, int version);

} // namespace storetest
