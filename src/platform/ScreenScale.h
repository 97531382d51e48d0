#pragma once
// The factor between logical pixels (the lesson window's own) and the pixels of the
// platform's screen, as Qt's high-DPI scaling keeps it for each screen. Changing it while
// the program runs makes every window on that screen draw at the new factor: texts and
// shapes are drawn at the screen's resolution, while widget geometry, mouse positions and
// painting stay in logical pixels.
#include <QEvent>
#include <QPointF>

class QScreen;
class QWindow;

namespace sx {

// Logical pixels times this are the platform's pixels (1 where nothing is scaled).
double ScreenScaleFactor(const QScreen* screen);
// Sets the screen's factor. The screen's logical geometry changes at once; a window
// shown before keeps its platform size until it is placed again (setGeometry with a
// different logical size).
void SetScreenScaleFactor(QScreen* screen, double factor);

// A mouse event as the window system hands it over: given at `logical` (logical pixels
// inside the window), delivered at the matching platform position, so that Qt maps it
// back as it maps a real pointer's. type: press, release or move; button: the one that
// changed; buttons: those down after the event.
void SendPlatformMouseEvent(QWindow* window, QPointF logical, QEvent::Type type, Qt::MouseButton button,
                            Qt::MouseButtons buttons);

} // namespace sx
