/*
 * Checks saving and loading a project file: a text scene starting with #Ascii, images written
 * beside it under images/ folders and referred to by path, and levels read back in ascending
 * distance. makeBoxProject builds each project with levels at the listed distances. The tests also
 * check that a failed save or load leaves the project in memory as it was, and that image paths
 * from the file are resolved only inside the project's folder. Here the image folder follows the
 * image size: 8_4_ for the 8 by 4 texture, 2_2_ after scaling to 2 by 2.
 */
#include "ExportTestSupport.h"
#include "TestModels.h"
#include "project/LodProject.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace exporttest;

namespace {

// An ASSERT that fails here returns from this helper only; the test goes on.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

const osg::Image* firstImage(MyTextureStore& store, const std::string& name)
{
    const MyTextureStore::EntryList* list = store.find(name);
    // Null when the name is absent or its list is empty, so callers test for null before use.
    return list && !list->empty() ? list->front().image() : nullptr;
}

} // namespace

TEST(ProjectFile, SaveAndLoadKeepLevelsInOrderWithAscendingDistances)
{
    makeBoxProject({80, 30, 50}, 8, 4);
    LodProject& project = LodProject::instance();
    // Level 2 has its own, smaller copy of the texture under the same name.
    project.level(2)->textures.find("wood.png")->front().image()->scaleImage(2, 2, 1);
    const int sourceTriangles = project.triangleCount();

    QTemporaryDir dir;
    const QString path = dir.path() + "/tree.lodproj";
    ASSERT_TRUE(project.saveProject(path));
    // Both sizes of wood.png get a folder of their own, so level 2's smaller copy does not
    // overwrite the source's.
    EXPECT_TRUE(QFileInfo(dir.path() + "/images/8_4_/wood.png").isFile());
    EXPECT_TRUE(QFileInfo(dir.path() + "/images/2_2_/wood.png").isFile());
    const QString text = readText(path);
    EXPECT_TRUE(text.startsWith("#Ascii")) << text.left(40).toStdString();
    EXPECT_TRUE(text.contains("\"/images/8_4_/wood.png\""));
    EXPECT_FALSE(text.contains("PixelFormat")); // images referred to, not embedded
    // Saving must not leave a file of the text format's own suffix beside the project.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/tree.osgt"));
    for (const std::string& name : projectImageNames())
        EXPECT_EQ(name, "wood.png");

    // A second project over it: the loaded one must be the file's, not what is in memory.
    makeBoxProject({5});
    ASSERT_TRUE(project.loadProject(path));
    ASSERT_EQ(project.levelCount(), 3);
    EXPECT_EQ(project.triangleCount(), sourceTriangles);
    EXPECT_TRUE(project.projectOpen());
    EXPECT_TRUE(project.sourceLoaded());
    EXPECT_EQ(project.currentIndex(), 0);
    EXPECT_FALSE(project.sourceSelected());
    // Saved with distances 80, 30, 50, the levels come back sorted as 30, 50, 80, and the level at
    // 80 keeps the 2-wide image.
    const float expected[] = {30, 50, 80};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        LodLevel* lodLevel = project.level(i);
        EXPECT_FLOAT_EQ(lodLevel->distance(), expected[i]);
        ASSERT_EQ(lodLevel->history.size(), 1);
        EXPECT_EQ(lodLevel->history.entry(0).description, "Original Mesh");
        const osg::Image* image = firstImage(lodLevel->textures, "wood.png");
        ASSERT_TRUE(image && image->data());
        EXPECT_EQ(image->s(), i == 2 ? 2 : 8);
    }
    const osg::Image* sourceImage = firstImage(project.sourceTextures(), "wood.png");
    ASSERT_TRUE(sourceImage && sourceImage->data());
    EXPECT_EQ(sourceImage->s(), 8);
    for (const std::string& name : projectImageNames())
        EXPECT_EQ(name, "wood.png");
}

