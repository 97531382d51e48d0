#include "display/Units.h"
#include "shell/Forms.h"

#include "objects/controls/ControlRegistry.h"
#include "objects/controls/HostedControl.h"

#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "input/Keyboard.h"
#include "platform/Paths.h"
#include "platform/SxError.h"
#include "shell/LessonScale.h"
#include "shell/PlayerSettings.h"
#include "shell/Preferences.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace sx {

FrameImage::FrameImage(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FrameImage::setPicture(const QPixmap& p)
{
    picture_ = p;
    update();
}

void FrameImage::setDrawMode(int mode)
{
    mode_ = mode;
    update();
}

void FrameImage::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter p(this);
    if (mode_ == 3)
        p.drawTiledPixmap(rect(), picture_);
    else
        p.drawPixmap(rect(), picture_);
}

BackForm::BackForm()
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::Tool);
    setObjectName(QStringLiteral("BackForm"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    FXImage1 = new FrameImage(this);
    FXImage1->setObjectName(QStringLiteral("FXImage1"));
}

QPixmap BackForm::DefaultFramePicture()
{
    // A dark bevelled tile.
    QPixmap pm(32, 32);
    pm.fill(QColor(0x20, 0x28, 0x40));
    QPainter p(&pm);
    p.setPen(QColor(0x50, 0x60, 0x88));
    p.drawLine(0, 0, 31, 0);
    p.drawLine(0, 0, 0, 31);
    p.setPen(QColor(0x10, 0x14, 0x20));
    p.drawLine(31, 1, 31, 31);
    p.drawLine(1, 31, 31, 31);
    return pm;
}

namespace {

// Set while the player closes its own windows (CloseAllForms): those closes go through.
bool g_closingAll = false;

// A close that does not come from the player itself (the window manager's close, Alt+F4,
// the task manager, other code calling close()) ends the lesson the way the exit key
// does: results written, windows closed, the program ended. The window stays until then;
// the end runs once, from the event loop, outside the close event (the end closes this
// very window).
bool EndOnOutsideClose(QCloseEvent* e)
{
    PlayerSettings& s = Settings();
    if (g_closingAll || s.ProgramEnded || s.Ending)
        return false;
    e->ignore();
    if (s.CloseRequested)
        return true;
    s.CloseRequested = true;
    QTimer::singleShot(0, qApp, [] {
        if (Settings().ProgramEnded || Settings().Ending)
            return;
        ExitByKey();
    });
    return true;
}

} // namespace

void BackForm::closeEvent(QCloseEvent* e)
{
    if (EndOnOutsideClose(e))
        return;
    QWidget::closeEvent(e);
}

SorvexForm::SorvexForm()
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("SorvexForm"));
    setWindowTitle(QStringLiteral("SORVEX Lesson"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
}

void SorvexForm::closeEvent(QCloseEvent* e)
{
    if (EndOnOutsideClose(e))
        return;
    QWidget::closeEvent(e);
}

LessonForm::LessonForm()
{
    setObjectName(QStringLiteral("LessonForm"));
    setWindowTitle(QStringLiteral("LessonForm"));
}

ShellForms& Forms()
{
    static ShellForms f;
    return f;
}

namespace {
QRect ScreenRect()
{
    if (QScreen* s = QGuiApplication::primaryScreen())
        return s->geometry();
    return QRect(0, 0, 800, 600);
}
} // namespace

void CreateForms()
{
    ShellForms& f = Forms();
    if (!f.back) {
        f.back = new BackForm();
        f.back->setAttribute(Qt::WA_DeleteOnClose);
        const QRect r = ScreenRect();
        f.back->setGeometry(r);
        f.back->FXImage1->setGeometry(0, 0, r.width(), r.height());
    }
    if (!f.lesson) {
        f.lesson = new SorvexForm();
        f.lesson->setAttribute(Qt::WA_DeleteOnClose);
        // Until SizeForm it covers the screen, like the backdrop.
        f.lesson->setGeometry(ScreenRect());
        // The lesson objects place their controls on the lesson window.
        SetLessonWindow(f.lesson);
    }
    if (!f.outline) {
        f.outline = new LessonForm();
        f.outline->setAttribute(Qt::WA_DeleteOnClose);
    }
}

int ScreenWidthTwips() { return ScreenRect().width() * TwipsPerPixel(); }
int ScreenHeightTwips() { return ScreenRect().height() * TwipsPerPixel(); }

// TwipsToPixels (declared in Forms.h) is the display units' one (display/Units.cpp).

void SizeForm()
{
    ShellForms& f = Forms();
    if (!f.back || !f.lesson)
        return;
    const LessonPreferences& p = Preferences();
    // On a screen larger than the lesson window the whole window is shown larger: the
    // screen's logical size shrinks by the factor, so the backdrop is placed on it again.
    const bool rescaled = LoggedOr(QStringLiteral("SizeForm"), false, [&] {
        return ApplyLessonScale(QSize(TwipsToPixels(p.WidthTwips), TwipsToPixels(p.HeightTwips)));
    });
    if (rescaled) {
        const QRect r = ScreenRect();
        f.back->setGeometry(r);
        f.back->FXImage1->setGeometry(0, 0, r.width(), r.height());
    }
    const double backW = f.back->width() * double(TwipsPerPixel());
    const double backH = f.back->height() * double(TwipsPerPixel());
    const double left = backW / 2 - p.WidthTwips / 2.0;
    const double top = backH / 2 - p.HeightTwips / 2.0;
    f.lesson->setGeometry(f.back->x() + TwipsToPixels(left), f.back->y() + TwipsToPixels(top),
                          TwipsToPixels(p.WidthTwips), TwipsToPixels(p.HeightTwips));
}

void ApplyLessonFrame()
{
    ShellForms& f = Forms();
    if (!f.back || !f.lesson)
        return;
    const LessonPreferences& p = Preferences();
    if (p.UseFrame) {
        f.back->setEnabled(true);
        f.back->FXImage1->setDrawMode(p.TileFrame ? 3 : 2);
        if (p.LessonFrame.isEmpty() || p.LessonFrame.toUpper() == u"DFLTFRAM.BMP") {
            f.back->FXImage1->setPicture(BackForm::DefaultFramePicture());
        } else {
            const auto path = JoinInside(Settings().LessonFolder, p.LessonFrame);
            const QImage picture = path ? LoadPictureFile(*path) : QImage();
            if (picture.isNull())
                LogError(QStringLiteral("SorvexForm:Load_Form Lessonframe"), ErrFileNotFound,
                         ErrorDescription(ErrFileNotFound));
            else
                f.back->FXImage1->setPicture(QPixmap::fromImage(picture));
        }
        f.back->FXImage1->setGeometry(0, 0, f.back->width(), f.back->height());
        f.back->show();
        f.back->setEnabled(false);
    } else {
        f.back->setWindowState(f.back->windowState() & ~Qt::WindowMaximized);
        f.back->setGeometry(f.lesson->geometry());
        f.back->FXImage1->setGeometry(0, 0, f.back->width(), f.back->height());
    }
}

void CloseAllForms()
{
    g_closingAll = true;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        IgnoringErrors([&] {
            w->close();
        });
    }
    g_closingAll = false;
    Forms() = ShellForms{};
}

} // namespace sx
