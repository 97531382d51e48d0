/*
 * Implements the rich-text control. SetProp stores every setting in HostedControl, reads the
 * document again when RTFSelText changes, and refits the scroll bar when the text, ScrollBars or
 * any setting starting with B changes. TextArea, worked out from the frame inset and the
 * scroll-bar strip, is the shared geometry: LayOut sets the document width from it,
 * UpdateScrollBar compares the laid-out height with it, paintEvent clips and shifts the text into
 * it, and LinkAt maps points through it and the scroll offset. The scroll bar is made the first
 * time it is needed, and its value is copied into ScrollPosY.
 */
#include "objects/controls/RichTextControl.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

#include "objects/TXTextClass.h"
#include "rtf/RtfReader.h"

namespace sx {

namespace {

// A Windows colour value (0x00BBGGRR); system colours (high bit set) read as white.
QColor WindowsColour(const QVariant& v, const QColor& fallback)
{
    // A missing value, a negative value or one above 0xFFFFFF gives the fallback. Otherwise the
    // low byte is red: 0x0000FF gives pure red.
    if (!v.isValid())
        return fallback;
    const qint64 c = v.toLongLong();
    if (c < 0 || c > 0xFFFFFF)
        return fallback;
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

constexpr int kScrollBarWidth = 20;

} // namespace

RichTextControl::RichTextControl(QWidget* window, QString setName, QString typeName, int index)
    : HostedControl(window, std::move(setName), std::move(typeName), index)
{
    setMouseTracking(true);
    document_.setDocumentMargin(0);
}

void RichTextControl::SetProp(const QString& name, const QVariant& value)
{
    HostedControl::SetProp(name, value);
    if (name == u"RTFSelText")
        rtf::ReadRtf(value.toString(), document_);
    // The B prefix covers BorderWidth and the BOuter and BInner settings, which change the inset
    // and therefore the text width.
    if (name == u"RTFSelText" || name == u"ScrollBars" || name.startsWith(u'B'))
        UpdateScrollBar();
    update();
}

QString RichTextControl::LinkText(int k) const
{
    // A link whose end comes before its start yields an empty string.
    if (k < 1 || k > links_.size())
        return {};
    const Link& l = links_[k - 1];
    if (l.end < l.start)
        return {};
    // Turns the 1-based inclusive range into mid's 0-based start and length: start 3, end 5 gives
    // mid(2, 3).
    return PlainText().mid(l.start - 1, l.end - l.start + 1);
}

int RichTextControl::FrameInset() const
{
    auto num = [&](const char* name) { return Prop(QLatin1String(name)).toInt(); };
    int inset = num("BorderWidth");
    if (num("BOuterStyle") != 0)
        inset += num("BOuterWidth");
    if (num("BInnerStyle") != 0)
        inset += num("BInnerWidth");
    // The total inset is kept between 0 and 200 pixels.
    return std::clamp(inset, 0, 200);
}

bool RichTextControl::WantsScrollBar() const
{
    const int bars = Prop(QStringLiteral("ScrollBars")).toInt();
    return bars == 2 || bars == 3;
}

QRect RichTextControl::TextArea() const
{
    const int inset = FrameInset();
    QRect area = rect().adjusted(inset, inset, -inset, -inset);
    if (WantsScrollBar())
        area.setRight(area.right() - kScrollBarWidth);
    // The area stays at least 1×1, so layout and hit tests never see a zero or negative width.
    if (area.width() < 1)
        area.setWidth(1);
    if (area.height() < 1)
        area.setHeight(1);
    return area;
}

void RichTextControl::LayOut() const { document_.setTextWidth(TextArea().width()); }

QScrollBar* RichTextControl::VerticalScrollBar() const
{
    // A hidden bar counts as none, so ScrollY reads 0 while the text fits.
    return scrollBar_ && !scrollBar_->isHidden() ? scrollBar_ : nullptr;
}

int RichTextControl::ScrollY() const { return VerticalScrollBar() ? scrollBar_->value() : 0; }

void RichTextControl::ScrollToTop()
{
    if (scrollBar_)
        scrollBar_->setValue(0);
    // Goes straight to the base SetProp, so this write skips the RTF and scroll-bar handling of
    // this class's SetProp.
    HostedControl::SetProp(QStringLiteral("ScrollPosY"), 0);
    update();
}

void RichTextControl::UpdateScrollBar()
{
    if (!WantsScrollBar()) {
        if (scrollBar_)
            scrollBar_->hide();
        return;
    }
    const QRect area = TextArea();
    LayOut();
    const int textHeight = int(std::ceil(document_.size().height()));
    // When the text fits, the bar goes back to 0 before hiding, and valueChanged then writes
    // ScrollPosY 0.
    if (textHeight <= area.height()) {
        if (scrollBar_) {
            scrollBar_->setValue(0);
            scrollBar_->hide();
        }
        return;
    }
    if (!scrollBar_) {
        // Made once, as a child of this widget; later calls only move and resize it.
        scrollBar_ = new QScrollBar(Qt::Vertical, this);
        connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int y) {
            HostedControl::SetProp(QStringLiteral("ScrollPosY"), y);
            update();
        });
    }
    scrollBar_->setGeometry(area.right() + 1, area.top(), kScrollBarWidth, area.height());
    // Text 500 pixels high in a 200-pixel area scrolls 0..300, with a page of 200 and a step of
    // 20.
    scrollBar_->setRange(0, textHeight - area.height());
    scrollBar_->setPageStep(area.height());
    scrollBar_->setSingleStep(std::max(1, area.height() / 10));
    scrollBar_->show();
}

