/*
 * Judges an answer against the current entity's response records and starts the flow named by the
 * first record that holds. Response_Handler calls A_Condition_Is_True, which forms the answer,
 * counts the attempt and tests the records in order through ResponseRecordHolds. The chosen record
 * supplies its object-list text, and Set_Response_Information copies its REPEAT code, score and
 * feedback flags into the engine state. The record's ID and score go into a file-level
 * LastJudgement, which every judgement resets and which both the response observer and
 * LastResponse read.
 */
#include "engine/Responses.h"

#include "data/LessonStore.h"
#include "data/ObjectRecords.h"
#include "data/Outline.h"
#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "display/ObjectList.h"
#include "engine/EngineObserver.h"
#include "engine/EngineState.h"
#include "engine/EngineTimers.h"
#include "engine/Interactions.h"
#include "engine/ObjectListLoading.h"
#include "engine/RunLoop.h"
#include "engine/Scoring.h"
#include "objects/PendingFeatures.h"
#include "platform/Convert.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "vars/Conditions.h"
#include "vars/Variables.h"

namespace sx {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Reset to no match at the start of every A_Condition_Is_True, so after a failed or erroneous
// judgement it reads -1 and 0.
LastJudgement g_last;

// The text after the key on a fixed line (after its first "="); empty without one.
QString FixedLineValue(const QString& text, int line)
{
    const QString l = NthLine(text, line);
    const qsizetype eq = l.indexOf(u'=');
    return eq < 0 ? QString() : l.mid(eq + 1);
}

int AttemptNow()
{
    // Reads the ATTEMPT system value as a number; any error while reading or converting it gives
    // 0.
    return IgnoringErrorsOr(0, [&] { return static_cast<int>(Val(SystemValue(VarATTEMPT).toText())); });
}

// The record text as it is judged: the field, a space after it, the LISTLINE= line blanked.
QString RecordText(const QString& field) { return ExtractListLine(field + QStringLiteral(" ")); }

QString StoreField(int table, int32_t id, const QString& field)
{
    LessonDatabaseClass* store = Store();
    if (!store)
        return {};
    int status = 0;
    const QString v = store->Content(table, id, field, status);
    // A missing store or any status other than StoreStatusOk gives an empty text. The record built
    // from it then has an empty ATTEMPT range, which AttemptInRange rejects, so an unreadable
    // record never holds.
    return status == StoreStatusOk ? v : QString();
}

void NotifyResponse(int32_t id)
{
    // An unmatched judgement (id -1) reports repeat code and score as 0 rather than the engine's
    // current values.
    if (Observer().response)
        Observer().response(id, id < 0 ? 0 : Engine().RepeatCode, id < 0 ? 0.0 : static_cast<double>(g_last.score));
}

} // namespace

const LastJudgement& LastResponse() { return g_last; }

bool AttemptInRange(const QString& range, int attempt)
{
    // Ranges are inclusive, and a missing upper bound leaves them open. For example, "2,4" holds
    // for attempts 2 to 4, "3," holds for 3 and above, and "2" holds for 2 only. An empty range
    // holds for no attempt.
    const QString r = range.trimmed();
    if (r.compare(QStringLiteral("ALL"), Qt::CaseInsensitive) == 0)
        return true;
    const qsizetype comma = r.indexOf(u',');
    if (comma < 0)
        return !r.isEmpty() && attempt == Val(r);
    const double from = Val(r.left(comma));
    const QString upper = r.mid(comma + 1).trimmed();
    if (upper.isEmpty())
        return attempt >= from;
    return attempt >= from && attempt <= Val(upper);
}

int16_t RepeatCodeOf(const QString& value, int16_t current)
{
    // Only the first four characters decide, and they must be upper case, so "INTERACTION" and
    // "INTE" both give 9; any other value, including an empty one, keeps the current code.
    const QString head = value.left(4);
    if (head == u"NONE")
        return 0;
    if (head == u"INTE")
        return 9;
    if (head == u"ACTI")
        return 8;
    if (head == u"DIVI")
        return 10;
    return current;
}

