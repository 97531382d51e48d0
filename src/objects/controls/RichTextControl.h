#pragma once
// The rich-text control: one element of the TxText set. It draws the three layers of a
// rich-text object in its rectangle: the box (its back colour, or, with a transparent
// back, the picture of what lay beneath it when it was shown), the frame (outer bevel,
// border and inner bevel) and, inset by the frame's thickness, the text read from RTF.
// The text's hypertext links are ranges of its plain-text characters (1-based, inclusive);
// the pointer is a hand over them, and a click on one goes to the rich-text object.
#include "objects/controls/HostedControl.h"

#include <QTextDocument>
#include <QVector>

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

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    mutable QTextDocument document_;
    QVector<Link> links_;
    QImage background_;
};

} // namespace sx
