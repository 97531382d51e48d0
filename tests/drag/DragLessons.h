#pragma once
// Lessons with hot spots and drag-and-drop pieces for the whole-lesson tests, laid out as
// the lesson editor writes their records.
#include "answer/AnswerLessons.h"

#include <QColor>
#include <QImage>

#include <utility>

namespace dragtest {

using answertest::kTw;
using enginetest::Record;

// A property string of `length` columns ("0" where nothing is given), each cell's text
// right-aligned in its width.
struct TextCell {
    int column;
    int width;
    QString text;
};
inline QString TextColumns(int length, std::initializer_list<TextCell> cells)
{
    QString s(length, u'0');
    for (const TextCell& c : cells)
        s.replace(c.column - 1, c.width, c.text.rightJustified(c.width, u' ').left(c.width));
    return s;
}
inline QString N(qint64 v) { return QString::number(v); }
inline QString Flag(bool on) { return on ? QStringLiteral("-1") : QStringLiteral(" 0"); }

// A hot spot at x, y (pixels) of w by h pixels.
struct Spot {
    Spot(int id_, QString name_, int x_, int y_, int w_, int h_, QString value_ = {})
        : id(id_), name(std::move(name_)), x(x_), y(y_), w(w_), h(h_), value(std::move(value_))
    {
    }
    int id;
    QString name;
    int x, y, w, h;
    QString value;                 // DummyValue=
    bool target = false;           // IsDropTarget
    bool click = false, dblClick = false, drop = false, over = false;
    QString responseValue;         // what a mouse-over response answers
    QString feedback;              // FeedbackText=
    QString delay = "0.5";         // FeedbackDelay (seconds)
};
inline QJsonArray HotSpot(const Spot& s)
{
    const QString ps = TextColumns(78, {{1, 6, N(s.h * kTw)},
                                        {7, 6, N(s.x * kTw)},
                                        {13, 6, N(s.y * kTw)},
                                        {19, 6, N(s.w * kTw)},
                                        {25, 2, Flag(s.click)},
                                        {27, 2, Flag(s.drop)},
                                        {29, 2, Flag(s.over)},
                                        {31, 6, "0"},
                                        {37, 2, Flag(!s.feedback.isEmpty())},
                                        {39, 2, "0"},
                                        {41, 6, s.delay},
                                        {47, 2, Flag(s.target)},
                                        {49, 2, Flag(false)},
                                        {51, 6, "0"},
                                        {57, 6, "0"},
                                        {63, 2, Flag(false)},
                                        {65, 2, "0"},
                                        {67, 6, "0"},
                                        {73, 2, "0"},
                                        {75, 2, Flag(s.dblClick)},
                                        {77, 2, Flag(false)}});
    return Record(QStringLiteral("[HOTSPOTOBJECT]"), s.id, s.name,
                  {"PropertyString=" + ps, "ResponseValue=" + s.responseValue, "FeedbackText=" + s.feedback,
                   "FeedbackSoundFile=", "DummyValue=" + s.value, "OnDropSoundFile=", "key1=", "key2="});
}

inline QString FileField(const QString& key, const QString& name)
{
    return name.isEmpty() ? key : key + name.leftJustified(12, u' ') + name;
}

// A drag piece at x, y (pixels) showing a picture file of w by h pixels.
struct Piece {
    Piece(int id_, QString name_, QString file_, int x_, int y_, int w_, int h_, QString value_)
        : id(id_), name(std::move(name_)), file(std::move(file_)), x(x_), y(y_), w(w_), h(h_), value(std::move(value_))
    {
    }
    int id;
    QString name;
    QString file;
    int x, y, w, h;
    QString value;
    int missAction = 0;    // 0 glide back, 1 jump back
    int activeArea = -1;   // -1 the whole piece, 0 its centre
    int correctSpot = 0;
    QString feedback;
};
inline QJsonArray DragPiece(const Piece& p)
{
    const QString ps = TextColumns(129, {{27, 2, "0"},
                                         {29, 10, "0"},
                                         {39, 6, N(p.h * kTw)},
                                         {45, 6, N(p.x * kTw)},
                                         {51, 6, N(p.y * kTw)},
                                         {57, 6, N(p.w * kTw)},
                                         {63, 10, "0"},
                                         {81, 10, "0"},
                                         {91, 2, "0"},
                                         {93, 2, "-1"},
                                         {95, 1, N(p.missAction)},
                                         {96, 2, Flag(!p.feedback.isEmpty())},
                                         {98, 6, "0.5"},
                                         {104, 2, "0"},
                                         {106, 6, N(p.correctSpot)},
                                         {112, 2, "0"},
                                         {114, 2, "0"},
                                         {116, 2, "0"},
                                         {118, 2, "0"},
                                         {120, 2, "0"},
                                         {122, 2, "0"},
                                         {124, 2, "0"},
                                         {126, 2, "0"},
                                         {128, 2, N(p.activeArea)}});
    return Record(QStringLiteral("[DRAGDROPOBJECT]"), p.id, p.name,
                  {FileField("FileName=", p.file), "PropertyString=" + ps, "FeedBackText=" + p.feedback,
                   "FeedbackSound=", "value=" + p.value, "CorrectSound=", "CorrectImage=", "DragImage=",
                   "SelectedImage=", "DblClickImage="});
}

// A label named MOUSEOVERTEXT (empty until the tips write into it) at x, y pixels, black
// text on white, with its ToolTipHideType.
inline QJsonArray MouseOverLabel(int id, int x, int y, int hideType)
{
    const QString ps = answertest::Columns(320, {{93, 6, 40 * kTw}, {99, 6, x * kTw}, {105, 6, y * kTw},
                                                 {111, 6, 300 * kTw}, {141, 2, -1}, {169, 6, 14},
                                                 {211, 10, 0xFFFFFF}, {235, 10, 0}, {290, 3, 1},
                                                 {314, 2, 1}, {316, 2, hideType}});
    return Record(QStringLiteral("[LABELOBJECT]"), id, QStringLiteral("MOUSEOVERTEXT"),
                  {"PropertyString=" + ps, "FontName=Arial", "Caption=", "[ENDOFCAPTION]"});
}

// A show/hide action with its hide list (ten-digit IDs, each followed by "-1" to hide or
// " 0" to show).
inline QJsonArray ShowHide(int id, const QString& hideList)
{
    return Record(QStringLiteral("[VISIBLEOBJECT]"), id, QString(),
                  {"ActionName=Chg" + QString::number(id), "Reference=", "PersistentBackground=False",
                   "PersistentForeground=False", "ObjectID=" + QString::number(id), "ChangeAction=True",
                   "ChangeID=" + QString::number(id), "OriginalID=0", "HideList=" + hideList},
                  false);
}

// Whether two colours are the same within a small tolerance.
inline bool Near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) < 10 && qAbs(a.green() - b.green()) < 10 && qAbs(a.blue() - b.blue()) < 10;
}

} // namespace dragtest
