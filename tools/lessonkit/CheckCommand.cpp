// lessonkit check: opens a lesson as the player does, without a learner and without
// showing anything, visits every outline item and every object of its lists, and reports
// what would go wrong in a run: one line a fault. The rules are described in
// docs/lesson-check.md; the objects are read by the player's own classes and the
// conditions and expressions judged by the player's own evaluator.
#include "Commands.h"
#include "Help.h"

#include "data/LessonStore.h"
#include "data/ObjectRecords.h"
#include "data/Outline.h"
#include "data/Packages.h"
#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "display/Display.h"
#include "engine/EngineState.h"
#include "engine/Responses.h"
#include "engine/RunLoop.h"
#include "objects/ImageButtonClass.h"
#include "objects/LessonObject.h"
#include "objects/MainButtonClass.h"
#include "objects/ObjectFactory.h"
#include "objects/SpecialClass.h"
#include "objects/VariableActionClass.h"
#include "objects/VisibleClass.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "shell/PlayerSettings.h"
#include "shell/Preferences.h"
#include "shell/Wiring.h"
#include "vars/Conditions.h"
#include "vars/UserVariables.h"
#include "vars/Variables.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace lessonkit {

using namespace sx;

namespace {


// One output line: the item's path in the outline, the object's name or "-", the fault text, and a
// short kind tag that the --json output adds.
struct Finding {
    QString path;
    QString object;
    QString fault;
    QString kind;
};

// Every error the player's code logs while one of these is alive.
class ErrorsMet {
public:
    ErrorsMet()
    {
        // The listener keeps error events only, dropping those whose text ends with "is not built
        // yet".
        handle_ = AddLogListener([this](const LogEvent& e) {
            if (e.kind == LogEvent::Error && !e.text.endsWith(QStringLiteral("is not built yet")))
                events.push_back(e);
        });
    }
    ~ErrorsMet() { RemoveLogListener(handle_); }
    // Copying is deleted because the listener captures `this`: a copy would register nothing yet
    // remove the same handle again in its destructor.
    ErrorsMet(const ErrorsMet&) = delete;
    ErrorsMet& operator=(const ErrorsMet&) = delete;
    std::vector<LogEvent> events;

private:
    int handle_ = 0;
};

// Falls back on the description of the error number when the logged text is blank, then appends
// the number in brackets.
QString Described(const LogEvent& e)
{
    QString text = e.text.trimmed();
    if (text.isEmpty())
        text = ErrorDescription(e.number);
    return text + QStringLiteral(" (error %1)").arg(e.number);
}

// A message box of the player becomes a line on standard error and is answered at once.
class QuietMessages : public MessagePresenter {
public:
    MsgAnswer show(const QString& text, const QString& title, MsgButtons buttons, MsgIcon) override
    {
        // Newlines become spaces so each box is one line on standard error.
        QTextStream(stderr) << "lessonkit check: " << title << ": " << QString(text).replace(u'\n', u' ') << "\n";
        // Questions with Yes and No buttons get No and every other box gets Ok, so the check never
        // agrees to anything a box asks.
        return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel ? MsgAnswer::No : MsgAnswer::Ok;
    }
};

// One object read from a list text.
struct ReadObject {
    // An object whose record did not read keeps its name and ID, so its ID still counts as on a
    // response's list.
    std::shared_ptr<LessonObject> obj; // null when the record did not read
    QString name;
    int32_t id = 0;
};

// What the attempt ranges are tried against: a range that holds for none of these
// attempts holds for none at all in practice.
constexpr int kAttemptsTried = 1000;

// Lines IF, ELSE, OR give true; IF, ELSE, AND give false; a block with no ELSE gives false. The
// connective is taken from the first five columns as CheckConditions does.
bool AlwaysHolds(const QStringList& lines)
{
    // ELSE makes the running result true; after the last ELSE only OR lines may follow
    // for it to stay true whatever the values.
    int lastElse = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].mid(0, 5).trimmed().toUpper() == u"ELSE")
            lastElse = i;
    if (lastElse < 0)
        return false;
    for (int i = lastElse + 1; i < lines.size(); ++i)
        if (lines[i].mid(0, 5).trimmed().toUpper() != u"OR")
            return false;
    return true;
}

