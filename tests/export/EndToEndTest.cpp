// A real textured model through the whole road: automatic conversion, project save and
// load, and every export, each checked by an outside reader.
#include "ExportTestSupport.h"
#include "TestModels.h"
#include "project/LodProject.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace exporttest;

// LodProject is a single shared instance, so this test replaces whatever earlier tests left in it
// by loading the 3DS model.
TEST(EndToEnd, ThreeDsModelConvertedSavedLoadedAndExported)
{
    LodProject& project = LodProject::instance();
    ASSERT_TRUE(project.loadModel(
        QString::fromStdString(testmodels::assimpModel("3DS/cube_with_diffuse_texture.3DS"))));
    project.autoConvert();
    // Automatic conversion gives this model three levels, and their distances are kept to compare
    // after the reload.
    ASSERT_EQ(project.levelCount(), 3);
    float distances[3];
    for (int i = 0; i < 3; ++i)
        distances[i] = project.level(i)->distance();

    QTemporaryDir dir;
    const QString saved = dir.path() + "/cube.lodproj";
    ASSERT_TRUE(project.saveProject(saved));
    // Saving a project writes its images under images/, in a folder named by size: 512_512_ here.
    EXPECT_TRUE(QFileInfo(dir.path() + "/images/512_512_/test.png").isFile());
    // Replacing the project contents makes sure that loadProject really restores the levels,
    // rather than finding them still in memory.
    project.adoptModel(testmodels::makeBox()); // something else in between
    ASSERT_TRUE(project.loadProject(saved));
    ASSERT_EQ(project.levelCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(project.level(i)->distance(), distances[i]) << i;
    ASSERT_NE(project.sourceTextures().find("test.png"), nullptr);

    ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
    const QString out = dir.path() + "/out/";
    // The second argument picks the range mode: 0 for distance and 1 for pixel size on screen.
    ASSERT_TRUE(project.exportLod(out + "lod.osgt", 0));
    ASSERT_TRUE(project.exportLod(out + "pixels.osgt", 1));
    ASSERT_TRUE(project.exportPagedLod(out + "paged.osgt", 0));
    ASSERT_TRUE(project.exportImpostor(out + "impostor.osgt"));
    ASSERT_TRUE(project.exportObj(out + "cube.obj"));

    // paged_3.osgt is the source model's file of the three-level paged export.
    for (const QString& scene : QStringList{"lod.osgt", "pixels.osgt", "paged.osgt", "paged_3.osgt", "impostor.osgt"}) {
        SCOPED_TRACE(scene.toStdString());
        // osgconv with IncludeData embeds each image it can read, so finding "PixelFormat" in the
        // result shows that the referenced images were found and loaded.
        const ToolResult r = runTool("osgconv", {"-O", "WriteImageHint=IncludeData", out + scene, out + "converted.osgt"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(readText(out + "converted.osgt").contains("PixelFormat")) << (r.out + r.err).toStdString();
    }
    // cube_0 to cube_3 are the source and the three levels; assimp must load each one.
    for (int k = 0; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const QString obj = out + "cube_" + QString::number(k) + ".obj";
        const ToolResult info = runTool("assimp", {"info", obj, "-r"});
        ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
        // Every material file points at the size-prefixed image in cube_images.
        EXPECT_TRUE(readText(out + "cube_" + QString::number(k) + ".mtl").contains("map_Kd cube_images/512_512_test.png"));
    }
    EXPECT_TRUE(QFileInfo(out + "cube_images/512_512_test.png").isFile());
}
