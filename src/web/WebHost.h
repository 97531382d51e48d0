#pragma once
// What the web half of the player asks of the player around it: the folder that holds
// fetched files, the error box of a file that could not be had, the ask-first box, the end
// of the program, and who looks on (lessonkit's trace and script). The shell implements
// it (PlayerWebHost) and the wiring installs it; until then the null one answers neutrally:
// no folder (nothing is fetched), no boxes, nothing ends.
#include <QString>
#include <memory>

namespace sx {

class LessonBrowser;

class WebHost {
public:
    virtual ~WebHost() = default;
    // TempPath, ending with "/"; empty when not known.
    virtual QString TempPath() { return QString(); }
    // The box of a fetch that failed: the address, a space and message 16.
    virtual void ResourceNotFound(const QString& address) { (void)address; }
    // Asks before a program or document from a web lesson runs or opens: true to allow.
    virtual bool AskFirst(const QString& what, const QString& lessonAddress)
    {
        (void)what;
        (void)lessonAddress;
        return false;
    }
    // Opens the address in the desktop's own browser (where the browser window cannot).
    virtual void OpenInDesktopBrowser(const QString& address) { (void)address; }
    // The learner left the lesson browser with Exit while the lesson was downloading.
    virtual void EndProgram() {}
    // A fetch ended (the `fetch` trace event).
    virtual void Fetched(const QString& name, bool ok, qint64 bytes)
    {
        (void)name;
        (void)ok;
        (void)bytes;
    }
    // The lesson browser window is about to be shown modally in `mode`; a script may
    // press its buttons.
    virtual void BrowserShown(LessonBrowser& window, int mode)
    {
        (void)window;
        (void)mode;
    }
};

WebHost& Host();
void InstallWebHost(std::unique_ptr<WebHost> host);

} // namespace sx