class Checker {
public:
    std::vector<Finding> findings;

    // The first pass fills the tables of every position before any item is checked, and
    // reachability is judged only after all items, since ledTo_ is filled while the objects are
    // checked.
    void Run()
    {
        const LessonOutline& o = Outline();
        const int n = o.count();
        types_.resize(n);
        ids_.resize(n);
        parents_.resize(n);
        paths_.resize(n);
        for (int p = 0; p < n; ++p) {
            types_[p] = ItemType(p);
            bool ok = false;
            // A missing or non-numeric ID becomes -1, which CheckItem reports as "bad-item" and
            // otherwise skips.
            ids_[p] = ReadItemField(o.dataText(p), QStringLiteral("ID=")).trimmed().toInt(&ok);
            if (!ok)
                ids_[p] = -1;
            parents_[p] = o.parentPos(p);
            // A path is built from its parent's path, so this relies on every parent standing
            // before its child in the outline.
            paths_[p] = parents_[p] >= 0 ? paths_[parents_[p]] + QStringLiteral(" > ") + o.caption(p) : o.caption(p);
            // Positions 0 and 1 never become targets of a jump or option button.
            if (p >= 2 && IsContainerType(types_[p]) && ids_[p] >= 0)
                containerIds_.insert(ids_[p]);
        }
        for (int p = 0; p < n; ++p)
            CheckItem(p);
        CheckReachable();
    }

private:
    std::vector<int16_t> types_;
    std::vector<int32_t> ids_;
    std::vector<int> parents_;
    std::vector<QString> paths_;
    QSet<int32_t> containerIds_;        // what a jump or a menu option button can reach
    QSet<int32_t> ledTo_;               // option IDs named by menu buttons and jumps
    QHash<int, QSet<int32_t>> listIds_; // the object IDs of an item's own lists

    void Add(int pos, const QString& object, const QString& fault, const QString& kind)
    {
        findings.push_back({paths_[pos], object, fault, kind});
    }

    // Items of types 1 to 4 keep their lists in the Lesson table, the rest in the Elements table.
    static bool InLessonTable(int16_t type) { return type >= 1 && type <= 4; }

    // `found` turns false only when the store has no record; any other status that is not Ok gives
    // empty text but counts as found.
    QString Field(int table, int32_t id, const QString& field, bool* found = nullptr)
    {
        int status = 0;
        const QString text = Store()->Content(table, id, field, status);
        if (found)
            *found = status != StoreStatusNoRecord;
        return status == StoreStatusOk ? text : QString();
    }

    struct ListText {
        int16_t list;
        QString text;
    };

    // Only the first field is asked about its record, since the others are read from the same
    // record.
    std::vector<ListText> ListsOf(int pos, bool* found)
    {
        const int16_t type = types_[pos];
        const int32_t id = ids_[pos];
        std::vector<ListText> lists;
        if (InLessonTable(type)) {
            // The root's first and third lists are the background and foreground instead of the
            // menu action and introduction lists.
            const bool root = pos == 0;
            lists.push_back({root ? BACKGROUND_LIST : MENUACTION_LIST, Field(TableLesson, id, QStringLiteral("ObjectList"), found)});
            lists.push_back({MENUINTERACTION_LIST, Field(TableLesson, id, QStringLiteral("Interaction"))});
            lists.push_back({root ? FOREGROUND_LIST : INTRODUCTION_LIST, Field(TableLesson, id, QStringLiteral("Introduction"))});
            lists.push_back({END_LIST, Field(TableLesson, id, QStringLiteral("End"))});
        } else {
            lists.push_back({ACTION_LIST, Field(TableElements, id, QStringLiteral("ObjectList"), found)});
            lists.push_back({INTERACTION_LIST, Field(TableElements, id, QStringLiteral("Interaction"))});
        }
        return lists;
    }

