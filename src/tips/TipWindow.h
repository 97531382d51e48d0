#pragma once
// The mouse-over tips of the lesson window. When the pointer has rested on a button,
// image button, hot spot or drag piece for the object's own delay, a small light-yellow
// window with the object's feedback text appears just below the pointer (above it near
// the bottom of the window, and pulled back inside the lesson window at its edges); the
// object's feedback sound plays, a main button starts its mouse-over animation and the
// object may raise its mouse-over response. A lesson that shows a label named
// "MOUSEOVERTEXT" gets the texts in that label instead, while an interaction waits.
#include "platform/Services.h"
#include "objects/PendingFeatures.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class QEvent;

namespace sx {

// The tip window: the text on light yellow in a small bold font, drawn over a picture of
// what lies beneath it. It lies over the lesson window and never takes the mouse.
class TipWidget : public QWidget {
public:
    explicit TipWidget(QWidget* lessonWindow);
    void SetText(const QString& text);
    QString Text() const { return text_; }
    // The size the text takes, with its border (the sizer label's size).
    QSize TextSize() const;
    void SetBackground(const QImage& picture) { background_ = picture; }
    void SetLabelShown(bool on);
    bool LabelShown() const { return labelShown_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    QImage background_;
    bool labelShown_ = false;
};

// The tip window's colour (&H00C0FFFF&) and font ("MS Sans Serif" 8.25 bold, shown in the
// free font that stands for it).
QColor TipColour();
QFont TipFont();

class TipWindow : public MouseOverTips {
public:
    TipWindow();
    ~TipWindow() override;
    void LoadWindow() override;
    bool Visible() override;
    bool HideTimerRunning() override { return hideTimer_ != 0; }
    bool ShowTimerRunning() override { return showTimer_ != 0; }
    bool Enabled() override { return enabled_; }
    void Hide() override { HideMe(); }
    void Clear() override;
    void Start(int ms, const QString& id, QPoint screenPixels) override;
    double FeedbackDelay(const LessonObject& entry) override;
    void UndoMouseOverText() override;
    void SetMouseOverText(bool on) override { mouseOverTextEnabled_ = on; }
    void EntityChanged() override { mouseOverTextEnabled_ = false; }

    // The show timer's tick: the feedback of the object the pointer rests on now.
    void ShowTimerTick();
    // The feedback of an object (ID text; empty: none), into the "MOUSEOVERTEXT" label at
    // a position of the object list (-1: none) or the tip window.
    void ShowFeedback(const QString& id, int labelPosition);
    // The tip window: its text (sized to it), and hidden with the area beneath redrawn.
    void SetTipText(const QString& text);
    void HideMe();

    TipWidget* Widget() const { return widget_; }
    // Where the pointer is, in screen pixels: the last place the window system reported
    // for the mouse, else the cursor's.
    static QPoint PointerNow();

private:
    void StopShowTimer();
    void StopHideTimer();
    void Place(QPoint pointer);

    QPointer<TipWidget> widget_;
    bool enabled_ = false;
    TimerId showTimer_ = 0;
    TimerId hideTimer_ = 0;
    QPoint mouseOverPoint_;
    bool mouseOverTextEnabled_ = false;
    // What the feedback last put into the "MOUSEOVERTEXT" label.
    struct {
        bool shown = false;
        int position = -1;
        int hideType = 0;
    } display_;
    QObject* pointerWatch_ = nullptr;
};

} // namespace sx
