#pragma once
// The controls of videos and media clips: the controller bar of a video (MMControl), the
// media player that shows a clip (MediaPlayer) and the picture box that frames it
// (PictureBox). They show what they are given; the playing itself is the media playback's
// (src/media), which listens to the bar's buttons and hands the player its frames.
#include "objects/controls/HostedControl.h"

#include <QImage>

class QToolButton;

namespace sx {

// MMControl: a row of the seven buttons Prev, Next, Play, Pause, Back, Step, Stop; the
// bit mask of ShowButtons says which are there (bit 0 Prev ... bit 6 Stop). The buttons
// share the bar's width; BorderStyle 1 draws a line around the bar.
class ControllerBar : public HostedControl {
    Q_OBJECT
public:
    enum Button { Prev = 0, Next, Play, Pause, Back, Step, Stop, ButtonCount };

    ControllerBar(QWidget* window, QString setName, QString typeName, int index);
    void SetButtons(int mask);
    int Buttons() const { return mask_; }
    int ButtonCountShown() const;
    // The button's rectangle in the bar (empty when it is not there).
    QRect ButtonRect(Button b) const;
    void SetProp(const QString& name, const QVariant& value) override;

signals:
    void Pressed(int button);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    void Layout();
    QToolButton* buttons_[ButtonCount] = {};
    int mask_ = 0;
};

// MediaPlayer: the clip's picture (its current video frame) fitted on black, keeping its
// proportions; an audio clip shows its file name.
class ClipControl : public HostedControl {
    Q_OBJECT
public:
    using HostedControl::HostedControl;
    void SetFrame(const QImage& frame);
    const QImage& Frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage frame_;
};

// PictureBox: a box in its back colour; with Appearance 1 (the bevel) a sunken 3-D border
// two pixels wide.
class PictureBoxControl : public HostedControl {
    Q_OBJECT
public:
    using HostedControl::HostedControl;

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace sx