void RichTextControl::resizeEvent(QResizeEvent* e)
{
    HostedControl::resizeEvent(e);
    UpdateScrollBar();
}

int RichTextControl::LinkAt(QPoint widgetPos) const
{
    if (links_.isEmpty())
        return 0;
    const QRect area = TextArea();
    if (!area.contains(widgetPos))
        return 0;
    LayOut();
    // Widget point to document point: subtract the area's origin and add the scroll offset.
    const QPointF at(widgetPos.x() - area.left(), widgetPos.y() - area.top() + ScrollY());
    // ExactHit gives -1 away from the text. The 0-based position plus one is compared with the
    // 1-based inclusive ranges, and the first link that matches wins.
    const int pos = document_.documentLayout()->hitTest(at, Qt::ExactHit);
    if (pos < 0)
        return 0;
    for (int k = 0; k < links_.size(); ++k)
        if (pos + 1 >= links_[k].start && pos + 1 <= links_[k].end)
            return k + 1;
    return 0;
}

void RichTextControl::PaintPlainFrame(QPainter& p)
{
    const QRect box = rect();
    // The box: the back colour, or what lay beneath.
    if (!TransparentBack())
        p.fillRect(box, WindowsColour(Prop(QStringLiteral("BackColor")), Qt::white));
    else if (!background_.isNull())
        p.drawImage(box, background_);
    // The frame, from the outside in.
    auto num = [&](const char* name) { return Prop(QLatin1String(name)).toInt(); };
    auto colour = [&](const char* name, const QColor& fallback) { return WindowsColour(Prop(QLatin1String(name)), fallback); };
    QRect r = box;
    // Each ring shrinks r, so the outer bevel, the border and the inner bevel nest from the
    // outside in; a width of 0 draws nothing.
    auto bevel = [&](int width, const QColor& light, const QColor& dark) {
        for (int k = 0; k < width && r.width() > 1 && r.height() > 1; ++k) {
            p.setPen(light);
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(dark);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
            r.adjust(1, 1, -1, -1);
        }
    };
    if (num("BOuterStyle") != 0)
        bevel(num("BOuterWidth"), colour("BOuterColor1", Qt::white), colour("BOuterColor2", Qt::gray));
    const QColor border = colour("BorderColor", Qt::black);
    bevel(num("BorderWidth"), border, border);
    if (num("BInnerStyle") != 0)
        bevel(num("BInnerWidth"), colour("BInnerColor2", Qt::gray), colour("BInnerColor1", Qt::white));
}

void RichTextControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The box and the frame: the control look's, or plain lines without one.
    if (!Look().Paint(*this, p))
        PaintPlainFrame(p);
    // The text, over its own back unless that is transparent.
    const QRect area = TextArea();
    if (!TransparentBack())
        p.fillRect(area, WindowsColour(Prop(QStringLiteral("BackColor")), Qt::white));
    LayOut();
    p.setClipRect(area);
    // The text is drawn in document coordinates shifted up by the scroll offset, and ctx.clip
    // names the visible strip in those same coordinates.
    p.translate(area.left(), area.top() - ScrollY());
    QAbstractTextDocumentLayout::PaintContext ctx;
    // The colour for text that sets no colour of its own.
    ctx.palette.setColor(QPalette::Text, Qt::black);
    ctx.clip = QRectF(0, ScrollY(), area.width(), area.height());
    document_.documentLayout()->draw(&p, ctx);
}

void RichTextControl::mouseMoveEvent(QMouseEvent* e)
{
    setCursor(LinkAt(e->position().toPoint()) > 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    HostedControl::mouseMoveEvent(e);
}

void RichTextControl::mouseReleaseEvent(QMouseEvent* e)
{
    // The link is found before the base handler runs and is reported to the rich-text object after
    // it.
    const int link = e->button() == Qt::LeftButton ? LinkAt(e->position().toPoint()) : 0;
    HostedControl::mouseReleaseEvent(e);
    if (link > 0)
        TXText_FieldClicked(*this, link);
}

void RichTextControl::wheelEvent(QWheelEvent* e)
{
    if (QScrollBar* bar = VerticalScrollBar()) {
        // A notch of 120 moves three single steps, upwards for a positive delta: with a step of
        // 20, that is 60 pixels.
        bar->setValue(bar->value() - e->angleDelta().y() * bar->singleStep() / 40);
        e->accept();
        return;
    }
    HostedControl::wheelEvent(e);
}

} // namespace sx
