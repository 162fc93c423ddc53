/*
 * Tests LodProject's exports on the shared project set up by makeBoxProject. buildLodNode is
 * checked for its ranges in distance and pixel-size modes. exportLod, exportPagedLod and
 * exportImpostor are checked for writing images beside the scene as
 * <base>_images/<width>_<height>_<name> while the in-memory names stay bare. Further tests cover
 * what failed or empty exports leave behind, pixel data kept after upload, and images coming back
 * the right way up. Each written scene is read back with osgDB and inspected.
 */
#include "ExportTestSupport.h"
#include "TestModels.h"
#include "project/LodProject.h"

#include <gtest/gtest.h>

#include <osg/PagedLOD>
#include <osgDB/ReadFile>
#include <osgSim/Impostor>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cfloat>

using namespace exporttest;

namespace {

// Mode 0 is distance and mode 1 is pixel size. The expected pairs give one (min, max) range per
// LOD child, with the source model first.
struct RangeCase {
    const char* name;
    int mode;
    std::vector<float> distances;
    std::vector<float> pixelSizes;
    std::vector<std::pair<float, float>> expected; // child 0 (source) first
};

std::vector<RangeCase> rangeCases()
{
    // Ranges come from the sorted values: distances {80, 30} give 0-30, 30-80 and 80-FLT_MAX. In
    // pixel mode, {200, 40} give the source 200 and up, then 40-200 and 0-40. A zero pixel size
    // sorts below the others and leaves a 0-0 range, which is never shown.
    return {
        {"one level at 50", 0, {50}, {0}, {{0, 50}, {50, FLT_MAX}}},
        {"distances out of order", 0, {80, 30}, {0, 0}, {{0, 30}, {30, 80}, {80, FLT_MAX}}},
        {"pixel sizes", 1, {10, 20}, {200, 40}, {{200, FLT_MAX}, {40, 200}, {0, 40}}},
        {"pixel size of a never-current level last", 1, {10, 20}, {200, 0},
         {{200, FLT_MAX}, {0, 200}, {0, 0}}},
        {"pixel size of a never-current level first", 1, {10, 20}, {0, 200},
         {{200, FLT_MAX}, {0, 200}, {0, 0}}},
        {"pixel mode ignores distances", 1, {80, 30}, {40, 200}, {{200, FLT_MAX}, {40, 200}, {0, 40}}},
    };
}

} // namespace

TEST(BuildLodNode, RangesComeFromTheSortedLevelValues)
{
    for (const RangeCase& c : rangeCases()) {
        SCOPED_TRACE(c.name);
        makeBoxProject(c.distances);
        LodProject& project = LodProject::instance();
        for (std::size_t i = 0; i < c.pixelSizes.size(); ++i)
            project.level(static_cast<int>(i))->setPixelSize(c.pixelSizes[i]);

        // The node is built in memory, so children and ranges can be compared with the project's
        // own nodes.
        const osg::ref_ptr<osg::LOD> lod = project.buildLodNode(c.mode);
        ASSERT_TRUE(lod);
        EXPECT_EQ(lod->getRangeMode(),
                  c.mode == 1 ? osg::LOD::PIXEL_SIZE_ON_SCREEN : osg::LOD::DISTANCE_FROM_EYE_POINT);
        EXPECT_EQ(lod->getCenterMode(), osg::LOD::USE_BOUNDING_SPHERE_CENTER);
        ASSERT_EQ(lod->getNumChildren(), c.expected.size());
        ASSERT_EQ(lod->getNumRanges(), c.expected.size());
        // Child 0 is the source model, and child k is the display node of level k - 1.
        EXPECT_EQ(lod->getChild(0), project.sourceModel());
        for (unsigned int k = 0; k < c.expected.size(); ++k) {
            if (k > 0) {
                EXPECT_EQ(lod->getChild(k), project.level(static_cast<int>(k) - 1)->displayNode());
            }
            EXPECT_EQ(lod->getMinRange(k), c.expected[k].first) << "child " << k;
            EXPECT_EQ(lod->getMaxRange(k), c.expected[k].second) << "child " << k;
        }
    }
}

