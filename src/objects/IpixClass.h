#pragma once
// An immersive picture. Record header "[IPIXOBJECT]". It shows a panorama through an
// element of the Ipix set (controls/PanoramaControl), which the learner turns and zooms.
#include "objects/ControlledObject.h"

namespace sx {

class IpixClass : public ControlledObject {
public:
    IpixClass();
    QString ClassName() const override { return QStringLiteral("IpixClass"); }
    QStringList Members() const override;
    void Create() override;
    void Read_String(QString& actionstr) override;
    void Activate(bool pNoEffect = false) override;
    bool Visible() const override;
    void Visible(bool ImVisible) override;
    void Change(LessonObject& ChangeObject) override;
    void Backup() override;
    void Restore() override;
    using LessonObject::Visible;
    using LessonObject::Update;

    // How far left of its place the element waits until it is first shown (twips).
    static constexpr float kParkedOffset = 30000;
};

} // namespace sx
