#pragma once
// How pictures, backgrounds and labels look on the lesson window, and their display
// effects (transitions). The picture and label controls draw through here once
// the wiring has installed DisplayLook; each transition reports "effect finished" exactly once,
// when it ends or when the control is hidden before it ends.
//
// The look follows the controls' settings by name: bevels (BOuter*, BInner*), border
// (BorderColor, BorderWidth, BorderStyle), transparency (Transparent, TransparentColor),
// flips (ShowFlipped, ShowReverse, ShowRotated), fills (BackStyle, BackColor, GColor1,
// GColor2, GSteps, GStyle, FillColor, FillStyle, SurroundColor), shapes (Shape), shadows
// (ShadowStyle, ShadowColor, ShadowDropX, ShadowDropY) and text (Caption, Font*, ForeColor,
// ForeStyle, Alignment, TextX, TextY, WordWrap, Font3D, FontDropX, FontDropY,
// FontShadowColor, FontOutlineColor, FontBlockSize).
#include "objects/controls/HostedControl.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <QVector>

class QPainter;

namespace sx {

class HostedControl;

// ---- fonts ----
// The free font that stands for a Windows font name (same metrics where one exists), or
// the name itself when it is not a known Windows font.
QString FreeFontFor(const QString& windowsName);
// Whether a font name can be shown (after the mapping above).
bool FontAvailable(const QString& name);
// The font of a label control from FontName, FontSize (points), FontBold, FontItalic,
// FontUnderline and FontStrikethru.
QFont LabelFont(const HostedControl& control);

// ---- transitions ----
enum class EffectKind { None = 0, Fade, WipeRight, WipeLeft, WipeDown, WipeUp, Iris, Blinds };
constexpr int kEffectKinds = 7;
// The transition for a control's DEffect1 (or MEffect when DEffect1 is 0).
EffectKind EffectOf(const HostedControl& control);
// Its length in milliseconds (from MDelay; 600 ms when MDelay is 0).
int EffectDurationMs(const HostedControl& control);
// Whether a transition is running on the control, and how far it is (0..1; 1 when none).
bool EffectRunning(const HostedControl& control);
double EffectProgress(const HostedControl& control);
// Starts the transition on a control that is being shown (always true: a control without
// an effect reports its end at once).
bool StartEffect(HostedControl& control);
// The end of a display effect: the control's effect switch goes off, the listed object it
// shows gets ActionCompleted, and the control raises its effect-finished event.
void ReportEffectFinished(HostedControl& control);
// Ends a running transition at once (its end is reported).
void FinishEffect(HostedControl& control);

// ---- looks ----
// Colour value of a setting (0x00BBGGRR), with a fallback when unset.
QColor SettingColor(const HostedControl& control, const char* name, int64_t fallback);
// A picture with every pixel of the given colour made transparent.
QImage WithTransparentColor(const QImage& picture, QRgb colour);
// The fill of a label or of the fill template: BackStyle 1 solid BackColor, 3 gradient
// (GColor1 to GColor2, GSteps bands, GStyle direction), 5 FillStyle pattern in FillColor
// over BackColor; 0, 2 and 4 leave the area see-through (2 draws the pattern only).
void PaintFill(QPainter& painter, const QRectF& area, const HostedControl& control);
// A whole-window fill rendered from a fill template's settings.
QImage RenderFill(const HostedControl& control, const QSize& size);
// The finished look of a picture control and of a label control at their size, in pixels.
// With a device ratio above 1 the look is drawn that many times finer (an image of that
// ratio, still `size` in pixels of the lesson): texts and lines at the screen's resolution,
// pictures scaled smoothly.
QImage RenderPictureLook(const HostedControl& control, const QImage& picture, const QSize& size,
                         double deviceRatio = 1);
QImage RenderLabelLook(const HostedControl& control, const QImage& picture, const QSize& size,
                       double deviceRatio = 1);

// The look and the transitions of the picture and label controls.
class DisplayLook : public ControlLook {
public:
    bool Paint(HostedControl& control, QPainter& painter) override;
    bool StartEffect(HostedControl& control) override;
};

} // namespace sx
