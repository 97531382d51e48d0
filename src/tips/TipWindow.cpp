/*
 * Gives lesson objects their mouse-over feedback: a text, a sound and an optional response. The
 * text appears either as a small tip drawn over the lesson window, or written into a lesson label
 * whose action is MOUSEOVERTEXT. Start schedules a one-shot show timer; its tick finds that label
 * when enabled and calls ShowFeedback for the object DragState names. ShowFeedback then fills the
 * label, or places the TipWidget near the pointer over a captured background. An application-wide
 * event filter records the last pointer position, and a tip is dropped once the pointer has moved
 * over 100 pixels. HideMe, Clear and UndoMouseOverText take the feedback away again.
 */
#include "tips/TipWindow.h"

#include "diag/Guarded.h"
#include "display/Capture.h"
#include "display/ChangeActions.h"
#include "display/Display.h"
#include "display/Effects.h"
#include "display/ObjectList.h"
#include "display/Overlap.h"
#include "display/Units.h"
#include "engine/EngineState.h"
#include "input/Mouse.h"
#include "objects/ButtonEvents.h"
#include "objects/DragDropClass.h"
#include "objects/HotSpotClass.h"
#include "objects/ImageButtonClass.h"
#include "objects/LabelClass.h"
#include "objects/MainButtonClass.h"
#include "objects/controls/ControlRegistry.h"
#include "objects/controls/HostedControl.h"
#include "platform/Convert.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <cstdlib>

namespace sx {

namespace {

// Processes pending events, so repaints and geometry changes take effect before the next step.
void Pump() { Services::events().processEvents(); }

// The last place the window system reported for the mouse (screen pixels).
bool g_havePointer = false;
// Set by PointerWatch; until the first mouse event, PointerNow falls back to QCursor::pos.
QPoint g_pointer;

class PointerWatch : public QObject {
public:
    using QObject::QObject;
    // Installed on the application, so it sees the mouse events of every object; it only records
    // the position and never consumes an event.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            g_pointer = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
            g_havePointer = true;
            break;
        default: break;
        }
        return QObject::eventFilter(watched, e);
    }
};

// The feedback text and sound of an object with mouse-over feedback.
void FeedbackOf(LessonObject& o, QString& text, QString& sound)
{
    // Only these four types carry feedback; any other object leaves text and sound as they were
    // passed in.
    if (auto* b = dynamic_cast<MainButtonClass*>(&o)) {
        text = b->FeedbackText;
        sound = b->FeedbackSound;
    } else if (auto* ib = dynamic_cast<ImageButtonClass*>(&o)) {
        text = ib->FeedbackText;
        sound = ib->FeedbackSound;
    } else if (auto* hs = dynamic_cast<HotSpotClass*>(&o)) {
        text = hs->FeedbackText;
        sound = hs->FeedbackSound;
    } else if (auto* d = dynamic_cast<DragDropClass*>(&o)) {
        text = d->FeedbackText;
        sound = d->FeedbackSound;
    }
}

// A label's caption as the feedback writes it; a label drawn from its composed picture
// is composed again.
void SetLabelCaption(HostedControl* c, const QString& text)
{
    if (!c)
        return;
    c->SetProp(QStringLiteral("Caption"), text);
    // Only a shape drawn as an overlay is composed again, because its picture holds the caption.
    if (auto* shape = qobject_cast<ShapeControl*>(c); shape && c->Prop(QStringLiteral("Overlay")).toBool())
        shape->Compose();
    c->update();
}

QString TrimmedRight(QString s)
{
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

} // namespace

// The tip's fill, used both for the widget and for its label box.
QColor TipColour() { return QColor(0xFF, 0xFF, 0xC0); }

QFont TipFont()
{
    QFont f(FreeFontFor(QStringLiteral("MS Sans Serif")));
    // 8.25 points at the lesson window's 96 pixels to the inch.
    f.setPixelSize(11);
    f.setBold(true);
    return f;
}

// ---------------------------------------------------------------- the widget

TipWidget::TipWidget(QWidget* lessonWindow) : QWidget(lessonWindow)
{
    // The tip never takes the mouse or the focus, so clicks go to the lesson window beneath it. It
    // starts hidden and disabled.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFont(TipFont());
    setEnabled(false);
    hide();
}

