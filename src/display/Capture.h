#pragma once
// Screen capture: a picture of a rectangle of a window, made from the window's own
// rendering (the window and every control on it), so that it works on any platform,
// offscreen included. The display freezes, the place-holder of a dragged piece and the
// background of the tip window are made with it.
#include <QImage>

class QWidget;

namespace sx {

// The rectangle (pixels) of a window: of its client area when `client` is true, else of
// the whole window with its frame (where the platform draws none, the same). Parts of the
// rectangle outside the window are black. A null window gives a null picture.
QImage CaptureWindow(QWidget* window, bool client, int left, int top, int width, int height);
// The whole client area of a window.
QImage CaptureForm(QWidget* window);

} // namespace sx
