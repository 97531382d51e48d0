/*
 * Turns the current entity's list texts from the lesson store into lesson objects on the object
 * list. Load_Object_List chooses, by CurrentList, which table and field to read; some cases read
 * two lists, switching CurrentList for each one and setting it back. ParseAs reads one field and
 * hands a non-empty text to ParseIntoList. ParseIntoList reads the records one at a time, creates
 * an object for each known kind, and may first insert a generated hide action or back-marker
 * divider whose ID counts down from 99999. Downloads are paused while loading runs.
 */
#include "engine/ObjectListLoading.h"

#include "data/LessonStore.h"
#include "data/ObjectRecords.h"
#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "display/ObjectList.h"
#include "engine/EngineState.h"
#include "engine/Interactions.h"
#include "objects/DividerClass.h"
#include "objects/LessonObject.h"
#include "objects/ObjectFactory.h"
#include "objects/PendingFeatures.h"
#include "objects/VisibleClass.h"
#include "platform/SxError.h"
#include "shell/PlayerSettings.h"

namespace sx {

// ---- ParseIntoList ----

namespace {

// Generated IDs count down from 99999, one per generated object, so the first is 99999 and the
// next 99998; the count lives in the engine state and is not reset here.
int32_t NextFakeId()
{
    EngineState& en = Engine();
    const int32_t id = 99999 - en.FakeObjectCount;
    ++en.FakeObjectCount;
    return id;
}

// The hide list of the pictures below the insertion point, back to the start of the
// current list's segment (of the whole list when the segment is empty).
QString PicturesBelow(int insertPos)
{
    // A segment start below 1, as for an empty segment, makes the scan run down to position 1.
    int stop = SegmentFirst();
    if (stop < 1)
        stop = 1;
    QString list;
    // The scan starts just below the insertion point and is capped at the list's count: insertPos
    // 6 with 4 objects starts at 4 and walks down to stop.
    for (int p = std::min<int>(insertPos - 1, ObjectList().Count()); p >= stop; --p) {
        ObjectPtr e = ObjectList().item(p);
        switch (e->ActionType) {
        case KindImage: case KindLabel: case KindTXText: case KindVideo: case KindMedia: case KindIpix:
            break;
        default:
            continue;
        }
        // An ID must fit the ten digits of an entry; others cannot be named.
        if (e->ID < 0)
            continue;
        // Each entry is the ID zero-padded to ten digits followed by "-1", so ID 42 gives
        // "0000000042-1". Entries are joined with no separator, nearest picture first.
        list += QStringLiteral("%1-1").arg(e->ID, 10, 10, QLatin1Char('0'));
    }
    return list;
}

bool IsBackMarkerKind(int kind)
{
    return kind == KindMedia || kind == KindVideo || kind == KindPause || kind == KindSound;
}

} // namespace

void ParseIntoList(const QString& listText, bool /*unused*/)
{
    EngineState& en = Engine();
    LoggedStep(QStringLiteral("ParseIntoList"), [&] {
        // AnswerKind is reset before the interaction objects below update it through
        // UpdateAnswerKind.
        if (en.CurrentList == INTERACTION_LIST)
            en.AnswerKind = -1;
        ObjectRecordReader records(listText);
        ObjectRecord record;
        while (records.Next(record)) {
            // A sound record is skipped when no sound device is present; the static flag limits
            // the log entry to the first skip in a run.
            if (!Settings().SoundDevicePresent && record.soundRecord) {
                // Nothing could be heard: the sound is left out, said once a run.
                static bool told = false;
                if (!told) {
                    told = true;
                    LogError(QStringLiteral("ParseIntoList"), ErrDeviceIO,
                             QStringLiteral("No audio output device: the lesson's sounds are skipped"));
                }
                continue;
            }

            // The insertion point is read again after each added object, because every addition
            // moves it.
            int insertPos = SegmentInsertPosition();
            std::shared_ptr<LessonObject> obj = CreateObjectOfKind(record.kind);
            if (!obj)
                continue; // a kind this player does not know

            // A background that removes actions, on a non-empty list, is preceded by a generated
            // hide action for the pictures below it.
            if (obj->ActionType == KindBackground && record.removeActions && ObjectList().Count() > 0) {
                auto hide = std::make_shared<VisibleClass>();
                QString text = FakeHideActionText(PicturesBelow(insertPos), NextFakeId());
                if (en.CurrentList == RESPONSEACTION_LIST)
                    hide->LeaveFeedback = en.ResponseLeaveFeedback;
                hide->FreezeTheScreen = -1;
                hide->Read_String(text);
                Add_To_ObjectCollection(hide, insertPos);
                insertPos = SegmentInsertPosition();
            }
            // A media, video, pause or sound record that asks for a back marker gets a generated
            // divider, flagged FakeBackMarker, placed just before it.
            if (IsBackMarkerKind(obj->ActionType) && record.backMarker) {
                auto marker = std::make_shared<DividerClass>();
                QString text = FakeBackMarkerText(NextFakeId());
                marker->Read_String(text);
                marker->FakeBackMarker = -1;
                Add_To_ObjectCollection(marker, insertPos);
                insertPos = SegmentInsertPosition();
            }
            // On the response action list, each object takes the response's LEAVEFEEDBACK.
            if (en.CurrentList == RESPONSEACTION_LIST)
                obj->LeaveFeedback = en.ResponseLeaveFeedback;
            obj->Read_String(record.body);
            if (en.CurrentList == INTERACTION_LIST)
                UpdateAnswerKind(*obj);
            // If the count does not grow, the add was refused, as for a duplicate key. Error 457
            // then ends the parse, and the objects added before it stay.
            const int before = ObjectList().Count();
            Add_To_ObjectCollection(obj, insertPos);
            if (ObjectList().Count() == before)
                throw SxError(457, QStringLiteral("This key is already associated with an element of this collection"));
        }
    });
    ObjectList_Zorder(); // also after an error: what was added keeps the list's stacking
}

// ---- Load_Object_List ----

namespace {

QString FieldText(int table, const QString& field)
{
    // A missing store, and also a read whose status is not OK, both give an empty text, which
    // ParseAs then skips.
    LessonDatabaseClass* store = Store();
    if (!store)
        return {};
    int status = 0;
    const QString text = store->Content(table, Engine().CurrentID, field, status);
    return status == StoreStatusOk ? text : QString();
}

void ParseAs(int16_t list, int table, const QString& field)
{
    // CurrentList is set first because ParseIntoList reads it to pick the segment and the per-list
    // handling.
    Engine().CurrentList = list;
    const QString text = FieldText(table, field);
    if (!text.isEmpty())
        ParseIntoList(text);
}

} // namespace

void Load_Object_List(bool alsoForeground)
{
    EngineState& en = Engine();
    Downloads().Pause();
    LoggedStep(QStringLiteral("Load_Object_List"), [&] {
        const int16_t list = en.CurrentList;
        switch (list) {
        // The action and interaction lists are loaded together. CurrentList is then set back,
        // because ParseAs left it at INTERACTION_LIST.
        case ACTION_LIST:
            ParseAs(ACTION_LIST, TableElements, QStringLiteral("ObjectList"));
            ParseAs(INTERACTION_LIST, TableElements, QStringLiteral("Interaction"));
            en.CurrentList = ACTION_LIST;
            break;
        case INTERACTION_LIST:
            ParseAs(INTERACTION_LIST, TableElements, QStringLiteral("Interaction"));
            break;
        case INTRODUCTION_LIST:
            ParseAs(INTRODUCTION_LIST, TableLesson, QStringLiteral("Introduction"));
            break;
        case END_LIST:
            ParseAs(END_LIST, TableLesson, QStringLiteral("End"));
            break;
        case BACKGROUND_LIST:
            ParseAs(BACKGROUND_LIST, TableLesson, QStringLiteral("ObjectList"));
            break;
        // Works like the action case: menu actions and menu interactions are loaded, and
        // CurrentList is set back to MENUACTION_LIST.
        case MENUACTION_LIST:
            ParseAs(MENUACTION_LIST, TableLesson, QStringLiteral("ObjectList"));
            ParseAs(MENUINTERACTION_LIST, TableLesson, QStringLiteral("Interaction"));
            en.CurrentList = MENUACTION_LIST;
            break;
        case FOREGROUND_LIST:
            ParseAs(FOREGROUND_LIST, TableLesson, QStringLiteral("Introduction"));
            break;
        default:
            break;
        }
        // After this parse, CurrentList remains FOREGROUND_LIST.
        if (alsoForeground)
            ParseAs(FOREGROUND_LIST, TableLesson, QStringLiteral("Introduction"));
    });
    Downloads().Resume();
}

} // namespace sx
