/*
 * Implements the push button. SetProp keeps the frame list, the selected frame and the Picture
 * handle in step, maps the font and DownSwitch aliases to their stored names, and passes every
 * other setting to HostedControl. Two timers drive the look: animation_ moves animFrame_ on
 * through AdvanceAnimation, and flash_ ends the short press that SpecialOp 1 shows. ShownFrame
 * chooses the frame from Cycle: the state Value for cycles 4 to 7, the animation frame for cycles
 * 1 to 3, and otherwise frame 2 while the button looks down. paintEvent draws the back, border,
 * bevel, picture, caption and focus box in that order, and each layer sits inside the one before
 * it.
 */
#include "objects/controls/PushButtonWidget.h"

#include "display/Effects.h"
#include "display/Units.h"
#include "platform/SxError.h"

#include <QCursor>
#include <QFocusEvent>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

namespace sx {

namespace {
// SetProp throws for a Frame outside 1 to 256, so frames_ never grows past 256 entries.
constexpr int kMaxFrames = 256;
// How long a SpecialOp 1 press keeps the button looking down before flash_ fires.
constexpr int kFlashMs = 150;
constexpr int kDefaultSpeedMs = 100;
// The shortest animation interval: a Speed of 5 still runs at 20 ms.
constexpr int kMinSpeedMs = 20;
} // namespace

PushButtonWidget::PushButtonWidget(QWidget* window, QString setName, QString typeName, int index)
    : HostedControl(window, std::move(setName), std::move(typeName), index)
{
    // The look of a plain button until the lesson says otherwise.
    props_.insert(QStringLiteral("BackColor"), 0xC0C0C0);
    props_.insert(QStringLiteral("ForeColor"), 0);
    props_.insert(QStringLiteral("cc3DHighlight"), 0xFFFFFF);
    props_.insert(QStringLiteral("cc3DShadow"), 0x808080);
    props_.insert(QStringLiteral("cc3DBevel"), 2);
    props_.insert(QStringLiteral("cc3DBorder"), 1);
    props_.insert(QStringLiteral("BorderStyle"), 1);
    props_.insert(QStringLiteral("FontName"), QStringLiteral("Arial"));
    props_.insert(QStringLiteral("FontSize"), 10);
    props_.insert(QStringLiteral("Value"), 1);
    props_.insert(QStringLiteral("cc3DDownFrame"), 2);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true); // moves reach the mouse-over handling without a button down
    animation_.setObjectName(QStringLiteral("ButtonAnimation"));
    connect(&animation_, &QTimer::timeout, this, &PushButtonWidget::AdvanceAnimation);
    flash_.setSingleShot(true);
    // flash_ is single-shot, so each press shown by SpecialOp 1 ends once and repaints the button
    // up.
    connect(&flash_, &QTimer::timeout, this, [this] {
        flashDown_ = false;
        update();
    });
}

QImage PushButtonWidget::FramePicture(int frame) const
{
    // Frame numbers are 1-based; 0, a negative number or one past the list gives a null image,
    // which callers treat as no picture.
    return frame >= 1 && frame <= frames_.size() ? frames_[frame - 1] : QImage();
}

void PushButtonWidget::ClearFrames()
{
    // Selection and animation go back to frame 1, so the next Picture write fills frame 1 and
    // Picture reads back 0.
    frames_.clear();
    selected_ = 1;
    animFrame_ = 1;
    animation_.stop();
    props_.insert(QStringLiteral("Picture"), 0);
    update();
}

qint64 PushButtonWidget::PictureHandle(int frame) const
{
    const QImage img = FramePicture(frame);
    // Keeps the low 31 bits of the cache key and forces bit 0 on, so an existing picture never
    // gets handle 0, which means none; for example, a key whose low 31 bits are all zero gives 1.
    return img.isNull() ? 0 : (img.cacheKey() & 0x7fffffff) | 1;
}

bool PushButtonWidget::HasPicture() const
{
    return std::any_of(frames_.begin(), frames_.end(), [](const QImage& i) { return !i.isNull(); });
}

