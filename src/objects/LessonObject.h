#pragma once
// The protocol of every lesson object. The engine, the display engine and the input
// handling drive objects only through it, by member name, without knowing their kind.
// A member that a kind does not offer throws SxError(ErrMemberNotFound) ("Object
// doesn't support this property or method") for the caller's handler to log.
//
// The fields below are public: the object list and the other subsystems read and write
// them by name. Flags are 16-bit truth values (-1 on, 0 off).
#include "data/ObjectRecords.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <cstdint>
#include <memory>

namespace sx {

class HostedControl;

// List codes (CurrentList, Location, segments).
enum ListCode : int16_t {
    ACTION_LIST = 0,
    INTERACTION_LIST = 1,
    INTRODUCTION_LIST = 4,
    END_LIST = 5,
    CODE7_LIST = 7,
    BACKGROUND_LIST = 8,
    MENUACTION_LIST = 9,
    MENUINTERACTION_LIST = 10,
    RESPONSEACTION_LIST = 11,
    FOREGROUND_LIST = 12,
};

// The kind codes an object holds in ActionType (ObjectKind) are those of the records'
// kind headers (data/ObjectRecords.h).
// Whether a kind shows something (none of sound, pause, divider, show/hide, special,
// variable action).
bool IsVisualKind(int kind);

// A keyed list of object IDs (1-based, insertion order, key = the ID's decimal text).
// Adding an ID that is already present is ignored.
class IdList {
public:
    bool Add(int32_t id);            // false when already present
    bool Contains(int32_t id) const { return index_.contains(id); }
    int Count() const { return static_cast<int>(ids_.size()); }
    int32_t Item(int index) const;   // 1-based; throws SxError(ErrSubscript)
    int IndexOf(int32_t id) const;   // 1-based, 0 when absent
    void RemoveAt(int index);        // 1-based; ignored when out of range
    void RemoveId(int32_t id);       // ignored when absent
    void Clear() { ids_.clear(); index_.clear(); }
    const QVector<int32_t>& Ids() const { return ids_; }

private:
    void Reindex();
    QVector<int32_t> ids_;
    QHash<int32_t, int> index_;
};

class LessonObject {
public:
    explicit LessonObject(int16_t kind);
    virtual ~LessonObject();
    LessonObject(const LessonObject&) = delete;
    LessonObject& operator=(const LessonObject&) = delete;

    // The class name ("ImageClass", ...) and its public members in declared order.
    virtual QString ClassName() const = 0;
    virtual QStringList Members() const = 0;
    bool Offers(const QString& member) const { return Members().contains(member); }

    // Creation: loads the kind's control element (visual kinds). Called once, right after
    // construction, by CreateObjectOfKind.
    virtual void Create() {}

    // ---- the protocol ----
    virtual int32_t oTop() const;
    virtual void oTop(int32_t pTop);
    virtual int32_t oLeft() const;
    virtual void oLeft(int32_t pLeft);
    virtual int32_t oHeight() const;
    virtual void oHeight(int32_t pHeight);
    virtual int32_t oWidth() const;
    virtual void oWidth(int32_t pWidth);
    virtual void Read_String(QString& actionstr);
    virtual void Activate(bool pNoEffect = false);
    virtual bool Visible() const;
    virtual void Visible(bool ImVisible);
    virtual bool Update() const;          // field text only (always off)
    virtual void Update(bool UpdateFlag);
    virtual void Change(LessonObject& ChangeObject);
    virtual void Reset();
    virtual void Backup();
    virtual void Restore();
    virtual QString value() const;

    // ---- fields that several kinds carry, read without knowing the kind ----
    // (Not members that lessons look up by name: a kind without the field answers
    // neutrally.)
    // ButtonType of main buttons, image buttons and hot spots (2 navigation, 3 menu
    // option, anything else an answer); 0 for the other kinds.
    virtual int16_t ButtonTypeOf() const { return 0; }
    // OptionID of main buttons, image buttons and hot spots: the option a menu-option
    // button opens; 0 for the other kinds.
    virtual int32_t OptionIdOf() const { return 0; }
    // Key1 and Key2 of main buttons, image buttons and hot spots, the keys that work them;
    // false, and the two texts left as they are, for the other kinds.
    virtual bool KeysOf(QString& key1, QString& key2) const { return false; }
    // Caption of main buttons, check boxes and radio buttons as the record gives it
    // (before substitution); empty for the other kinds.
    virtual QString CaptionOf() const { return {}; }
    // Whether the object shows its picture file: false only for a background that shows
    // a colour or gradient fill (DisplayImage off).
    virtual bool DisplayImageOf() const { return true; }