    // The objects of a list text, each read by the player's own class for its kind.
    std::vector<ReadObject> ReadList(int pos, int16_t list, const QString& text)
    {
        std::vector<ReadObject> out;
        if (text.isEmpty())
            return out;
        // Sets the engine's current list before the objects read; it stays set after the function
        // returns.
        Engine().CurrentList = list;
        ObjectRecordReader records(text);
        ObjectRecord record;
        while (records.Next(record)) {
            ReadObject r;
            r.name = ReadKey(record.body, QStringLiteral("ActionName=")).trimmed();
            const QString idText = ReadKey(record.body, QStringLiteral("ObjectID=")).trimmed();
            r.id = idText.toInt();
            // The name falls back on "#" and the ObjectID, then on the record header: no
            // ActionName and ObjectID=12 gives "#12".
            if (r.name.isEmpty())
                r.name = idText.isEmpty() ? record.header.trimmed() : u'#' + idText;
            std::shared_ptr<LessonObject> obj = CreateObjectOfKind(record.kind);
            // A record of an unknown kind is reported and left out of the result, so its ID is not
            // added to a response's list.
            if (!obj) {
                Add(pos, r.name, QStringLiteral("the record's kind %1 is not one the player knows: it is passed over")
                                     .arg(record.header.trimmed()), QStringLiteral("unknown-kind"));
                continue;
            }
            // Collects the errors logged while the record reads; the last one explains the
            // finding. The body is copied because Read_String takes it by reference.
            ErrorsMet met;
            const bool read = LoggedStep(QStringLiteral("Read_String"), [&] {
                QString body = record.body;
                obj->Read_String(body);
            });
            if (!read) {
                const QString why = met.events.empty() ? QString() : Described(met.events.back());
                Add(pos, r.name, QStringLiteral("the record does not read: ") + why, QStringLiteral("bad-record"));
                out.push_back(r);
                continue;
            }
            r.obj = obj;
            // After a good read the object's own ID replaces the one taken from the record text.
            r.id = obj->ID;
            out.push_back(r);
        }
        return out;
    }

    // The object IDs of the lists of an item (memoised: containers are asked for by each
    // of their descendants).
    const QSet<int32_t>& OwnIds(int pos)
    {
        // Looks only at the ObjectID keys of the raw records, without reading the objects; a
        // record with no ObjectID adds 0.
        auto it = listIds_.find(pos);
        if (it != listIds_.end())
            return *it;
        QSet<int32_t> ids;
        bool found = true;
        for (const ListText& l : ListsOf(pos, &found)) {
            ObjectRecordReader records(l.text);
            ObjectRecord record;
            while (records.Next(record))
                ids.insert(ReadKey(record.body, QStringLiteral("ObjectID=")).trimmed().toInt());
        }
        return *listIds_.insert(pos, ids);
    }

    // What can be on the object list while an item's lists run: the item's own lists and
    // those of every item above it (the lesson's background and foreground, the menus'
    // and options' lists).
    QSet<int32_t> OnTheList(int pos)
    {
        QSet<int32_t> ids;
        // Walks from the item up through each parent until a parent position below 0, uniting the
        // IDs of every list on the way.
        for (int p = pos; p >= 0; p = parents_[p])
            ids.unite(OwnIds(p));
        return ids;
    }

