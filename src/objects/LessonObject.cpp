/*
 * Implements the shared base of every lesson object: the defaults each kind starts with, control
 * teardown, and base protocol members that throw. It also holds the record readers the kinds share
 * (common keys, PropertyString fields, file-name fields, caption block) and the change mechanism
 * with its NUL-separated change log. A kind's Read_String calls ReadCommon and then FinishRead. A
 * kind's Change calls ChangeCommon, which compares each ChangeProp through ChangeSetting, then
 * position, size and file name, and logs old values into ChangedProperties before redisplaying.
 * SetLoggedMember writes logged values back through the Logged* converters, and IdList keeps the
 * ordered ID sets used for Above and Below.
 */
#include "objects/LessonObject.h"

#include "data/ObjectRecords.h"
#include "display/Display.h"
#include "display/ObjectList.h"
#include "display/Overlap.h"
#include "engine/EngineState.h"
#include "objects/PendingFeatures.h"
#include "objects/Redisplay.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/Paths.h"
#include "platform/SxError.h"
#include "shell/PlayerSettings.h"
#include "shell/Preferences.h"

#include <QFileInfo>
#include <cmath>

namespace sx {

bool IsVisualKind(int kind)
{
    // Only the kinds listed here answer false; every other code, an unknown one included, counts
    // as visual.
    switch (kind) {
    case KindSound: case KindPause: case KindDivider: case KindVisible: case KindSpecial:
    case KindVariable: case KindNone:
        return false;
    default:
        return true;
    }
}

// ---- IdList ----

bool IdList::Add(int32_t id)
{
    // A duplicate is rejected before appending, so ids_ and index_ never disagree about which IDs
    // are present.
    if (index_.contains(id))
        return false;
    ids_.append(id);
    // After the append the size equals the new ID's 1-based position: the first Add stores 1, the
    // third stores 3.
    index_.insert(id, static_cast<int>(ids_.size()));
    return true;
}

int32_t IdList::Item(int index) const
{
    // Positions run from 1 to Count(); 0 or Count()+1 throws, unlike RemoveAt, which ignores them.
    if (index < 1 || index > ids_.size())
        throw SxError(ErrSubscript);
    return ids_[index - 1];
}

// The default of 0 marks an absent ID, a value no valid 1-based position takes.
int IdList::IndexOf(int32_t id) const { return index_.value(id, 0); }

void IdList::Reindex()
{
    // Every ID after a removed one shifts down, so all positions are rebuilt: removing position 2
    // of [10,20,30] leaves 30 at index 2.
    index_.clear();
    for (int i = 0; i < ids_.size(); ++i)
        index_.insert(ids_[i], i + 1);
}

void IdList::RemoveAt(int index)
{
    if (index < 1 || index > ids_.size())
        return;
    ids_.remove(index - 1);
    Reindex();
}

void IdList::RemoveId(int32_t id)
{
    const int i = IndexOf(id);
    if (i > 0)
        RemoveAt(i);
}

// ---- LessonObject ----

LessonObject::LessonObject(int16_t kind)
{
    // Creation, step 3: the fields every kind starts with.
    ActionType = kind;
    // Taken from the engine's current list here, and taken again by ReadCommon when the record is
    // read.
    Location = EngineNow().CurrentList;
    ResponseID = -1;
    ChangedBy = -1;
    LeaveFeedback = 0;
    // Hot spots are visual kinds but are never displayable; the result is a truth value, -1 or 0.
    IsDisplayable = TruthValue(IsVisualKind(kind) && kind != KindHotSpot);
}

LessonObject::~LessonObject()
{
    // Teardown: picture first emptied, then each element unloaded.
    ReleaseControl(ActionControl);
    ReleaseControl(PictureControl);
    ReleaseControl(ExtraControl);
}

void LessonObject::NotOffered() { throw SxError(ErrMemberNotFound); }

// NotOffered never returns, so these base members need no return value; each one throws
// ErrMemberNotFound.
int32_t LessonObject::oTop() const { NotOffered(); }
void LessonObject::oTop(int32_t) { NotOffered(); }
int32_t LessonObject::oLeft() const { NotOffered(); }
void LessonObject::oLeft(int32_t) { NotOffered(); }
int32_t LessonObject::oHeight() const { NotOffered(); }
void LessonObject::oHeight(int32_t) { NotOffered(); }
int32_t LessonObject::oWidth() const { NotOffered(); }
void LessonObject::oWidth(int32_t) { NotOffered(); }
void LessonObject::Read_String(QString&) { NotOffered(); }
void LessonObject::Activate(bool) { NotOffered(); }
bool LessonObject::Visible() const { NotOffered(); }
void LessonObject::Visible(bool) { NotOffered(); }
bool LessonObject::Update() const { NotOffered(); }
void LessonObject::Update(bool) { NotOffered(); }
void LessonObject::Change(LessonObject&) { NotOffered(); }
void LessonObject::Reset() { NotOffered(); }
void LessonObject::Backup() { NotOffered(); }
void LessonObject::Restore() { NotOffered(); }
QString LessonObject::value() const { NotOffered(); }

void LessonObject::SetLoggedMember(const QString& name, const QVariant& value)
{
    // Names match exactly, case included. Position and size go through the kind's virtual setters,
    // so a kind that does not offer them still throws. The single value is rounded to a whole
    // number by CLng.
    if (name == u"oHeight")
        oHeight(CLng(LoggedSingle(value)));
    else if (name == u"oLeft")
        oLeft(CLng(LoggedSingle(value)));
    else if (name == u"oTop")
        oTop(CLng(LoggedSingle(value)));
    else if (name == u"oWidth")
        oWidth(CLng(LoggedSingle(value)));
    else if (name == u"Hide")
        Hide = LoggedFlag(value);
    else if (name == u"WaitUntilComplete")
        WaitUntilComplete = LoggedFlag(value);
    else if (name == u"TemporaryFileName")
        TemporaryFileName = LoggedText(value);
    else if (name == u"Aspect")
        Aspect = LoggedSingle(value);
    else
        NotOffered();
}

// Throws ErrObjectNotSet through Control() when the object has no control.
void LessonObject::SetCaptionText(const QString& text) { Control().SetProp(QStringLiteral("Caption"), text); }

void LessonObject::ResetPictureFrames(int) { NotOffered(); }
void LessonObject::RestoreFrame(int, const QString&) { NotOffered(); }

HostedControl* LessonObject::LoadControl(const QString& setName)
{
    // The loaded element always becomes ActionControl and is also returned to the caller.
    HostedControl* c = Controls().Load(setName);
    ActionControl = c;
    return c;
}

void LessonObject::ReleaseControl(QPointer<HostedControl>& control)
{
    // The slot is cleared before unloading, so the object never points at a control being torn
    // down. A control already destroyed leaves the QPointer null, and the method returns.
    HostedControl* c = control.data();
    control.clear();
    if (!c)
        return;
    // Image and shape controls have their picture emptied before they are unloaded.
    if (auto* img = qobject_cast<ImageControl*>(c))
        img->SetPicture(QImage());
    else if (auto* shape = qobject_cast<ShapeControl*>(c))
        shape->SetPicture(QImage());
    // A parented control is unloaded through its parent's registry; an orphan is deleted later
    // from the event loop.
    if (QWidget* w = c->parentWidget())
        ControlRegistry::For(w).Unload(c);
    else
        c->deleteLater();
}

HostedControl& LessonObject::Control() const
{
    if (!ActionControl)
        throw SxError(ErrObjectNotSet);
    return *ActionControl;
}

namespace {
// Only a QString counts as text; every other type is converted as a number or a bool.
bool IsTextValue(const QVariant& v) { return v.typeId() == QMetaType::QString; }
} // namespace

int16_t LoggedInt16(const QVariant& value)
{
    if (IsTextValue(value))
        return CIntText(value.toString());
    if (value.typeId() == QMetaType::Bool)
        return TruthValue(value.toBool());
    return CInt(value.toDouble());
}

float LoggedSingle(const QVariant& value)
{
    double v = 0;
    if (IsTextValue(value))
        v = CDbl(value.toString());
    else if (value.typeId() == QMetaType::Bool)
        v = TruthValue(value.toBool());
    else
        v = value.toDouble();
    // A NaN, an infinity or a magnitude above the float maximum throws ErrOverflow instead of
    // becoming infinite. For example, 1e39 throws, while 3e38 is narrowed.
    if (!std::isfinite(v) || std::fabs(v) > 3.402823466e38)
        throw SxError(ErrOverflow);
    return static_cast<float>(v);
}

int16_t LoggedFlag(const QVariant& value)
{
    if (IsTextValue(value))
        return TruthValue(CBool(value.toString().trimmed()));
    if (value.typeId() == QMetaType::Bool)
        return TruthValue(value.toBool());
    // Any non-zero number is on: 0.5 gives -1.
    return TruthValue(value.toDouble() != 0);
}

QString LoggedText(const QVariant& value)
{
    // Bools become BoolText, doubles become NumberText, and everything else goes through toString.
    if (value.typeId() == QMetaType::Bool)
        return BoolText(value.toBool());
    if (value.typeId() == QMetaType::Double)
        return NumberText(value.toDouble());
    return value.toString();
}

int16_t RecordFlag(const QString& text) { return TruthValue(CBool(text.trimmed())); }

bool ControlFlag(const QVariant& value)
{
    // A bool is used as it is; any other value is read as text, with false as the default.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return TextToBool(value.toString(), false);
}

bool LessonObject::ChangeSetting(HostedControl& mine, const HostedControl& theirs, const ChangeProp& p, QString& log)
{
    const QVariant oldV = mine.Prop(p.controlProp);
    const QVariant newV = theirs.Prop(p.controlProp);
    QString oldText;
    bool differ = false;
    switch (p.type) {
    case ChangeProp::Bool:
        differ = ControlFlag(oldV) != ControlFlag(newV);
        oldText = BoolText(ControlFlag(oldV));
        break;
    case ChangeProp::Single:
        // Compared after narrowing to float, so differences below single precision do not count as
        // a change.
        differ = oldV.toFloat() != newV.toFloat();
        oldText = NumberText(oldV.toFloat(), 7);
        break;
    case ChangeProp::Int16:
        // Both values are truncated to 16 bits before comparing, so two ints that agree in their
        // low 16 bits compare equal.
        differ = int16_t(oldV.toInt()) != int16_t(newV.toInt());
        oldText = QString::number(int16_t(oldV.toInt()));
        break;
    case ChangeProp::Int32:
        differ = oldV.toLongLong() != newV.toLongLong();
        oldText = QString::number(oldV.toLongLong());
        break;
    case ChangeProp::Text:
        differ = oldV.toString() != newV.toString();
        oldText = oldV.toString();
        break;
    }
    // Only a difference logs the old text and copies the new value; an equal setting leaves both
    // the log and the control untouched.
    if (differ) {
        AppendChangeEntry(log, p.key, oldText);
        mine.SetProp(p.controlProp, newV);
    }
    return differ;
}

void LessonObject::ReadCommon(const QString& body, const CommonKeys& keys)
{
    Location = EngineNow().CurrentList;
    PropertyString = ReadKey(body, QStringLiteral("PropertyString="));
    ActionName = ReadKey(body, QStringLiteral("ActionName="));
    ReferencedAction = ReadKey(body, QStringLiteral("Reference="));
    Conditions = ConditionsBlock(body);
    if (keys.fileName)
        PictureName = ReadFileNameField(ReadKey(body, QStringLiteral("FileName=")));
    // Required reads through RecordFlag, which throws on a blank text. Lenient treats a blank or
    // unreadable text as off. NotRead leaves both fields as they were.
    if (keys.persistent == CommonKeys::Required) {
        PersistentBackground = RecordFlag(ReadKey(body, QStringLiteral("PersistentBackground=")));
        PersistentForeground = RecordFlag(ReadKey(body, QStringLiteral("PersistentForeground=")));
    } else if (keys.persistent == CommonKeys::Lenient) {
        PersistentBackground = TruthValue(TextToBool(ReadKey(body, QStringLiteral("PersistentBackground=")).trimmed(), false));
        PersistentForeground = TruthValue(TextToBool(ReadKey(body, QStringLiteral("PersistentForeground=")).trimmed(), false));
    }
    ID = CLngText(ReadKey(body, QStringLiteral("ObjectID=")));
    ChangeAction = RecordFlag(ReadKey(body, QStringLiteral("ChangeAction=")));
    // ChangeID and OriginalID are read only for change actions; otherwise they keep their earlier
    // values.
    if (ChangeAction) {
        ChangeID = CLngText(ReadKey(body, QStringLiteral("ChangeID=")));
        OriginalID = CLngText(ReadKey(body, QStringLiteral("OriginalID=")));
    }
}

void LessonObject::FinishRead(bool disableControl)
{
    // A kind with no control, such as a non-visual one, has nothing to tag.
    if (!ActionControl)
        return;
    // The Tag holds the ID as decimal text, linking the control back to its object.
    ActionControl->SetTag(QString::number(ID));
    if (disableControl)
        ActionControl->SetEnabledControl(false);
}

void LessonObject::ChangeCommon(LessonObject& change, bool markerAlways)
{
    // Set before anything else, so it is recorded even if a missing control throws on the next
    // lines.
    ChangedBy = change.ID;
    HostedControl& mine = Control();
    HostedControl& theirs = change.Control();
    QString entries;
    bool sizePos = false;

    // The kind's own settings, in its table's order.
    for (const ChangeProp& p : ChangeProperties())
        ChangeSetting(mine, theirs, p, entries);

    // Position and size, compared as single-precision values.
    const float oldLeft = mine.Left(), oldTop = mine.Top();
    // The new position is only collected here. It is applied in one Move after width and height,
    // so the move uses the updated size. OriginalLeft and OriginalTop keep the old position,
    // rounded by CLng.
    float newLeft = oldLeft, newTop = oldTop;
    if (theirs.Left() != oldLeft) {
        OriginalLeft = CLng(oldLeft);
        AppendChangeEntry(entries, QStringLiteral("Left="), NumberText(oldLeft, 7));
        newLeft = theirs.Left();
        sizePos = true;
    }
    if (theirs.Top() != oldTop) {
        OriginalTop = CLng(oldTop);
        AppendChangeEntry(entries, QStringLiteral("Top="), NumberText(oldTop, 7));
        newTop = theirs.Top();
        sizePos = true;
    }
    if (theirs.Width() != mine.Width()) {
        AppendChangeEntry(entries, QStringLiteral("Width="), NumberText(mine.Width(), 7));
        mine.SetWidth(theirs.Width());
        sizePos = true;
    }
    if (theirs.Height() != mine.Height()) {
        AppendChangeEntry(entries, QStringLiteral("Height="), NumberText(mine.Height(), 7));
        mine.SetHeight(theirs.Height());
        sizePos = true;
    }
    // A change of size alone is already applied by SetWidth or SetHeight, so Move runs only when
    // the position changed.
    if (newLeft != oldLeft || newTop != oldTop)
        mine.Move(newLeft, newTop, mine.Width(), mine.Height());

    // Object fields that are not control settings.
    if (change.PictureName != PictureName) {
        // The log keeps the old file name, the value an undo restores.
        AppendChangeEntry(entries, QStringLiteral("FileName="), PictureName);
        PictureName = change.PictureName;
    }

    // A frozen screen is unfrozen so the resized or moved control is painted.
    if (sizePos) {
        SizePositionChange = -1;
        if (DisplayState().ScreenFrozen)
            UnfreezeScreen();
    }

    const qsizetype before = ChangedProperties.size();
    // The marker comes before this change's entries. For example, change 42 moving Left from 100
    // appends NUL "STARTCHANGE=42" NUL "Left=100".
    if (!entries.isEmpty() || markerAlways) {
        AppendChangeMarker(ChangedProperties, change.ID);
        ChangedProperties += entries;
    }
    // ResponseID is reset only when real entries were logged; a marker written alone, through
    // markerAlways, leaves it as it was.
    if (ChangedProperties.size() > before && !entries.isEmpty())
        ResponseID = -1;
    // The change action receives a copy of the whole accumulated log, not just this change's
    // entries.
    change.ChangedProperties = ChangedProperties;

    // Shown again: redrawn when visible, otherwise its file reloaded without showing.
    if (mine.IsShown()) {
        // A position of 0 means the object is not in the object list, and no redisplay happens.
        const int pos = ObjectList().PositionOf(ID);
        if (pos > 0)
            Redisplay().DisplayObject(pos);
    } else {
        // A hidden control only has its file set again, without being shown.
        Redisplay().SetFile(*this);
    }
}

// ---- change log ----

void AppendChangeMarker(QString& log, int32_t changeId)
{
    // Each marker and entry begins with a NUL, so the log splits on NUL into its items, starting
    // with an empty one.
    log += QChar(0);
    log += QStringLiteral("STARTCHANGE=");
    log += QString::number(changeId);
}

void AppendChangeEntry(QString& log, const QString& key, const QString& oldValue)
{
    log += QChar(0);
    log += key;
    log += oldValue;
}

// ---- PropertyString ----

QString PropertyField(const QString& ps, int column, int width)
{
    // The column is 1-based. A column below 1 or a width of 0 or less throws ErrInvalidCall, and
    // mid shortens the field past the end: "12345" at column 4, width 5, gives "45".
    if (column < 1 || width <= 0)
        throw SxError(ErrInvalidCall);
    return ps.mid(column - 1, width);
}

namespace {
QString LeadTrimmed(const QString& s)
{
    qsizetype i = 0;
    // Only leading spaces are removed, not tabs or trailing spaces.
    while (i < s.size() && s[i] == u' ')
        ++i;
    return s.mid(i);
}
double PlainNumber(const QString& ps, int column, int width)
{
    const QString f = PropertyField(ps, column, width);
    // A field that is blank after trimming throws ErrTypeMismatch before CDbl is tried.
    if (f.trimmed().isEmpty())
        throw SxError(ErrTypeMismatch);
    return CDbl(f);
}
bool DefaultedNumber(const QString& ps, int column, int width, double& out)
{
    const QString f = LeadTrimmed(PropertyField(ps, column, width));
    // An empty or non-numeric field gives the caller's fallback. A numeric one still goes through
    // CInt, CLng or ToSingle, so an out-of-range value throws.
    if (f.isEmpty() || !IsNumeric(f))
        return false;
    out = CDbl(f);
    return true;
}
float ToSingle(double v)
{
    if (!std::isfinite(v) || std::fabs(v) > 3.402823466e38)
        throw SxError(ErrOverflow);
    return static_cast<float>(v);
}
} // namespace

int16_t PlainInt16(const QString& ps, int column, int width) { return CInt(PlainNumber(ps, column, width)); }
int32_t PlainInt32(const QString& ps, int column, int width) { return CLng(PlainNumber(ps, column, width)); }
float PlainSingle(const QString& ps, int column, int width) { return ToSingle(PlainNumber(ps, column, width)); }

int16_t DefaultedInt16(const QString& ps, int column, int width, int16_t fallback)
{
    double v;
    return DefaultedNumber(ps, column, width, v) ? CInt(v) : fallback;
}
int32_t DefaultedInt32(const QString& ps, int column, int width, int32_t fallback)
{
    double v;
    return DefaultedNumber(ps, column, width, v) ? CLng(v) : fallback;
}
float DefaultedSingle(const QString& ps, int column, int width, float fallback)
{
    double v;
    return DefaultedNumber(ps, column, width, v) ? ToSingle(v) : fallback;
}

// ---- file-name field ----

QString ResolveFileNameField(const QString& field, const QString& lessonFolder, bool lesson32Bit)
{
    if (field.isEmpty())
        return {};
    QString name;
    // More than 12 characters means a long name follows the 12-character short name.
    if (field.trimmed().size() > 12) {
        name = field.mid(12).trimmed();
        // For lessons not marked 32-bit, the short name replaces the long one only when the long
        // file is missing from the lesson folder and the short file is present. A name for which
        // JoinInside gives no path counts as missing.
        if (!lesson32Bit) {
            const QString shortName = field.left(12).trimmed();
            auto exists = [&](const QString& n) {
                if (n.isEmpty() || lessonFolder.isEmpty())
                    return false;
                const auto path = JoinInside(lessonFolder, n);
                return path && QFileInfo(*path).isFile();
            };
            if (!exists(name) && exists(shortName))
                name = shortName;
        }
    } else {
        name = field.trimmed();
    }
    // A blank long part falls back to the first 12 characters, the short name.
    if (name.isEmpty())
        name = field.left(12).trimmed();
    return name;
}

QString ReadFileNameField(const QString& field)
{
    const QString name = ResolveFileNameField(field, Settings().LessonFolder, Preferences().Bit32);
    // Only a non-empty name is announced to the downloader.
    if (!name.isEmpty())
        Downloads().Announce(name);
    return name;
}

QString ReadCaptionBlock(const QString& body)
{
    const qsizetype start = body.indexOf(QStringLiteral("Caption="), 0, Qt::CaseInsensitive);
    if (start < 0)
        return {};
    // 8 is the length of "Caption=", so the text starts right after the key.
    const qsizetype from = start + 8;
    const qsizetype end = body.indexOf(QStringLiteral("[ENDOFCAPTION]"), from, Qt::CaseInsensitive);
    if (end < 0)
        return ReadKey(body, QStringLiteral("Caption="));
    QString text = body.mid(from, end - from);
    // Exactly one line break, CRLF or LF, is dropped, the one before the marker; inner breaks
    // stay. For example, "Caption=Hi\r\nthere\r\n[ENDOFCAPTION]" gives "Hi\r\nthere".
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    else if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

} // namespace sx
