#pragma once
// A special action (jump, exit, blink, cursor, program start, ...), performed when the
// composed display reaches it. Record header "[SPECIALOBJECT]".
#include "objects/LessonObject.h"

namespace sx {

class SpecialClass : public LessonObject {
public:
    SpecialClass();
    QString ClassName() const override { return QStringLiteral("SpecialClass"); }
    QStringList Members() const override;
    void Read_String(QString& actionstr) override;
    void Backup() override {}
    void Restore() override {}

    QString FileName;
    int16_t SpecialType = 0;
    QString SpecialParameter;
    int32_t SpecialId = 0;
    float BlinkTime1 = 0;
    float BlinkTime2 = 0;
    int16_t CursorX = 0;
    int16_t CursorY = 0;
    QString CommandLine;
    QString Path;
    int16_t SpecialExit = 0;
};

} // namespace sx
