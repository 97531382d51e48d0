#pragma once
// The lesson window's input handlers on a plain offscreen window: hot spots and drag
// pieces put straight on the object list, the seams recorded.
#include "../objects/ObjectFixture.h"

#include "engine/EngineState.h"
#include "engine/EngineTimers.h"
#include "input/Input.h"
#include "input/KeyNames.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/WindowEvents.h"
#include "objects/ButtonEvents.h"
#include "objects/DragDropClass.h"
#include "objects/HotSpotClass.h"
#include "objects/MainButtonClass.h"
#include "vars/Variables.h"

#include <QTest>

namespace inputtest {

class InputFixture : public objtest::ObjectFixture {
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        sx::InputSeams() = sx::InputHooks{};
        sx::ResetDragState();
        sx::InstallInput();
        sx::InstallWindowEvents(std::make_unique<sx::LessonWindowInput>());
        sx::BuildVariableTable();
        auto& h = sx::InputSeams();
        h.ProcessHotSpot = [this](const QString& id, int16_t kind, const QString*) {
            calls << QStringLiteral("hotspot:%1:%2").arg(id).arg(kind);
            sx::ButtonPresses().ClickInProgress = false;
        };
        h.ButtonClick = [this](sx::LessonObject& b) { calls << QStringLiteral("button:%1").arg(b.ID); };
        h.AnyKeyAnswer = [this](const QString& name) { calls << QStringLiteral("anykey:") + name; };
        h.AnyClickAnswer = [this] { calls << QStringLiteral("anyclick"); };
        h.Interaction = [this](const QString& id, int16_t kind) {
            calls << QStringLiteral("interaction:%1:%2").arg(id).arg(kind);
        };
        window->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        sx::StopEngineTimers();
        sx::EventTimer().Tag.clear();
        sx::InputSeams() = sx::InputHooks{};
        sx::ResetDragState();
        sx::ClearVariableTable();
        ObjectFixture::TearDown();
    }

    std::shared_ptr<sx::HotSpotClass> Spot(int id, int list, int left, int top, int width, int height)
    {
        sx::Engine().CurrentList = static_cast<int16_t>(list);
        auto o = std::make_shared<sx::HotSpotClass>();
        o->ID = id;
        o->Location = static_cast<int16_t>(list);
        o->oLeft(left);
        o->oTop(top);
        o->oWidth(width);
        o->oHeight(height);
        o->Visible(true);
        sx::Add_To_ObjectCollection(o, sx::SegmentInsertPosition());
        return o;
    }

    std::shared_ptr<sx::DragDropClass> Piece(int id, int list, int left, int top, int width, int height)
    {
        sx::Engine().CurrentList = static_cast<int16_t>(list);
        auto o = std::make_shared<sx::DragDropClass>();
        o->ID = id;
        o->Location = static_cast<int16_t>(list);
        o->Create();
        o->ActionControl->SetTag(QString::number(id));
        o->ActionControl->SetEnabledControl(false);
        o->oLeft(left);
        o->oTop(top);
        o->oWidth(width);
        o->oHeight(height);
        o->OriginalLeft = left;
        o->OriginalTop = top;
        o->Visible(true);
        sx::Add_To_ObjectCollection(o, sx::SegmentInsertPosition());
        return o;
    }

    // Pixels of the window for twips (15 twips a pixel in these tests).
    static QPoint Px(int xTwips, int yTwips) { return QPoint(xTwips / 15, yTwips / 15); }

    QStringList calls;
};

} // namespace inputtest