TEST(ExportLod, WritesImagesBySizeTagAndRefersToThemByName)
{
    // Two levels at 30 and 80, with an 8 x 4 texture.
    makeBoxProject({30, 80}, 8, 4);
    LodProject& project = LodProject::instance();
    // A level with its own, smaller copy of the texture under the same name.
    osg::Image* levelImage = project.level(1)->textures.entries().begin()->second.front().image();
    levelImage->scaleImage(2, 2, 1);

    QTemporaryDir dir;
    // The images folder takes the base name up to its first dot: "tree.high.osgt" writes
    // tree_images.
    const QString path = dir.path() + "/tree.high.osgt";
    ASSERT_TRUE(project.exportLod(path, 0));

    EXPECT_TRUE(QFileInfo(dir.path() + "/tree_images/8_4_wood.png").isFile());
    EXPECT_TRUE(QFileInfo(dir.path() + "/tree_images/2_2_wood.png").isFile());
    const QString text = readText(path);
    EXPECT_TRUE(text.contains("\"tree_images/8_4_wood.png\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"tree_images/2_2_wood.png\""));
    // Referred to, not embedded: an inline image carries its pixel format and data.
    EXPECT_FALSE(text.contains("PixelFormat"));
    // After the export, the names in memory are still the bare "wood.png".
    for (const std::string& name : projectImageNames())
        EXPECT_EQ(name, "wood.png");

    const osg::ref_ptr<osg::Node> back = osgDB::readNodeFile(path.toStdString());
    auto* lod = dynamic_cast<osg::LOD*>(back.get());
    ASSERT_TRUE(lod);
    ASSERT_EQ(lod->getNumChildren(), 3u);
    // Child 1 is level 0, shown from 30 to 80.
    EXPECT_EQ(lod->getMaxRange(1), 80.0f);
    // The images come back from the written files, each child with its own size.
    for (unsigned int k : {0u, 2u}) {
        MyTextureStore found;
        lod->getChild(k)->accept(found);
        const MyTextureStore::EntryList* list = found.find(k == 0 ? "8_4_wood.png" : "2_2_wood.png");
        ASSERT_TRUE(list) << "child " << k;
        // Non-null pixel data shows that the image was loaded from the written file.
        ASSERT_TRUE(list->front().image()->data());
        EXPECT_EQ(list->front().image()->s(), k == 0 ? 8 : 2);
    }
}

TEST(ExportLod, FailedWriteLeavesNamesBareAndReportsFalse)
{
    makeBoxProject({50});
    QTemporaryDir dir;
    // A missing folder and an unknown extension both make the export report false.
    EXPECT_FALSE(LodProject::instance().exportLod(dir.path() + "/missing/tree.osgt", 0));
    EXPECT_FALSE(LodProject::instance().exportLod(dir.path() + "/tree.no-such-format", 0));
    for (const std::string& name : projectImageNames())
        EXPECT_EQ(name, "wood.png");
    // Even after the failures, no source texture entry keeps an images folder.
    for (const auto& [key, list] : LodProject::instance().sourceTextures().entries())
        for (const TextureEntry& entry : list)
            EXPECT_EQ(entry.folder, "");
}

