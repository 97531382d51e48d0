#include "data/ObjectRecords.h"

#include "diag/Logs.h"
#include "display/ObjectList.h"
#include "engine/EngineState.h"
#include "objects/BackgroundClass.h"
#include "objects/CheckBoxClass.h"
#include "objects/DividerClass.h"
#include "objects/DragDropClass.h"
#include "objects/FXSndClass.h"
#include "objects/FieldTextClass.h"
#include "objects/HotSpotClass.h"
#include "objects/ImageButtonClass.h"
#include "objects/ImageClass.h"
#include "objects/IpixClass.h"
#include "objects/LabelClass.h"
#include "objects/MainButtonClass.h"
#include "objects/MediaClass.h"
#include "objects/ObjectHooks.h"
#include "objects/PauseClass.h"
#include "objects/RadioButtonClass.h"
#include "objects/SpecialClass.h"
#include "objects/TXTextClass.h"
#include "objects/VariableActionClass.h"
#include "objects/VideoClass.h"
#include "objects/VisibleClass.h"
#include "platform/SxError.h"
#include "shell/PlayerSettings.h"

namespace sx {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

// ---- reading records ----

QString ReadKey(const QString& body, const QString& key)
{
    if (key.isEmpty())
        return {};
    const qsizetype s = body.indexOf(key, 0, Qt::CaseInsensitive);
    if (s < 0)
        return {};
    const qsizetype from = s + key.size();
    const qsizetype e = body.indexOf(kCrLf, from);
    if (e < 0)
        return {};
    return body.mid(from, e - from);
}

QString NthLine(const QString& text, int n)
{
    if (n < 1)
        return {};
    qsizetype start = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype e = text.indexOf(kCrLf, start);
        if (e < 0)
            return {};
        start = e + 2;
    }
    const qsizetype e = text.indexOf(kCrLf, start);
    if (e < 0)
        return {};
    return text.mid(start, e - start);
}

QString TextBetweenMarkers(const QString& text, const QString& startMarker, const QString& endMarker)
{
    const qsizetype s = text.indexOf(startMarker);
    if (s < 0)
        return {};
    const qsizetype from = s + startMarker.size();
    const qsizetype e = text.indexOf(endMarker, from);
    if (e < 0)
        return {};
    const qsizetype len = std::max<qsizetype>(0, e - 2 - from);
    return text.mid(from, len);
}

QString ConditionsBlock(const QString& body)
{
    static const QString start = QStringLiteral("[STARTRESPONSE]");
    static const QString end = QStringLiteral("[ENDRESPONSE]");
    const qsizetype s = body.indexOf(start);
    if (s < 0)
        return {};
    const qsizetype e = body.indexOf(end, s);
    if (e < 0)
        return {};
    return body.mid(s, e + end.size() - s);
}

// ---- the kinds ----

namespace {
struct KindEntry {
    const char* header;
    int kind;
};
constexpr KindEntry kKinds[] = {
    {"[IMAGEOBJECT]", KindImage},         {"[BACKGROUNDOBJECT]", KindBackground},
    {"[SOUNDOBJECT]", KindSound},         {"[VIDEOOBJECT]", KindVideo},
    {"[LABELOBJECT]", KindLabel},         {"[PAUSEOBJECT]", KindPause},
    {"[DIVIDEROBJECT]", KindDivider},     {"[MAINBUTTONOBJECT]", KindMainButton},
    {"[IMAGEBUTTONOBJECT]", KindImageButton}, {"[TXTEXTOBJECT]", KindTXText},
    {"[DRAGDROPOBJECT]", KindDragDrop},   {"[CHECKBOXOBJECT]", KindCheckBox},
    {"[FIELDTEXTOBJECT]", KindFieldText}, {"[HOTSPOTOBJECT]", KindHotSpot},
    {"[VISIBLEOBJECT]", KindVisible},     {"[SPECIALOBJECT]", KindSpecial},
    {"[MEDIAOBJECT]", KindMedia},         {"[VARIABLEOBJECT]", KindVariable},
    {"[RADIOBUTTONOBJECT]", KindRadioButton}, {"[IPIXOBJECT]", KindIpix},
};
} // namespace

std::shared_ptr<LessonObject> CreateObjectOfKind(int kind)
{
    std::shared_ptr<LessonObject> o;
    switch (kind) {
    case KindImage: o = std::make_shared<ImageClass>(); break;
    case KindBackground: o = std::make_shared<BackgroundClass>(); break;
    case KindSound: o = std::make_shared<FXSndClass>(); break;
    case KindVideo: o = std::make_shared<VideoClass>(); break;
    case KindLabel: o = std::make_shared<LabelClass>(); break;
    case KindPause: o = std::make_shared<PauseClass>(); break;
    case KindDivider: o = std::make_shared<DividerClass>(); break;
    case KindMainButton: o = std::make_shared<MainButtonClass>(); break;
    case KindImageButton: o = std::make_shared<ImageButtonClass>(); break;
    case KindTXText: o = std::make_shared<TXTextClass>(); break;
    case KindDragDrop: o = std::make_shared<DragDropClass>(); break;
    case KindCheckBox: o = std::make_shared<CheckBoxClass>(); break;
    case KindFieldText: o = std::make_shared<FieldTextClass>(); break;
    case KindHotSpot: o = std::make_shared<HotSpotClass>(); break;
    case KindVisible: o = std::make_shared<VisibleClass>(); break;
    case KindSpecial: o = std::make_shared<SpecialClass>(); break;
    case KindMedia: o = std::make_shared<MediaClass>(); break;
    case KindVariable: o = std::make_shared<VariableActionClass>(); break;
    case KindRadioButton: o = std::make_shared<RadioButtonClass>(); break;
    case KindIpix: o = std::make_shared<IpixClass>(); break;
    default: return nullptr;
    }
    o->Create();
    return o;
}

