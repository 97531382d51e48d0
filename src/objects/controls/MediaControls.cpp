/*
 * Draws the video controller bar, the media clip view and the picture box. The bar builds its
 * seven tool buttons once in the constructor, all hidden; SetButtons, a BorderStyle change and
 * each resize rerun Layout, which shows only the buttons whose mask bit is set, splits the inner
 * width among them and redraws their icons at the new size. A click on a button emits Pressed with
 * that button's enum value. The clip view paints the frame it was last handed, or its caption
 * while it has none; the picture box paints its fill and optional bevel straight from its
 * settings.
 */
#include "objects/controls/MediaControls.h"

#include "display/Units.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QResizeEvent>
#include <QToolButton>

namespace sx {

namespace {

// The button's symbol, drawn in a square of side s: triangles, bars and a square.
QIcon ButtonIcon(int button, int s)
{
    // The background stays transparent so only the black symbol shows on the button face; with s =
    // 20 the margin m is 4, the drawing height h is 12 and a bar is 2 wide.
    QPixmap pm(s, s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const int m = s / 5, h = s - 2 * m;
    // With right set the triangle's flat side is at x and its tip at x + w; otherwise the flat
    // side is at x + w and the tip points left at x.
    auto triangle = [&](int x, int w, bool right) {
        QPolygon t;
        if (right)
            t << QPoint(x, m) << QPoint(x + w, m + h / 2) << QPoint(x, m + h);
        else
            t << QPoint(x + w, m) << QPoint(x, m + h / 2) << QPoint(x + w, m + h);
        p.drawPolygon(t);
    };
    const int bar = std::max(1, s / 8);
    switch (button) {
    // A bar at the margin, then a left-pointing triangle over the rest of h; for s = 20 the bar
    // covers x 4 to 6 and the triangle x 6 to 16.
    case ControllerBar::Prev: p.drawRect(m, m, bar, h); triangle(m + bar, h - bar, false); break;
    case ControllerBar::Next: triangle(m, h - bar, true); p.drawRect(s - m - bar, m, bar, h); break;
    case ControllerBar::Play: triangle(m, h, true); break;
    // Two bars, each a third of h, against the two margins, leaving a third between them.
    case ControllerBar::Pause: p.drawRect(m, m, h / 3, h); p.drawRect(s - m - h / 3, m, h / 3, h); break;
    // Back and Step put two half-width triangles side by side.
    case ControllerBar::Back: triangle(m, h / 2, false); triangle(m + h / 2, h / 2, false); break;
    case ControllerBar::Step: triangle(m, h / 2, true); triangle(m + h / 2, h / 2, true); break;
    case ControllerBar::Stop: p.drawRect(m, m, h, h); break;
    // An index outside the enum leaves the pixmap empty.
    default: break;
    }
    return QIcon(pm);
}

// Kept in the order of the Button enum, since the same index b picks the name, the icon and the
// Pressed value.
const char* const kButtonNames[] = {"Prev", "Next", "Play", "Pause", "Back", "Step", "Stop"};

} // namespace

ControllerBar::ControllerBar(QWidget* window, QString setName, QString typeName, int index)
    : HostedControl(window, std::move(setName), std::move(typeName), index)
{
    setAttribute(Qt::WA_NoSystemBackground, false);
    for (int b = 0; b < ButtonCount; ++b) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(kButtonNames[b]));
        button->setToolTip(QLatin1String(kButtonNames[b]));
        // Clicking a button does not move keyboard focus onto it.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(false);
        // Hidden until a mask arrives; with mask_ at 0 Layout keeps every button hidden.
        button->hide();
        // b is captured by value, so each button reports its own index.
        connect(button, &QToolButton::clicked, this, [this, b] { emit Pressed(b); });
        buttons_[b] = button;
    }
}

void ControllerBar::SetButtons(int mask)
{
    // Only the seven button bits are kept: a mask of 0xFF is stored as 0x7f.
    mask_ = mask & 0x7f;
    Layout();
}

int ControllerBar::ButtonCountShown() const
{
    int n = 0;
    for (int b = 0; b < ButtonCount; ++b)
        n += (mask_ >> b) & 1;
    return n;
}

QRect ControllerBar::ButtonRect(Button b) const
{
    // An index out of range or a button not in the mask gives an empty rectangle.
    if (b < 0 || b >= ButtonCount || !((mask_ >> b) & 1))
        return {};
    return buttons_[b]->geometry();
}

