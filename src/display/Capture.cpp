/*
 * Pictures a rectangle of a window by grabbing the widget's own rendering into a black RGB32 image
 * of exactly the requested size, so any part that lies outside the widget stays black.
 */
#include "display/Capture.h"

#include <QPainter>
#include <QWidget>

namespace sx {

QImage CaptureWindow(QWidget* window, bool client, int left, int top, int width, int height)
{
    if (!window || width <= 0 || height <= 0)
        return QImage();
    QPoint origin(left, top);
    if (!client) {
        // Whole-window coordinates start at the frame's corner.
        origin -= window->geometry().topLeft() - window->frameGeometry().topLeft();
    }
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::black);
    const QRect wanted(origin, QSize(width, height));
    // Only the overlap with the widget's own rect is grabbed. When there is no overlap, the
    // picture is all black.
    const QRect inside = wanted.intersected(window->rect());
    if (inside.isEmpty())
        return picture;
    const QPixmap drawn = window->grab(inside);
    QPainter p(&picture);
    // The grab is drawn at its offset inside the wanted rectangle. For example, if the wanted
    // rectangle starts at (-10,-5), the grab of (0,0) lands at (10,5) in the picture.
    p.drawPixmap(inside.topLeft() - wanted.topLeft(), drawn);
    return picture;
}

QImage CaptureForm(QWidget* window)
{
    if (!window)
        return QImage();
    return CaptureWindow(window, true, 0, 0, window->width(), window->height());
}

} // namespace sx
