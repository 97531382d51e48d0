#pragma once
// A pause in the action list. Record header "[PAUSEOBJECT]".
#include "objects/LessonObject.h"

namespace sx {

class PauseClass : public LessonObject {
public:
    PauseClass();
    QString ClassName() const override { return QStringLiteral("PauseClass"); }
    QStringList Members() const override;
    void Read_String(QString& actionstr) override;
    void Backup() override {}
    void Restore() override {}

    int16_t PauseType = 0;      // how the learner may end it: 0 not, 1 click or key, 2 key, 3 click, 4 keys
    float PauseDuration = 0;    // seconds
    int16_t PauseMode = 0;      // 0 timed, 1 until interrupted, 2 synchronised
    QString PauseKey1;
    QString PauseKey2;
};

} // namespace sx
