#pragma once
// A text-entry field. Record header "[FIELDTEXTOBJECT]".
#include "objects/LessonObject.h"

namespace sx {

class FieldTextClass : public LessonObject {
public:
    FieldTextClass();
    QString ClassName() const override { return QStringLiteral("FieldTextClass"); }
    QStringList Members() const override;
    int32_t oTop() const override;
    void oTop(int32_t value) override;
    int32_t oLeft() const override;
    void oLeft(int32_t value) override;
    int32_t oHeight() const override;
    void oHeight(int32_t value) override;
    int32_t oWidth() const override;
    void oWidth(int32_t value) override;
    void Read_String(QString& actionstr) override;
    void Activate(bool pNoEffect = false) override;
    bool Visible() const override;
    void Visible(bool ImVisible) override;
    bool Update() const override;
    void Update(bool UpdateFlag) override;
    void Reset() override;
    void Backup() override;
    void Restore() override;
    QString value() const override;

    // ---- the field's own fields ----
    bool FieldType = false;            // masked field
    bool ChineseMultiLine = false;     // standard-text-box mode: multi-line
    QString OriginalText;
    bool GenerateResponse = false;

    using LessonObject::oTop;
    using LessonObject::oLeft;
    using LessonObject::oHeight;
    using LessonObject::oWidth;
    using LessonObject::Visible;
    using LessonObject::Update;
};

} // namespace sx
