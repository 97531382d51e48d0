/*
 * Shows a web address in a modal window with a browser toolbar. In mode 1 it serves a single page
 * and hides the download widgets. In other modes ReadyTick polls the ResourceDownloader every 500
 * ms, and once the lesson is downloaded it offers "Start lesson" and blinks a dot. Start lesson
 * accepts the dialog and Exit rejects it. LessonPage refuses non-http(s) navigation and new
 * windows. If the page process dies, StopView hides the view and sets a flag that makes
 * WebViewCanStart refuse every later view in the same run.
 */
#include "web/LessonBrowser.h"

#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "web/ResourceDownloader.h"
#include "web/WebDelivery.h"

#include <QComboBox>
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
        // The same IsBrowsableAddress test guards the constructor's first setUrl, so refused
        // addresses are logged here only when reached by navigation.
        if (IsBrowsableAddress(url.toString()))
            return true;
        LogError(QStringLiteral("frmBrowser.Navigate ") + url.toString(), 0,
                 QStringLiteral("Only http and https addresses are opened"));
        return false;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

// A 12 by 12 transparent image with a filled circle, green when on and grey when off, used as the
// ready indicator.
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

// Set once a web view's page process has died: no further web view is tried this run.
bool g_viewStopped = false;

QString TerminationText(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode)
{
    switch (status) {
    case QWebEnginePage::AbnormalTerminationStatus:
        return QStringLiteral("its page process ended abnormally (exit code %1)").arg(exitCode);
    case QWebEnginePage::CrashedTerminationStatus:
        return QStringLiteral("its page process crashed (exit code %1)").arg(exitCode);
    case QWebEnginePage::KilledTerminationStatus:
        return QStringLiteral("its page process was killed (exit code %1)").arg(exitCode);
    case QWebEnginePage::NormalTerminationStatus:
        break;
    }
    // Normal termination and any status not listed get the plain wording.
    return QStringLiteral("its page process ended (exit code %1)").arg(exitCode);
}

} // namespace

bool LessonBrowser::WebViewCanStart()
{
    // Checked on every call, before the cached answer, so a view that died later in the run still
    // stops new ones.
    if (g_viewStopped)
        return false;
    // Evaluated once per process, so the environment is read and any refusal is logged only on the
    // first call.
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
        // fn is copied into the slot, and IgnoringErrors keeps an error raised by a toolbar action
        // from leaving the slot.
        connect(a, &QAction::triggered, this, [fn] { IgnoringErrors([&] { fn(); }); });
    };
    action(QStringLiteral("Back"), [this] { view_->back(); });
    action(QStringLiteral("Forward"), [this] { view_->forward(); });
    action(QStringLiteral("Home"), [this] { view_->setUrl(QUrl(address_)); });
    action(QStringLiteral("Refresh"), [this] { view_->reload(); });
    // Search loads the starting address, the same as Home.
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
    // The start button stays hidden until LessonReady shows it.
    startAction->setVisible(false);
    connect(start_, &QPushButton::clicked, this, [this] { PressStartLesson(); });
    layout->addWidget(toolBar_);

    // The list of visited addresses, kept hidden.
    address_box_ = new QComboBox(this);
    address_box_->setObjectName(QStringLiteral("cboAddress"));
    address_box_->hide();

    view_ = new QWebEngineView(this);
    view_->setPage(new LessonPage(view_));
    // While the view is busy the caption says so; afterwards it is the page's name.
    connect(view_, &QWebEngineView::loadStarted, this, [this] { setWindowTitle(QStringLiteral("Working...")); });
    connect(view_, &QWebEngineView::titleChanged, this, [this](const QString&) { ShowLocationName(); });
    connect(view_, &QWebEngineView::loadFinished, this, [this](bool) {
        ShowLocationName();
        NavigateComplete();
    });
    connect(view_->page(), &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                // Only abnormal endings stop the view; a normal page-process exit is ignored.
                if (status != QWebEnginePage::NormalTerminationStatus)
                    StopView(TerminationText(status, exitCode));
            });
    layout->addWidget(view_, 1);

    if (mode_ == 1) {
        // In mode 1 the progress bar, label, dot and start button are hidden. No timer is started,
        // so LessonReady is never reached and none of them reappear.
        for (QAction* a : toolBar_->actions())
            if (toolBar_->widgetForAction(a) == progress_ || toolBar_->widgetForAction(a) == label_ ||
                toolBar_->widgetForAction(a) == dot_ || toolBar_->widgetForAction(a) == start_)
                a->setVisible(false);
    } else {
        connect(&downloader_, &ResourceDownloader::progressChanged, this, [this](int percent) {
            // Negative progress reports are ignored, and others are clamped to 0..100.
            if (percent >= 0)
                progress_->setValue(qBound(0, percent, 100));
        });
        readyTimer_ = new QTimer(this);
        readyTimer_->setInterval(500);
        connect(readyTimer_, &QTimer::timeout, this, [this] { ReadyTick(); });
        readyTimer_->start();
        // One immediate tick once the event loop runs, so a lesson already downloaded is shown as
        // ready without waiting 500 ms.
        QTimer::singleShot(0, this, [this] { ReadyTick(); });
    }
    // Nothing is loaded for an empty or non-http(s) address, and the view stays blank.
    if (!address_.isEmpty() && IsBrowsableAddress(address_))
        view_->setUrl(QUrl(address_));
    resize(1024, 768);
}