    void CheckItem(int pos)
    {
        if (ids_[pos] < 0) {
            Add(pos, QStringLiteral("-"), QStringLiteral("the outline item has no ID"), QStringLiteral("bad-item"));
            return;
        }
        bool found = true;
        const std::vector<ListText> lists = ListsOf(pos, &found);
        // With no record, the item's lists and responses are not checked at all.
        if (!found) {
            Add(pos, QStringLiteral("-"),
                QStringLiteral("the lesson store has no record with ID %1 in the %2 table")
                    .arg(ids_[pos])
                    .arg(InLessonTable(types_[pos]) ? QStringLiteral("Lesson") : QStringLiteral("Elements")),
                QStringLiteral("no-record"));
            return;
        }
        const QSet<int32_t> onList = OnTheList(pos);
        for (const ListText& l : lists)
            for (const ReadObject& r : ReadList(pos, l.list, l.text))
                CheckObject(pos, r, onList);
        CheckResponses(pos, onList);
    }

    void CheckObject(int pos, const ReadObject& r, const QSet<int32_t>& onList)
    {
        // An object that did not read was already reported by ReadList.
        if (!r.obj)
            return;
        LessonObject& o = *r.obj;
        CheckFiles(pos, r);
        if (!o.Conditions.isEmpty())
            CheckConditions(pos, r.name, o.Conditions, onList);
        if (auto* v = dynamic_cast<VariableActionClass*>(&o))
            CheckExpressions(pos, r.name, v->Expressions, v->NumExpressions);
        // Visible objects are checked by every ID of their hide list, from 1 to its upper bound;
        // other objects by their OriginalID.
        if (o.ChangeAction != 0) {
            if (auto* vis = dynamic_cast<VisibleClass*>(&o)) {
                for (int i = 1; i <= vis->UboundHidelist(); ++i) {
                    const int32_t id = vis->GetHideListID(i);
                    if (!onList.contains(id))
                        Add(pos, r.name, QStringLiteral("shows or hides object %1, which is not on the list").arg(id),
                            QStringLiteral("change-original"));
                }
            } else if (!onList.contains(o.OriginalID)) {
                Add(pos, r.name, QStringLiteral("changes object %1, which is not on the list").arg(o.OriginalID),
                    QStringLiteral("change-original"));
            }
        }
        // A special object of type 11 is reported as a jump; its target goes into ledTo_ even when
        // it is no container, so its option is not also reported unreachable.
        if (auto* s = dynamic_cast<SpecialClass*>(&o); s && s->SpecialType == 11) {
            ledTo_.insert(s->SpecialId);
            if (!containerIds_.contains(s->SpecialId))
                Add(pos, r.name, QStringLiteral("jumps to ID %1, which is no menu or option of the outline").arg(s->SpecialId),
                    QStringLiteral("bad-target"));
        }
        const int16_t buttonType = o.ButtonTypeOf();
        if (buttonType == 3) {
            const int32_t option = o.OptionIdOf();
            ledTo_.insert(option);
            if (!containerIds_.contains(option))
                Add(pos, r.name, QStringLiteral("opens option %1, which is no menu or option of the outline").arg(option),
                    QStringLiteral("bad-target"));
        } else if (buttonType == 2) {
            const QString v = o.Value.toUpper();
            static const QStringList known = {QStringLiteral("NEXT"), QStringLiteral("BACK"), QStringLiteral("PREVIOUS"),
                                              QStringLiteral("TO PREVIOUS MENU"), QStringLiteral("TO MAIN MENU"),
                                              QStringLiteral("SKIP"), QStringLiteral("EXIT")};
            // A number counts only when it is above 0: "3" passes, "0" and "-1" do not; a
            // conversion error counts as false. Values are compared in upper case, so "next"
            // passes.
            const bool stepCode = IsNumeric(v) && IgnoringErrorsOr(false, [&] { return CDbl(v) > 0; });
            if (!known.contains(v) && !stepCode)
                Add(pos, r.name, QStringLiteral("navigation value \"%1\" is not one the player knows").arg(o.Value),
                    QStringLiteral("bad-navigation"));
        }
    }

    void MissingFile(int pos, const QString& object, const QString& name, const QString& what)
    {
        // An empty name needs no file, and a resource found by GetResource is present; the kind
        // becomes "missing-picture", "missing-sound" or "missing-video".
        if (name.isEmpty() || !GetResource(name).isEmpty())
            return;
        Add(pos, object, QStringLiteral("%1 file %2 is not in the lesson folder").arg(what, name),
            QStringLiteral("missing-") + what);
    }