TEST(ExportPagedLod, NumbersChildFilesFromTheCoarsestLevel)
{
    struct Case {
        std::vector<float> distances;
        QStringList files;
    };
    // Child files are numbered from the coarsest level upward: one level gives tree_1, three
    // levels give tree_1 to tree_3, and no tree_0 is written.
    const std::vector<Case> cases = {
        {{50}, {"tree_1.osgt"}},
        {{30, 50, 80}, {"tree_3.osgt", "tree_2.osgt", "tree_1.osgt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distances.size());
        makeBoxProject(c.distances);
        LodProject& project = LodProject::instance();
        const int n = project.levelCount();
        // The last, coarsest level gets a 2 x 2 texture, which tells its inline child apart from
        // the source file.
        project.level(n - 1)->textures.entries().begin()->second.front().image()->scaleImage(2, 2, 1);

        QTemporaryDir dir;
        const QString path = dir.path() + "/tree.osgt";
        ASSERT_TRUE(project.exportPagedLod(path, 0));
        QStringList expected = c.files;
        expected << "tree.osgt";
        expected.sort();
        EXPECT_EQ(QDir(dir.path()).entryList({"*.osgt"}, QDir::Files, QDir::Name), expected);
        EXPECT_FALSE(QFileInfo::exists(dir.path() + "/tree_0.osgt"));

        const osg::ref_ptr<osg::Node> back = osgDB::readNodeFile(path.toStdString());
        auto* paged = dynamic_cast<osg::PagedLOD*>(back.get());
        ASSERT_TRUE(paged);
        ASSERT_EQ(paged->getNumChildren(), 1u); // the coarsest level, inline
        // One file name and one range per child slot: n levels plus the source.
        ASSERT_EQ(paged->getNumFileNames(), static_cast<unsigned int>(n + 1));
        ASSERT_EQ(paged->getNumRanges(), static_cast<unsigned int>(n + 1));
        // Slot k refers to tree_k.osgt for every k from 1 to n.
        for (int k = 1; k <= n; ++k)
            EXPECT_EQ(paged->getFileName(k), "tree_" + std::to_string(k) + ".osgt");
        // The source sits in slot n, from 0 to the first distance; the coarsest level sits in slot
        // 0, from the last distance to FLT_MAX.
        EXPECT_EQ(paged->getMinRange(n), 0.0f);              // source nearest
        EXPECT_EQ(paged->getMaxRange(n), c.distances.front());
        EXPECT_EQ(paged->getMinRange(0), c.distances.back()); // coarsest farthest
        EXPECT_EQ(paged->getMaxRange(0), FLT_MAX);
        for (const std::string& name : projectImageNames())
            EXPECT_EQ(name, "wood.png");

        // The source file really holds the source model, the inline child the last level.
        const osg::ref_ptr<osg::Node> sourceBack
            = osgDB::readNodeFile((dir.path() + "/tree_" + QString::number(n) + ".osgt").toStdString());
        ASSERT_TRUE(sourceBack);
        EXPECT_TRUE(readText(dir.path() + "/tree_" + QString::number(n) + ".osgt").contains("tree_images/8_4_wood.png"));
        EXPECT_TRUE(readText(path).contains("tree_images/2_2_wood.png"));
    }
}

TEST(ExportPagedLod, WithoutLevelsNothingIsWritten)
{
    // With no levels, the paged export fails and writes nothing at all.
    makeBoxProject({});
    QTemporaryDir dir;
    EXPECT_FALSE(LodProject::instance().exportPagedLod(dir.path() + "/tree.osgt", 0));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(ExportImpostor, TakesTheDistanceRangesAndTheFarthestDistanceAsThreshold)
{
    // The pixel sizes are set but must not matter, because the impostor export uses distances.
    makeBoxProject({80, 30});
    LodProject& project = LodProject::instance();
    project.level(0)->setPixelSize(5);
    project.level(1)->setPixelSize(500);
    QTemporaryDir dir;
    const QString path = dir.path() + "/tree.osgt";
    ASSERT_TRUE(project.exportImpostor(path));
    const osg::ref_ptr<osg::Node> back = osgDB::readNodeFile(path.toStdString());
    auto* impostor = dynamic_cast<osgSim::Impostor*>(back.get());
    ASSERT_TRUE(impostor);
    ASSERT_EQ(impostor->getNumChildren(), 3u);
    EXPECT_EQ(impostor->getRangeMode(), osg::LOD::DISTANCE_FROM_EYE_POINT);
    // The threshold is the farthest distance, 80, and the ranges follow the sorted distances 30
    // and 80.
    EXPECT_EQ(impostor->getImpostorThreshold(), 80.0f);
    EXPECT_EQ(impostor->getMaxRange(0), 30.0f);
    EXPECT_EQ(impostor->getMinRange(1), 30.0f);
    EXPECT_EQ(impostor->getMaxRange(1), 80.0f);
    EXPECT_EQ(impostor->getMaxRange(2), FLT_MAX);
    EXPECT_TRUE(QFileInfo(dir.path() + "/tree_images/8_4_wood.png").isFile());
    EXPECT_FALSE(readText(path).contains("PixelFormat"));
}

TEST(ExportLod, EveryNativeFormatRefersToTheImagesInsteadOfEmbeddingThem)
{
    // A 256 x 256 image is 192 KiB of pixels: a scene file that embeds it cannot be small.
    makeBoxProject({40}, 256, 256);
    // Each native OSG format in turn.
    for (const char* extension : {"osgt", "osgb", "osg", "ive"}) {
        SCOPED_TRACE(extension);
        QTemporaryDir dir;
        const QString path = dir.path() + "/tree." + extension;
        ASSERT_TRUE(LodProject::instance().exportLod(path, 0));
        // The limit sits far below the 192 KiB of pixels, so a file this small cannot hold the
        // image.
        EXPECT_LT(QFileInfo(path).size(), 40 * 1024);
        const osg::ref_ptr<osg::Node> back = osgDB::readNodeFile(path.toStdString());
        ASSERT_TRUE(back);
        MyTextureStore found;
        back->accept(found);
        const MyTextureStore::EntryList* list = found.find("256_256_wood.png");
        ASSERT_TRUE(list);
        // Two entries share this name, and both refer to the images folder by its relative path.
        EXPECT_EQ(list->size(), 2u);
        EXPECT_EQ(list->front().folder, "tree_images/");
        EXPECT_TRUE(list->front().image()->data());
    }
}

TEST(TextureStore, KeepsPixelDataAfterUpload)
{
    // The loader's optimiser asks textures to drop their images once drawn; the views
    // draw long before an export writes the images.
    LodProject& project = LodProject::instance();
    ASSERT_TRUE(project.loadModel(QString::fromStdString(testmodels::fixture("textured_box.obj"))));
    // Every export store is checked, and every texture must keep its image after it has been
    // applied.
    for (MyTextureStore* store : project.exportStores())
        for (const auto& [name, list] : store->entries())
            for (const TextureEntry& entry : list)
                EXPECT_FALSE(entry.texture->getUnRefImageDataAfterApply()) << name;
}

TEST(ExportLod, ImagesComeBackTheWayUpTheyWere)
{
    // Rows of distinct values, so that a flip shows; DDS is the format whose writer flips.
    for (const char* name : {"wood.dds", "wood.png", "wood.tga"}) {
        SCOPED_TRACE(name);
        makeBoxProject({40}, 8, 4);
        LodProject& project = LodProject::instance();
        for (MyTextureStore* store : project.exportStores())
            for (auto& [key, list] : store->entries())
                for (TextureEntry& entry : list) {
                    osg::Image* image = entry.image();
                    for (int t = 0; t < image->t(); ++t)
                        for (int s = 0; s < image->s(); ++s)
                            image->data(s, t)[0] = static_cast<unsigned char>(40 * t);
                    image->setFileName(name);
                    // The image and the entry both get the new name, so the file is written with
                    // that extension.
                    entry.fileName = name;
                }
        QTemporaryDir dir;
        ASSERT_TRUE(project.exportLod(dir.path() + "/tree.osgt", 0));
        const osg::ref_ptr<osg::Image> back
            = osgDB::readImageFile((dir.path() + "/tree_images/8_4_" + name).toStdString());
        ASSERT_TRUE(back);
        // Row 0 still holds 0 and row 3 still holds 120, so the image was not flipped on the way
        // out or back.
        EXPECT_EQ(back->data(0, 0)[0], 0);
        EXPECT_EQ(back->data(0, 3)[0], 120);
    }
}