void TipWidget::SetText(const QString& text)
{
    text_ = text;
    update();
}

QSize TipWidget::TextSize() const
{
    // For example, text 40 pixels wide in a font 13 high gives a 42 by 15 box.
    const QFontMetrics m(TipFont());
    // The text and a single border around it.
    return QSize(m.horizontalAdvance(text_) + 2, m.height() + 2);
}

void TipWidget::SetLabelShown(bool on)
{
    labelShown_ = on;
    update();
}

void TipWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The background is the captured lesson window under the tip, so whatever lies outside the
    // label box looks unchanged; without a capture, the whole widget is filled.
    if (!background_.isNull())
        p.drawImage(0, 0, background_);
    else
        p.fillRect(rect(), TipColour());
    if (!labelShown_)
        return;
    const QRect label(QPoint(0, 0), TextSize());
    p.fillRect(label, TipColour());
    p.setPen(Qt::black);
    // Shrunk by one pixel so the one-pixel frame falls inside the label rectangle.
    p.drawRect(label.adjusted(0, 0, -1, -1));
    p.setFont(TipFont());
    p.drawText(label, Qt::AlignCenter, text_);
}

// ---------------------------------------------------------------- the tips

TipWindow::TipWindow() = default;

TipWindow::~TipWindow()
{
    // The timers are cancelled first, so no callback reaches this object after it is gone.
    StopShowTimer();
    StopHideTimer();
    if (pointerWatch_ && qApp)
        qApp->removeEventFilter(pointerWatch_);
    delete pointerWatch_;
    // Past the application's end the window has gone with the lesson window.
    if (qApp)
        delete widget_.data();
}

void TipWindow::LoadWindow()
{
    // The pointer filter is installed once, on the first load.
    if (!pointerWatch_ && qApp) {
        pointerWatch_ = new PointerWatch();
        qApp->installEventFilter(pointerWatch_);
    }
    QWidget* lesson = LessonWindow();
    // A widget already on the current lesson window is kept; a new lesson window gets a new widget
    // and the old one is deleted. With no lesson window there is no widget, and callers check for
    // that.
    if (!lesson || (widget_ && widget_->parentWidget() == lesson))
        return;
    delete widget_.data();
    widget_ = new TipWidget(lesson);
    // A new widget starts with the tip not enabled, matching its disabled state.
    enabled_ = false;
}

bool TipWindow::Visible() { return widget_ && widget_->isVisible(); }

QPoint TipWindow::PointerNow() { return g_havePointer ? g_pointer : QCursor::pos(); }

void TipWindow::StopShowTimer()
{
    // Zero means no timer, so both stop functions are harmless to call at any time.
    if (showTimer_ != 0)
        Services::timers().cancel(showTimer_);
    showTimer_ = 0;
}

void TipWindow::StopHideTimer()
{
    if (hideTimer_ != 0)
        Services::timers().cancel(hideTimer_);
    hideTimer_ = 0;
}

void TipWindow::Clear()
{
    // Only an enabled tip is cleared; ShowFeedback with an empty id hides it.
    if (!enabled_)
        return;
    StopShowTimer();
    ShowFeedback(QString(), -1);
    enabled_ = false;
    if (widget_)
        widget_->setEnabled(false);
}

void TipWindow::Start(int ms, const QString& id, QPoint screenPixels)
{
    (void)id; // the tick shows the object the pointer rests on then
    LoadWindow();
    StopShowTimer();
    // The reference point for ShowFeedback's 100-pixel movement test.
    mouseOverPoint_ = g_havePointer ? g_pointer : screenPixels;
    // The callback zeroes showTimer_ before the tick, so the tick's StopShowTimer cancels nothing
    // that has already fired.
    showTimer_ = Services::timers().schedule(ms, [this] {
        showTimer_ = 0;
        ShowTimerTick();
    });
}

double TipWindow::FeedbackDelay(const LessonObject& entry)
{
    if (auto* b = dynamic_cast<const MainButtonClass*>(&entry))
        return b->FeedbackDelay;
    if (auto* ib = dynamic_cast<const ImageButtonClass*>(&entry))
        return ib->ButtonFeedbackDelay;
    if (auto* hs = dynamic_cast<const HotSpotClass*>(&entry))
        return hs->FeedbackDelay;
    if (auto* d = dynamic_cast<const DragDropClass*>(&entry))
        return d->FeedbackDelay;
    // Objects of any other type have no delay.
    return 0.0;
}