    void CheckFiles(int pos, const ReadObject& r)
    {
        const LessonObject& o = *r.obj;
        const QString picture = QStringLiteral("picture");
        const QString sound = QStringLiteral("sound");
        const QString video = QStringLiteral("video");
        switch (o.ActionType) {
        case KindSound:
            MissingFile(pos, r.name, o.PictureName, sound);
            break;
        case KindVideo:
        case KindMedia:
            MissingFile(pos, r.name, o.PictureName, video);
            break;
        case KindBackground:
            // A background needs its picture only when it is set to show one.
            if (o.DisplayImageOf())
                MissingFile(pos, r.name, o.PictureName, picture);
            break;
        case KindImage:
        case KindLabel:
        case KindImageButton:
        case KindIpix:
        case KindDragDrop:
        case KindHotSpot:
            MissingFile(pos, r.name, o.PictureName, picture);
            break;
        default:
            break;
        }
        // Buttons also name frame pictures, tick images and sounds beyond PictureName, each
        // checked the same way.
        if (auto* b = dynamic_cast<const MainButtonClass*>(&o)) {
            for (const QString& frame : b->PictureList)
                MissingFile(pos, r.name, frame, picture);
            MissingFile(pos, r.name, b->MenuTickImage, picture);
            MissingFile(pos, r.name, b->ButtonSound1, sound);
            MissingFile(pos, r.name, b->ButtonSound2, sound);
            MissingFile(pos, r.name, b->FeedbackSound, sound);
        } else if (auto* ib = dynamic_cast<const ImageButtonClass*>(&o)) {
            MissingFile(pos, r.name, ib->mouseClickImage, picture);
            MissingFile(pos, r.name, ib->MenuTickImage, picture);
            MissingFile(pos, r.name, ib->mouseClickSound, sound);
            MissingFile(pos, r.name, ib->FeedbackSound, sound);
        }
    }

    // A condition block: the connective and operator columns hold what the evaluator
    // knows, a lesson object it names can be on the list, and the evaluator itself meets
    // no error (a variable it names exists, the count of lines is a number).
    void CheckConditions(int pos, const QString& object, const QString& block, const QSet<int32_t>& onList)
    {
        static const QStringList connectives = {QStringLiteral("IF"), QStringLiteral("AND"), QStringLiteral("OR"),
                                                QStringLiteral("ELSE")};
        static const QStringList operators = {QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"),
                                              QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                              QStringLiteral("IN")};
        // Each line is read by columns: the connective from 0 to 4, the left side from 5 for 32
        // characters, the operator from 37 for 5; an empty operator passes.
        const QStringList lines = Get_Conditions(block);
        const size_t before = findings.size();
        for (const QString& line : lines) {
            const QString connective = line.mid(0, 5).trimmed().toUpper();
            if (!connectives.contains(connective)) {
                Add(pos, object, QStringLiteral("condition \"%1\" does not start with IF, AND, OR or ELSE").arg(line.trimmed()),
                    QStringLiteral("bad-condition"));
                continue;
            }
            if (connective == u"ELSE")
                continue;
            const QString lhs = line.mid(5, 32).trimmed();
            const QString op = line.mid(37, 5).trimmed().toUpper();
            if (!op.isEmpty() && !operators.contains(op))
                Add(pos, object, QStringLiteral("condition \"%1\" has the operator \"%2\", which the player does not know")
                                     .arg(line.trimmed(), op),
                    QStringLiteral("bad-condition"));
            // A left side whose character 21 is not V is read from character 22 on as an object
            // ID, which must be on the list.
            if (lhs.mid(21, 1).compare(QStringLiteral("V"), Qt::CaseInsensitive) != 0) {
                bool ok = false;
                const int32_t id = lhs.mid(22).trimmed().toInt(&ok);
                if (ok && !onList.contains(id))
                    Add(pos, object, QStringLiteral("condition \"%1\" names object %2, which is not on the list")
                                         .arg(line.trimmed())
                                         .arg(id),
                        QStringLiteral("bad-condition"));
            }
        }
        // The evaluator runs only when the column checks found nothing in this block, so a bad
        // line is not reported twice.
        if (findings.size() != before)
            return; // what the evaluator would make of such a line follows from it
        ErrorsMet met;
        (void)ConditionTrue(block);
        for (const LogEvent& e : met.events)
            Add(pos, object, QStringLiteral("condition does not read: ") + Described(e), QStringLiteral("bad-condition"));
    }

