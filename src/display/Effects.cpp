/*
 * Draws the lesson's picture, label and rich-text controls and runs their display transitions.
 * StartEffect attaches an EffectRunner to the control as its child; it is timed by the player's
 * clock and repaints the control every 15 ms. Each repaint goes through DisplayLook::Paint to
 * PaintControl, which takes the control's finished look from a per-control cache (rendering it
 * again only when something changed) and clips or fades it by the runner's progress. When the
 * runner finishes, ReportEffectFinished clears FXEnabled, marks the object-list entry completed
 * and raises an EffectFinished event. Shared state: the DisplayState effect counters, the
 * transparent-colour cache and the kept looks.
 */
#include "display/Effects.h"

#include "display/Display.h"
#include "display/ObjectList.h"
#include "display/Units.h"
#include "objects/controls/HostedControl.h"
#include "objects/controls/RichTextControl.h"
#include "platform/Services.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFontDatabase>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRadialGradient>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace sx {

// ---- fonts ----

namespace {

struct FontPair {
    const char* windowsName;
    const char* freeName;
};
// Windows fonts and the free fonts that stand for them. The Liberation fonts share the
// metrics of Arial, Times New Roman and Courier New; the URW fonts those of the
// PostScript faces that the Windows ones copy; the rest take a close DejaVu face.
constexpr FontPair kFontTable[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"},
    {"System", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"MS Serif", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Arial Narrow", "Nimbus Sans Narrow"},
    {"Book Antiqua", "P052"},
    {"Palatino Linotype", "P052"},
    {"Bookman Old Style", "URW Bookman"},
    {"Century Schoolbook", "C059"},
    {"Century Gothic", "URW Gothic"},
    {"Monotype Corsiva", "Z003"},
    {"Symbol", "Standard Symbols PS"},
    {"Verdana", "DejaVu Sans"},
    {"Tahoma", "DejaVu Sans"},
    {"Segoe UI", "DejaVu Sans"},
    {"Trebuchet MS", "DejaVu Sans"},
    {"Comic Sans MS", "DejaVu Sans"},
    {"Arial Black", "DejaVu Sans"},
    {"Impact", "DejaVu Sans Condensed"},
    {"Georgia", "DejaVu Serif"},
    {"Garamond", "DejaVu Serif"},
    {"Lucida Console", "DejaVu Sans Mono"},
    {"Consolas", "DejaVu Sans Mono"},
};

// The family list is read once, on the first call, and never again, so a font installed later in
// the run is not seen.
const QStringList& InstalledFamilies()
{
    static const QStringList families = QFontDatabase::families();
    return families;
}

} // namespace

// The match is on the trimmed name, ignoring case; an unlisted name comes back trimmed but
// otherwise unchanged, so " verdana " gives "DejaVu Sans" and "Foo" gives "Foo".
QString FreeFontFor(const QString& windowsName)
{
    const QString name = windowsName.trimmed();
    for (const FontPair& f : kFontTable)
        if (name.compare(QLatin1String(f.windowsName), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(f.freeName);
    return name;
}

// Checks the substituted family, not the name asked for, against the installed families; an empty
// or blank name answers false.
bool FontAvailable(const QString& name)
{
    const QString family = FreeFontFor(name);
    if (family.isEmpty())
        return false;
    for (const QString& f : InstalledFamilies())
        if (f.compare(family, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// An unavailable FontName falls back to Arial, which maps to Liberation Sans. FontSize points
// times 20 gives twips, and dividing by TwipsPerPixel gives pixels: 8 points at 15 twips per pixel
// is 160 / 15, rounded to 11 px, and never less than 1.
QFont LabelFont(const HostedControl& c)
{
    QString name = c.Prop(QStringLiteral("FontName")).toString();
    if (!FontAvailable(name))
        name = QStringLiteral("Arial");
    QFont font(FreeFontFor(name));
    const double points = c.Prop(QStringLiteral("FontSize"), 8).toDouble();
    font.setPixelSize(std::max(1, int(std::lround(points * 20.0 / TwipsPerPixel()))));
    font.setBold(c.Prop(QStringLiteral("FontBold")).toInt() != 0);
    font.setItalic(c.Prop(QStringLiteral("FontItalic")).toInt() != 0);
    font.setUnderline(c.Prop(QStringLiteral("FontUnderline")).toInt() != 0);
    font.setStrikeOut(c.Prop(QStringLiteral("FontStrikethru")).toInt() != 0);
    return font;
}

// ---- transitions ----

namespace {

int IntProp(const HostedControl& c, const char* name, int fallback = 0)
{
    return c.Prop(QLatin1String(name), fallback).toInt();
}

// One transition on one control. It lives as a child of the control, so it goes when the
// control is unloaded (and then reports nothing: the object has gone).
class EffectRunner : public QObject {
public:
    // The runner is the control's child, so it goes when the control is deleted. The event filter
    // catches the control being hidden, and EffectsStarted counts each runner made.
    EffectRunner(HostedControl& control, EffectKind kind, int durationMs)
        : QObject(&control), control_(&control), kind_(kind), durationMs_(durationMs)
    {
        setObjectName(QStringLiteral("sxEffect"));
        startMs_ = Services::clock().elapsedMs();
        control.installEventFilter(this);
        // The end comes from the player's timers (virtual time in scripted runs); the
        // repaint ticks only draw the way there.
        QPointer<EffectRunner> self(this);
        // The scheduled end can fire after the runner has finished and been deleted; the QPointer
        // makes the call do nothing then.
        endShot_ = Services::timers().schedule(durationMs, [self] {
            if (self) {
                self->endShotFired_ = true;
                self->Finish();
            }
        });
        real_.start();
        timer_.setInterval(15);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
        timer_.start();
        ++DisplayState().EffectsStarted;
    }
    EffectKind Kind() const { return kind_; }
    bool Running() const { return !done_; }
    // The share of the duration gone by the player's clock, clamped to 0..1: 300 ms into a 600 ms
    // effect gives 0.5. A finished runner, or one with a duration of zero or less, answers 1.
    double Progress() const
    {
        if (done_ || durationMs_ <= 0)
            return 1.0;
        const double t = double(Services::clock().elapsedMs() - startMs_) / durationMs_;
        return std::clamp(t, 0.0, 1.0);
    }
    // A second call does nothing because done_ is already set. The end shot is cancelled only when
    // it has not fired yet. The repaint shows the whole look once progress stops applying.
    // deleteLater, not delete, because Finish can run from the runner's own timer slot or event
    // filter.
    void Finish()
    {
        if (done_)
            return;
        done_ = true;
        timer_.stop();
        if (!endShotFired_)
            Services::timers().cancel(endShot_);
        if (control_) {
            control_->removeEventFilter(this);
            control_->update();
            ReportEffectFinished(*control_);
        }
        deleteLater();
    }

protected:
    // Hiding the control ends the transition at once. Returning false lets the Hide event still
    // reach the control.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == control_ && event->type() == QEvent::Hide)
            Finish();
        return false;
    }

private:
    void Tick()
    {
        // Ends by the player's clock or, when that clock stands still (virtual time with
        // nothing else due), after as much real time.
        if (Progress() >= 1.0 || real_.elapsed() >= durationMs_)
            Finish();
        else if (control_)
            control_->update();
    }

    QPointer<HostedControl> control_;
    EffectKind kind_;
    int durationMs_;
    qint64 startMs_ = 0;
    bool done_ = false;
    // The id from Services::timers; Finish cancels it unless endShotFired_ says it has already
    // run.
    TimerId endShot_ = 0;
    QElapsedTimer real_;
    bool endShotFired_ = false;
    QTimer timer_;
};

} // namespace

// The entry is found in ObjectList by the control's Tag. It is marked only when it has an action
// type of 0 or more and its ActionControl is this very control, so a control that now shows
// another entry completes nothing. -1 is the true value that EffectWait waits for.
void ReportEffectFinished(HostedControl& c)
{
    ++DisplayState().EffectsFinished;
    // The picture and label controls: the effect switch goes off and the object the
    // control shows has completed its display.
    c.SetProp(QStringLiteral("FXEnabled"), false);
    const QString tag = c.Tag();
    if (!tag.isEmpty()) {
        const ObjectPtr o = ObjectList().item(tag);
        if (o && o->ActionType >= 0 && o->ActionControl == &c)
            o->ActionCompleted = -1;
    }
    ControlEvent e;
    e.kind = ControlEvent::EffectFinished;
    // The event carries the control's index so that listeners on the signal can tell which control
    // ended.
    e.index = c.Index();
    emit c.ControlEventRaised(&c, e);
}

namespace {

// Only a runner that is still running counts. A finished one waiting for deleteLater is still a
// child but is skipped, so a new effect never finds it.
EffectRunner* RunnerOf(const HostedControl& c)
{
    for (QObject* o : c.children())
        if (o->objectName() == u"sxEffect")
            if (auto* r = dynamic_cast<EffectRunner*>(o); r && r->Running())
                return r;
    return nullptr;
}

} // namespace

// DEffect1 is used first, and MEffect only when DEffect1 is 0. The sign is dropped and the code
// folded into 1..kEffectKinds: 3 and -3 both give the third kind, and kEffectKinds + 1 wraps round
// to the first.
EffectKind EffectOf(const HostedControl& c)
{
    int code = IntProp(c, "DEffect1");
    if (code == 0)
        code = IntProp(c, "MEffect");
    if (code == 0)
        return EffectKind::None;
    const int n = (std::abs(code) - 1) % kEffectKinds;
    return static_cast<EffectKind>(n + 1);
}

// MDelay is in tens of milliseconds, clamped to 100..3000 ms: 5 gives 100, 45 gives 450, 500 gives
// 3000. A delay of 0 or less gives 600 ms.
int EffectDurationMs(const HostedControl& c)
{
    const int delay = IntProp(c, "MDelay");
    if (delay <= 0)
        return 600;
    return std::clamp(delay * 10, 100, 3000);
}

bool EffectRunning(const HostedControl& c) { return RunnerOf(c) != nullptr; }

// Without a running runner the answer is 1.0, which means the look is painted whole.
double EffectProgress(const HostedControl& c)
{
    const EffectRunner* r = RunnerOf(c);
    return r ? r->Progress() : 1.0;
}

// Always answers true. With no effect the start is still counted and the finish is queued, so it
// is reported after the control has been shown, the same order as a real transition. The guard
// drops the report if the control is deleted before the queued call runs.
bool StartEffect(HostedControl& c)
{
    const EffectKind kind = EffectOf(c);
    if (kind == EffectKind::None) {
        // Nothing to play: the end is reported at once (after the showing).
        ++DisplayState().EffectsStarted;
        QPointer<HostedControl> guard(&c);
        QMetaObject::invokeMethod(&c, [guard] {
            if (guard)
                ReportEffectFinished(*guard);
        }, Qt::QueuedConnection);
        return true;
    }
    // A transition still running on the control ends (and reports) before the new one.
    if (EffectRunner* old = RunnerOf(c))
        old->Finish();
    // The runner is owned by the control (its parent) and deletes itself in Finish, so the pointer
    // is not kept here.
    new EffectRunner(c, kind, EffectDurationMs(c));
    c.update();
    return true;
}

void FinishEffect(HostedControl& c)
{
    if (EffectRunner* r = RunnerOf(c))
        r->Finish();
}

// ---- looks ----

QColor SettingColor(const HostedControl& c, const char* name, int64_t fallback)
{
    // The setting is read as a Windows colour number, with the fallback used when it is absent,
    // and WinColor turns it into a QColor.
    return WinColor(c.Prop(QLatin1String(name), QVariant::fromValue<qlonglong>(fallback)).toLongLong());
}

// Pixels whose RGB equals the colour, ignoring alpha, become fully transparent. Keys combine the
// image's cacheKey with the colour's RGB. Once the cache holds more than 64 copies it is emptied
// whole rather than trimmed.
QImage WithTransparentColor(const QImage& picture, QRgb colour)
{
    // Pictures are repainted often and rarely change: the keyed copies are kept.
    static QHash<QPair<qint64, QRgb>, QImage> cache;
    const QPair<qint64, QRgb> key(picture.cacheKey(), colour & 0x00FFFFFF);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    if (cache.size() > 64)
        cache.clear();
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0x00FFFFFF) == key.second)
                line[x] = 0;
    }
    cache.insert(key, out);
    return out;
}

namespace {

// FillStyle 1 and every unlisted value give NoBrush, so PaintFill draws no pattern for them.
Qt::BrushStyle FillPattern(int fillStyle)
{
    switch (fillStyle) {
    case 0: return Qt::SolidPattern;
    case 2: return Qt::HorPattern;
    case 3: return Qt::VerPattern;
    case 4: return Qt::BDiagPattern;
    case 5: return Qt::FDiagPattern;
    case 6: return Qt::CrossPattern;
    case 7: return Qt::DiagCrossPattern;
    default: return Qt::NoBrush;
    }
}

// Linear mix of each channel, with alpha left opaque: t 0.5 between black and white gives mid
// grey.
QColor Mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// Gradient in GSteps bands (a smooth one when GSteps is below 2). GStyle: 0 top to
// bottom, 1 left to right, 2 from the centre out, 3 diagonal.
void PaintGradient(QPainter& p, const QRectF& r, const HostedControl& c)
{
    const QColor c1 = SettingColor(c, "GColor1", 0);
    const QColor c2 = SettingColor(c, "GColor2", 0xFFFFFF);
    // A negative GStyle stays negative after % 4 and matches none of the styles, so nothing is
    // painted; 4 acts as 0.
    const int style = IntProp(c, "GStyle") % 4;
    int steps = IntProp(c, "GSteps");
    // Fewer than 2 steps becomes 256 bands, which looks smooth, and larger counts are capped at
    // 256.
    if (steps < 2)
        steps = 256;
    steps = std::min(steps, 256);
    if (style == 2) {
        // The radius is half the diagonal, so the outer band reaches the corners. Each band holds
        // one flat colour from t0 to just below t1, which gives hard band edges.
        QRadialGradient g(r.center(), std::hypot(r.width(), r.height()) / 2);
        for (int i = 0; i < steps; ++i) {
            const double t0 = double(i) / steps, t1 = double(i + 1) / steps;
            const QColor col = Mix(c1, c2, steps > 1 ? double(i) / (steps - 1) : 0);
            g.setColorAt(t0, col);
            g.setColorAt(std::max(t0, t1 - 1e-6), col);
        }
        p.fillRect(r, g);
        return;
    }
    // Bands for styles 0 and 1. Each is widened by 0.5 px so rounding leaves no gaps: 4 steps over
    // 100 px give 25 px bands at mix 0, 1/3, 2/3 and 1. For styles 2 and 3 the loop draws nothing.
    for (int i = 0; i < steps; ++i) {
        const QColor col = Mix(c1, c2, double(i) / (steps - 1));
        if (style == 1) {
            const double a = r.left() + r.width() * i / steps, b = r.left() + r.width() * (i + 1) / steps;
            p.fillRect(QRectF(a, r.top(), b - a + 0.5, r.height()), col);
        } else if (style == 0) {
            const double a = r.top() + r.height() * i / steps, b = r.top() + r.height() * (i + 1) / steps;
            p.fillRect(QRectF(r.left(), a, r.width(), b - a + 0.5), col);
        }
    }
    if (style == 3) {
        // The diagonal style runs from the top left to the bottom right with the same hard-edged
        // bands as the radial one.
        QLinearGradient g(r.topLeft(), r.bottomRight());
        for (int i = 0; i < steps; ++i) {
            const QColor col = Mix(c1, c2, double(i) / (steps - 1));
            g.setColorAt(double(i) / steps, col);
            g.setColorAt(std::min(1.0, double(i + 1) / steps - 1e-6), col);
        }
        p.fillRect(r, g);
    }
}

// A bevel of the given style (0 none, 1 raised, 2 inset) and width in pixels, drawn
// inside `r`, which then shrinks by the width.
void DrawBevel(QPainter& p, QRectF& r, int style, int width, const QColor& light, const QColor& dark)
{
    // Raised puts the light colour top and left and the dark one bottom and right; inset swaps
    // them. Each ring shrinks r by one pixel on every side until the width is used up or r is 1 px
    // across, so whatever is drawn next lies inside.
    if (style == 0 || width <= 0)
        return;
    const QColor tl = style == 2 ? dark : light;
    const QColor br = style == 2 ? light : dark;
    for (int i = 0; i < width && r.width() > 1 && r.height() > 1; ++i) {
        p.fillRect(QRectF(r.left(), r.top(), r.width(), 1), tl);
        p.fillRect(QRectF(r.left(), r.top(), 1, r.height()), tl);
        p.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), br);
        p.fillRect(QRectF(r.right() - 1, r.top(), 1, r.height()), br);
        r.adjust(1, 1, -1, -1);
    }
}

// The same ring loop as DrawBevel in one colour; r shrinks by the width actually drawn.
void DrawFrame(QPainter& p, QRectF& r, int width, const QColor& colour)
{
    if (width <= 0)
        return;
    for (int i = 0; i < width && r.width() > 1 && r.height() > 1; ++i) {
        p.fillRect(QRectF(r.left(), r.top(), r.width(), 1), colour);
        p.fillRect(QRectF(r.left(), r.top(), 1, r.height()), colour);
        p.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), colour);
        p.fillRect(QRectF(r.right() - 1, r.top(), 1, r.height()), colour);
        r.adjust(1, 1, -1, -1);
    }
}

