#pragma once
// The display step on the test window: the display's look and redisplay installed, fresh
// display flags, and a lesson folder of the test's own.
#include "objects/ObjectFixture.h"

#include "display/Display.h"
#include "display/Effects.h"
#include "display/LessonRunner.h"
#include "display/Redisplay.h"
#include "objects/PendingFeatures.h"

#include <QTemporaryDir>

namespace objtest {

class DisplayFixture : public ObjectFixture {
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        sx::InstallLook(std::make_unique<sx::DisplayLook>());
        sx::InstallRedisplay(std::make_unique<sx::ScreenRedisplay>());
        sx::DisplayState() = sx::DisplayStateRecord{};
        ASSERT_TRUE(folder.isValid());
        sx::Settings().LessonFolder = folder.path() + u'/';
        window->show();
    }
    void TearDown() override
    {
        sx::InstallRunner(nullptr);
        sx::InstallCover(nullptr);
        ObjectFixture::TearDown();
    }
    // Loads records into the ACTION_LIST and shows every entry.
    void ShowAll(const QString& text)
    {
        Load(sx::ACTION_LIST, text);
        for (int p = 1; p <= sx::ObjectList().Count(); ++p)
            sx::Display_Object(p);
        QCoreApplication::processEvents();
    }
    QTemporaryDir folder;
};

} // namespace objtest