    void CheckExpressions(int pos, const QString& object, const QString& expressions, int16_t count)
    {
        // The player passes over an assignment to a name that is no variable, silently.
        for (const QString& line : expressions.split(QStringLiteral("\r\n"))) {
            // The first empty line ends the scan, and a line with no '=' or nothing after it is
            // skipped.
            if (line.isEmpty())
                break;
            const qsizetype eq = line.indexOf(u'=');
            if (eq < 0 || line.mid(eq + 1).isEmpty())
                continue;
            const QString target = line.left(eq).trimmed();
            // A target the evaluator cannot read is reported with the evaluator's error below.
            const std::optional<QString> id =
                IgnoringErrorsOr(std::optional<QString>(), [&] { return std::optional<QString>(GetTheID(target)); });
            if (id && !FindVariable(*id))
                Add(pos, object, QStringLiteral("assigns to %1, which is no variable of the lesson").arg(target),
                    QStringLiteral("bad-expression"));
        }
        ErrorsMet met;
        DoExpressionEvaluation(expressions, count);
        for (const LogEvent& e : met.events) {
            // What depends on the values of the run is no fault of the text.
            if (e.number == ErrDivisionByZero || e.number == ErrOverflow)
                continue;
            Add(pos, object, QStringLiteral("expression does not evaluate: ") + Described(e), QStringLiteral("bad-expression"));
        }
    }

    struct Response {
        int32_t id = 0;
        QString text;
    };

    // The response records of an item in the order the judgement tries them.
    std::vector<Response> ResponsesOf(int pos)
    {
        std::vector<Response> out;
        LessonDatabaseClass* store = Store();
        const bool element = IsElementType(types_[pos]);
        const int32_t id = ids_[pos];
        const QString order = element ? QStringLiteral(" ") + Field(TableElements, id, QStringLiteral("Response")) : QString();
        // An element with an explicit response order lists RESPONSE1=, RESPONSE2= and so on; the
        // first empty key ends the list.
        if (element && order.contains(QStringLiteral("[START_RESPONSEIDS]"))) {
            for (int k = 1;; ++k) {
                const QString v = ReadKey(order, QStringLiteral("RESPONSE") + QString::number(k) + u'=');
                if (v.isEmpty())
                    break;
                // An ID that cannot be converted becomes 0, which is then looked up like any
                // other.
                const int32_t rid = IgnoringErrorsOr(0, [&] { return CLng(Val(v)); });
                bool found = true;
                const QString text = Field(TableResponse, rid, QStringLiteral("Response"), &found);
                if (!found) {
                    Add(pos, QStringLiteral("-"),
                        QStringLiteral("the response order names response %1, which is not in the lesson store").arg(rid),
                        QStringLiteral("missing-response"));
                    continue;
                }
                out.push_back({rid, ExtractListLine(text + QStringLiteral(" "))});
            }
            return out;
        }
        // Without an order, rows are filtered by TableType: elements want 0, other items 2. When
        // the field is missing every row counts as 0, so an item that is no element gets no
        // responses.
        const int wanted = element ? 0 : 2;
        const bool typed = store->HasField(TableResponse, QStringLiteral("TableType"));
        for (int row : store->ResponseRows(id)) {
            const int type = typed ? static_cast<int>(Val(store->Value(TableResponse, row, QStringLiteral("TableType")))) : 0;
            if (type != wanted)
                continue;
            out.push_back({static_cast<int32_t>(Val(store->Value(TableResponse, row, QStringLiteral("Response_ID")))),
                           ExtractListLine(store->Value(TableResponse, row, QStringLiteral("Response")) + QStringLiteral(" "))});
        }
        return out;
    }

