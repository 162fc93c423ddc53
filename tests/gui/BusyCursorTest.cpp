// The wait cursor while a long command works on the GUI thread, and never over the
// box that reports how it ended.
#include "GuiTestSupport.h"

#include "project/LodProject.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include <osg/Notify>

#include <gtest/gtest.h>

namespace {

bool busyCursorUp()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// Notes whether the wait cursor was up when the simplifier announced a geometry.
class CursorAtSimplifierStart : public osg::NotifyHandler {
public:
    void notify(osg::NotifySeverity, const char* message) override
    {
        if (std::string(message).find("++++++++++++++simplifier") != std::string::npos)
            seen.push_back(busyCursorUp());
    }
    std::vector<bool> seen;
};

} // namespace

TEST(BusyCursor, UpWhileSimplifyingAndGoneBeforeTheInfoBox)
{
    newProject(spiderModel());
    ASSERT_TRUE(drawFrames(3));
    stopFrameTimer();
    ScriptedDialogs& dialogs = scriptDialogs();

    osg::ref_ptr<osg::NotifyHandler> previous = osg::getNotifyHandler();
    const osg::NotifySeverity previousLevel = osg::getNotifyLevel();
    osg::ref_ptr<CursorAtSimplifierStart> probe = new CursorAtSimplifierStart;
    osg::setNotifyHandler(probe.get());
    osg::setNotifyLevel(osg::INFO);
    MainWindowProbe::ui(mainWindow()).simplifyButton->click();
    runFramePass();
    runFramePass(); // the work
    osg::setNotifyLevel(previousLevel);
    osg::setNotifyHandler(previous.get());

    ASSERT_FALSE(probe->seen.empty());
    for (bool busy : probe->seen)
        EXPECT_TRUE(busy);
    EXPECT_FALSE(busyCursorUp());
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, "Info");
    EXPECT_FALSE(dialogs.shown[0].underBusyCursor);
}

TEST(BusyCursor, GoneAfterFileCommandsThatWorkOrFail)
{
    newProject(fixture("textured_box.obj"));
    ScriptedDialogs& dialogs = scriptDialogs();
    QTemporaryDir dir;
    const QString project = dir.filePath("box.lodproj");
    const QString missing = dir.filePath("no/such/folder/box.lodproj");
    dialogs.fileAnswers = {project, project, dir.filePath("box_lod.osgt"), missing, missing,
        fixture("not_a_model.obj")};

    mainWindow().OnProjectSave();
    mainWindow().OnProjectLoad();
    mainWindow().OnProjectELOD_Distance();
    mainWindow().OnProjectSave();    // fails: "Error with saving!"
    mainWindow().OnProjectLoad();    // fails: "Could not read a project from ..."
    mainWindow().OnProjectNew();     // fails: "Could not read a model from ..."
    mainWindow().OnToolsPreview();
    EXPECT_FALSE(busyCursorUp());

    int boxes = 0;
    for (const ScriptedDialogs::Shown& shown : dialogs.shown) {
        EXPECT_FALSE(shown.underBusyCursor) << shown.kind.toStdString() << " " << shown.caption.toStdString();
        boxes += shown.kind == "information";
    }
    EXPECT_EQ(boxes, 3);
}
