#pragma once
// The push button of the "MainButton" set: a 3-D button with a caption and a list of
// picture frames that it shows still, animates or steps through as a multi-state button.
//
// Settings (through SetProp, read back with Prop):
//   Caption, FontName, FontBold, FontItalic, FontSize, FontStrikethru, FontUnderline
//   (also written as Font.Name, Font.Bold, Font.Italic, Font.Size, Font.Underline),
//   ForeColor, BackColor (Windows colour values)
//   BorderStyle (0 none, 1 a line of cc3DBorder pixels, at least 1), cc3DHighlight,
//   cc3DShadow (bevel colours), cc3DBevel (bevel width in pixels)
//   TextPosition: 0 centred, 1 left, 2 right, 3 top, 4 bottom, 5 at TextXpos/TextYpos
//   PictDrawMode: 0 natural size (centred, or at PictureXpos/PictureYpos when either is
//   set), 1 stretched over the face, 2 tiled
//   CaptionMoveX/Y, ImageMoveX/Y: pixels the caption and the picture move while down
//   HideFocusBox: no dotted box while the button has the focus
//   Frame: selects a frame (1-based); Picture: written, the picture (QImage) of the
//   selected frame; read, a handle of that picture (0 when it has none)
//   Cycle: 0 still (frame 2, when there is one, while down); 1 repeating animation;
//   2 one pass of the frames; 3 forwards and backwards; 4 and 6 two-state buttons;
//   5 and 7 multi-state buttons stepping through every frame. A multi-state button
//   shows the frame of its state value and steps it on each left click.
//   Speed: milliseconds per animation frame (0 or less: 100; at least 20)
//   SpecialOp: 1 shows a press (down for a moment); 2 restarts the animation with the
//   current Cycle and Speed
//   Value: the state value (1 is the first state); cc3DDownFrame (also written as
//   DownSwitch): the down switch (1 down, 2 up)
//   MouseIcon: a picture that becomes the pointer over the button
#include "objects/controls/HostedControl.h"

#include <QTimer>
#include <QVector>

namespace sx {

class PushButtonWidget : public HostedControl {
    Q_OBJECT
public:
    PushButtonWidget(QWidget* window, QString setName, QString typeName, int index);

    void SetProp(const QString& name, const QVariant& value) override;
    void SetShown(bool on) override;

    // Frames are 1-based; a frame that was never given a picture is a null image.
    int FrameCount() const { return static_cast<int>(frames_.size()); }
    QImage FramePicture(int frame) const;
    void ClearFrames();
    // Whether any frame holds a picture.
    bool HasPicture() const;

    // The frame drawn now (0 when there is none) and whether the button looks down.
    int ShownFrame() const;
    bool LooksDown() const;
    // One step of the animation (the timer's work; tests call it directly).
    void AdvanceAnimation();
    bool Animating() const { return animation_.isActive(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    int Cycle() const { return Prop(QStringLiteral("Cycle")).toInt(); }
    bool MultiState() const { const int c = Cycle(); return c >= 4 && c <= 7; }
    void RestartAnimation();
    qint64 PictureHandle(int frame) const;
    void StepState();
    QFont CaptionFont() const;

    QVector<QImage> frames_;      // frames_[0] is frame 1
    int selected_ = 1;            // frame that Picture writes to
    int animFrame_ = 1;           // frame of the running animation
    int animDir_ = 1;             // +1 forwards, -1 backwards (cycle 3)
    bool animOnePass_ = false;
    bool mouseDown_ = false;
    bool flashDown_ = false;
    QTimer animation_;
    QTimer flash_;
};

} // namespace sx
