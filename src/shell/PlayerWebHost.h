#pragma once
// What the web half asks of the player (web/WebHost.h): TempPath, the error box of a file
// that could not be fetched (message 16 after the address), the ask-first box ("Allow" /
// "Don't allow"), the desktop's browser and the end of the program. lessonkit derives from
// it to answer the boxes from its script and to trace the fetches.
#include "web/WebHost.h"

namespace sx {

class PlayerWebHost : public WebHost {
public:
    QString TempPath() override;
    void ResourceNotFound(const QString& address) override;
    bool AskFirst(const QString& what, const QString& lessonAddress) override;
    void OpenInDesktopBrowser(const QString& address) override;
    void EndProgram() override;
};

// The text of the ask-first box.
QString AskFirstText(const QString& what, const QString& lessonAddress);

} // namespace sx
