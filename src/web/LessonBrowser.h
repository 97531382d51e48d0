#pragma once
// The lesson browser window: a modal, maximised window with a web view, a tool bar (Back,
// Forward, Home, Refresh, Search, Stop, Exit), and, in mode 0 (a web lesson's start page
// while its package downloads), a progress bar, the label "Lesson loading..." that becomes
// "Lesson ready", a blinking dot and "Start lesson". Mode 1 (special action 2) shows the
// page alone. Only http and https addresses are shown; a page never opens further windows.
// Search has no search page of its own and goes to the start page, as Home does.
//
// Where QtWebEngine cannot start (running as root without its sandbox switched off, or
// SORVEX_NO_WEB_VIEW set), the error log says so once and the address opens in the
// desktop's browser under the cover window instead. The same happens when a web view's
// page process dies while it is shown (it crashed, was killed, or could not start): the
// error log says why, a lesson object's page goes on in the desktop's browser, and no
// further web view is tried during the run; a downloading lesson's window stays for its
// progress and "Start lesson".
#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolBar;
class QWebEngineView;

namespace sx {

class ResourceDownloader;

class LessonBrowser : public QDialog {
    Q_OBJECT
public:
    LessonBrowser(const QString& address, int mode, ResourceDownloader& downloader);
    ~LessonBrowser() override;

    int Mode() const { return mode_; }
    bool Ready() const { return ready_; }
    bool ExitPressed() const { return exitPressed_; }
    QString LabelText() const;
    // The visited addresses, the latest first, each once.
    QStringList AddressList() const;
    // The web view's page process died while the window was shown.
    bool ViewStopped() const { return viewStopped_; }
    QWebEngineView* View() const { return view_; }
    // The learner's buttons.
    void PressStartLesson();
    void PressExit();
    // Presses "Start lesson" as soon as the lesson is ready.
    void StartWhenReady() { startWhenReady_ = true; }
    // Whether QtWebEngine can start here (said once in the error log when not).
    static bool WebViewCanStart();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void ReadyTick();
    void LessonReady();
    void ShowLocationName();
    void NavigateComplete();
    void StopView(const QString& why);

    QString address_;
    int mode_;
    ResourceDownloader& downloader_;
    QToolBar* toolBar_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* label_ = nullptr;
    QLabel* dot_ = nullptr;
    QPushButton* start_ = nullptr;
    QComboBox* address_box_ = nullptr;
    QWebEngineView* view_ = nullptr;
    QTimer* readyTimer_ = nullptr;
    int blink_ = 1;
    bool ready_ = false;
    bool startWhenReady_ = false;
    bool exitPressed_ = false;
    bool viewStopped_ = false;
    bool addressGuard_ = false;
};

} // namespace sx