int16_t LeaveFeedbackOf(const QString& value)
{
    const QString v = value.trimmed().toUpper();
    if (v == u"TRUE")
        return 1;
    if (v == u"FALSE")
        return 0;
    return CInt(Val(v));
}

void Set_Response_Information(const QString& text)
{
    if (text.isEmpty())
        return;
    EngineState& en = Engine();
    LoggedStep(QStringLiteral("Set_Response_Information"), [&] {
        const int n = CInt(Val(FixedLineValue(text, 5)));
        (void)FixedLineValue(text, n + 6); // LESSONFLOW: read, the REPEAT code decides
        const QString repeat = FixedLineValue(text, n + 7);
        en.RepeatCode = RepeatCodeOf(repeat, en.RepeatCode);
        // The divider ID is the number after the value's first eight characters. It is read only
        // for DIVI, so other codes keep the previous RepeatDividerID.
        if (repeat.left(4) == u"DIVI")
            en.RepeatDividerID = CLng(Val(repeat.mid(8)));
        const int32_t score = CLng(Val(FixedLineValue(text, n + 8)));
        g_last.score = score;
        // The score is stored under ElementID, which SetUpOption sets to -1 while an option is
        // current.
        ScoreList().SetScore(en.ElementID, score);
        en.ResponseLeaveFeedback = LeaveFeedbackOf(FixedLineValue(text, n + 9));
        // RESETINTERACTION is found by key anywhere in the record, not on a fixed line; an
        // unreadable value counts as false.
        en.ResetInteraction = TextToBool(ReadKey(text, QStringLiteral("RESETINTERACTION=")).trimmed(), false);
    });
}

bool ResponseRecordHolds(const QString& text)
{
    // The ATTEMPT range is tested before the filters are set, so a record outside the range leaves
    // ResponseFilters as the previously tested record set them.
    if (!AttemptInRange(ReadKey(text, QStringLiteral("ATTEMPT=")), AttemptNow()))
        return false;
    // CORRECT of a typed answer compares under the letters of the response being judged.
    Engine().ResponseFilters = ReadFilters(text);
    if (!ConditionTrue(text))
        return false;
    // ATTEMPT is lowered by one only when the record holds, so this answer does not count toward
    // later ATTEMPT ranges.
    if (ReadKey(text, QStringLiteral("NOTANATTEMPT=")).trimmed().compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0)
        SetSystemValue(VarATTEMPT, VarValue::Number(AttemptNow() - 1));
    return true;
}