// The outline of a label's Shape: 0 rectangle, 1 square, 2 oval, 3 circle, 4 rounded
// rectangle, 5 rounded square.
QPainterPath ShapePath(int shape, const QRectF& r)
{
    QPainterPath path;
    QRectF box = r;
    // Square and circle shapes use a centred square of the shorter side. Corners are rounded by
    // one sixth of the shorter side, so a 120 x 60 rounded rectangle has a radius of 10. Unknown
    // shapes are plain rectangles.
    if (shape == 1 || shape == 3 || shape == 5) {
        const double side = std::min(r.width(), r.height());
        box = QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    }
    const double round = std::min(box.width(), box.height()) / 6;
    switch (shape) {
    case 2: case 3: path.addEllipse(box); break;
    case 4: case 5: path.addRoundedRect(box, round, round); break;
    default: path.addRect(box); break;
    }
    return path;
}

// mirrored(horizontal, vertical): ShowReverse mirrors left to right and ShowFlipped top to bottom,
// before rotating by ShowRotated quarter turns taken mod 4 (5 acts as 1).
QImage FlippedPicture(const HostedControl& c, const QImage& picture)
{
    QImage img = picture;
    const bool flip = IntProp(c, "ShowFlipped") != 0;
    const bool reverse = IntProp(c, "ShowReverse") != 0;
    if (flip || reverse)
        img = img.mirrored(reverse, flip);
    const int rotate = IntProp(c, "ShowRotated") % 4;
    if (rotate != 0)
        img = img.transformed(QTransform().rotate(90.0 * rotate));
    return img;
}

