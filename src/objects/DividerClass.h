#pragma once
// A divider: a back marker and/or the start or end of a loop. Record header "[DIVIDEROBJECT]".
#include "objects/LessonObject.h"

namespace sx {

class DividerClass : public LessonObject {
public:
    DividerClass();
    QString ClassName() const override { return QStringLiteral("DividerClass"); }
    QStringList Members() const override;
    void Read_String(QString& actionstr) override;
    void Backup() override {}
    void Restore() override {}

    int16_t LoopType = 0;       // how the learner may leave the loop
    float LoopDuration = 0;     // seconds
    int16_t LoopMode = 0;       // 0 for a time, 1 a number of times, 2 until interrupted
    int16_t LoopTimes = 0;
    int16_t BackMarker = -1;
    int16_t LoopStart = 0;
    int16_t LoopEnd = 0;
    int16_t FakeBackMarker = 0; // made by the list loader, not by the lesson
    QString Key1;
    QString Key2;
};

} // namespace sx
