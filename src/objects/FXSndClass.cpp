#include "objects/FXSndClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

namespace sx {

FXSndClass::FXSndClass() : LessonObject(KindSound)
{
    HasFeedback = 0;
    HasKey = 0;
}

QStringList FXSndClass::Members() const
{
    return {QStringLiteral("Backup"), QStringLiteral("Restore"), QStringLiteral("Read_String"), QStringLiteral("Update")};
}

void FXSndClass::Create()
{
    // Sounds play on the shared template elements; ActionControl is the one in use.
}


void FXSndClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.fileName = true;
    keys.persistent = CommonKeys::Lenient;
    ReadCommon(actionstr, keys);
    SoundFileName = PictureName;
    const QString upper = SoundFileName.toUpper();
    AudioType = upper.contains(QStringLiteral(".MP3")) ? 2 : upper.contains(QStringLiteral(".MID")) ? 1 : 0;
    const QString& ps = PropertyString;
    if (ps.trimmed().isEmpty()) {
        // A record without settings plays its sound once at full volume, without waiting.
        PlaySoundTimes = OriginalPlaySoundTimes = 1;
        SoundVolume = 100;
        FinishRead(false);
        return;
    }
    PlaySoundTimes = PlainInt16(ps, 1, 2);
    OriginalPlaySoundTimes = PlaySoundTimes;
    WaitUntilComplete = RecordFlag(PropertyField(ps, 3, 2).trimmed());
    SoundVolume = PlainInt16(ps, 5, 3);
    const QString persistent = PropertyField(ps, 8, 2).trimmed();
    PersistentSound = persistent.isEmpty() ? 0 : RecordFlag(persistent);
    // A persistent MIDI sound stays with the background as well.
    if (PersistentSound && AudioType == 1)
        PersistentBackground = -1;
    FinishRead(false);
}

void FXSndClass::Update(bool UpdateFlag)
{
    HostedControl* c = ActionControl.data();
    if (!c)
        return;
    if (UpdateFlag) {
        if (c->IsShown())
            c->SetAutoRedraw(true);
    } else {
        c->SetAutoRedraw(false);
    }
}

void FXSndClass::Backup() {}
void FXSndClass::Restore() {}

} // namespace sx