// AutoSize 0 stretches the picture over r; any other value draws it at its own size, centred and
// clipped to r.
void DrawPictureIn(QPainter& p, const QRectF& r, const QImage& img, int autoSize)
{
    if (img.isNull())
        return;
    if (autoSize == 0) {
        p.drawImage(r, img);
    } else {
        const QPointF at(r.left() + (r.width() - img.width()) / 2, r.top() + (r.height() - img.height()) / 2);
        p.save();
        p.setClipRect(r);
        p.drawImage(at, img);
        p.restore();
    }
}

} // namespace

// BackStyle 1 fills with BackColor, 3 with the gradient, 2 draws the FillStyle pattern over what
// lies beneath, and 5 draws it over BackColor. 0 and any other value paint nothing.
void PaintFill(QPainter& p, const QRectF& area, const HostedControl& c)
{
    const int style = IntProp(c, "BackStyle", 1);
    const QColor back = SettingColor(c, "BackColor", 0xFFFFFF);
    switch (style) {
    case 1:
        p.fillRect(area, back);
        break;
    case 3:
        PaintGradient(p, area, c);
        break;
    case 5:
    case 2: {
        if (style == 5)
            p.fillRect(area, back);
        const Qt::BrushStyle pattern = FillPattern(IntProp(c, "FillStyle", 1));
        if (pattern != Qt::NoBrush)
            p.fillRect(area, QBrush(SettingColor(c, "FillColor", 0), pattern));
        break;
    }
    default:
        break;
    }
}

