#pragma once
// The cover window `Splash`: while a program or document that a lesson started has the
// learner's attention, a still picture of the screen stands in front and the lesson
// window is hidden. The learner comes back by returning to the cover (it gets the focus
// again, is clicked, or takes a key), and the lesson window shows again.
#include "objects/PendingFeatures.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

namespace sx {

class SplashWindow : public QWidget {
    Q_OBJECT
public:
    SplashWindow();
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }
    // Set when the cover gets the focus back after losing it, is clicked or takes a key.
    bool GotFocus = false;
    // A new cover: the flag clear, the focus not yet lost.
    void Arm();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    QImage picture_;
    bool leftOnce_ = false;
};

class SplashCover : public CoverWindow {
public:
    // Covers the screen (true): a still of the backdrop with the lesson window on it, in
    // front, and the lesson window hidden. False uncovers (CheckHelp).
    void Cover(bool show) override;
    bool LearnerReturned() override;
    // Wait_On_Splash: waits, yielding, until the learner comes back; then uncovers.
    void WaitOnSplash() override;
    // Uncovers at once: the lesson window shows again and the cover goes.
    void CheckHelp();
    // The cover window while it exists (tests).
    SplashWindow* Window() const { return window_; }

private:
    QPointer<SplashWindow> window_;
    bool covering_ = false;
};

} // namespace sx