TEST(ProjectFile, SavingReplacesOnlyTheChosenFile)
{
    makeBoxProject({20, 40});
    LodProject& project = LodProject::instance();
    QTemporaryDir dir;
    const QString path = dir.path() + "/tree.lodproj";
    writeFile(path, "an older project");
    // A file under the name the text format would suggest is someone else's.
    writeFile(dir.path() + "/tree.osgt", "another scene");

    ASSERT_TRUE(project.saveProject(path));
    EXPECT_EQ(readText(dir.path() + "/tree.osgt"), "another scene");
    EXPECT_TRUE(readText(path).startsWith("#Ascii"));
    ASSERT_TRUE(project.loadProject(path));
    EXPECT_EQ(project.levelCount(), 2);
    EXPECT_EQ(readText(dir.path() + "/tree.osgt"), "another scene");
    EXPECT_TRUE(readText(path).startsWith("#Ascii"));
    // Files only: the project and the other scene's file, so the count is 2; the images folder is
    // a directory and is not listed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no temporary left

    // A save that cannot be written leaves the project and its image names as they were.
    const auto folders = [&project] {
        std::vector<std::string> all;
        for (MyTextureStore* store : project.exportStores())
            for (const auto& [key, list] : store->entries())
                for (const TextureEntry& entry : list)
                    all.push_back(entry.folder);
        return all;
    };
    // foldersBefore holds the folder of every texture entry in every export store, to show that a
    // failed save does not change them.
    const std::vector<std::string> foldersBefore = folders();
    const osg::Node* source = project.sourceModel();
    // The target's folder does not exist, so the write fails.
    EXPECT_FALSE(project.saveProject(dir.path() + "/missing/tree.lodproj"));
    EXPECT_EQ(project.sourceModel(), source);
    EXPECT_EQ(project.levelCount(), 2);
    for (const std::string& name : projectImageNames())
        EXPECT_EQ(name, "wood.png");
    EXPECT_EQ(folders(), foldersBefore);
}

TEST(ProjectFile, AFileThatDoesNotLoadLeavesTheProjectAsItWas)
{
    QTemporaryDir dir;
    // A scene whose top node has the source model alone.
    makeBoxProject({});
    LodProject& project = LodProject::instance();
    const QString sourceOnly = dir.path() + "/source_only.lodproj";
    ASSERT_TRUE(project.saveProject(sourceOnly));
    const QString plainModel = dir.path() + "/plain.lodproj";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(testmodels::fixture("broken.osgt")), dir.path() + "/broken.lodproj"));
    writeFile(plainModel, "#Ascii Scene {\n  osg::Geode {\n    UniqueID 1\n  }\n}\n");

    makeBoxProject({30, 60});
    const osg::Node* source = project.sourceModel();
    LodLevel* first = project.level(0);
    // A source-only scene, a plain model, a broken file, a missing file and a folder: none may
    // load, and the same level object must stay at index 0.
    for (const QString& name : {sourceOnly, plainModel, dir.path() + "/broken.lodproj", dir.path() + "/missing.lodproj",
                                dir.path()}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(project.loadProject(name));
        EXPECT_EQ(project.sourceModel(), source);
        ASSERT_EQ(project.levelCount(), 2);
        EXPECT_EQ(project.level(0), first);
        EXPECT_NE(project.sourceTextures().find("wood.png"), nullptr);
    }
}

TEST(ProjectFile, ImageNamesAreLookedUpInsideTheProjectFolderOnly)
{
    makeBoxProject({25});
    LodProject& project = LodProject::instance();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("project"));
    const QString path = dir.path() + "/project/tree.lodproj";
    ASSERT_TRUE(project.saveProject(path));
    const QString text = readText(path);

    // The same file with its image names pointing out of its folder, once by climbing
    // out and once by an absolute path, both to images that exist there.
    const QString outside = dir.path() + "/project/images/8_4_/wood.png";
    // Both loads succeed, yet neither store gets the image, since names that lead outside the
    // file's folder are not followed.
    const QStringList names = {"/../project/images/8_4_/wood.png", outside};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir other;
        QString changed = text;
        changed.replace("\"/images/8_4_/wood.png\"", "\"" + name + "\"");
        // Guards the replacement: if the saved text wrote the name differently, the test would
        // prove nothing.
        ASSERT_NE(changed, text);
        writeFile(other.path() + "/tree.lodproj", changed.toUtf8());
        ASSERT_TRUE(project.loadProject(other.path() + "/tree.lodproj"));
        EXPECT_TRUE(project.sourceTextures().empty());
        EXPECT_TRUE(project.level(0)->textures.empty());
    }

    // Copied with its images folder, the project finds them wherever it is.
    QTemporaryDir moved;
    // The moved copy keeps the relative name, which resolves against its new folder.
    ASSERT_TRUE(QFile::copy(path, moved.path() + "/tree.lodproj"));
    ASSERT_TRUE(QDir(moved.path()).mkpath("images/8_4_"));
    ASSERT_TRUE(QFile::copy(outside, moved.path() + "/images/8_4_/wood.png"));
    ASSERT_TRUE(project.loadProject(moved.path() + "/tree.lodproj"));
    EXPECT_NE(project.sourceTextures().find("wood.png"), nullptr);
}