QImage RenderFill(const HostedControl& c, const QSize& size)
{
    // The image is at least 1 x 1 and opaque, and it is pre-filled with BackColor, so a style that
    // paints nothing still shows the back colour.
    QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    img.fill(SettingColor(c, "BackColor", 0xFFFFFF));
    QPainter p(&img);
    PaintFill(p, QRectF(img.rect()), c);
    return img;
}

namespace {

// A transparent image of `size` lesson pixels at the device ratio.
QImage LookImage(const QSize& size, double ratio)
{
    // The physical size is the lesson size times the ratio, rounded up after taking off a small
    // epsilon, so float error cannot add a pixel: 100 px at 1.5 gives 150. A ratio of 1 or less
    // counts as 1.
    const QSize logical = size.expandedTo(QSize(1, 1));
    if (ratio <= 1)
        ratio = 1;
    QImage img(QSize(int(std::ceil(logical.width() * ratio - 1e-6)), int(std::ceil(logical.height() * ratio - 1e-6))),
               QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(ratio);
    img.fill(Qt::transparent);
    return img;
}

// The rectangle in lesson pixels, whatever the device ratio.
QRectF LookRect(const QImage& img) { return QRectF(QPointF(0, 0), img.deviceIndependentSize()); }

} // namespace

QImage RenderPictureLook(const HostedControl& c, const QImage& picture, const QSize& size, double deviceRatio)
{
    QImage img = LookImage(size, deviceRatio);
    QPainter p(&img);
    if (deviceRatio > 1)
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Drawing order: BackColor unless Transparent, then outer bevel, border and inner bevel, each
    // shrinking r, then the picture inside what is left.
    const bool transparent = IntProp(c, "Transparent") != 0;
    QRectF r = LookRect(img);
    if (!transparent)
        p.fillRect(r, SettingColor(c, "BackColor", 0xFFFFFF));
    DrawBevel(p, r, IntProp(c, "BOuterStyle"), IntProp(c, "BOuterWidth"),
              SettingColor(c, "BOuterColor1", 0xFFFFFF), SettingColor(c, "BOuterColor2", 0x808080));
    DrawFrame(p, r, IntProp(c, "BorderWidth"), SettingColor(c, "BorderColor", 0));
    DrawBevel(p, r, IntProp(c, "BInnerStyle"), IntProp(c, "BInnerWidth"),
              SettingColor(c, "BInnerColor1", 0xFFFFFF), SettingColor(c, "BInnerColor2", 0x808080));
    if (!picture.isNull()) {
        QImage shown = FlippedPicture(c, picture);
        if (transparent)
            shown = WithTransparentColor(shown, SettingColor(c, "TransparentColor", 0).rgb());
        DrawPictureIn(p, r, shown, IntProp(c, "AutoSize"));
    }
    return img;
}

QImage RenderLabelLook(const HostedControl& c, const QImage& picture, const QSize& size, double deviceRatio)
{
    QImage img = LookImage(size, deviceRatio);
    QPainter p(&img);
    // Shape edges stay hard so the fills match the composed pictures, while the caption text is
    // antialiased.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    if (deviceRatio > 1)
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    QRectF r = LookRect(img);

    // Shadow of the shape, offset by ShadowDropX / ShadowDropY pixels.
    const int shape = IntProp(c, "Shape");
    const int dropX = IntProp(c, "ShadowDropX"), dropY = IntProp(c, "ShadowDropY");
    const bool shadow = IntProp(c, "ShadowStyle") != 0 && (dropX != 0 || dropY != 0);
    QRectF body = r;
    if (shadow) {
        // The body shrinks on the side of the drop so body and shadow fit together: a drop of (3,
        // 2) takes 3 px off the right and 2 off the bottom, and the shadow sits 3 px right and 2
        // px down. A negative drop trims the left or top instead.
        body = r.adjusted(std::max(0, -dropX), std::max(0, -dropY), -std::max(0, dropX), -std::max(0, dropY));
        p.fillPath(ShapePath(shape, body.translated(dropX, dropY)), SettingColor(c, "ShadowColor", 0x808080));
    }
    const QPainterPath outline = ShapePath(shape, body);
    const int backStyle = IntProp(c, "BackStyle", 1);
    // With BackStyle 5, the part of the body outside a non-rectangular outline is painted in
    // SurroundColor.
    if (backStyle == 5 && shape != 0) {
        QPainterPath surround;
        surround.addRect(body);
        p.fillPath(surround.subtracted(outline), SettingColor(c, "SurroundColor", 0xFFFFFF));
    }
    p.save();
    // Clipping to the outline gives the fill and the picture the label's shape; restore lifts the
    // clip before the borders.
    p.setClipPath(outline);
    PaintFill(p, body, c);

    // The label's own picture.
    if (!picture.isNull() && IntProp(c, "PictureVisible", -1) != 0) {
        const QPointF at(TwipsToPixels(c.Prop(QStringLiteral("PictureX")).toDouble()),
                         TwipsToPixels(c.Prop(QStringLiteral("PictureY")).toDouble()));
        // PictureAlign 1 centres the picture, 2 stretches it, 3 tiles it; any other value places
        // it at PictureX, PictureY twips from the body's top left.
        switch (IntProp(c, "PictureAlign")) {
        case 1:
            p.drawImage(QPointF(body.center().x() - picture.width() / 2.0, body.center().y() - picture.height() / 2.0), picture);
            break;
        case 2:
            p.drawImage(body, picture);
            break;
        case 3:
            p.fillRect(body, QBrush(picture));
            break;
        default:
            p.drawImage(body.topLeft() + at, picture);
            break;
        }
    }
    p.restore();

    // Bevels and border (a rectangle's own; other shapes get the border along the outline).
    QRectF inner = body;
    // A rectangle gets bevels and frame rings. For other shapes the border is stroked along an
    // outline inset by half the pen width, so the pen stays inside the body, and the caption area
    // shrinks by the full width.
    if (shape == 0) {
        DrawBevel(p, inner, IntProp(c, "BOuterStyle"), IntProp(c, "BOuterWidth"),
                  SettingColor(c, "BOuterColor1", 0xFFFFFF), SettingColor(c, "BOuterColor2", 0x808080));
        if (IntProp(c, "BorderStyle") != 0)
            DrawFrame(p, inner, IntProp(c, "BorderWidth"), SettingColor(c, "BorderColor", 0));
        DrawBevel(p, inner, IntProp(c, "BInnerStyle"), IntProp(c, "BInnerWidth"),
                  SettingColor(c, "BInnerColor1", 0xFFFFFF), SettingColor(c, "BInnerColor2", 0x808080));
    } else if (IntProp(c, "BorderStyle") != 0 && IntProp(c, "BorderWidth") > 0) {
        const int w = IntProp(c, "BorderWidth");
        p.setRenderHint(QPainter::Antialiasing, true);
        p.strokePath(ShapePath(shape, body.adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0)),
                     QPen(SettingColor(c, "BorderColor", 0), w));
        inner = body.adjusted(w, w, -w, -w);
    }

