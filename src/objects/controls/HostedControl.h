#pragma once
// The display controls that lesson objects show themselves through. Each is one element
// of an indexed set on the lesson window (ControlRegistry); the object it belongs to is
// found from its Tag (the object's ID as decimal text). Positions and sizes are held as
// single-precision twips, as the objects read and write them; the widget geometry is the
// pixel rounding of those values.
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>
#include <cstdint>
#include <functional>

class QPainter;

namespace sx {

// One event of a control, handed to the object whose ID is in the control's Tag.
struct ControlEvent {
    enum Kind { Click, DblClick, MouseDown, MouseUp, MouseMove, EffectFinished, PaintNotify,
                KeyDown, SoundNotify } kind = Click;
    int index = 0;       // the element's index in its set
    int button = 0;      // 1 left, 2 right, 4 middle
    int shift = 0;       // 1 shift, 2 ctrl, 4 alt
    double x = 0, y = 0; // twips inside the control
    int key = 0;         // KeyDown: key code
    int code = 0;        // SoundNotify: notification code
};

class HostedControl : public QWidget {
    Q_OBJECT
public:
    HostedControl(QWidget* window, QString setName, QString typeName, int index);

    const QString& SetName() const { return setName_; }   // e.g. "FXImage", "DragDrop"
    const QString& TypeName() const { return typeName_; } // e.g. "FXImage" (shared by sets)
    int Index() const { return index_; }

    QString Tag() const { return tag_; }
    void SetTag(const QString& tag) { tag_ = tag; }

    // Position and size in twips (single precision as the controls hold them).
    float Left() const { return left_; }
    float Top() const { return top_; }
    float Width() const { return width_; }
    float Height() const { return height_; }
    void SetLeft(float twips);
    void SetTop(float twips);
    void SetWidth(float twips);
    void SetHeight(float twips);
    void Move(float left, float top, float width, float height);

    // Visible / Enabled as the lesson sets them. A disabled control lets the mouse through
    // to the lesson window, which handles it there.
    bool IsShown() const { return shown_; }
    virtual void SetShown(bool on);
    bool IsEnabledControl() const { return enabled_; }
    void SetEnabledControl(bool on);

    // Automatic redraw switch ("Update"). While off the control keeps showing the picture
    // it had when the switch went off (changes made meanwhile appear when it goes on
    // again); it never leaves its area unpainted.
    bool AutoRedraw() const { return autoRedraw_; }
    virtual void SetAutoRedraw(bool on);

    // Every other setting, by its name ("BackStyle", "Transparent", "Caption", ...).
    QVariant Prop(const QString& name, const QVariant& fallback = {}) const;
    virtual void SetProp(const QString& name, const QVariant& value);
    const QVariantMap& Props() const { return props_; }
    // Empties the picture the lesson put on the control (what Set_File's picture mode
    // writes): here the "Picture" setting; pictures empty their file as well.
    virtual void ClearPicture();
    void CopySettingsFrom(const HostedControl& other); // settings of the template element

    // Methods.
    void Refresh();     // repaint now
    void ZOrder();      // bring to the front of the lesson window
    void SetFocusControl();

signals:
    void ControlEventRaised(sx::HostedControl* control, const sx::ControlEvent& event);

protected:
    void Raise(ControlEvent event);  // fills in the index and emits
    void Raise(ControlEvent::Kind kind) { ControlEvent e; e.kind = kind; Raise(e); }
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;
    void ApplyGeometry();

    QVariantMap props_;

private:
    QString setName_;
    QString typeName_;
    int index_;
    QString tag_;
    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool shown_ = false;
    bool enabled_ = true;
    bool autoRedraw_ = true;
    QPixmap held_; // what the control showed when automatic redraw went off
    bool pressed_ = false;
};

// How pictures and labels look and play their display effects is the display engine's
// (display/Effects); the wiring installs it. The plain look draws nothing of its own and
// reports an effect's end at once.
class ControlLook {
public:
    virtual ~ControlLook() = default;
    // Draws the control; false leaves it to the control's plain drawing.
    virtual bool Paint(HostedControl& control, QPainter& painter) { (void)control; (void)painter; return false; }
    // A showing with the effect switch on starts the effect; true when the look reports
    // the effect's end itself (exactly once).
    virtual bool StartEffect(HostedControl& control) { (void)control; return false; }
};
ControlLook& Look();
void InstallLook(std::unique_ptr<ControlLook> look); // null: the plain look

// Largest picture a control loads, in bytes of decoded image and in pixels per side.
constexpr int kPictureAllocationLimitMB = 256;
constexpr int kPictureMaxSide = 20000;

// Reads a picture file through Qt's image readers under the allocation limit. An
// unreadable, oversized or hostile file, or anything but a regular file, gives a null
// image and `error` says why.
QImage LoadPictureFile(const QString& path, QString* error = nullptr);

// FXImage: pictures, backgrounds, image buttons, drag-and-drop pieces.
class ImageControl : public HostedControl {
    Q_OBJECT
public:
    using HostedControl::HostedControl;
    // Writing FileName loads and shows the file; an empty name clears the picture.
    // Throws SxError(ErrFileNotFound / ErrInvalidCall) when the file cannot be read.
    void SetFileName(const QString& path);
    QString FileName() const { return fileName_; }
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }
    void SetShown(bool on) override;
    void ClearPicture() override { SetFileName(QString()); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString fileName_;
    QImage picture_;
};

// FXShape: labels (text with a fill, overlay picture, effects).
class ShapeControl : public HostedControl {
    Q_OBJECT
public:
    using HostedControl::HostedControl;
    void Compose();   // renders the label into its picture (fully opaque labels)
    const QImage& Picture() const { return picture_; }
    void SetPicture(const QImage& picture) { picture_ = picture; update(); }
    void SetShown(bool on) override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage picture_;
};

// FXLabel: element 0 renders a solid or gradient fill of the window into its picture;
// other elements are plain frames (rich-text bevels).
class FillLabelControl : public HostedControl {
    Q_OBJECT
public:
    using HostedControl::HostedControl;
    // Fill from BackColor, BackStyle, GColor1, GColor2, GSteps, GStyle at the given size.
    QImage RenderFill(const QSize& size) const;

protected:
    void paintEvent(QPaintEvent*) override;
};

// ccPushButton: main buttons.
class PushButtonControl : public HostedControl {
    Q_OBJECT
public:
    using HostedControl::HostedControl;
    void SetFramePicture(int frame, const QImage& picture);
    QImage FramePicture(int frame) const;
    int FrameCount() const { return static_cast<int>(frames_.size()); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVector<QImage> frames_;
};

// FXSnd / Mp3Play: sound players; nothing to see. Command, file name and volumes are
// settings; the notification at the end of a play is raised by RaiseNotify.
class SoundControl : public HostedControl {
    Q_OBJECT
public:
    using HostedControl::HostedControl;
    void SetShown(bool) override {}
    // Raises the notification event, public so that the player can report a play's end.
    void RaiseNotify(int code) { ControlEvent e; e.kind = ControlEvent::SoundNotify; e.code = code; Raise(e); }
};

// Every other set (video, rich text, check box, option button, text fields, picture box,
// media player, controller, test buttons): a frame with its caption.
class GenericControl : public HostedControl {
    Q_OBJECT
public:
    using HostedControl::HostedControl;

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace sx