void ControllerBar::SetProp(const QString& name, const QVariant& value)
{
    HostedControl::SetProp(name, value);
    // The border changes the inner area the buttons share, so they are placed again.
    if (name == u"BorderStyle")
        Layout();
}

void ControllerBar::resizeEvent(QResizeEvent* e)
{
    HostedControl::resizeEvent(e);
    Layout();
}

// The buttons there share the width in whole pixels, left to right in bit order.
void ControllerBar::Layout()
{
    // BorderStyle 1 keeps a one-pixel strip on each side free for the line paintEvent draws.
    const int border = Prop(QStringLiteral("BorderStyle"), 0).toInt() == 1 ? 1 : 0;
    const QRect inner = rect().adjusted(border, border, -border, -border);
    const int n = ButtonCountShown();
    int i = 0;
    for (int b = 0; b < ButtonCount; ++b) {
        QToolButton* button = buttons_[b];
        const bool there = (mask_ >> b) & 1;
        button->setVisible(there);
        button->setEnabled(there);
        if (!there || n == 0)
            continue;
        // Edges come from integer division of the whole width, so the remainder is spread: width
        // 100 and three buttons give edges 0, 33, 66, 100 and widths 33, 33, 34.
        const int x0 = inner.left() + inner.width() * i / n;
        const int x1 = inner.left() + inner.width() * (i + 1) / n;
        button->setGeometry(x0, inner.top(), std::max(0, x1 - x0), inner.height());
        // The icon is the button's smaller side less 6 pixels, but never below 4.
        const int side = std::max(4, std::min(x1 - x0, inner.height()) - 6);
        button->setIcon(ButtonIcon(b, side));
        button->setIconSize(QSize(side, side));
        ++i;
    }
}

void ControllerBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The button brush fills the bar; the buttons cover the inner area on top of it.
    p.fillRect(rect(), palette().button());
    if (Prop(QStringLiteral("BorderStyle"), 0).toInt() == 1) {
        p.setPen(Qt::black);
        // The rectangle is shrunk by one so its right and bottom lines fall on the last pixel
        // inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void ClipControl::SetFrame(const QImage& frame)
{
    frame_ = frame;
    update();
}

void ClipControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!frame_.isNull()) {
        // The picture keeps its proportions, centred on black.
        const QSize fitted = frame_.size().scaled(size(), Qt::KeepAspectRatio);
        // A 400 x 300 frame in a 200 x 200 control scales to 200 x 150 and is centred, leaving 25
        // black pixels above and below.
        QRect target(QPoint(0, 0), fitted);
        target.moveCenter(rect().center());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, frame_);
        return;
    }
    // The caption is drawn only while there is no frame.
    const QString caption = Prop(QStringLiteral("Caption")).toString();
    if (!caption.isEmpty()) {
        p.setPen(Qt::white);
        p.drawText(rect().adjusted(4, 2, -4, -2), Qt::AlignCenter | Qt::TextWordWrap, caption);
    }
}

void PictureBoxControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), WinColor(Prop(QStringLiteral("BackColor"), 0xC0C0C0).toLongLong()));
    // The bevel needs Appearance 1 and at least 4 pixels each way, as its two nested rings are one
    // pixel each.
    if (Prop(QStringLiteral("Appearance"), 0).toInt() != 1 || width() < 4 || height() < 4)
        return;
    // A sunken bevel: dark above and left, light below and right, two pixels each.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    const QColor dark(0x80, 0x80, 0x80), darker(0x40, 0x40, 0x40), light(0xFF, 0xFF, 0xFF), lighter(0xDF, 0xDF, 0xDF);
    auto edge = [&](const QRect& q, const QColor& topLeft, const QColor& bottomRight) {
        p.setPen(topLeft);
        p.drawLine(q.topLeft(), q.topRight());
        p.drawLine(q.topLeft(), q.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(q.bottomLeft(), q.bottomRight());
        p.drawLine(q.topRight(), q.bottomRight());
    };
    edge(r, dark, light);
    // The inner ring sits one pixel in with the deeper shades, giving the two-pixel sunken edge.
    edge(r.adjusted(1, 1, -1, -1), darker, lighter);
}

} // namespace sx
