#pragma once
// The player's three windows: the black backdrop BackForm with its frame picture, the
// lesson window SorvexForm on which every lesson object is shown, and the hidden
// LessonForm that stands for the outline's holder.
#include <QPixmap>
#include <QWidget>

namespace sx {

// The frame picture of the backdrop (drawing mode 2: stretched over the backdrop,
// 3: tiled).
class FrameImage : public QWidget {
    Q_OBJECT
public:
    explicit FrameImage(QWidget* parent = nullptr);
    void setPicture(const QPixmap& p);
    const QPixmap& picture() const { return picture_; }
    void setDrawMode(int mode);
    int drawMode() const { return mode_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap picture_;
    int mode_ = 2;
};

class BackForm : public QWidget {
    Q_OBJECT
public:
    BackForm();
    FrameImage* FXImage1 = nullptr;
    // The built-in frame picture ("DFLTFRAM.BMP").
    static QPixmap DefaultFramePicture();

protected:
    void closeEvent(QCloseEvent* e) override;
};

class SorvexForm : public QWidget {
    Q_OBJECT
public:
    SorvexForm();

protected:
    void closeEvent(QCloseEvent* e) override;
};

class LessonForm : public QWidget {
    Q_OBJECT
public:
    LessonForm();
};

struct ShellForms {
    BackForm* back = nullptr;
    SorvexForm* lesson = nullptr;
    LessonForm* outline = nullptr;
};
ShellForms& Forms();
// Makes the three windows (once); the backdrop covers the primary screen.
void CreateForms();

// Twips of the screen and conversions (the lesson window's unit).
int ScreenWidthTwips();
int ScreenHeightTwips();
int TwipsToPixels(double twips);

// SizeForm: the lesson window takes the Width and Height preferences and is centred
// on the backdrop.
void SizeForm();
// The frame step of start-up: the frame picture when UseFrame is on, otherwise the
// backdrop sits behind the lesson window.
void ApplyLessonFrame();
// Unloads every window, ignoring each failure. Any other close of the backdrop or the
// lesson window (the window manager's, Alt+F4, close()) ends the lesson as the exit key
// does, once.
void CloseAllForms();

} // namespace sx
