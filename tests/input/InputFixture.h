#pragma once
// The lesson window's input handlers on a plain offscreen window: hot spots and drag
// pieces put straight on the object list; the interactions they raise are read from the
// variables the engine's interaction entry writes.
#include "../objects/ObjectFixture.h"

#include "engine/EngineState.h"
#include "engine/EngineTimers.h"
#include "input/Input.h"
#include "input/KeyNames.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/WindowEvents.h"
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
        // No lesson runs here: an answer finds no response and the run loop steps on to
        // the end of the lesson, which does nothing once the program has ended; so the
        // objects stay for the next case.
        sx::Settings().ProgramEnded = true;
        sx::ResetDragState();
        sx::InstallInput();
        sx::InstallWindowEvents(std::make_unique<sx::LessonWindowInput>());
        sx::BuildVariableTable();
        Unanswered();
        window->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        sx::StopEngineTimers();
        sx::EventTimer().Tag.clear();
        sx::ResetDragState();
        sx::ClearVariableTable();
        ObjectFixture::TearDown();
    }

    std::shared_ptr<sx::HotSpotClass> Spot(int id, int list, int left, int top, int width, int height)
    {
        sx::Engine().CurrentList = static_cast<int16_t>(list);
        auto o = std::make_shared<sx::HotSpotClass>();
        o->ID = id;
        o->ActionName = QStringLiteral("spot%1").arg(id);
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
        o->ActionName = QStringLiteral("piece%1").arg(id);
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

    // The interaction raised since the last look, as "name=value" of SELECTEDNAME and
    // SELECTEDVALUE (empty: none); then the engine waits for the learner again.
    QString Answered()
    {
        const QString name = sx::SystemValue(sx::VarSELECTEDNAME).toText();
        const QString value = sx::SystemValue(sx::VarSELECTEDVALUE).toText();
        const QString seen = name == u"-" ? QString() : name + u'=' + value;
        Unanswered();
        return seen;
    }
    // Marks the variables as unanswered and lets the engine wait for the learner.
    static void Unanswered()
    {
        sx::SetSystemValue(sx::VarSELECTEDNAME, sx::VarValue::Text(QStringLiteral("-")));
        sx::SetSystemValue(sx::VarSELECTEDVALUE, sx::VarValue::Text(QString()));
    }
};

} // namespace inputtest
