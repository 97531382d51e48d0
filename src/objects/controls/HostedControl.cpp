/*
 * Keeps the shared state of every element hosted on a lesson window and paints the simpler element
 * kinds. Settings live in a name-keyed property map read through Prop and written through SetProp,
 * and each write schedules a repaint. Position and size are stored in twips and turned into pixel
 * geometry on each change. Qt mouse and key input becomes ControlEvents that Raise stamps with the
 * element's index and emits. The image, label, fill, push-button and generic elements paint from
 * those properties, and the image and label paths let the installed ControlLook paint first. While
 * auto-redraw is off, a held snapshot stands in for painting.
 */
#include "objects/controls/HostedControl.h"

#include "display/Units.h"
#include "platform/Installed.h"
#include "platform/SxError.h"
#include "platform/TextFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace sx {

HostedControl::HostedControl(QWidget* window, QString setName, QString typeName, int index)
    : QWidget(window), setName_(std::move(setName)), typeName_(std::move(typeName)), index_(index)
{
    // The object name joins the set name and index, so set "Text1" at index 2 is named "Text1(2)".
    setObjectName(setName_ + u'(' + QString::number(index_) + u')');
    setAttribute(Qt::WA_NoSystemBackground);
    // Elements start hidden. Calling QWidget::setVisible directly leaves shown_ at its initial
    // value.
    QWidget::setVisible(false);
}

void HostedControl::ApplyGeometry()
{
    // Geometry is always recomputed from the stored twips. Left and top may be negative, but
    // negative pixel sizes are clamped to 0 before setGeometry.
    const int x = TwipsToPixels(left_);
    const int y = TwipsToPixels(top_);
    const int w = std::max(0, TwipsToPixels(width_));
    const int h = std::max(0, TwipsToPixels(height_));
    setGeometry(x, y, w, h);
}

void HostedControl::SetLeft(float twips) { left_ = twips; ApplyGeometry(); }
void HostedControl::SetTop(float twips) { top_ = twips; ApplyGeometry(); }
void HostedControl::SetWidth(float twips)
{
    // A NaN, infinite or negative width throws ErrInvalidCall and leaves the stored width
    // unchanged.
    if (!std::isfinite(twips) || twips < 0)
        throw SxError(ErrInvalidCall);
    width_ = twips;
    ApplyGeometry();
}
void HostedControl::SetHeight(float twips)
{
    if (!std::isfinite(twips) || twips < 0)
        throw SxError(ErrInvalidCall);
    height_ = twips;
    ApplyGeometry();
}
// Unlike SetWidth and SetHeight, an invalid width or height here is ignored rather than thrown.
// Move(100, 200, -1, 300) moves the element and sets the height, but keeps the old width.
void HostedControl::Move(float left, float top, float width, float height)
{
    left_ = left;
    top_ = top;
    if (std::isfinite(width) && width >= 0)
        width_ = width;
    if (std::isfinite(height) && height >= 0)
        height_ = height;
    ApplyGeometry();
}

void HostedControl::SetShown(bool on)
{
    shown_ = on;
    QWidget::setVisible(on);
}

void HostedControl::SetEnabledControl(bool on)
{
    enabled_ = on;
    // A disabled element lets mouse input pass through to whatever lies beneath it. Keyboard input
    // is not affected by this attribute.
    setAttribute(Qt::WA_TransparentForMouseEvents, !on);
}

void HostedControl::SetAutoRedraw(bool on)
{
    // Returning early on no change keeps a held snapshot from being grabbed again.
    if (on == autoRedraw_)
        return;
    if (on) {
        autoRedraw_ = true;
        held_ = QPixmap();
        update();
        return;
    }
    // Keep the present picture: exposed parts of the control are painted from it.
    held_ = isVisible() && width() > 0 && height() > 0 ? grab() : QPixmap();
    autoRedraw_ = false;
}

bool HostedControl::event(QEvent* e)
{
    // While auto-redraw is off and a snapshot is held, paint events draw the snapshot clipped to
    // the exposed region. They then return true, so the subclass paintEvent is not called.
    if (e->type() == QEvent::Paint && !autoRedraw_ && !held_.isNull()) {
        QPainter p(this);
        p.setClipRegion(static_cast<QPaintEvent*>(e)->region());
        p.drawPixmap(0, 0, held_);
        return true;
    }
    return QWidget::event(e);
}