    // Caption.
    const QString caption = c.Prop(QStringLiteral("Caption")).toString();
    if (!caption.isEmpty()) {
        p.setFont(LabelFont(c));
        int flags = Qt::AlignTop;
        switch (IntProp(c, "Alignment")) {
        case 1: flags |= Qt::AlignRight; break;
        case 2: flags |= Qt::AlignHCenter; break;
        default: flags |= Qt::AlignLeft; break;
        }
        // WordWrap defaults to on when the setting is absent.
        if (IntProp(c, "WordWrap", -1) != 0)
            flags |= Qt::TextWordWrap;
        const QRectF textBox = inner.translated(TwipsToPixels(c.Prop(QStringLiteral("TextX")).toDouble()),
                                                TwipsToPixels(c.Prop(QStringLiteral("TextY")).toDouble()));
        auto drawAt = [&](double dx, double dy, const QPen& pen) {
            p.setPen(pen);
            p.drawText(textBox.translated(dx, dy), flags, caption);
        };
        const int font3D = IntProp(c, "Font3D");
        const int fdx = IntProp(c, "FontDropX"), fdy = IntProp(c, "FontDropY");
        const QColor fontShadow = SettingColor(c, "FontShadowColor", 0x808080);
        // Font3D 1 is raised, with white one pixel up-left and the shadow one pixel down-right; 2
        // swaps the sides to look inset.
        if (font3D == 1 || font3D == 2) {
            const int s = font3D == 1 ? 1 : -1;
            drawAt(-s, -s, QPen(QColor(Qt::white)));
            drawAt(s, s, QPen(fontShadow));
        }
        // Block depth: copies are drawn from the full drop back to 1/block of it, so a drop of (4,
        // 4) with block 4 draws at 4, 3, 2 and 1 px, and the furthest copy lies underneath.
        if ((font3D == 3 || font3D == 5) && (fdx != 0 || fdy != 0)) {
            const int block = std::max(1, IntProp(c, "FontBlockSize"));
            for (int i = block; i >= 1; --i)
                drawAt(double(fdx) * i / block, double(fdy) * i / block, QPen(fontShadow));
        }
        // The outline is the caption drawn at each of the eight neighbouring pixel offsets.
        if (font3D == 4 || font3D == 5) {
            const QPen outlinePen(SettingColor(c, "FontOutlineColor", 0));
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (dx != 0 || dy != 0)
                        drawAt(dx, dy, outlinePen);
        }
        QPen pen(SettingColor(c, "ForeColor", 0));
        // ForeStyle 1 paints the text with a top-to-bottom gradient from GColor1 to GColor2.
        if (IntProp(c, "ForeStyle") == 1) {
            QLinearGradient g(textBox.topLeft(), textBox.bottomLeft());
            g.setColorAt(0, SettingColor(c, "GColor1", 0));
            g.setColorAt(1, SettingColor(c, "GColor2", 0xFFFFFF));
            pen = QPen(QBrush(g), 1);
        }
        // The caption itself is drawn last so that it lies over its shadows and outline.
        drawAt(0, 0, pen);
    }
    return img;
}

