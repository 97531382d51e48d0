#include "objects/controls/RichTextControl.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>

#include "objects/TXTextClass.h"
#include "rtf/RtfReader.h"

namespace sx {

namespace {

// A Windows colour value (0x00BBGGRR); system colours (high bit set) read as white.
QColor WindowsColour(const QVariant& v, const QColor& fallback)
{
    if (!v.isValid())
        return fallback;
    const qint64 c = v.toLongLong();
    if (c < 0 || c > 0xFFFFFF)
        return fallback;
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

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
    update();
}

QString RichTextControl::LinkText(int k) const
{
    if (k < 1 || k > links_.size())
        return {};
    const Link& l = links_[k - 1];
    if (l.end < l.start)
        return {};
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
    return std::clamp(inset, 0, 200);
}

int RichTextControl::LinkAt(QPoint widgetPos) const
{
    if (links_.isEmpty())
        return 0;
    const int inset = FrameInset();
    document_.setTextWidth(std::max(1, width() - 2 * inset));
    const QPointF at(widgetPos.x() - inset, widgetPos.y() - inset);
    const int pos = document_.documentLayout()->hitTest(at, Qt::ExactHit);
    if (pos < 0)
        return 0;
    for (int k = 0; k < links_.size(); ++k)
        if (pos + 1 >= links_[k].start && pos + 1 <= links_[k].end)
            return k + 1;
    return 0;
}

void RichTextControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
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
    // The text.
    const int inset = FrameInset();
    document_.setTextWidth(std::max(1, width() - 2 * inset));
    p.translate(inset, inset);
    p.setClipRect(QRect(0, 0, width() - 2 * inset, height() - 2 * inset));
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    document_.documentLayout()->draw(&p, ctx);
}

void RichTextControl::mouseMoveEvent(QMouseEvent* e)
{
    setCursor(LinkAt(e->position().toPoint()) > 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    HostedControl::mouseMoveEvent(e);
}

void RichTextControl::mouseReleaseEvent(QMouseEvent* e)
{
    const int link = e->button() == Qt::LeftButton ? LinkAt(e->position().toPoint()) : 0;
    HostedControl::mouseReleaseEvent(e);
    if (link > 0)
        TXText_FieldClicked(*this, link);
}

} // namespace sx