void TipWindow::ShowTimerTick()
{
    LoggedStep(QStringLiteral("ToolTipForm.Timer1_Timer"), [&] {
        StopShowTimer();
        int pos = -1;
        // Finds the first object whose action is MOUSEOVERTEXT, ignoring case, as a 1-based
        // position: index 0 gives 1. With no such label, pos stays -1 and the tip widget is used.
        // When mouse-over text is off, display_.position keeps its old value.
        if (mouseOverTextEnabled_) {
            const auto& list = ObjectList().List();
            for (int i = 0; i < list.size(); ++i) {
                if (list[i]->ActionName.toUpper() == u"MOUSEOVERTEXT") {
                    pos = i + 1;
                    break;
                }
            }
            display_.position = pos;
        }
        ShowFeedback(DragState().MouseOverID, pos);
        const EngineState& en = EngineNow();
        const bool waiting = (en.CurrentList == INTERACTION_LIST || en.CurrentList == MENUINTERACTION_LIST) && en.ButtonsLive;
        // The label is filled only while the interaction or menu-interaction list waits with live
        // buttons, a label was found and the feedback text is not blank.
        if (!waiting || pos == -1 || !widget_ || TrimmedRight(widget_->Text()).isEmpty())
            return;
        ObjectPtr label = ObjectList().item(pos);
        SetLabelCaption(label->ActionControl.data(), widget_->Text());
        Display_Object(pos);
        // Showing the label substitutes its own text again: the feedback's stays.
        SetLabelCaption(label->ActionControl.data(), widget_->Text());
        display_.shown = true;
        auto* l = dynamic_cast<LabelClass*>(label.get());
        // A non-label object gets hide type 0, which UndoMouseOverText ignores.
        display_.hideType = l ? l->ToolTipHideType : 0;
    });
}

void TipWindow::ShowFeedback(const QString& id, int labelPosition)
{
    LoggedStep(QStringLiteral("ShowFeedback"), [&] {
        ObjectPtr o = id.isEmpty() ? ObjectPtr() : ObjectList().item(id);
        // An empty id, an unknown object or one whose ActionType is KindNone just hides the tip.
        if (!o || o->ActionType == KindNone) {
            HideMe();
            return;
        }
        QString text, sound;
        FeedbackOf(*o, text, sound);
        // A main button with a feedback order is pressed; its image and caption offsets are reset
        // to 0 first.
        if (auto* b = dynamic_cast<MainButtonClass*>(o.get()); b && b->ButtonFeedbackOrder != 0) {
            if (HostedControl* c = b->ActionControl.data())
                for (const char* p : {"ImageMoveX", "ImageMoveY", "CaptionMoveX", "CaptionMoveY"})
                    c->SetProp(QString::fromLatin1(p), 0);
            PressButton(id);
        }
        if (!sound.isEmpty())
            PlayButtonSound(sound);
        // With a label position, the text padded with a space on each side only goes into the
        // widget's text, where ShowTimerTick copies it into the label; the widget itself is not
        // shown.
        if (labelPosition != -1) {
            SetTipText(u' ' + text + u' ');
        } else if (!text.isEmpty()) {
            LoadWindow();
            if (!widget_)
                return;
            widget_->hide();
            widget_->SetLabelShown(false);
            const QPoint now = PointerNow();
            // For example, starting at (200,300) and now at (200,420), y has moved 120, which is
            // over 100.
            if (std::abs(now.x() - mouseOverPoint_.x()) > 100 || std::abs(now.y() - mouseOverPoint_.y()) > 100) {
                // The pointer went on: no tip and no response; this is the new reference.
                mouseOverPoint_ = now;
                HideMe();
                return;
            }
            enabled_ = true;
            widget_->setEnabled(true);
            SetTipText(u' ' + text + u' ');
            widget_->SetLabelShown(true);
            StopHideTimer();
            // The hide timer only clears its own id after 500 ms; nothing here hides the tip when
            // it fires.
            hideTimer_ = Services::timers().schedule(500, [this] { hideTimer_ = 0; });
            // Placed, and the events pumped, while still hidden, so the capture takes the lesson
            // window at the new position without the tip on it.
            Place(now);
            Pump();
            QWidget* lesson = widget_->parentWidget();
            widget_->SetBackground(CaptureWindow(lesson, true, widget_->x(), widget_->y(), widget_->width(),
                                                 widget_->height()));
            widget_->raise();
            widget_->show();
            widget_->SetLabelShown(true);
        } else {
            HideMe();
        }
        // The mouse-over response.
        if (auto* b = dynamic_cast<MainButtonClass*>(o.get()); b && b->ButtonGenerateResponse) {
            const QString value = b->ButtonResponseValue;
            Process_HotSpot(id, KindMainButton, &value);
        } else if (auto* ib = dynamic_cast<ImageButtonClass*>(o.get()); ib && ib->ButtonGenerateResponse) {
            const QString value = ib->ButtonResponseValue;
            Process_HotSpot(id, KindImageButton, &value);
        } else if (auto* hs = dynamic_cast<HotSpotClass*>(o.get()); hs && hs->RespondToMouseOver) {
            const QString value = hs->ResponseValue;
            Process_HotSpot(id, KindHotSpot, &value);
        }
    });
}

