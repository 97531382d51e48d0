// The script's mouse and key input, delivered to the lesson window's widgets as real
// events: what a click or key does (ending a pause, leaving a loop, answering) is the
// lesson window's own input handling. A press moves the keyboard focus as a real one
// does, so that `click @Field` then `type ...` types into that field.
#include "PlayScript.h"

#include "platform/ScreenScale.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace lessonkit {

class PlaySession;

namespace {

QWidget* WidgetAt(QWidget* window, QPoint p, QPoint& local)
{
    QWidget* w = window ? window->childAt(p) : nullptr;
    if (!w)
        w = window;
    local = w && window ? w->mapFrom(window, p) : p;
    return w;
}

// A widget takes the focus on a click when it (and the widget it hands its focus to)
// accepts focus by clicks.
bool TakesClickFocus(QWidget* w)
{
    QWidget* f = w;
    while (f->focusProxy())
        f = f->focusProxy();
    if ((w->focusPolicy() & Qt::ClickFocus) != Qt::ClickFocus)
        return false;
    return w == f || (f->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus;
}

// A press gives the focus as the window system's press does: to the widget under the
// pointer, or the nearest enabled parent under it that takes click focus, stopping at
// the window or at a widget that has the focus already.
void GiveClickFocus(QWidget* w, QPoint local)
{
    while (w) {
        if (w->isEnabled() && w->rect().contains(local) && TakesClickFocus(w)) {
            w->setFocus(Qt::MouseFocusReason);
            return;
        }
        if (w->isWindow())
            return;
        QWidget* f = w->focusProxy() ? w->focusProxy() : w;
        if (f->hasFocus())
            return;
        local += w->pos();
        w = w->parentWidget();
    }
}

// grabber: the widget that took the press, which gets the moves and the release that
// follow it while the button is down, as the window system's implicit grab gives them.
void SendMouse(QWidget* window, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
               QWidget* grabber = nullptr)
{
    QPoint local;
    QWidget* w = grabber ? grabber : WidgetAt(window, p, local);
    if (!w)
        return;
    if (grabber)
        local = w->mapFrom(window, p);
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        GiveClickFocus(w, local);
    QMouseEvent e(type, QPointF(local), QPointF(window->mapToGlobal(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

void DeliverMouseEvents(QWidget* window, const QString& name, QPoint p, QPoint p2)
{
    if (!window)
        return;
    if (name == u"hover") {
        SendMouse(window, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        return;
    }
    const Qt::MouseButton b = name == u"rclick" ? Qt::RightButton : Qt::LeftButton;
    SendMouse(window, QEvent::MouseButtonPress, p, b, b);
    if (name == u"drag") {
        QPoint local;
        QPointer<QWidget> grabber = WidgetAt(window, p, local);
        for (int i = 1; i <= 8; ++i) {
            const QPoint q = p + (p2 - p) * i / 8;
            SendMouse(window, QEvent::MouseMove, q, Qt::NoButton, b, grabber ? grabber.data() : window);
        }
        SendMouse(window, QEvent::MouseButtonRelease, p2, b, Qt::NoButton, grabber ? grabber.data() : window);
        return;
    }
    SendMouse(window, QEvent::MouseButtonRelease, p, b, Qt::NoButton);
    if (name == u"dblclick") {
        SendMouse(window, QEvent::MouseButtonDblClick, p, b, b);
        SendMouse(window, QEvent::MouseButtonRelease, p, b, Qt::NoButton);
    }
}

void DeliverPlatformMouseEvents(QWidget* window, const QString& name, QPoint p, QPoint p2)
{
    QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!handle)
        return;
    auto send = [handle](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        sx::SendPlatformMouseEvent(handle, QPointF(at), type, button, buttons);
    };
    if (name == u"hover") {
        send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        return;
    }
    const Qt::MouseButton b = name == u"rclick" ? Qt::RightButton : Qt::LeftButton;
    send(QEvent::MouseButtonPress, p, b, b);
    if (name == u"drag") {
        for (int i = 1; i <= 8; ++i)
            send(QEvent::MouseMove, p + (p2 - p) * i / 8, Qt::NoButton, b);
        send(QEvent::MouseButtonRelease, p2, b, Qt::NoButton);
        return;
    }
    send(QEvent::MouseButtonRelease, p, b, Qt::NoButton);
    if (name == u"dblclick") {
        // A second press soon after the first is the double click (Qt tells it by time).
        send(QEvent::MouseButtonPress, p, b, b);
        send(QEvent::MouseButtonRelease, p, b, Qt::NoButton);
    }
}

// The widget that takes the script's keys: the focus widget when it is on the lesson
// window, else the lesson window itself.
static QWidget* KeyTarget(QWidget* window)
{
    QWidget* f = QApplication::focusWidget();
    if (f && window && (f == window || window->isAncestorOf(f)))
        return f;
    return window;
}

void DeliverKeyEvents(QWidget* window, const QString& keyText)
{
    const QKeySequence seq = QKeySequence::fromString(keyText, QKeySequence::PortableText);
    QWidget* target = KeyTarget(window);
    if (target && !seq.isEmpty()) {
        const QKeyCombination kc = seq[0];
        const QString text = keyText.size() == 1 ? keyText : QString();
        QKeyEvent press(QEvent::KeyPress, kc.key(), kc.keyboardModifiers(), text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, kc.key(), kc.keyboardModifiers(), text);
        QApplication::sendEvent(target, &release);
    }
}

void DeliverTextEvents(QWidget* window, const QString& text)
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    if (!target)
        return;
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}

} // namespace lessonkit