bool A_Condition_Is_True(QString& listText)
{
    EngineState& en = Engine();
    listText.clear();
    g_last = LastJudgement{};
    bool matched = false;
    const bool judged = LoggedStep(QStringLiteral("A_Condition_Is_True"), [&] {
        // Without a formed answer nothing is judged and no attempt is counted; "EXIT" tells
        // Response_Handler to wait for another answer.
        if (!FormAnswer()) {
            listText = QStringLiteral("EXIT");
        } else {
            CountAttempt();
            const bool element = IsElementType(en.CurrentType);
            const int wanted = element ? 0 : 2;
            QString chosen;
            int32_t chosenId = -1;
            const QString order =
                element ? QStringLiteral(" ") + StoreField(TableElements, en.CurrentID, QStringLiteral("Response")) : QString();
            // Here the records are listed as RESPONSE1=, RESPONSE2= and so on. The walk stops at
            // the first empty value, so a gap in the numbering hides every later record.
            if (element && order.contains(QStringLiteral("[START_RESPONSEIDS]"))) {
                for (int k = 1;; ++k) {
                    const QString v = ReadKey(order, QStringLiteral("RESPONSE") + QString::number(k) + u'=');
                    if (v.isEmpty())
                        break;
                    const int32_t rid = CLng(Val(v));
                    const QString text = RecordText(StoreField(TableResponse, rid, QStringLiteral("Response")));
                    if (ResponseRecordHolds(text)) {
                        chosen = text;
                        chosenId = rid;
                        matched = true;
                        break;
                    }
                }
            } else if (LessonDatabaseClass* store = Store()) {
                // Stores without a TableType field hold element responses only.
                const bool typed = StoreState().ResponseHasTableType && store->HasField(TableResponse, QStringLiteral("TableType"));
                // Without a TableType field every row counts as type 0, so an option, which wants
                // type 2, finds no record there.
                for (int row : store->ResponseRows(en.CurrentID)) {
                    const int type = typed ? static_cast<int>(Val(store->Value(TableResponse, row, QStringLiteral("TableType")))) : 0;
                    if (type != wanted)
                        continue;
                    // The row is made current first because Get_Current_Response_ID reads the
                    // current row.
                    store->SetCurrentRow(TableResponse, row);
                    const QString text = RecordText(store->Value(TableResponse, row, QStringLiteral("Response")));
                    if (ResponseRecordHolds(text)) {
                        chosen = text;
                        chosenId = store->Get_Current_Response_ID();
                        matched = true;
                        break;
                    }
                }
            }
            if (matched) {
                en.CurrentResponseID = chosenId;
                g_last.responseId = chosenId;
                const qsizetype at = chosen.indexOf(QStringLiteral("[STARTOBJECTLIST]"));
                // Only the part from [STARTOBJECTLIST] onward is run; a record without that marker
                // matches with an empty list.
                listText = at < 0 ? QString() : chosen.mid(at);
                Set_Response_Information(chosen);
            }
        }
    });
    // An error anywhere in the judgement counts as no match, even when a record was already
    // chosen.
    if (!judged) {
        matched = false;
        listText.clear();
    }
    RefreshLiveLabels(2);
    return matched;
}

void Response_Handler(bool moveOn)
{
    EngineState& en = Engine();
    LoggedStep(QStringLiteral("Response_Handler"), [&] {
        // The timeout is stopped before judging so it cannot fire while the response runs.
        TimeoutTimer().SetEnabled(false);
        QString listText;
        const bool matched = A_Condition_Is_True(listText);
        // Observers hear of every judged answer, with -1 for no match, but not of an EXIT, where
        // nothing was judged.
        if (matched || listText != u"EXIT")
            NotifyResponse(matched ? g_last.responseId : -1);
        if (matched) {
            en.CurrentList = RESPONSEACTION_LIST;
            Services::events().processEvents();
            Remove_List_From_Collection(false, RESPONSEACTION_LIST);
            Downloads().Pause();
            ParseIntoList(listText);
            Downloads().Resume();
            en.CurrentPos = SegmentFirst(RESPONSEACTION_LIST);
            // The list runs from its first object to its last: first 20 and count 3 give positions
            // 20 to 22. An empty segment leaves ListEnd below CurrentPos, so the list is already
            // done on the next tick.
            en.ListEnd = static_cast<int16_t>(en.CurrentPos + SegmentCount(RESPONSEACTION_LIST) - 1);
            en.PendingFrom = -1;
            if (Observer().list)
                Observer().list(RESPONSEACTION_LIST);
            KickEventTimer();
            return;
        }
        if (listText == u"EXIT") {
            // EXIT re-opens the interaction: the buttons become live again and the engine is no
            // longer busy.
            en.ButtonsLive = true;
            ToggleButtons_Enabled(true);
            en.EngineBusy = false;
            return;
        }
        if (moveOn) {
            // A non-element is put on RESPONSEACTION_LIST so that Advance treats it as finished
            // and climbs out of it.
            if (!IsElementType(en.CurrentType))
                en.CurrentList = RESPONSEACTION_LIST;
            Get_Next_Entity(0, 0);
        }
    });
}

} // namespace sx