QVariant HostedControl::Prop(const QString& name, const QVariant& fallback) const
{
    // The fallback is returned only when the name was never set.
    return props_.value(name, fallback);
}

void HostedControl::SetProp(const QString& name, const QVariant& value)
{
    props_.insert(name, value);
    update();
}

// Clearing stores a null QImage under "Picture" through SetProp, so it also repaints.
void HostedControl::ClearPicture() { SetProp(QStringLiteral("Picture"), QImage()); }

// Copies the settings, geometry and enabled state, and reapplies the mouse transparency that
// enabled_ implies. Shown, auto-redraw and held-snapshot state stay as they were.
void HostedControl::CopySettingsFrom(const HostedControl& other)
{
    props_ = other.props_;
    left_ = other.left_;
    top_ = other.top_;
    width_ = other.width_;
    height_ = other.height_;
    enabled_ = other.enabled_;
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled_);
    ApplyGeometry();
}

void HostedControl::Refresh()
{
    // With auto-redraw off, nothing is repainted and the held snapshot keeps showing.
    if (autoRedraw_)
        repaint();
}

void HostedControl::ZOrder()
{
    raise();
    // The freeze snapshots stay over everything while they are up.
    if (QWidget* w = parentWidget()) {
        // Only visible direct children of the window with these names are raised again.
        for (const char* name : {"Splash2", "Splash3"}) {
            QWidget* overlay = w->findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
            if (overlay && overlay->isVisible())
                overlay->raise();
        }
    }
}

void HostedControl::SetFocusControl() { setFocus(Qt::OtherFocusReason); }

void HostedControl::Raise(ControlEvent e)
{
    // Handlers of an element array use the index to tell which element raised the event.
    e.index = index_;
    emit ControlEventRaised(this, e);
}

namespace {
// Maps left to 1, right to 2 and middle to 4; any other button gives 0.
int ButtonCode(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}
int ShiftCode(Qt::KeyboardModifiers m)
{
    // Each modifier adds its bit, so Ctrl+Shift gives 3.
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}
ControlEvent MouseEventOf(ControlEvent::Kind kind, QMouseEvent* m)
{
    ControlEvent e;
    e.kind = kind;
    // A move reports the buttons held, masked to the three low bits. Presses and releases report
    // only the button that changed.
    e.button = kind == ControlEvent::MouseMove ? ButtonCode(Qt::MouseButton(int(m->buttons()) & 7))
                                               : ButtonCode(m->button());
    e.shift = ShiftCode(m->modifiers());
    // The position is truncated to whole pixels before it is converted to twips.
    e.x = PixelsToTwips(int(m->position().x()));
    e.y = PixelsToTwips(int(m->position().y()));
    return e;
}
} // namespace

void HostedControl::mousePressEvent(QMouseEvent* m)
{
    pressed_ = true;
    Raise(MouseEventOf(ControlEvent::MouseDown, m));
}
void HostedControl::mouseReleaseEvent(QMouseEvent* m)
{
    const bool wasPressed = pressed_;
    pressed_ = false;
    Raise(MouseEventOf(ControlEvent::MouseUp, m));
    // Click follows MouseUp only when the press began on this element and the release lands inside
    // its rectangle.
    if (wasPressed && rect().contains(m->position().toPoint()))
        Raise(MouseEventOf(ControlEvent::Click, m));
}
void HostedControl::mouseMoveEvent(QMouseEvent* m) { Raise(MouseEventOf(ControlEvent::MouseMove, m)); }
void HostedControl::mouseDoubleClickEvent(QMouseEvent* m) { Raise(MouseEventOf(ControlEvent::DblClick, m)); }
void HostedControl::keyPressEvent(QKeyEvent* k)
{
    ControlEvent e;
    e.kind = ControlEvent::KeyDown;
    // The raw Qt key code is passed on unchanged.
    e.key = k->key();
    e.shift = ShiftCode(k->modifiers());
    Raise(e);
}

namespace {
Installed<ControlLook> g_look;
} // namespace

ControlLook& Look() { return g_look.get(); }
void InstallLook(std::unique_ptr<ControlLook> look) { g_look.install(std::move(look)); }

// ---- pictures ----

