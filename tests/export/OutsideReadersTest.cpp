// The scene exports opened by OpenSceneGraph's own tools: osgconv converts them with
// their textures found, osgviewer shows them.
#include "ExportTestSupport.h"
#include "TestModels.h"
#include "project/LodProject.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

using namespace exporttest;

namespace {

// Converts a scene with osgconv, asking it to embed every image it could load: the
// result holds pixel data exactly when the textures were found.
struct Conversion {
    bool converted = false;
    int embeddedImages = 0;
    QString log;
};

Conversion convertWithOsgconv(const QString& scene, const QString& output)
{
    const ToolResult r = runTool("osgconv", {"-O", "WriteImageHint=IncludeData", scene, output});
    Conversion c;
    c.converted = r.exitCode == 0;
    c.embeddedImages = readText(output).count("PixelFormat");
    c.log = r.out + r.err;
    return c;
}

struct ExportCase {
    const char* name;
    std::function<bool(const QString&)> run;
    QStringList sceneFiles; // files that make up the export, main file first
};

std::vector<ExportCase> exportCases()
{
    LodProject& p = LodProject::instance();
    return {
        {"LOD by distance", [&p](const QString& f) { return p.exportLod(f, 0); }, {"tree.osgt"}},
        {"LOD by pixel size", [&p](const QString& f) { return p.exportLod(f, 1); }, {"tree.osgt"}},
        {"PagedLOD", [&p](const QString& f) { return p.exportPagedLod(f, 0); },
         {"tree.osgt", "tree_1.osgt", "tree_2.osgt"}},
        {"impostor", [&p](const QString& f) { return p.exportImpostor(f); }, {"tree.osgt"}},
    };
}

void loadTexturedBoxWithTwoLevels()
{
    LodProject& project = LodProject::instance();
    ASSERT_TRUE(project.loadModel(QString::fromStdString(testmodels::fixture("textured_box.obj"))));
    project.level(0)->manipulator->setDistance(20);
    project.selectLevel(0);
    project.addLevel(0);
    project.level(1)->manipulator->setDistance(60);
    project.level(0)->setPixelSize(300);
    project.level(1)->setPixelSize(50);
}

} // namespace

TEST(OutsideReaders, OsgconvFindsTheTexturesOfEveryExport)
{
    for (const ExportCase& c : exportCases()) {
        SCOPED_TRACE(c.name);
        loadTexturedBoxWithTwoLevels();
        QTemporaryDir dir;
        ASSERT_TRUE(c.run(dir.path() + "/" + c.sceneFiles.front()));
        for (const QString& file : c.sceneFiles) {
            SCOPED_TRACE(file.toStdString());
            const Conversion conversion = convertWithOsgconv(dir.path() + "/" + file, dir.path() + "/converted.osgt");
            ASSERT_TRUE(conversion.converted) << conversion.log.toStdString();
            EXPECT_GE(conversion.embeddedImages, 1) << conversion.log.toStdString();
            EXPECT_FALSE(conversion.log.contains("not found")) << conversion.log.toStdString();
        }
        if (std::string(c.name) == "impostor") {
            EXPECT_TRUE(readText(dir.path() + "/converted.osgt").contains("osgSim::Impostor"));
        }

        // Without the images folder the same conversion has nothing to embed, which
        // shows that the check above looks at the files the export wrote.
        ASSERT_TRUE(QDir(dir.path() + "/tree_images").removeRecursively());
        EXPECT_EQ(convertWithOsgconv(dir.path() + "/" + c.sceneFiles.front(), dir.path() + "/bare.osgt")
                      .embeddedImages,
                  0);
    }
}

TEST(OutsideReaders, OsgviewerShowsEveryExportWithItsTextures)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs an X display (the suite runs under xvfb-run)";
    for (const ExportCase& c : exportCases()) {
        SCOPED_TRACE(c.name);
        loadTexturedBoxWithTwoLevels();
        QTemporaryDir dir;
        const QString scene = dir.path() + "/" + c.sceneFiles.front();
        ASSERT_TRUE(c.run(scene));
        // A virtual X server that has only just started sometimes refuses the first
        // client; that says nothing about the file.
        ToolResult r;
        QString log;
        for (int attempt = 0; attempt < 3; ++attempt) {
            r = runTool("osgviewer", {scene}, 60000, {"OSG_RUN_FRAME_COUNT=5", "LIBGL_ALWAYS_SOFTWARE=1"});
            log = r.out + r.err;
            if (!log.contains("Unable to open display"))
                break;
            QThread::sleep(1);
        }
        if (log.contains("Unable to open display"))
            GTEST_SKIP() << log.toStdString();
        EXPECT_EQ(r.exitCode, 0) << log.toStdString();
        EXPECT_FALSE(log.contains("failed to set up any windows")) << log.toStdString();
        EXPECT_FALSE(log.contains("not found")) << log.toStdString();
        EXPECT_FALSE(log.contains("Could not")) << log.toStdString();
    }
}
