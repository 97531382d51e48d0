#pragma once
// The indexed control sets of a lesson window. Each set ("FXImage", "DragDrop",
// "FXShape", "MainButton", ...) has a hidden template element 0; an object loads a new
// element for itself and unloads it when released. A new element takes the next free
// index of its control type: all sets of one type count together (every FXImage set
// shares one numbering, and so does every FXShape set). Events of the elements are
// routed to the lesson object named by the element's Tag; an element whose Tag names
// no listed object is ignored.
#include "objects/controls/HostedControl.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

namespace sx {

class LessonObject;

class ControlRegistry : public QObject {
    Q_OBJECT
public:
    // The registry of a window (made on first use and owned by the window).
    static ControlRegistry& For(QWidget* window);

    QWidget* Window() const { return window_; }

    // The template element 0 of a set (made hidden on first use).
    HostedControl* Template(const QString& setName);
    // Loads a new element of the set with the next free index of its type, from the
    // template's settings. Throws SxError(ErrInvalidCall) for an unknown set.
    HostedControl* Load(const QString& setName);
    // Unloads an element (element 0 stays).
    void Unload(HostedControl* control);

    HostedControl* Element(const QString& setName, int index) const;
    QList<HostedControl*> Elements(const QString& setName) const; // loaded elements, not 0
    // Highest index in use among every set of the type, 0 when only templates exist.
    int HighestIndex(const QString& typeName) const;
    // 1 + the highest index of the set used for an object kind (see the kind table);
    // 69: every control of the window; -999: the "TestButton" set. -1 for other kinds.
    int NextControlIndex(int kind) const;

    static QString TypeOfSet(const QString& setName);
    static bool IsKnownSet(const QString& setName);

private:
    explicit ControlRegistry(QWidget* window);
    HostedControl* Make(const QString& setName, int index);
    void Route(HostedControl* control, const ControlEvent& event);

    QWidget* window_;
    std::map<QString, std::map<int, QPointer<HostedControl>>> sets_;
};

// The lesson window that objects place their controls on (set by the shell; tests set
// a plain widget). nullptr until set.
QWidget* LessonWindow();
void SetLessonWindow(QWidget* window);
// Whether the lesson window sees every key before its controls (its key preview).
bool KeyPreview();
// Switches the key preview. Switched on, the window also takes the focus, unless the
// caller is in the middle of a focus change (a field's focus handler).
void SetKeyPreview(bool on, bool takeFocus = true);
// The registry of the lesson window; throws SxError(ErrObjectNotSet) when there is none.
ControlRegistry& Controls();

// Where routed control events go: the handler gets the listed object and the event.
using ControlEventHandler = std::function<void(LessonObject& object, HostedControl& control,
                                               const ControlEvent& event)>;
void SetControlEventHandler(ControlEventHandler handler);

} // namespace sx