void PushButtonWidget::SetProp(const QString& name, const QVariant& value)
{
    if (name == u"Frame") {
        // An out-of-range frame throws before any state changes; the Picture read-back then
        // follows the newly selected frame (0 if it has no picture).
        const int f = value.toInt();
        if (f < 1 || f > kMaxFrames)
            throw SxError(ErrInvalidCall, QStringLiteral("Invalid frame"));
        selected_ = f;
        props_.insert(name, f);
        props_.insert(QStringLiteral("Picture"), PictureHandle(f));
        return;
    }
    if (name == u"Picture") {
        const QImage image = value.value<QImage>();
        // The list grows to reach the selected frame and the frames in between stay null: with
        // Frame 4 on an empty list, Picture leaves four entries and only the fourth is set.
        if (frames_.size() < selected_)
            frames_.resize(selected_);
        frames_[selected_ - 1] = image;
        props_.insert(name, PictureHandle(selected_));
        update();
        return;
    }
    // The font settings also go by the names of the font's own properties.
    static const QHash<QString, QString> fontNames{
        {QStringLiteral("Font.Bold"), QStringLiteral("FontBold")},
        {QStringLiteral("Font.Italic"), QStringLiteral("FontItalic")},
        {QStringLiteral("Font.Name"), QStringLiteral("FontName")},
        {QStringLiteral("Font.Size"), QStringLiteral("FontSize")},
        {QStringLiteral("Font.Underline"), QStringLiteral("FontUnderline")},
        {QStringLiteral("Font.Strikethrough"), QStringLiteral("FontStrikethru")},
    };
    if (auto it = fontNames.find(name); it != fontNames.end()) {
        QVariant v = value;
        // The flag aliases are stored as -1 for true and 0 for false; the name and size pass
        // through unchanged.
        if (it.value() != u"FontName" && it.value() != u"FontSize")
            v = v.toBool() ? -1 : 0;
        HostedControl::SetProp(it.value(), v);
        return;
    }
    if (name == u"DownSwitch") {
        HostedControl::SetProp(QStringLiteral("cc3DDownFrame"), value);
        return;
    }
    if (name == u"MouseIcon") {
        const QImage image = value.value<QImage>();
        // A null image puts back the widget's default cursor.
        props_.insert(name, image);
        if (image.isNull())
            unsetCursor();
        else
            setCursor(QCursor(QPixmap::fromImage(image)));
        return;
    }
    if (name == u"SpecialOp") {
        props_.insert(name, value);
        // 1 calls repaint, not update, so the down look is painted at once; 2 restarts the
        // animation from frame 1.
        if (value.toInt() == 1) {
            flashDown_ = true;
            flash_.start(kFlashMs);
            repaint();
        } else if (value.toInt() == 2) {
            RestartAnimation();
        }
        return;
    }
    HostedControl::SetProp(name, value);
}

void PushButtonWidget::SetShown(bool on)
{
    // Hiding stops the timer; showing starts the animation again from frame 1 with the current
    // Cycle and Speed.
    HostedControl::SetShown(on);
    if (on)
        RestartAnimation();
    else
        animation_.stop();
}

void PushButtonWidget::RestartAnimation()
{
    animation_.stop();
    animFrame_ = 1;
    animDir_ = 1;
    const int c = Cycle();
    // Only cycle 2 stops after one pass through the frames.
    animOnePass_ = c == 2;
    // The timer runs only for cycles 1 to 3 with at least two frames while the button is shown. A
    // Speed of 0 or less becomes 100 ms, and any value is raised to at least 20 ms.
    if (c >= 1 && c <= 3 && FrameCount() >= 2 && IsShown()) {
        int ms = Prop(QStringLiteral("Speed")).toInt();
        if (ms <= 0)
            ms = kDefaultSpeedMs;
        animation_.start(std::max(ms, kMinSpeedMs));
    }
    update();
}

void PushButtonWidget::AdvanceAnimation()
{
    const int n = FrameCount();
    const int c = Cycle();
    if (n < 2 || c < 1 || c > 3) {
        animation_.stop();
        return;
    }
    // Cycle 3 bounces between the ends. With 3 frames it shows 1,2,3,2,1,2: at frame 3, 3+1 > 3
    // turns the direction to -1 before the step to 2.
    if (c == 3) {
        if (animFrame_ + animDir_ > n || animFrame_ + animDir_ < 1)
            animDir_ = -animDir_;
        animFrame_ += animDir_;
    } else if (animFrame_ >= n) {
        animFrame_ = 1;
        if (animOnePass_)
            animation_.stop();
    } else {
        ++animFrame_;
    }
    update();
}

