/*
 * Covers the screen with a borderless black window showing a still of the backdrop with the lesson
 * window drawn where it stands, while the lesson window itself is hidden. SplashCover::Cover(true)
 * builds and shows the cover. WaitOnSplash then processes events until the learner comes back, the
 * cover is hidden or the program ends. CheckHelp removes the cover and brings the lesson window
 * back, between UpdateOn and UpdateOff. Cover(false) goes straight to CheckHelp.
 */
#include "shell/Splash.h"

#include "display/Capture.h"
#include "display/Overlap.h"
#include "platform/Services.h"
#include "shell/Forms.h"
#include "shell/PlayerSettings.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>

namespace sx {

SplashWindow::SplashWindow()
{
    // Borderless and black, not in the task bar.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::Tool);
    setObjectName(QStringLiteral("Splash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
}

void SplashWindow::SetPicture(const QImage& picture)
{
    picture_ = picture;
    update();
}

void SplashWindow::Arm()
{
    // Both flags are reset, so a fresh cover needs a fresh leave-and-return, click or key.
    GotFocus = false;
    leftOnce_ = false;
}

void SplashWindow::paintEvent(QPaintEvent*)
{
    // With no picture, only the black window background shows.
    if (picture_.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, picture_);
}

void SplashWindow::mousePressEvent(QMouseEvent* e)
{
    GotFocus = true;
    e->accept();
}

void SplashWindow::keyPressEvent(QKeyEvent* e)
{
    GotFocus = true;
    e->accept();
}

void SplashWindow::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() != QEvent::ActivationChange)
        return;
    // The cover is active when it shows; it counts as the learner's return only once the
    // program or document took the focus away and the learner came back.
    if (!isActiveWindow())
        leftOnce_ = true;
    else if (leftOnce_)
        GotFocus = true;
}

namespace {

// What the screen shows: the backdrop, with the lesson window where it stands.
QImage ScreenStill()
{
    const ShellForms& f = Forms();
    // Without a backdrop the still is the lesson window alone, or an empty image when there is no
    // lesson window either.
    if (!f.back) {
        if (f.lesson)
            return CaptureForm(f.lesson);
        return QImage();
    }
    QImage still = CaptureForm(f.back);
    if (f.lesson && f.lesson->isVisible() && !still.isNull()) {
        QPainter p(&still);
        // The lesson capture is placed at its offset from the backdrop. Example: a backdrop at
        // (0,0) and a lesson at (80,60) put it at (80,60).
        p.drawImage(f.lesson->geometry().topLeft() - f.back->geometry().topLeft(), CaptureForm(f.lesson));
    }
    return still;
}

QRect CoverRect()
{
    if (BackForm* back = Forms().back)
        return back->geometry();
    if (QScreen* s = QGuiApplication::primaryScreen())
        return s->geometry();
    return QRect(0, 0, 800, 600);
}

void YieldOnce()
{
    Services::events().processEvents();
    // The short sleep keeps the wait loop from spinning at full speed.
    QThread::msleep(5);
}

} // namespace

void SplashCover::Cover(bool show)
{
    if (!show) {
        CheckHelp();
        return;
    }
    if (!window_)
        window_ = new SplashWindow();
    // The still is taken while the lesson window is still visible. The lesson is hidden only after
    // the cover is shown and events have run, so the screen never shows a gap.
    window_->SetPicture(ScreenStill());
    window_->setGeometry(CoverRect());
    window_->Arm();
    covering_ = true;
    window_->show();
    window_->raise();
    window_->activateWindow();
    Services::events().processEvents();
    if (SorvexForm* lesson = Forms().lesson)
        lesson->hide();
}

bool SplashCover::LearnerReturned() { return window_ && window_->GotFocus; }

void SplashCover::WaitOnSplash()
{
    if (window_) {
        window_->GotFocus = false;
        // The loop ends when the cover is hidden, the learner returns or the program ends.
        while (window_ && window_->isVisible() && !window_->GotFocus && !Settings().ProgramEnded)
            YieldOnce();
    }
    CheckHelp();
}

void SplashCover::CheckHelp()
{
    // The covering_ flag makes this run once per Cover, however many paths call it.
    if (!covering_)
        return;
    covering_ = false;
    UpdateOn();
    if (SorvexForm* lesson = Forms().lesson) {
        lesson->show();
        lesson->raise();
        lesson->activateWindow();
    }
    if (window_) {
        // Setting GotFocus also ends any WaitOnSplash loop that is still waiting.
        window_->GotFocus = true;
        window_->hide();
    }
    Services::events().processEvents();
    UpdateOff();
}

} // namespace sx