LessonBrowser::~LessonBrowser() = default;

QString LessonBrowser::LabelText() const { return label_->text(); }

QStringList LessonBrowser::AddressList() const
{
    QStringList out;
    for (int i = 0; i < address_box_->count(); ++i)
        out << address_box_->itemText(i);
    return out;
}

void LessonBrowser::ShowLocationName()
{
    // Skipped while loading, so the "Working..." caption stays until loadFinished. A blank title
    // keeps the previous caption.
    if (view_->page()->isLoading())
        return;
    const QString name = view_->title();
    if (!name.trimmed().isEmpty())
        setWindowTitle(name);
}

void LessonBrowser::NavigateComplete()
{
    // The address just shown moves to the top of the list, once.
    const QString address = view_->url().toString();
    // addressGuard_ keeps a call that arrives while the list is being rearranged from changing it
    // again.
    if (address.isEmpty() || addressGuard_)
        return;
    addressGuard_ = true;
    const int at = address_box_->findText(address);
    if (at >= 0)
        address_box_->removeItem(at);
    // Removing first keeps each address once. For example, a list b, a with a shown again becomes
    // a, b.
    address_box_->insertItem(0, address);
    address_box_->setCurrentIndex(0);
    addressGuard_ = false;
}

void LessonBrowser::StopView(const QString& why)
{
    // Runs once per window; the global flag also blocks later windows through WebViewCanStart.
    if (viewStopped_)
        return;
    viewStopped_ = true;
    g_viewStopped = true;
    LogError(QStringLiteral("frmBrowser.WebBrow"), 0,
             QStringLiteral("QtWebEngine stopped: ") + why + QStringLiteral("; web pages open in the desktop's browser"));
    view_->hide();
    // A lesson object's page goes to the desktop's browser (the caller sees ViewStopped);
    // while a lesson downloads, the window stays for its progress and "Start lesson".
    if (mode_ == 1) {
        // In mode 1 the dialog is rejected, while other modes keep it open without the view.
        hide();
        reject();
    }
}

void LessonBrowser::ReadyTick()
{
    // Nothing changes until the downloader reports the lesson downloaded.
    if (!downloader_.LessonDownloaded())
        return;
    if (!ready_) {
        LessonReady();
        // The start is queued rather than called, so ReadyTick returns before the dialog closes.
        if (startWhenReady_)
            QTimer::singleShot(0, this, [this] { PressStartLesson(); });
        return;
    }
    // After ready, blink_ alternates between 1 and 2 each tick, turning the dot on and off every
    // 500 ms.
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
        // Accepting the event keeps QDialog from rejecting the dialog on Escape.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void LessonBrowser::PressStartLesson()
{
    // In mode 0 the button does nothing until the lesson is ready. In any other mode it accepts at
    // once.
    if (mode_ == 0 && !ready_)
        return;
    hide();
    accept();
}

void LessonBrowser::PressExit()
{
    // Set before reject so that Exit can be told apart from the window being closed when the view
    // stops.
    exitPressed_ = true;
    hide();
    reject();
}

} // namespace sx
