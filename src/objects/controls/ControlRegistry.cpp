/*
 * Creates, numbers, finds and removes the indexed controls of the lesson window, and routes their
 * events. Each window owns one ControlRegistry, found again by object name among its direct
 * children. Template makes element 0 of a set, Load makes the next element by copying the
 * template's settings, and Unload removes an element. Every element made is connected to Route,
 * which looks up the listed object named by the control's Tag and passes the event to the handler
 * given to SetControlEventHandler. The lesson window pointer, the key preview flag and the handler
 * are process-wide globals.
 */
#include "objects/controls/ControlRegistry.h"
#include "objects/controls/MediaControls.h"
#include "objects/controls/PanoramaControl.h"
#include "objects/controls/PushButtonWidget.h"
#include "objects/controls/RichTextControl.h"

#include <QCoreApplication>

#include "display/ObjectList.h"
#include "objects/LessonObject.h"
#include "objects/controls/EntryControls.h"
#include "platform/SxError.h"

namespace sx {

namespace {

// A QPointer, so LessonWindow returns null once the window is destroyed.
QPointer<QWidget> g_lessonWindow;
ControlEventHandler g_eventHandler;

struct SetInfo {
    const char* set;
    const char* type;
};
// Every set of the lesson window and the control type it is made of.
constexpr SetInfo kSets[] = {
    {"FXImage", "FXImage"},   {"DragDrop", "FXImage"},     {"FXShape", "FXShape"},
    {"FXLabel", "FXLabel"},   {"FXVideo", "FXVid"},        {"MainButton", "ccPushButton"},
    {"TxText", "TXTextControl"}, {"CheckBox", "CheckBox"}, {"Radio", "OptionButton"},
    {"vbPicture", "PictureBox"}, {"fpText1", "fpText"},    {"fpMask1", "fpMask"},
    {"TextInput", "TextBox"}, {"TextInputM", "TextBoxM"},  {"TextMask", "MaskEdBox"},
    {"Media", "MediaPlayer"}, {"Controller", "MMControl"}, {"Ipix", "IpixX"},
    {"FxSound", "FXSnd"},     {"MP3Sound", "Mp3Play"},     {"TestButton", "TestButton"},
};

} // namespace

// Linear search of the table. An unknown set name gives an empty string, which IsKnownSet treats
// as unknown. Several sets can share a type, as DragDrop shares FXImage.
QString ControlRegistry::TypeOfSet(const QString& setName)
{
    for (const SetInfo& s : kSets)
        if (setName == QLatin1String(s.set))
            return QString::fromLatin1(s.type);
    return {};
}

bool ControlRegistry::IsKnownSet(const QString& setName) { return !TypeOfSet(setName).isEmpty(); }

// Parented to the window, so the window deletes it. The object name is what For searches for.
ControlRegistry::ControlRegistry(QWidget* window) : QObject(window), window_(window)
{
    setObjectName(QStringLiteral("ControlRegistry"));
}

ControlRegistry& ControlRegistry::For(QWidget* window)
{
    if (!window)
        throw SxError(ErrObjectNotSet);
    // Only direct children are searched, so a registry belonging to a child widget is never taken
    // for the window's own.
    if (auto* r = window->findChild<ControlRegistry*>(QStringLiteral("ControlRegistry"),
                                                      Qt::FindDirectChildrenOnly))
        return *r;
    return *new ControlRegistry(window);
}

// Chooses the widget class by control type. Text fields, check boxes and option buttons are chosen
// by set name inside MakeEntryControl. Any type with no class of its own, FXVid for one, becomes a
// GenericControl.
HostedControl* ControlRegistry::Make(const QString& setName, int index)
{
    const QString type = TypeOfSet(setName);
    HostedControl* c = nullptr;
    if (type == u"FXImage")
        c = new ImageControl(window_, setName, type, index);
    else if (type == u"FXShape")
        c = new ShapeControl(window_, setName, type, index);
    else if (type == u"FXLabel")
        c = new FillLabelControl(window_, setName, type, index);
    else if (type == u"ccPushButton")
        c = new PushButtonWidget(window_, setName, type, index);
    else if (type == u"TXTextControl")
        c = new RichTextControl(window_, setName, type, index);
    else if (type == u"IpixX")
        c = new PanoramaControl(window_, setName, type, index);
    else if (type == u"FXSnd" || type == u"Mp3Play")
        c = new SoundControl(window_, setName, type, index);
    else if (type == u"MMControl")
        c = new ControllerBar(window_, setName, type, index);
    else if (type == u"MediaPlayer")
        c = new ClipControl(window_, setName, type, index);
    else if (type == u"PictureBox")
        c = new PictureBoxControl(window_, setName, type, index);
    else if ((c = MakeEntryControl(window_, setName, type, index)) != nullptr)
        ; // text fields, check boxes, option buttons
    else
        c = new GenericControl(window_, setName, type, index);
    connect(c, &HostedControl::ControlEventRaised, this, &ControlRegistry::Route);
    // Stored under its index, replacing whatever pointer the set held there.
    sets_[setName][index] = c;
    return c;
}

HostedControl* ControlRegistry::Template(const QString& setName)
{
    if (!IsKnownSet(setName))
        throw SxError(ErrInvalidCall, QStringLiteral("No control set ") + setName);
    auto& set = sets_[setName];
    auto it = set.find(0);
    // A template whose widget has been deleted reads as null through QPointer and is made again.
    if (it != set.end() && it->second)
        return it->second;
    return Make(setName, 0);
}

HostedControl* ControlRegistry::Load(const QString& setName)
{
    HostedControl* tmpl = Template(setName);
    // Numbering spans every set of the type. Example: FXImage element 3 and DragDrop element 7
    // both count as FXImage, so the next DragDrop or FXImage element gets 8.
    const int index = HighestIndex(TypeOfSet(setName)) + 1;
    // Indexes are kept within 1..32767; past that, Load throws ErrOverflow before making anything.
    if (index > 32767)
        throw SxError(ErrOverflow);
    HostedControl* c = Make(setName, index);
    c->CopySettingsFrom(*tmpl);
    return c;
}

void ControlRegistry::Unload(HostedControl* control)
{
    // Null and templates are ignored, so a template lives as long as the registry.
    if (!control || control->Index() == 0)
        return;
    // Objects that outlive the application (a run cut short at exit) leave their widgets
    // alone: the window system is gone and the process is ending.
    if (!QCoreApplication::instance())
        return;
    auto it = sets_.find(control->SetName());
    if (it != sets_.end())
        it->second.erase(control->Index());
    // Hidden at once, because deleteLater only deletes when control returns to the event loop.
    control->hide();
    control->deleteLater();
    // Take it out of the window now so that stacking and lookups no longer see it.
    control->setParent(nullptr);
}

HostedControl* ControlRegistry::Element(const QString& setName, int index) const
{
    auto it = sets_.find(setName);
    if (it == sets_.end())
        return nullptr;
    auto e = it->second.find(index);
    return e == it->second.end() ? nullptr : e->second.data();
}

QList<HostedControl*> ControlRegistry::Elements(const QString& setName) const
{
    QList<HostedControl*> out;
    auto it = sets_.find(setName);
    if (it == sets_.end())
        return out;
    // Index 0 and elements already deleted are skipped.
    for (const auto& [index, c] : it->second)
        if (index != 0 && c)
            out.append(c.data());
    return out;
}

int ControlRegistry::HighestIndex(const QString& typeName) const
{
    int high = 0;
    for (const auto& [name, set] : sets_) {
        // An empty type name counts every set.
        if (!typeName.isEmpty() && TypeOfSet(name) != typeName)
            continue;
        for (const auto& [index, c] : set)
            if (c && index > high)
                high = index;
    }
    return high;
}

int ControlRegistry::NextControlIndex(int kind) const
{
    QString set;
    // Kinds 0, 2, 16 and 24 share FXImage, and kinds 6, 23 and 32 share FXShape. The result counts
    // the whole type, so a DragDrop element raises the number for the FXImage kinds too.
    switch (kind) {
    case 0: case 2: case 16: case 24: set = QStringLiteral("FXImage"); break;
    case 4: set = QStringLiteral("FXVideo"); break;
    case 6: case 23: case 32: set = QStringLiteral("FXShape"); break;
    case 10: set = QStringLiteral("FXLabel"); break;
    case 15: set = QStringLiteral("MainButton"); break;
    case 21: set = QStringLiteral("TxText"); break;
    case 25: set = QStringLiteral("CheckBox"); break;
    case 30: set = QStringLiteral("vbPicture"); break;
    case 31: set = QStringLiteral("fpMask1"); break;
    case 33: set = QStringLiteral("fpText1"); break;
    case 40: set = QStringLiteral("Media"); break;
    case 43: set = QStringLiteral("Radio"); break;
    case 44: set = QStringLiteral("Controller"); break;
    case 47: set = QStringLiteral("Ipix"); break;
    case 48: set = QStringLiteral("MP3Sound"); break;
    case 69: return HighestIndex(QString()) + 1;
    // Counts the loaded TestButton elements only; with none loaded, the result is 1.
    case -999: {
        int high = 0;
        for (HostedControl* c : Elements(QStringLiteral("TestButton")))
            high = std::max(high, c->Index());
        return high + 1;
    }
    default: return -1;
    }
    return HighestIndex(TypeOfSet(set)) + 1;
}

void ControlRegistry::Route(HostedControl* control, const ControlEvent& event)
{
    // Events are dropped while no handler is set, or when the control has no Tag.
    if (!control || !g_eventHandler)
        return;
    const QString tag = control->Tag();
    if (tag.isEmpty())
        return;
    std::shared_ptr<LessonObject> obj = ObjectList().item(tag);
    if (!obj || obj->ActionType < 0)
        return; // the element names no listed object
    ControlEventHandler handler = g_eventHandler; // the handler may replace itself
    handler(*obj, *control, event);
}

QWidget* LessonWindow() { return g_lessonWindow.data(); }
void SetLessonWindow(QWidget* window) { g_lessonWindow = window; }

namespace {
bool g_keyPreview = true;
} // namespace

bool KeyPreview() { return g_keyPreview; }

void SetKeyPreview(bool on, bool takeFocus)
{
    g_keyPreview = on;
    QWidget* form = LessonWindow();
    if (!form || !takeFocus)
        return;
    if (!form->hasMouseTracking())
        form->setMouseTracking(true); // moves without a button pressed (mouse-over)
    if (on)
        form->setFocus(Qt::OtherFocusReason);
}

// Goes through For on each call. It throws ErrObjectNotSet while no lesson window is set, and
// otherwise makes the registry on first use.
ControlRegistry& Controls() { return ControlRegistry::For(g_lessonWindow.data()); }

void SetControlEventHandler(ControlEventHandler handler) { g_eventHandler = std::move(handler); }

} // namespace sx