    void CheckResponses(int pos, const QSet<int32_t>& itemList)
    {
        const std::vector<Response> responses = ResponsesOf(pos);
        if (responses.empty())
            return;
        // An element is set up with ATTEMPT 0 and judged once unless one of its responses
        // repeats the interaction, the action list or from a divider.
        bool repeats = !IsElementType(types_[pos]);
        for (const Response& r : responses) {
            const int16_t code = RepeatCodeOf(ReadKey(r.text, QStringLiteral("REPEAT=")).trimmed(), 0);
            repeats = repeats || code == 8 || code == 9 || code == 10;
        }
        // An element that nothing repeats is judged at attempt 1 only; otherwise every attempt up
        // to kAttemptsTried is reachable.
        const int reachable = repeats ? kAttemptsTried : 1;
        int32_t alwaysMatching = -1;
        for (const Response& r : responses) {
            const QString name = QStringLiteral("response %1").arg(r.id);
            const QString range = ReadKey(r.text, QStringLiteral("ATTEMPT="));
            int first = 0;
            int holds = 0;
            // For each response, holds counts the attempts from 1 to 1000 in its range and first
            // is the earliest: a range first holding at attempt 2 in an element that nothing
            // repeats is dead.
            for (int a = 1; a <= kAttemptsTried; ++a)
                if (AttemptInRange(range, a)) {
                    if (!first)
                        first = a;
                    ++holds;
                }
            const QStringList lines = Get_Conditions(r.text);
            // Only one dead reason is given per response; an earlier response that matches
            // everything wins over every other reason.
            if (alwaysMatching >= 0) {
                Add(pos, name, QStringLiteral("can never match: response %1 before it matches every answer at every attempt")
                                   .arg(alwaysMatching),
                    QStringLiteral("dead-response"));
            } else if (!first) {
                Add(pos, name, QStringLiteral("can never match: its attempt range \"%1\" holds for no attempt").arg(range.trimmed()),
                    QStringLiteral("dead-response"));
            } else if (first > reachable) {
                Add(pos, name,
                    QStringLiteral("can never match: its attempt range \"%1\" starts after attempt 1, and no response of "
                                   "this element repeats it")
                        .arg(range.trimmed()),
                    QStringLiteral("dead-response"));
            } else if (lines.isEmpty()) {
                Add(pos, name, QStringLiteral("can never match: it has no condition lines"), QStringLiteral("dead-response"));
            }
            // Set after the checks, so the always-matching response is not reported itself; every
            // later one is.
            if (alwaysMatching < 0 && holds == kAttemptsTried && AlwaysHolds(lines))
                alwaysMatching = r.id;

            // The conditions of a response are checked against the item's list, not against its
            // own objects.
            if (!lines.isEmpty())
                CheckConditions(pos, name, r.text, itemList);
            const qsizetype at = r.text.indexOf(QStringLiteral("[STARTOBJECTLIST]"));
            if (at < 0)
                continue;
            const std::vector<ReadObject> objects = ReadList(pos, RESPONSEACTION_LIST, r.text.mid(at));
            // Every ID of this response's objects, unread ones included, is added before any of
            // them is checked, so objects may name each other.
            QSet<int32_t> onList = itemList;
            for (const ReadObject& o : objects)
                onList.insert(o.id);
            for (const ReadObject& o : objects)
                CheckObject(pos, o, onList);
        }
    }

