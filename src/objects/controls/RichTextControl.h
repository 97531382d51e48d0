#pragma once
// The rich-text control: one element of the TxText set. It draws the three layers of a
// rich-text object in its rectangle: the box (its back colour, or, with a transparent
// back, the picture of what lay beneath it when it was shown), the frame (fill or
// gradient, frame picture, outer bevel, border and inner bevel: the installed control look
// draws these two, a plain one is drawn without it) and, inset by the frame's thickness,
// the text read from RTF. The frame's settings are the control's (BInner*, BOuter*,
// Border*, GColor1, GColor2, GSteps, GStyle, Picture, PictureAlign, PictureVisible,
// PictureX, PictureY, Transparent, TransparentColor) with its back style as FrameBackStyle.
// With ScrollBars 2 or 3 the text keeps 20 pixels at its right for a vertical scroll bar,
// shown while the text is longer than the box.
// The text's hypertext links are ranges of its plain-text characters (1-based, inclusive);
// the pointer is a hand over them, and a click on one goes to the rich-text object.
#include "objects/controls/HostedControl.h"

#include <QTextDocument>
#include <QVector>

class QScrollBar;

namespace sx {

class RichTextControl : public HostedControl {
    Q_OBJECT
public:
    RichTextControl(QWidget* window, QString setName, QString typeName, int index);

    struct Link {
        int start = 0; // 1-based first character
        int end = 0;   // 1-based last character
    };

    // The whole text as RTF ("RTFSelText" of everything). Writing it reads it anew.
    QString Rtf() const { return Prop(QStringLiteral("RTFSelText")).toString(); }
    void SetRtf(const QString& rtf) { SetProp(QStringLiteral("RTFSelText"), rtf); }
    void SetProp(const QString& name, const QVariant& value) override;
    // The text as the link positions count it (one character per paragraph break).
    QString PlainText() const { return document_.toPlainText(); }
    QTextDocument& Document() { return document_; }

    const QVector<Link>& Links() const { return links_; }
    void SetLinks(const QVector<Link>& links) { links_ = links; }
    QString LinkText(int k) const; // k 1-based; empty when there is no such link
    int LinkAt(QPoint widgetPos) const; // 1-based link under the point, 0 when none

    // What lay beneath the box, shown through a transparent back.
    void SetBackground(const QImage& picture) { background_ = picture; update(); }
    const QImage& Background() const { return background_; }
    // The frame's thickness in pixels on every side.
    int FrameInset() const;
    // Whether the text's back is transparent (BackStyle 0).
    bool TransparentBack() const { return Prop(QStringLiteral("BackStyle"), 1).toInt() == 0; }
    // Where the text is drawn: inside the frame, less the scroll bar's strip.
    QRect TextArea() const;
    // The vertical scroll position in pixels (0 at the top); ScrollPosY.
    int ScrollY() const;
    void ScrollToTop();
    // The scroll bar, while it is shown (null otherwise).
    QScrollBar* VerticalScrollBar() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    mutable QTextDocument document_;
    QVector<Link> links_;
    QImage background_;
    QScrollBar* scrollBar_ = nullptr;

    // Lays the text out at the area's width and shows the scroll bar where it is needed.
    void LayOut() const;
    void UpdateScrollBar();
    bool WantsScrollBar() const;
    void PaintPlainFrame(QPainter& p);
};

} // namespace sx
