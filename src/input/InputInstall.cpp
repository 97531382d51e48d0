/*
 * Routes the lesson window's mouse and key events into the lesson handlers through a single
 * application-wide event filter. LessonInputFilter turns Qt's mouse buttons and pixel positions
 * into the lessons' button codes and twips before calling the Form_Mouse handlers. It turns key
 * presses into key codes for Form_KeyDown and swallows a key when that handler sets its code to 0.
 * InstallInput installs the filter once, waiting until the application object exists when it is
 * called too early.
 */
#include "display/Units.h"
#include "input/Input.h"
#include "input/KeyNames.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "objects/controls/ControlRegistry.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace sx {

namespace {

// Gives the single button of a press or release: middle is 4, and any other button is 0.
int ButtonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return LeftButton;
    case Qt::RightButton: return RightButton;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// Gives the held buttons of a move as added bits; left and middle held together give LeftButton |
// 4.
int ButtonsOf(Qt::MouseButtons b)
{
    int v = 0;
    if (b & Qt::LeftButton)
        v |= LeftButton;
    if (b & Qt::RightButton)
        v |= RightButton;
    if (b & Qt::MiddleButton)
        v |= 4;
    return v;
}

// Sees the lesson window's own mouse events, and the keys of the window and of its
// controls (these only while the window previews keys).
class LessonInputFilter : public QObject {
public:
    // Installed on the application, this filter sees every event of every object. Returning false
    // lets any event that is not the lesson window's continue as usual.
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        const bool mouse = t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
                           t == QEvent::MouseButtonDblClick || t == QEvent::MouseMove;
        if (!mouse && t != QEvent::KeyPress)
            return false;
        QWidget* form = LessonWindow();
        auto* w = qobject_cast<QWidget*>(receiver);
        if (!form || !w)
            return false;
        if (mouse) {
            // Only the window itself counts; mouse events on its child controls pass on untouched.
            if (w != form)
                return false;
            // Mouse tracking is switched on at the window's first mouse event, so moves with no
            // button pressed also reach Form_MouseMove.
            if (!form->hasMouseTracking())
                form->setMouseTracking(true);
            auto* m = static_cast<QMouseEvent*>(e);
            // Example: if TwipsPerPixel is 15, a pointer at pixel x 10 is passed as 150 twips.
            const double tpp = TwipsPerPixel();
            const float x = static_cast<float>(m->position().x() * tpp);
            const float y = static_cast<float>(m->position().y() * tpp);
            const int shift = ShiftStateOf(m->modifiers());
            switch (t) {
            case QEvent::MouseButtonPress: Form_MouseDown(ButtonOf(m->button()), shift, x, y); break;
            case QEvent::MouseButtonRelease: Form_MouseUp(ButtonOf(m->button()), shift, x, y); break;
            case QEvent::MouseButtonDblClick: Form_DblClick(); break;
            default: Form_MouseMove(ButtonsOf(m->buttons()), shift, x, y); break;
            }
            // Every mouse event on the window is consumed here and never reaches Qt's own
            // handling.
            return true;
        }
        // Key presses are taken from the window itself, or from a control inside it only while
        // KeyPreview is on. Key releases are never handled.
        if (w != form && !(KeyPreview() && form->isAncestorOf(w)))
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // Tab and Shift+Tab on a control move the focus between the controls (their tab
        // order); the window sees them only when it has the focus itself.
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && w != form &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        const int code = KeyCodeOfQtKey(k->key(), k->modifiers());
        if (code == 0)
            return false; // a key the lessons cannot name goes to the control
        // Form_KeyDown takes the code by reference. The key is swallowed only when it comes back
        // as 0; otherwise the receiving control still gets it.
        int16_t keyCode = static_cast<int16_t>(code);
        Form_KeyDown(keyCode, static_cast<int16_t>(ShiftStateOf(k->modifiers())));
        return keyCode == 0;
    }
};

// The filter is parented to the application, so this QPointer becomes null once the application
// deletes it. InstallFilter then never adds a second filter while one is alive.
QPointer<LessonInputFilter> g_filter;

void InstallFilter()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || g_filter)
        return;
    g_filter = new LessonInputFilter();
    g_filter->setParent(app);
    app->installEventFilter(g_filter);
}

} // namespace

void InstallInput()
{
    // qAddPreRoutine runs InstallFilter when the QCoreApplication is constructed.
    if (QCoreApplication::instance())
        InstallFilter();
    else
        qAddPreRoutine(InstallFilter);
}

} // namespace sx
