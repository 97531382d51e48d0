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
// desktop's browser under the cover window instead.
#include <QDialog>
#include <QString>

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

    QString address_;
    int mode_;
    ResourceDownloader& downloader_;
    QToolBar* toolBar_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* label_ = nullptr;
    QLabel* dot_ = nullptr;
    QPushButton* start_ = nullptr;
    QWebEngineView* view_ = nullptr;
    QTimer* readyTimer_ = nullptr;
    int blink_ = 1;
    bool ready_ = false;
    bool startWhenReady_ = false;
    bool exitPressed_ = false;
};

} // namespace sx
