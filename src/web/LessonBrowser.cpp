#include "web/LessonBrowser.h"

#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "web/ResourceDownloader.h"
#include "web/WebDelivery.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>

namespace sx {

namespace {

// Pages navigate only to http and https addresses; a page never opens further windows
// (createWindow answers none).
class LessonPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        if (IsBrowsableAddress(url.toString()))
            return true;
        LogError(QStringLiteral("frmBrowser.Navigate ") + url.toString(), 0,
                 QStringLiteral("Only http and https addresses are opened"));
        return false;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

QPixmap Dot(bool on)
{
    QPixmap p(12, 12);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(on ? QColor(0, 160, 0) : QColor(200, 200, 200));
    g.drawEllipse(1, 1, 10, 10);
    return p;
}

} // namespace

bool LessonBrowser::WebViewCanStart()
{
    static const bool canStart = [] {
        QString why;
        if (qEnvironmentVariableIsSet("SORVEX_NO_WEB_VIEW"))
            why = QStringLiteral("SORVEX_NO_WEB_VIEW is set");
        else if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") &&
                 !qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QStringLiteral("--no-sandbox")))
            why = QStringLiteral("running as root, and QtWebEngine's sandbox cannot run as root "
                                 "(QTWEBENGINE_DISABLE_SANDBOX=1 lifts it)");
        if (why.isEmpty())
            return true;
        LogError(QStringLiteral("frmBrowser.Load_Form"), 0,
                 QStringLiteral("QtWebEngine cannot start: ") + why +
                     QStringLiteral("; web pages open in the desktop's browser"));
        return false;
    }();
    return canStart;
}

LessonBrowser::LessonBrowser(const QString& address, int mode, ResourceDownloader& downloader)
    : address_(address), mode_(mode), downloader_(downloader)
{
    setWindowTitle(QStringLiteral("Sorvex"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    toolBar_ = new QToolBar(this);
    const auto action = [&](const QString& key, auto&& fn) {
        QAction* a = toolBar_->addAction(key);
        a->setObjectName(key);
        connect(a, &QAction::triggered, this, [fn] { IgnoringErrors([&] { fn(); }); });
    };
    action(QStringLiteral("Back"), [this] { view_->back(); });
    action(QStringLiteral("Forward"), [this] { view_->forward(); });
    action(QStringLiteral("Home"), [this] { view_->setUrl(QUrl(address_)); });
    action(QStringLiteral("Refresh"), [this] { view_->reload(); });
    action(QStringLiteral("Search"), [this] { view_->setUrl(QUrl(address_)); });
    action(QStringLiteral("Stop"), [this] { view_->stop(); });
    action(QStringLiteral("Exit"), [this] { PressExit(); });

    progress_ = new QProgressBar(toolBar_);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setMaximumWidth(200);
    label_ = new QLabel(QStringLiteral("Lesson loading..."), toolBar_);
    label_->setObjectName(QStringLiteral("Label1"));
    dot_ = new QLabel(toolBar_);
    dot_->setPixmap(Dot(false));
    start_ = new QPushButton(QStringLiteral("Start lesson"), toolBar_);
    start_->setObjectName(QStringLiteral("cmdStartLesson"));
    toolBar_->addSeparator();
    toolBar_->addWidget(progress_);
    toolBar_->addWidget(label_);
    toolBar_->addWidget(dot_);
    QAction* startAction = toolBar_->addWidget(start_);
    startAction->setVisible(false);
    connect(start_, &QPushButton::clicked, this, [this] { PressStartLesson(); });
    layout->addWidget(toolBar_);

    view_ = new QWebEngineView(this);
    view_->setPage(new LessonPage(view_));
    connect(view_, &QWebEngineView::titleChanged, this, [this](const QString& title) {
        if (!title.trimmed().isEmpty())
            setWindowTitle(title);
    });
    layout->addWidget(view_, 1);

    if (mode_ == 1) {
        for (QAction* a : toolBar_->actions())
            if (toolBar_->widgetForAction(a) == progress_ || toolBar_->widgetForAction(a) == label_ ||
                toolBar_->widgetForAction(a) == dot_ || toolBar_->widgetForAction(a) == start_)
                a->setVisible(false);
    } else {
        connect(&downloader_, &ResourceDownloader::progressChanged, this, [this](int percent) {
            if (percent >= 0)
                progress_->setValue(qBound(0, percent, 100));
        });
        readyTimer_ = new QTimer(this);
        readyTimer_->setInterval(500);
        connect(readyTimer_, &QTimer::timeout, this, [this] { ReadyTick(); });
        readyTimer_->start();
        QTimer::singleShot(0, this, [this] { ReadyTick(); });
    }
    if (!address_.isEmpty() && IsBrowsableAddress(address_))
        view_->setUrl(QUrl(address_));
    resize(1024, 768);
}

LessonBrowser::~LessonBrowser() = default;

QString LessonBrowser::LabelText() const { return label_->text(); }

void LessonBrowser::ReadyTick()
{
    if (!downloader_.LessonDownloaded())
        return;
    if (!ready_) {
        LessonReady();
        if (startWhenReady_)
            QTimer::singleShot(0, this, [this] { PressStartLesson(); });
        return;
    }
    blink_ = blink_ == 1 ? 2 : 1;
    dot_->setPixmap(Dot(blink_ == 1));
}

void LessonBrowser::LessonReady()
{
    ready_ = true;
    for (QAction* a : toolBar_->actions()) {
        if (toolBar_->widgetForAction(a) == progress_)
            a->setVisible(false);
        if (toolBar_->widgetForAction(a) == start_)
            a->setVisible(true);
    }
    label_->setText(QStringLiteral("Lesson ready"));
    blink_ = 1;
    dot_->setPixmap(Dot(true));
}

void LessonBrowser::keyPressEvent(QKeyEvent* e)
{
    // Escape does not close the window: Exit and "Start lesson" do.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void LessonBrowser::PressStartLesson()
{
    if (mode_ == 0 && !ready_)
        return;
    hide();
    accept();
}

void LessonBrowser::PressExit()
{
    exitPressed_ = true;
    hide();
    reject();
}

} // namespace sx