    // ---- undoing a change (ChangeProperty) ----
    // Writes back an object member that a change log names, from its converted value (a
    // number as a double, a text, or a truth value as a bool). This base writes the
    // members every kind has (oHeight, oLeft, oTop, oWidth through the kind's own
    // setters, Hide, WaitUntilComplete, TemporaryFileName, Aspect); kinds with more
    // override it and fall back to it. Any other name: error 438.
    virtual void SetLoggedMember(const QString& name, const QVariant& value);
    // The caption back to a text. This base writes the control's Caption; kinds that keep
    // their own copy of the text (labels' OriginalText, the Caption of main buttons, check
    // boxes and radio buttons) write that too, or the next showing or change would bring
    // the changed text back.
    virtual void SetCaptionText(const QString& text);
    // A control setting has just been written back; kinds that hold a setting in a field
    // of their own as well (the main button's PictDrawMode, the picture's IsTransparent)
    // take it from the control again.
    virtual void ControlSettingRestored(const QString& name) { (void)name; }
    // The frame pictures of main buttons (error 438 for every other kind):
    // ResetPictureFrames empties every frame of the control and of the picture list,
    // then makes the list `count` entries long; RestoreFrame selects a frame, writes its
    // file name into the list and shows the file when the lesson folder holds it.
    virtual void ResetPictureFrames(int count);
    virtual void RestoreFrame(int frame, const QString& fileName);

    // ---- common fields ----
    QPointer<HostedControl> ActionControl;
    QPointer<HostedControl> ExtraControl;
    QPointer<HostedControl> PictureControl;
    int16_t ActionType = 0;
    QString ActionName;
    QString ReferencedAction;
    QString Conditions;
    int32_t ID = 0;
    int16_t Location = 0;
    int16_t ChangeAction = 0;
    int32_t ChangeID = 0;
    int32_t OriginalID = 0;
    QString ChangedProperties;
    int32_t ChangedBy = -1;
    int32_t KeepChangeList = 0;
    int16_t PersistentBackground = 0;
    int16_t PersistentForeground = 0;
    int16_t PersistentSound = 0;
    int16_t WaitUntilComplete = 0;
    int16_t ActionCompleted = 0;
    int16_t LeaveFeedback = 0;
    int32_t ResponseID = -1;
    int16_t IsDisplayable = 0;
    int16_t HasFeedback = 0;
    int16_t HasKey = 0;
    int16_t Displayed = 0;
    int16_t Hide = 0;
    int16_t FileNotFound = 0;
    int16_t IsTransparent = 0;
    int16_t CompletelyObscured = 0;
    int16_t AddedBeforeDisplay = 0;
    int16_t NoEffect = 0;            // backgrounds: show without the display effect
    QString PictureName;
    QString TemporaryFileName;
    float Aspect = 0;
    int32_t OriginalTop = 0;
    int32_t OriginalLeft = 0;
    int16_t SizePositionChange = 0;
    QString PropertyString;
    QString Value;                   // the answer field of buttons, check boxes, hot spots, ...
    IdList Above;
    IdList Below;

    // Object-list bookkeeping.
    int16_t AddedAtEntity = 0;
    int16_t AddedAtList = 0;
    int16_t AddedAtObjectListPosition = 0;
    int16_t OriginalListPosition = 0;
    int16_t AddedAtObjectList = 0;

protected:
    [[noreturn]] static void NotOffered();

    // What the common part of Read_String reads for a kind.
    struct CommonKeys {
        bool fileName = false;    // "FileName=" (kinds with a file)
        // "PersistentBackground=" / "PersistentForeground=": required (visual kinds),
        // read leniently (blank or unreadable is off), or not read.
        enum { Required, Lenient, NotRead } persistent = Required;
    };
    // Steps 1 and 2 of reading a record: kind code and list, then the common keys.
    void ReadCommon(const QString& body, const CommonKeys& keys);
    // Step 5: the control's Tag := ID; the control disabled when asked.
    void FinishRead(bool disableControl);