namespace {

// Paints a finished look through the transition running on the control, if any.
void PaintWithEffect(HostedControl& c, QPainter& p, const QImage& look)
{
    // No runner, or progress at 1, draws the look whole. Otherwise Fade sets the opacity to t; the
    // wipes clip to the t share of the width or height; Iris clips to a circle growing to half the
    // diagonal; Blinds opens 8 bands, each growing from its top edge (t 0.5 on 80 px opens 5 px of
    // every 10 px band).
    const EffectRunner* runner = RunnerOf(c);
    const double t = runner ? runner->Progress() : 1.0;
    if (!runner || t >= 1.0) {
        p.drawImage(0, 0, look);
        return;
    }
    const QRectF r = LookRect(look);
    switch (runner->Kind()) {
    case EffectKind::Fade:
        p.setOpacity(t);
        p.drawImage(0, 0, look);
        p.setOpacity(1);
        return;
    case EffectKind::WipeRight:
        p.setClipRect(QRectF(0, 0, r.width() * t, r.height()));
        break;
    case EffectKind::WipeLeft:
        p.setClipRect(QRectF(r.width() * (1 - t), 0, r.width() * t, r.height()));
        break;
    case EffectKind::WipeDown:
        p.setClipRect(QRectF(0, 0, r.width(), r.height() * t));
        break;
    case EffectKind::WipeUp:
        p.setClipRect(QRectF(0, r.height() * (1 - t), r.width(), r.height() * t));
        break;
    case EffectKind::Iris: {
        const double radius = std::hypot(r.width(), r.height()) / 2 * t;
        QPainterPath path;
        path.addEllipse(r.center(), radius, radius);
        p.setClipPath(path);
        break;
    }
    case EffectKind::Blinds: {
        QRegion region;
        const int bands = 8;
        for (int i = 0; i < bands; ++i) {
            const double top = r.height() * i / bands;
            region += QRect(0, int(top), int(r.width()), int(std::ceil(r.height() / bands * t)));
        }
        p.setClipRegion(region);
        break;
    }
    case EffectKind::None:
        break;
    }
    p.drawImage(0, 0, look);
    // Clipping is lifted so later painting with the same painter is not cut.
    p.setClipping(false);
}

// The finished look of each control, kept while its size, settings, picture and the
// resolution it is painted at stay the same: a repaint (an overlapping control moved, an
// effect's step) draws it again without composing it, and a scaled picture is scaled once.
struct KeptLook {
    // The inputs the look was rendered from; any difference renders it again.
    QSize size;
    double ratio = 0;
    qint64 picture = 0;
    QVariantMap props;
    QImage look;
};
QHash<const HostedControl*, KeptLook>& KeptLooks()
{
    // Keyed by the control's address; LookOf removes the entry when the control is destroyed, so a
    // later control at the same address cannot get a stale look.
    static QHash<const HostedControl*, KeptLook> looks;
    return looks;
}

// The resolution the painter draws at, in device pixels per lesson pixel: the screen's
// factor when painting on the window, the image's ratio when rendering into one.
double DeviceRatio(const QPainter& p)
{
    const QTransform t = p.deviceTransform();
    // The length of the transform's x axis, so a scale of 2 gives 2 even under rotation. Values of
    // 1 or less, and non-finite ones, give 1.
    const double ratio = std::hypot(t.m11(), t.m12());
    return std::isfinite(ratio) && ratio > 1 ? ratio : 1.0;
}

// The destroyed connection is made once, when the control's entry is first inserted. The whole
// property map is compared on every paint. The returned reference stays valid until the next
// render for the same control.
template <typename Render>
const QImage& LookOf(HostedControl& c, const QImage& picture, double ratio, Render render)
{
    auto& looks = KeptLooks();
    auto it = looks.find(&c);
    if (it == looks.end()) {
        it = looks.insert(&c, KeptLook{});
        QObject::connect(&c, &QObject::destroyed, [key = &c] { KeptLooks().remove(key); });
    }
    KeptLook& kept = *it;
    const qint64 pictureKey = picture.isNull() ? 0 : picture.cacheKey();
    if (kept.look.isNull() || kept.size != c.size() || kept.ratio != ratio || kept.picture != pictureKey ||
        kept.props != c.Props()) {
        kept.look = render(ratio);
        kept.size = c.size();
        kept.ratio = ratio;
        kept.picture = pictureKey;
        kept.props = c.Props();
    }
    return kept.look;
}

// The box and the frame of a rich-text control: what lay beneath (a transparent text) or
// the back colour; the frame's fill (FrameBackStyle 1 the back colour, 3 the gradient);
// the frame picture while PictureVisible is set (PictureAlign 0 at PictureX, PictureY
// twips from the top left, 1 centred, 2 stretched, 3 tiled; Transparent drops
// TransparentColor); then the outer bevel, the border and the inner bevel.
void PaintRichTextFrame(const RichTextControl& c, QPainter& p)
{
    const QRectF box(c.rect());
    if (c.TransparentBack()) {
        if (!c.Background().isNull())
            p.drawImage(box, c.Background());
    } else {
        p.fillRect(box, SettingColor(c, "BackColor", 0xFFFFFF));
    }
    // The FrameBackStyle fill goes over the box's back, so with style 1 the background of a
    // transparent text is covered again.
    switch (IntProp(c, "FrameBackStyle")) {
    case 1: p.fillRect(box, SettingColor(c, "BackColor", 0xFFFFFF)); break;
    case 3: PaintGradient(p, box, c); break;
    default: break;
    }
    QImage picture = c.Prop(QStringLiteral("Picture")).value<QImage>();
    // Here PictureVisible defaults to off when absent, unlike a label's picture.
    if (!picture.isNull() && IntProp(c, "PictureVisible") != 0) {
        if (IntProp(c, "Transparent") != 0)
            picture = WithTransparentColor(picture, SettingColor(c, "TransparentColor", 0).rgb());
        p.save();
        p.setClipRect(box);
        switch (IntProp(c, "PictureAlign")) {
        case 1:
            p.drawImage(QPointF(box.center().x() - picture.width() / 2.0, box.center().y() - picture.height() / 2.0), picture);
            break;
        case 2: p.drawImage(box, picture); break;
        case 3: p.fillRect(box, QBrush(picture)); break;
        default:
            p.drawImage(QPointF(TwipsToPixels(c.Prop(QStringLiteral("PictureX")).toDouble()),
                                TwipsToPixels(c.Prop(QStringLiteral("PictureY")).toDouble())),
                        picture);
            break;
        }
        p.restore();
    }
    QRectF r = box;
    DrawBevel(p, r, IntProp(c, "BOuterStyle"), IntProp(c, "BOuterWidth"),
              SettingColor(c, "BOuterColor1", 0xFFFFFF), SettingColor(c, "BOuterColor2", 0x808080));
    DrawFrame(p, r, IntProp(c, "BorderWidth"), SettingColor(c, "BorderColor", 0));
    DrawBevel(p, r, IntProp(c, "BInnerStyle"), IntProp(c, "BInnerWidth"),
              SettingColor(c, "BInnerColor1", 0xFFFFFF), SettingColor(c, "BInnerColor2", 0x808080));
}

// Rich-text controls are tested first and are painted without any transition. Image and shape
// controls are painted through their running effect. Any other control answers false and is left
// to its own painting.
bool PaintControl(HostedControl& c, QPainter& p)
{
    const double ratio = DeviceRatio(p);
    if (auto* text = qobject_cast<RichTextControl*>(&c)) {
        PaintRichTextFrame(*text, p);
        return true;
    }
    if (auto* image = qobject_cast<ImageControl*>(&c)) {
        const QImage& picture = image->Picture();
        PaintWithEffect(c, p, LookOf(c, picture, ratio, [&](double r) {
            return RenderPictureLook(c, picture, c.size(), r);
        }));
        return true;
    }
    if (qobject_cast<ShapeControl*>(&c)) {
        // A label's own picture is its "Picture" setting (the composed picture of the
        // plain control is not used: the look is drawn whole here).
        const QImage picture = c.Prop(QStringLiteral("Picture")).value<QImage>();
        PaintWithEffect(c, p, LookOf(c, picture, ratio, [&](double r) {
            return RenderLabelLook(c, picture, c.size(), r);
        }));
        // PaintNotify raises its event queued, after the paint has ended; the guard drops it if
        // the control has been deleted by then.
        if (c.Prop(QStringLiteral("PaintNotify")).toBool()) {
            QPointer<HostedControl> guard(&c);
            QMetaObject::invokeMethod(&c, [guard] {
                if (!guard)
                    return;
                ControlEvent e;
                e.kind = ControlEvent::PaintNotify;
                e.index = guard->Index();
                emit guard->ControlEventRaised(guard, e);
            }, Qt::QueuedConnection);
        }
        return true;
    }
    return false;
}

} // namespace

// Both members pass straight on to the functions of this file.
bool DisplayLook::Paint(HostedControl& control, QPainter& painter) { return PaintControl(control, painter); }
bool DisplayLook::StartEffect(HostedControl& control) { return sx::StartEffect(control); }

} // namespace sx
