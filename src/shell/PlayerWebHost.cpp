/*
 * Gives the web layer the player's temporary folder and a way to report a missing resource. It
 * asks the learner before opening something that came from the web, opens addresses in the desktop
 * browser, and ends the program through EndIt.
 */
#include "shell/PlayerWebHost.h"

#include "platform/Services.h"
#include "shell/Messages.h"
#include "shell/PlayerSettings.h"
#include "shell/Startup.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace sx {

QString PlayerWebHost::TempPath() { return Settings().TempPath; }

void PlayerWebHost::ResourceNotFound(const QString& address)
{
    // Numeric title 0 goes through ComposeMessage's title rule for message 16, which shows it as
    // "0". The address is put in front of the message text.
    const MessageBoxText m = ComposeMessage(MSG_RESOURCENOTFOUND, MessageTitle(0));
    Services::messages().show(address + u' ' + m.text, m.title, MsgButtons::Ok, MsgIcon::Critical);
}

QString AskFirstText(const QString& what, const QString& lessonAddress)
{
    return QStringLiteral("The lesson at %1 wants to run or open \"%2\", which came from the web.\r\n"
                          "Allow it?")
        .arg(lessonAddress, what);
}

bool PlayerWebHost::AskFirst(const QString& what, const QString& lessonAddress)
{
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Sorvex"));
    box.setIcon(QMessageBox::Question);
    box.setText(AskFirstText(what, lessonAddress));
    QPushButton* allow = box.addButton(QStringLiteral("Allow"), QMessageBox::AcceptRole);
    QPushButton* refuse = box.addButton(QStringLiteral("Don't allow"), QMessageBox::RejectRole);
    // Refuse is both the default and the escape button, so Enter, Esc or closing the box all give
    // false; only a click on Allow returns true.
    box.setDefaultButton(refuse);
    box.setEscapeButton(refuse);
    box.exec();
    return box.clickedButton() == allow;
}

void PlayerWebHost::OpenInDesktopBrowser(const QString& address) { QDesktopServices::openUrl(QUrl(address)); }

// Ends the program with exit code 0, as start-up's EndIt does.
void PlayerWebHost::EndProgram() { EndIt(0); }

} // namespace sx