void TipWindow::Place(QPoint pointer)
{
    // Worked case: the pointer at (100,590) in a 640 by 600 window with a 60 by 15 label gives h
    // 16. Top 610 is past 592, so top becomes 570; left is 98. The window checks then leave both
    // as they are.
    QWidget* lesson = widget_->parentWidget();
    const QPoint at = lesson->mapFromGlobal(pointer);
    const QSize label = widget_->TextSize();
    const int w = label.width();
    const int h = label.height() + 1;
    int top = at.y() + 20;
    if (top > lesson->height() - 8)
        top = at.y() - 20;
    int left = at.x() - 2;
    // Held inside the lesson window (its errors are ignored).
    IgnoringErrors([&] {
        if (left + w > lesson->width())
            left = lesson->width() - w - 2;
        // A tip that would still run past the bottom is pulled up, leaving 32 pixels below it.
        if (top + h > lesson->height())
            top = lesson->height() - h - 32;
        left = std::max(left, 0);
        top = std::max(top, 0);
    });
    widget_->setGeometry(left, top, w, h);
}

void TipWindow::SetTipText(const QString& text)
{
    LoadWindow();
    if (!widget_)
        return;
    widget_->SetText(text);
    // Pumped so the repaint shows before the caller goes on.
    Pump();
}

void TipWindow::HideMe()
{
    if (!widget_)
        return;
    if (widget_->isVisible()) {
        // The area the visible tip covered is redrawn through Update_Area in twips, each pixel
        // value multiplied by TwipsPerPixel; at 15 twips per pixel, a left of 10 gives 150.
        const QRect r = widget_->geometry();
        const double tw = TwipsPerPixel();
        Update_Area(-1, CLng(r.top() * tw), CLng(r.left() * tw), CLng(r.top() * tw), CLng(r.left() * tw),
                    CLng(r.width() * tw), CLng(r.height() * tw), 1);
    }
    widget_->hide();
    Pump();
    widget_->SetLabelShown(false);
    Pump();
}

void TipWindow::UndoMouseOverText()
{
    // There is nothing to undo unless ShowTimerTick filled a label.
    if (!display_.shown)
        return;
    ObjectPtr label = ObjectList().item(display_.position);
    HostedControl* c = label->ActionControl.data();
    auto* l = dynamic_cast<LabelClass*>(label.get());
    // Hide type 1 hides the label object and its control, 2 restores the label's original caption,
    // and 3 blanks it. Only type 1 clears shown, so types 2 and 3 act again on every call.
    switch (display_.hideType) {
    case 1:
        HideObject(display_.position);
        if (c)
            c->SetShown(false);
        display_.shown = false;
        break;
    case 2:
        if (l)
            SetLabelCaption(c, l->OriginalText);
        break;
    case 3:
        SetLabelCaption(c, QString());
        break;
    default: break;
    }
}

} // namespace sx