    // The items of a menu are reached only through a menu option button or a jump.
    void CheckReachable()
    {
        for (int p = 1; p < static_cast<int>(types_.size()); ++p) {
            const int parent = parents_[p];
            // Only container items whose parent is of type 2 are checked, and only once ledTo_
            // holds the targets of the whole lesson.
            if (parent < 0 || types_[parent] != 2 || !IsContainerType(types_[p]) || ids_[p] < 0)
                continue;
            if (!ledTo_.contains(ids_[p]))
                Add(p, QStringLiteral("-"), QStringLiteral("no menu button or jump leads to this option"),
                    QStringLiteral("unreachable"));
        }
    }
};

// Exit code 2, with the command's help after the reason.
int BadArguments(const QString& why)
{
    QTextStream(stderr) << "lessonkit check: " << why << "\n" << CommandHelp(QStringLiteral("check"));
    return 2;
}

} // namespace

int Check(int argc, char** argv)
{
    QString lesson;
    bool json = false;
    // Options start at argv[2]; --help returns 0 at once, whatever came before it.
    for (int i = 2; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == u"--help" || a == u"-h") {
            QTextStream(stdout) << CommandHelp(QStringLiteral("check"));
            return 0;
        }
        if (a == u"--json")
            json = true;
        else if (a.startsWith(u"--"))
            return BadArguments(QStringLiteral("unknown option ") + a);
        else if (lesson.isEmpty())
            lesson = a;
        else
            return BadArguments(QStringLiteral("more than one lesson given"));
    }
    if (lesson.isEmpty())
        return BadArguments(QStringLiteral("no lesson given"));
    const QFileInfo info(lesson);
    if (!info.isFile())
        return BadArguments(QStringLiteral("no such file: ") + lesson);

    // An offscreen platform is chosen unless the caller already set one, so no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int fakeArgc = 1;
    char* fakeArgv[] = {argv[0], nullptr};
    // Qt gets only the program name, so it never consumes or rejects the check's own options.
    QApplication app(fakeArgc, fakeArgv);
    WirePlayer();
    Services::setMessages(std::make_unique<QuietMessages>());

    // The player's folders: a package unpacks into TempPath; the quality log goes there.
    QTemporaryDir temp;
    if (!temp.isValid())
        return BadArguments(QStringLiteral("cannot make a temporary folder"));
    PlayerSettings& s = Settings();
    s.TempPath = WithSlash(temp.path());
    s.SoundDevicePresent = true;
    CreateEngineState();
    QWidget window;
    SetLessonWindow(&window);
    BuildVariableTable();

    // A lesson that cannot be opened ends with 2, like the argument errors, and no findings.
    if (!OpenLesson(WithSlash(info.absolutePath()), info.fileName())) {
        QTextStream(stderr) << "lessonkit check: " << lesson << " cannot be opened\n";
        return 2;
    }
    // The root item becomes current before user variables and preferences are read; errors logged
    // here are not findings, since no ErrorsMet is alive.
    Engine().CurrentID = Get_ID(0);
    LoggedStep(QStringLiteral("ExtractUserVariables"), [] { ExtractUserVariables(0); });
    LoggedStep(QStringLiteral("LoadPreferences"), [] { LoadPreferences(); });

    Checker checker;
    checker.Run();

    QTextStream out(stdout);
    for (const Finding& f : checker.findings) {
        if (json)
            out << QJsonDocument(QJsonObject{{QStringLiteral("path"), f.path},
                                             {QStringLiteral("object"), f.object},
                                             {QStringLiteral("fault"), f.fault},
                                             {QStringLiteral("kind"), f.kind}})
                       .toJson(QJsonDocument::Compact)
                << "\n";
        else
            out << f.path << ": " << f.object << ": " << f.fault << "\n";
    }
    out.flush();
    // The window is detached before the QWidget on the stack is destroyed at return.
    SetLessonWindow(nullptr);
    CloseLessonStore();
    // Exit code 1 when anything was found, 0 for a clean lesson; 2 is kept for usage and open
    // errors.
    return checker.findings.empty() ? 0 : 1;
}

} // namespace lessonkit
