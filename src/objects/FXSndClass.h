#pragma once
// A sound (wave, MIDI or MP3) played on the shared sound controls. Record header "[SOUNDOBJECT]".
#include "objects/LessonObject.h"

namespace sx {

class FXSndClass : public LessonObject {
public:
    FXSndClass();
    QString ClassName() const override { return QStringLiteral("FXSndClass"); }
    QStringList Members() const override;
    void Create() override;
    void Read_String(QString& actionstr) override;
    void Update(bool UpdateFlag) override;
    void Backup() override;
    void Restore() override;
    using LessonObject::oTop;
    using LessonObject::oLeft;
    using LessonObject::oHeight;
    using LessonObject::oWidth;
    using LessonObject::Visible;
    using LessonObject::Update;

    QString SoundFileName;              // the sound file ("FileName=")
    int16_t AudioType = 0;              // 0 wave, 1 MIDI, 2 MP3 (from the file name)
    int16_t PlaySoundTimes = 0;         // plays still to come; -1 plays for ever
    int16_t OriginalPlaySoundTimes = 0; // the number read, restored after the last play
    int16_t SoundVolume = 0;            // 0 to 100 (larger values play at 100)
};

} // namespace sx