void PushButtonWidget::StepState()
{
    const int c = Cycle();
    // Cycles 4 and 6 always have 2 states; cycles 5 and 7 have one state per frame, at least 2. A
    // Value at the last state or out of range goes back to 1: with 3 frames, 1→2→3→1.
    const int states = (c == 4 || c == 6) ? 2 : std::max(2, FrameCount());
    int v = Prop(QStringLiteral("Value"), 1).toInt();
    v = v >= states || v < 1 ? 1 : v + 1;
    props_.insert(QStringLiteral("Value"), v);
    update();
}

int PushButtonWidget::ShownFrame() const
{
    const int n = FrameCount();
    if (n == 0)
        return 0;
    const int c = Cycle();
    // Clamped, so a Value past the frame count shows the last frame.
    if (c >= 4 && c <= 7)
        return std::clamp(Prop(QStringLiteral("Value"), 1).toInt(), 1, n);
    if (c >= 1 && c <= 3)
        return std::clamp(animFrame_, 1, n);
    // A still button shows frame 2 only while it looks down and frame 2 holds a picture; otherwise
    // it shows frame 1.
    return LooksDown() && n >= 2 && !FramePicture(2).isNull() ? 2 : 1;
}

bool PushButtonWidget::LooksDown() const
{
    // A held mouse button makes only non-multi-state buttons look down; a multi-state button shows
    // its state frame instead.
    if (flashDown_ || Prop(QStringLiteral("cc3DDownFrame")).toInt() == 1)
        return true;
    return mouseDown_ && !MultiState();
}

QFont PushButtonWidget::CaptionFont() const
{
    QFont f(FreeFontFor(Prop(QStringLiteral("FontName"), QStringLiteral("Arial")).toString()));
    const double size = Prop(QStringLiteral("FontSize"), 10).toDouble();
    // A size of 0 or less falls back to 10 points; the flags are stored as -1 or 0, so any nonzero
    // value turns them on.
    f.setPointSizeF(size > 0 ? size : 10);
    f.setBold(Prop(QStringLiteral("FontBold")).toInt() != 0);
    f.setItalic(Prop(QStringLiteral("FontItalic")).toInt() != 0);
    f.setUnderline(Prop(QStringLiteral("FontUnderline")).toInt() != 0);
    f.setStrikeOut(Prop(QStringLiteral("FontStrikethru")).toInt() != 0);
    return f;
}

void PushButtonWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool down = LooksDown();
    QRect r = rect();
    p.fillRect(r, WinColor(Prop(QStringLiteral("BackColor"), 0xC0C0C0).toLongLong()));

    // Border line, then the bevel (lit from the top left; swapped while down).
    if (Prop(QStringLiteral("BorderStyle")).toInt() != 0) {
        // Clamped to 1..20, so a nonzero BorderStyle always draws at least one line. Each ring
        // shrinks r by a pixel so that later layers sit inside it, and the loop stops once r
        // collapses.
        const int w = std::clamp(Prop(QStringLiteral("cc3DBorder"), 1).toInt(), 1, 20);
        for (int i = 0; i < w && r.width() > 1 && r.height() > 1; ++i) {
            p.setPen(Qt::black);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            r.adjust(1, 1, -1, -1);
        }
    }
    const QColor light = WinColor(Prop(QStringLiteral("cc3DHighlight"), 0xFFFFFF).toLongLong());
    const QColor dark = WinColor(Prop(QStringLiteral("cc3DShadow"), 0x808080).toLongLong());
    const int bevel = std::clamp(Prop(QStringLiteral("cc3DBevel"), 2).toInt(), 0, 20);
    // A bevel of 0 draws nothing; while the button is down, the light and dark edges swap.
    for (int i = 0; i < bevel && r.width() > 1 && r.height() > 1; ++i) {
        p.setPen(down ? dark : light);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(down ? light : dark);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        r.adjust(1, 1, -1, -1);
    }
    // Keeps the picture and the caption off the border and the bevel.
    p.setClipRect(r);

    // The picture of the frame shown.
    const QImage pic = FramePicture(ShownFrame());
    if (!pic.isNull()) {
        // The ImageMove offsets apply only while the button looks down.
        QPoint shift = down ? QPoint(Prop(QStringLiteral("ImageMoveX")).toInt(), Prop(QStringLiteral("ImageMoveY")).toInt())
                            : QPoint();
        switch (Prop(QStringLiteral("PictDrawMode")).toInt()) {
        case 1:
            p.drawImage(r.translated(shift), pic);
            break;
        case 2:
            p.drawTiledPixmap(r.translated(shift), QPixmap::fromImage(pic));
            break;
        default: {
            const int px = Prop(QStringLiteral("PictureXpos")).toInt();
            const int py = Prop(QStringLiteral("PictureYpos")).toInt();
            // Both positions 0 means centred: a 16-pixel picture on a 40-pixel face starts 12
            // pixels in.
            QPoint at = (px == 0 && py == 0)
                            ? QPoint(r.left() + (r.width() - pic.width()) / 2, r.top() + (r.height() - pic.height()) / 2)
                            : QPoint(r.left() + px, r.top() + py);
            p.drawImage(at + shift, pic);
            break;
        }
        }
    }

    // The caption.
    const QString caption = Prop(QStringLiteral("Caption")).toString();
    if (!caption.isEmpty()) {
        p.setFont(CaptionFont());
        p.setPen(WinColor(Prop(QStringLiteral("ForeColor"), 0).toLongLong()));
        QRect tr = r.adjusted(2, 1, -2, -1);
        int align = Qt::AlignCenter;
        switch (Prop(QStringLiteral("TextPosition")).toInt()) {
        case 1: align = Qt::AlignLeft | Qt::AlignVCenter; break;
        case 2: align = Qt::AlignRight | Qt::AlignVCenter; break;
        case 3: align = Qt::AlignHCenter | Qt::AlignTop; break;
        case 4: align = Qt::AlignHCenter | Qt::AlignBottom; break;
        case 5:
            // A face-sized rectangle starting at the offset; the part past the face is clipped.
            tr = QRect(r.left() + Prop(QStringLiteral("TextXpos")).toInt(),
                       r.top() + Prop(QStringLiteral("TextYpos")).toInt(), r.width(), r.height());
            align = Qt::AlignLeft | Qt::AlignTop;
            break;
        default: break;
        }
        if (down)
            tr.translate(Prop(QStringLiteral("CaptionMoveX")).toInt(), Prop(QStringLiteral("CaptionMoveY")).toInt());
        p.drawText(tr, align | Qt::TextWordWrap, caption);
    }

    // The focus box.
    if (hasFocus() && Prop(QStringLiteral("HideFocusBox")).toInt() == 0) {
        QPen pen(Qt::black);
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.drawRect(r.adjusted(2, 2, -3, -3));
    }
}

void PushButtonWidget::mousePressEvent(QMouseEvent* e)
{
    // Only the left button makes the button look down.
    if (e->button() == Qt::LeftButton) {
        mouseDown_ = true;
        update();
    }
    HostedControl::mousePressEvent(e);
}

void PushButtonWidget::mouseReleaseEvent(QMouseEvent* e)
{
    const bool wasDown = mouseDown_;
    // mouseDown_ is cleared on any release. The state steps only when the press was seen, the left
    // button is released and the pointer is still inside.
    mouseDown_ = false;
    // A multi-state button steps its state before its release is reported.
    if (wasDown && e->button() == Qt::LeftButton && MultiState() && rect().contains(e->position().toPoint()))
        StepState();
    update();
    HostedControl::mouseReleaseEvent(e);
}

void PushButtonWidget::focusInEvent(QFocusEvent* e)
{
    // Repaints so the focus box appears or goes away.
    update();
    HostedControl::focusInEvent(e);
}

void PushButtonWidget::focusOutEvent(QFocusEvent* e)
{
    update();
    HostedControl::focusOutEvent(e);
}

} // namespace sx