std::shared_ptr<LessonObject> CreateObjectForHeader(const QString& header)
{
    const QString h = header.trimmed();
    for (const KindEntry& k : kKinds)
        if (h.compare(QLatin1String(k.header), Qt::CaseInsensitive) == 0)
            return CreateObjectOfKind(k.kind);
    return nullptr;
}

// ---- made-up objects ----

QString FakeHideActionText(const QString& hideList, int32_t id)
{
    return QStringLiteral("HideList=") + hideList + kCrLf + QStringLiteral("ObjectID=") + QString::number(id)
           + kCrLf + QStringLiteral("ActionName=FakeVisibleAction") + kCrLf
           + QStringLiteral("ChangeAction=True") + kCrLf + QStringLiteral("ChangeID=0") + kCrLf
           + QStringLiteral("OriginalID=0") + kCrLf;
}

QString FakeBackMarkerText(int32_t id)
{
    return QStringLiteral("PropertyString=0       00   0-1 0 0") + kCrLf + QStringLiteral("ObjectID=")
           + QString::number(id) + kCrLf + QStringLiteral("ActionName=Back marker") + kCrLf
           + QStringLiteral("ChangeAction=False") + kCrLf;
}

namespace {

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
    int stop = SegmentFirst();
    if (stop < 1)
        stop = 1;
    QString list;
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
    static const QString startMarker = QStringLiteral("[STARTOFOBJECT]");
    static const QString endMarker = QStringLiteral("[ENDOFOBJECT]");
    EngineState& en = Engine();
    try {
        if (en.CurrentList == INTERACTION_LIST)
            en.AnswerKind = -1;
        qsizetype a = listText.indexOf(startMarker);
        while (a >= 0) {
            const qsizetype e = listText.indexOf(endMarker, a);
            if (e < 0)
                break;
            qsizetype bodyStart = a + startMarker.size();
            if (listText.mid(bodyStart, 2) == kCrLf)
                bodyStart += 2;
            QString body = listText.mid(bodyStart, std::max<qsizetype>(0, e + endMarker.size() - bodyStart));
            a = listText.indexOf(startMarker, a + 1);

            if (!Settings().SoundDevicePresent && body.contains(QStringLiteral("[SOUNDOBJECT]")))
                continue;

            int insertPos = SegmentInsertPosition();
            const qsizetype headerEnd = body.indexOf(kCrLf);
            const QString header = headerEnd >= 0 ? body.left(headerEnd) : body;
            std::shared_ptr<LessonObject> obj = CreateObjectForHeader(header);
            if (!obj)
                continue; // a kind this player does not know

            if (obj->ActionType == KindBackground && body.contains(QStringLiteral("RemoveActions=1"))
                && ObjectList().Count() > 0) {
                auto hide = std::make_shared<VisibleClass>();
                QString text = FakeHideActionText(PicturesBelow(insertPos), NextFakeId());
                if (en.CurrentList == RESPONSEACTION_LIST)
                    hide->LeaveFeedback = en.ResponseLeaveFeedback;
                hide->FreezeTheScreen = -1;
                hide->Read_String(text);
                Add_To_ObjectCollection(hide, insertPos);
                insertPos = SegmentInsertPosition();
            }
            if (IsBackMarkerKind(obj->ActionType) && body.contains(QStringLiteral("BackMarker=1"))) {
                auto marker = std::make_shared<DividerClass>();
                QString text = FakeBackMarkerText(NextFakeId());
                marker->Read_String(text);
                marker->FakeBackMarker = -1;
                Add_To_ObjectCollection(marker, insertPos);
                insertPos = SegmentInsertPosition();
            }
            if (en.CurrentList == RESPONSEACTION_LIST)
                obj->LeaveFeedback = en.ResponseLeaveFeedback;
            obj->Read_String(body);
            if (en.CurrentList == INTERACTION_LIST && Hooks().UpdateAnswerKind)
                Hooks().UpdateAnswerKind(*obj);
            const int before = ObjectList().Count();
            Add_To_ObjectCollection(obj, insertPos);
            if (ObjectList().Count() == before)
                throw SxError(457, QStringLiteral("This key is already associated with an element of this collection"));
        }
        ObjectList_Zorder();
    } catch (const SxError& err) {
        LogError(QStringLiteral("ParseIntoList"), err);
        ObjectList_Zorder(); // what was added keeps the list's stacking
    } catch (const std::exception& err) {
        LogError(QStringLiteral("ParseIntoList"), err);
        ObjectList_Zorder();
    }
}

QString ExtractListLine(const QString& text)
{
    try {
        const qsizetype s = text.indexOf(QStringLiteral("LISTLINE="), 0, Qt::CaseInsensitive);
        if (s < 0)
            return text;
        const qsizetype e = text.indexOf(kCrLf, s);
        if (e < 0)
            return text;
        return text.left(s) + kCrLf + text.mid(e + 2);
    } catch (const std::exception& err) {
        LogError(QStringLiteral("ExtractListLine"), err);
        return text;
    }
}

} // namespace sx
