#pragma once
// A variable action: assignments to variables, run when the list reaches it. Record
// header "[VARIABLEOBJECT]".
#include "objects/LessonObject.h"

namespace sx {

class VariableActionClass : public LessonObject {
public:
    VariableActionClass();
    QString ClassName() const override { return QStringLiteral("VariableActionClass"); }
    QStringList Members() const override;
    void Read_String(QString& actionstr) override;
    void Backup() override {}
    void Restore() override {}

    int16_t NumExpressions = 0;
    QString Expressions; // one assignment per CR LF line
};

} // namespace sx
