/*
 * Keeps the flow-control caption as a static string of four labelled fields followed by "||" and
 * the option's score over the possible lesson score. The caption is shown as the title of a window
 * one pixel high across the top of the primary screen, created on first show. FlowControlField
 * rebuilds the caption through FlowCaptionWith and retitles the window if it exists.
 */
#include "engine/FlowControl.h"

#include "diag/Guarded.h"

#include "data/Outline.h"
#include "engine/EngineObserver.h"
#include "engine/Options.h"
#include "engine/Scoring.h"
#include "platform/Convert.h"
#include "shell/Forms.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace sx {

namespace {

const QString kInitial = QStringLiteral("NAME:     ACTION:     FILENAME:     CORRECT:");

QPointer<QWidget>& Window()
{
    // QPointer clears itself if the widget is destroyed, so the next ShowFlowControl builds a new
    // window.
    static QPointer<QWidget> w;
    return w;
}

QString& Caption()
{
    static QString c = kInitial;
    return c;
}

const char* const kLabels[] = {"NAME:", "ACTION:", "FILENAME:", "CORRECT:"};
// Each entry is the text that follows its field's value, used to find where the old value ends.
const char* const kNext[] = {"     ACTION:", "     FILENAME:", "     CORRECT:", "     "};

} // namespace

QString FlowCaptionWith(const QString& caption, FlowField field, const QString& value, const QString& scores)
{
    const QString label = QString::fromLatin1(kLabels[field]);
    const QString next = QString::fromLatin1(kNext[field]);
    qsizetype at = caption.indexOf(label);
    const QString before = at < 0 ? QString() : caption.left(at);
    QString rest;
    // CORRECT is the last field, so everything after its label, old scores included, is replaced
    // by five spaces.
    if (field == FlowCorrect) {
        rest = next;
    } else {
        // The search starts after the label, so the old value up to the next label is dropped;
        // e.g. kInitial with FlowName, "Q1" and "2/5" gives "NAME: Q1     ACTION:     FILENAME:
        // CORRECT:||2/5".
        const qsizetype n = caption.indexOf(next, at < 0 ? 0 : at + label.size());
        rest = n < 0 ? next : caption.mid(n);
        // Cutting at "||" drops the old scores so that only the new ones are appended.
        const qsizetype bars = rest.indexOf(QStringLiteral("||"));
        if (bars >= 0)
            rest = rest.left(bars);
    }
    return before + label + u' ' + value + rest + QStringLiteral("||") + scores;
}

void ShowFlowControl()
{
    if (!Window()) {
        auto* w = new QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        if (QScreen* s = QGuiApplication::primaryScreen())
            w->setGeometry(s->geometry().left(), s->geometry().top(), s->geometry().width(), 1);
        Window() = w;
    }
    Window()->setWindowTitle(Caption());
    Window()->show();
}

void HideFlowControl()
{
    if (Window())
        Window()->hide();
}

bool FlowControlVisible() { return Window() && Window()->isVisible(); }

void FlowControlField(FlowField field, const QString& value)
{
    const OptionPtr opt = CurrentOption();
    const double score = opt->IsNoClass ? 0.0 : ScoreList().OptionScore(opt->ID);
    double possible = 0;
    // A failure while computing the possible score is ignored and leaves it at 0, so the caption
    // is still updated.
    IgnoringErrors([&] {
        possible = PossibleLessonScore();
    });
    Caption() = FlowCaptionWith(Caption(), field, value, NumberText(score) + u'/' + NumberText(possible));
    if (Window())
        Window()->setWindowTitle(Caption());
}

QString FlowControlCaption() { return Caption(); }

} // namespace sx