QImage LoadPictureFile(const QString& path, QString* error)
{
    // Every failure sets *error when a pointer is given and returns a null image.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return QImage();
    };
    QFile file;
    QString why;
    if (!OpenRegularFile(file, path, &why))
        return fail(why);
    QImageReader reader(&file);
    // The allocation limit caps the memory used for decoding. Choosing the format from content
    // ignores the file's suffix.
    reader.setAllocationLimit(kPictureAllocationLimitMB);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return fail(reader.errorString());
    const QSize size = reader.size();
    // The header size is checked before decoding. The size is checked again after reading, because
    // the header may not report one.
    if (size.isValid() && (size.width() > kPictureMaxSide || size.height() > kPictureMaxSide))
        return fail(QStringLiteral("Picture too large"));
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return fail(reader.errorString());
    if (image.width() > kPictureMaxSide || image.height() > kPictureMaxSide)
        return fail(QStringLiteral("Picture too large"));
    return image;
}

void ImageControl::SetFileName(const QString& path)
{
    // An empty path clears both the picture and the file name without raising an error.
    if (path.isEmpty()) {
        fileName_.clear();
        picture_ = QImage();
        update();
        return;
    }
    if (!IsRegularFile(path))
        throw SxError(ErrFileNotFound);
    QString why;
    QImage image = LoadPictureFile(path, &why);
    // On any failure, fileName_ and picture_ keep their previous values.
    if (image.isNull())
        throw SxError(ErrInvalidCall, QStringLiteral("Invalid picture"));
    fileName_ = path;
    picture_ = std::move(image);
    update();
}

void ImageControl::SetPicture(const QImage& picture)
{
    picture_ = picture;
    update();
}

void ImageControl::SetShown(bool on)
{
    const bool wasShown = IsShown();
    HostedControl::SetShown(on);
    // With its effect switch on, a showing plays the display effect; ours ends at once.
    if (on && !wasShown && Prop(QStringLiteral("FXEnabled")).toBool()
        && !Look().StartEffect(*this)) {
        QMetaObject::invokeMethod(this, [this] { Raise(ControlEvent::EffectFinished); },
                                  Qt::QueuedConnection);
    }
}

void ImageControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A true result means the look painted the whole element, so the default painting is skipped.
    if (Look().Paint(*this, p))
        return;
    if (!Prop(QStringLiteral("Transparent")).toBool())
        p.fillRect(rect(), WinColor(Prop(QStringLiteral("BackColor"), 0xFFFFFF).toLongLong()));
    if (!picture_.isNull())
        p.drawImage(rect(), picture_);
}

// ---- labels ----

void ShapeControl::Compose()
{
    // The image is at least 1×1, so an element with no size still gets a picture. BackStyle 0, 2
    // and 4 leave it transparent, and every other style, including the default 1, fills it with
    // BackColor.
    QImage img(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        const int style = Prop(QStringLiteral("BackStyle"), 1).toInt();
        if (style != 0 && style != 2 && style != 4)
            p.fillRect(img.rect(), WinColor(Prop(QStringLiteral("BackColor"), 0xFFFFFF).toLongLong()));
        p.setPen(WinColor(Prop(QStringLiteral("ForeColor"), 0).toLongLong()));
        p.drawText(img.rect(), Qt::TextWordWrap, Prop(QStringLiteral("Caption")).toString());
    }
    // Once composed, paintEvent stretches this image. It reflects the caption and colours as they
    // were when Compose ran.
    picture_ = img;
    update();
}

void ShapeControl::SetShown(bool on)
{
    const bool wasShown = IsShown();
    HostedControl::SetShown(on);
    if (on && !wasShown && Prop(QStringLiteral("FXEnabled")).toBool()
        && !Look().StartEffect(*this)) {
        QMetaObject::invokeMethod(this, [this] { Raise(ControlEvent::EffectFinished); },
                                  Qt::QueuedConnection);
    }
}

void ShapeControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (Look().Paint(*this, p))
        return;
    if (!picture_.isNull()) {
        p.drawImage(rect(), picture_);
    } else {
        const int style = Prop(QStringLiteral("BackStyle"), 1).toInt();
        if (style != 0 && style != 2 && style != 4)
            p.fillRect(rect(), WinColor(Prop(QStringLiteral("BackColor"), 0xFFFFFF).toLongLong()));
        p.setPen(WinColor(Prop(QStringLiteral("ForeColor"), 0).toLongLong()));
        p.drawText(rect(), Qt::TextWordWrap, Prop(QStringLiteral("Caption")).toString());
    }
    if (Prop(QStringLiteral("PaintNotify")).toBool())
        QMetaObject::invokeMethod(this, [this] { Raise(ControlEvent::PaintNotify); }, Qt::QueuedConnection);
}

