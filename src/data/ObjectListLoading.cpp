// Load_Object_List: the texts of the current entity for CurrentList, from the lesson store.
#include "data/LessonStore.h"
#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "objects/LessonObject.h"
#include "objects/ObjectHooks.h"
#include "platform/SxError.h"

namespace sx {

namespace {

// Reads one field of the current entity (Engine().CurrentID) from the given table. With no store,
// or when Content reports any status other than StoreStatusOk, it gives an empty text, so a failed
// read looks the same as an empty field.
QString FieldText(int table, const QString& field)
{
    LessonDatabaseClass* store = Store();
    if (!store)
        return {};
    int status = 0;
    const QString text = store->Content(table, Engine().CurrentID, field, status);
    return status == StoreStatusOk ? text : QString();
}

// CurrentList is set before the field is read and stays set even when the field is empty. A caller
// that parses a second list therefore has to put the first one back afterwards.
void ParseAs(int16_t list, int table, const QString& field)
{
    Engine().CurrentList = list;
    const QString text = FieldText(table, field);
    if (!text.isEmpty())
        ParseIntoList(text);
}

} // namespace

void Load_Object_List(bool alsoForeground)
{
    EngineState& en = Engine();
    // Downloads are paused for the whole load. Both catch clauses fall through to the resume at
    // the end, so downloads resume even when parsing threw.
    if (Hooks().PauseDownload)
        Hooks().PauseDownload();
    try {
        // The list is read once on entry because ParseAs overwrites CurrentList; the switch
        // decides by the value the caller set.
        const int16_t list = en.CurrentList;
        switch (list) {
        case ACTION_LIST:
            // Action and menu-action lists also parse their interaction list. ParseAs leaves
            // CurrentList on the second list, so the case then restores the first.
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
        case MENUACTION_LIST:
            ParseAs(MENUACTION_LIST, TableLesson, QStringLiteral("ObjectList"));
            ParseAs(MENUINTERACTION_LIST, TableLesson, QStringLiteral("Interaction"));
            en.CurrentList = MENUACTION_LIST;
            break;
        case FOREGROUND_LIST:
            // Foreground and introduction lists both read the lesson's Introduction field, each
            // under its own list code.
            ParseAs(FOREGROUND_LIST, TableLesson, QStringLiteral("Introduction"));
            break;
        default:
            break;
        }
        // Runs after whatever the switch did, including an unknown list or a foreground list
        // already parsed, and leaves CurrentList at FOREGROUND_LIST.
        if (alsoForeground)
            ParseAs(FOREGROUND_LIST, TableLesson, QStringLiteral("Introduction"));
    } catch (const SxError& e) {
        // Errors are logged and not rethrown, so the caller never sees a failed load.
        LogError(QStringLiteral("Load_Object_List"), e);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Load_Object_List"), e);
    }
    if (Hooks().ResumeDownload)
        Hooks().ResumeDownload();
}

} // namespace sx
