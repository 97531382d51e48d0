/*
 * Reports the primary screen's current mode and keeps the replaceable DisplayModes service in a
 * function-local static slot; setDisplayModes swaps the slot and hands back the previous service.
 */
#include "platform/DisplayModes.h"

#include "platform/Services.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace sx {

DisplayMode CurrentModeOnly::current() const
{
    DisplayMode m;
    m.bitsPerPixel = Services::screen().colourDepth();
    // 800 by 600 is kept when there is no GUI application or no primary screen, as under a console
    // QCoreApplication.
    m.width = 800;
    m.height = 600;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            m.width = s->geometry().width();
            m.height = s->geometry().height();
        }
    }
    return m;
}

namespace {
std::unique_ptr<DisplayModes>& Slot()
{
    static std::unique_ptr<DisplayModes> modes = std::make_unique<CurrentModeOnly>();
    return modes;
}
} // namespace

namespace Services {

DisplayModes& displayModes() { return *Slot(); }

std::unique_ptr<DisplayModes> setDisplayModes(std::unique_ptr<DisplayModes> modes)
{
    std::unique_ptr<DisplayModes> previous = std::move(Slot());
    // A null argument puts a fresh CurrentModeOnly back, so displayModes has an object to
    // dereference.
    Slot() = modes ? std::move(modes) : std::make_unique<CurrentModeOnly>();
    return previous;
}

} // namespace Services

} // namespace sx