// ---- fills ----

QImage FillLabelControl::RenderFill(const QSize& size) const
{
    QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter p(&img);
    const QColor back = WinColor(Prop(QStringLiteral("BackColor"), 0xFFFFFF).toLongLong());
    // GSteps is clamped to 0–256, and fewer than 2 steps give a plain BackColor fill. An odd
    // GStyle gives bands across the width, and an even one gives bands down the height.
    const int steps = std::clamp(Prop(QStringLiteral("GSteps"), 0).toInt(), 0, 256);
    if (steps < 2) {
        p.fillRect(img.rect(), back);
        return img;
    }
    const QColor c1 = WinColor(Prop(QStringLiteral("GColor1"), 0).toLongLong());
    const QColor c2 = WinColor(Prop(QStringLiteral("GColor2"), 0xFFFFFF).toLongLong());
    const bool horizontal = Prop(QStringLiteral("GStyle"), 0).toInt() % 2 == 1;
    const int extent = horizontal ? img.width() : img.height();
    for (int i = 0; i < steps; ++i) {
        const double t = double(i) / (steps - 1);
        const QColor c = QColor::fromRgbF(float(c1.redF() + (c2.redF() - c1.redF()) * t),
                                          float(c1.greenF() + (c2.greenF() - c1.greenF()) * t),
                                          float(c1.blueF() + (c2.blueF() - c1.blueF()) * t));
        // With 4 steps over 10 pixels, the bands run 0–2, 2–5, 5–7 and 7–10, at t = 0, 1/3, 2/3
        // and 1.
        const int a = extent * i / steps, b = extent * (i + 1) / steps;
        if (horizontal)
            p.fillRect(QRect(a, 0, b - a, img.height()), c);
        else
            p.fillRect(QRect(0, a, img.width(), b - a), c);
    }
    return img;
}

void FillLabelControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(WinColor(Prop(QStringLiteral("ForeColor"), 0x808080).toLongLong()));
    // Shrinking the rectangle by one pixel keeps the right and bottom lines inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- main buttons ----

void PushButtonControl::SetFramePicture(int frame, const QImage& picture)
{
    // Frames 0 to 64 are accepted; any other index throws ErrSubscript. Growing the vector fills
    // the skipped frames with null images.
    if (frame < 0 || frame > 64)
        throw SxError(ErrSubscript);
    if (frames_.size() <= frame)
        frames_.resize(frame + 1);
    frames_[frame] = picture;
    update();
}

QImage PushButtonControl::FramePicture(int frame) const
{
    // An out-of-range frame gives a null image, so nothing is drawn.
    return frame >= 0 && frame < frames_.size() ? frames_[frame] : QImage();
}

void PushButtonControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A Value of 1 swaps the light and dark edges, which makes the button look pressed in.
    const bool down = Prop(QStringLiteral("Value")).toInt() == 1;
    p.fillRect(rect(), WinColor(Prop(QStringLiteral("BackColor"), 0xC0C0C0).toLongLong()));
    const int frame = Prop(QStringLiteral("Frame"), 0).toInt();
    const QImage pic = FramePicture(frame);
    if (!pic.isNull())
        p.drawImage(rect().adjusted(2, 2, -2, -2), pic);
    p.setPen(down ? Qt::darkGray : Qt::white);
    p.drawLine(rect().topLeft(), rect().topRight());
    p.drawLine(rect().topLeft(), rect().bottomLeft());
    p.setPen(down ? Qt::white : Qt::darkGray);
    p.drawLine(rect().bottomLeft(), rect().bottomRight());
    p.drawLine(rect().topRight(), rect().bottomRight());
    p.setPen(WinColor(Prop(QStringLiteral("ForeColor"), 0).toLongLong()));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, Prop(QStringLiteral("Caption")).toString());
}

void GenericControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), WinColor(Prop(QStringLiteral("BackColor"), 0xFFFFFF).toLongLong()));
    p.setPen(WinColor(Prop(QStringLiteral("ForeColor"), 0).toLongLong()));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.drawText(rect().adjusted(4, 2, -4, -2), Qt::AlignVCenter | Qt::TextWordWrap,
               Prop(QStringLiteral("Caption"), Prop(QStringLiteral("Text"))).toString());
}

} // namespace sx