    // Loads an element of the set and makes it ActionControl (or the given slot).
    HostedControl* LoadControl(const QString& setName);
    // Releases a control element (empty picture first for picture-bearing controls).
    static void ReleaseControl(QPointer<HostedControl>& control);

    HostedControl& Control() const; // ActionControl or SxError(ErrObjectNotSet)

    // The common steps of Change for the position, size and file name; kinds add their
    // own properties through ChangeProperties(). markerAlways: write the marker even
    // when nothing differs.
    struct ChangeProp {
        QString key;          // log key, e.g. "BInnerColor1="
        QString controlProp;  // control setting name
        enum Type { Int32, Int16, Bool, Single, Text } type = Int32;
    };
    virtual QVector<ChangeProp> ChangeProperties() const { return {}; }
    void ChangeCommon(LessonObject& change, bool markerAlways);
    // One setting of a change: the change action's control (theirs) is compared with this
    // object's (mine) as the setting's type says: 32- or 16-bit integers, flags as
    // ControlFlag reads them, single-precision values, texts. When they differ, the old
    // value is appended to `log` under the key (flags as "True"/"False") and the new one
    // is copied into mine. True when they differed.
    static bool ChangeSetting(HostedControl& mine, const HostedControl& theirs, const ChangeProp& p, QString& log);
};

// The placeholder a lookup of a missing key or position answers with.
class NoClass : public LessonObject {
public:
    NoClass() : LessonObject(KindNone) { ChangedBy = -1; ResponseID = -1; }
    QString ClassName() const override { return QStringLiteral("NoClass"); }
    QStringList Members() const override { return {}; }
};

// ---- change log ----
// Appends the marker of a change: NUL, "STARTCHANGE=", the change action's ID.
void AppendChangeMarker(QString& log, int32_t changeId);
// Appends one property entry: NUL, the key (with its "="), the value before the change.
void AppendChangeEntry(QString& log, const QString& key, const QString& oldValue);

// ---- record readings shared by the kinds ----
// Text of a PropertyString field at a 1-based column and width (shorter when the text ends).
QString PropertyField(const QString& ps, int column, int width);
// Plain reading: a blank or non-numeric field throws SxError(ErrTypeMismatch); a value out
// of range throws SxError(ErrOverflow).
int16_t PlainInt16(const QString& ps, int column, int width);
int32_t PlainInt32(const QString& ps, int column, int width);
float PlainSingle(const QString& ps, int column, int width);
// Defaulted reading: a blank (after leading blanks) or non-numeric field gives the default;
// a number out of range still throws SxError(ErrOverflow).
int16_t DefaultedInt16(const QString& ps, int column, int width, int16_t fallback = 0);
int32_t DefaultedInt32(const QString& ps, int column, int width, int32_t fallback = 0);
float DefaultedSingle(const QString& ps, int column, int width, float fallback = 0);

// The value SetLoggedMember is handed, read as the member's type: a number (rounded half
// to even for whole numbers; overflow is error 6), a text as the platform converts it
// (a text that is not a number: error 13), a truth value as -1/0.
int16_t LoggedInt16(const QVariant& value);
float LoggedSingle(const QVariant& value);
int16_t LoggedFlag(const QVariant& value);
QString LoggedText(const QVariant& value);

// A record's boolean text ("True"/"False" or a number) as -1/0; SxError(ErrTypeMismatch)
// when it is neither (an empty text included).
int16_t RecordFlag(const QString& text);
// A control setting read as a flag, the way the records' boolean texts read: a truth
// value, "True"/"False" in any case, or a number (non-zero is on). Anything else, an
// unset setting included, is off.
bool ControlFlag(const QVariant& value);

// The file-name field: 12 characters of short (8.3) name, the long name from character 13.
// `lessonFolder` is where the short-name fallback looks (lessons not marked 32-bit).
QString ResolveFileNameField(const QString& field, const QString& lessonFolder, bool lesson32Bit);
// The same with the lesson's folder and 32BIT preference; the chosen name is announced to
// the resource downloader.
QString ReadFileNameField(const QString& field);

// The caption block of a record: everything after "Caption=" up to the line break before
// "[ENDOFCAPTION]" (several lines); without the end marker, the one line after "Caption=".
QString ReadCaptionBlock(const QString& body);

} // namespace sx
