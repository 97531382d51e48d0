#include "platform/ScreenScale.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

// Qt keeps the per-screen factor in its high-DPI module; there is no public call that
// changes it once the application runs (the environment variables act only before).
#include <QtGui/private/qhighdpiscaling_p.h>
#include <qpa/qwindowsysteminterface.h>

namespace sx {

double ScreenScaleFactor(const QScreen* screen)
{
    return screen ? QHighDpiScaling::factor(screen) : 1.0;
}

void SetScreenScaleFactor(QScreen* screen, double factor)
{
    if (!screen || factor <= 0)
        return;
    // The screen's own part of the factor; a global factor (QT_SCALE_FACTOR) multiplies it.
    const double global = QHighDpiScaling::factor(static_cast<const QScreen*>(nullptr));
    QHighDpiScaling::setScreenFactor(screen, factor / (global > 0 ? global : 1.0));
}

void SendPlatformMouseEvent(QWindow* window, QPointF logical, QEvent::Type type, Qt::MouseButton button,
                            Qt::MouseButtons buttons)
{
    if (!window)
        return;
    const QPointF local = QHighDpi::toNativeLocalPosition(logical, window);
    const QPointF global = QHighDpi::toNativeGlobalPosition(window->mapToGlobal(logical), window);
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
        window, local, global, buttons, button, type);
}

} // namespace sx
