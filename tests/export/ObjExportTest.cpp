/*
 * Checks the OBJ export of LodProject from three sides: the info file and numbered per-level files
 * it writes, what the assimp command-line tool reads back from those files, and what is left on
 * disk when the export fails. readWithAssimp runs "assimp info" and "assimp dump" on a file and
 * parses their text into an AssimpFigures. The second test compares these figures for the source
 * OBJ and each exported level, then reloads one export through the project's own loader. Each test
 * sets up the LodProject singleton with makeBoxProject or loadModel before exporting.
 */
#include "ExportTestSupport.h"
#include "TestModels.h"
#include "project/LodProject.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace exporttest;

namespace {

// Filled by readWithAssimp. read turns true only when "assimp info" exits with 0. minimum and
// maximum stay the zero vector when their line is not found in the output.
struct AssimpFigures {
    bool read = false;
    int triangles = 0; // faces of the meshes made of triangles
    osg::Vec3 minimum, maximum;
    QStringList textures; // diffuse texture names in the materials
};

osg::Vec3 parsePoint(const QString& text, const QString& label)
{
    // Matches the label, whitespace and three space-separated numbers in parentheses. For example
    // "Minimum point (-1 0.5 2e+00)" gives Vec3(-1, 0.5, 2).
    const QRegularExpression pattern(label + R"(\s+\(([-\d.e+]+) ([-\d.e+]+) ([-\d.e+]+)\))");
    const QRegularExpressionMatch m = pattern.match(text);
    // Without a match the default osg::Vec3, which is zero, is returned.
    return m.hasMatch() ? osg::Vec3(m.captured(1).toFloat(), m.captured(2).toFloat(), m.captured(3).toFloat())
                        : osg::Vec3();
}

// What another program's OBJ reader makes of a file.
AssimpFigures readWithAssimp(const QString& objPath)
{
    AssimpFigures figures;
    const ToolResult info = runTool("assimp", {"info", objPath, "-r"});
    if (info.exitCode != 0)
        return figures;
    // Raw import: no clean-up steps that would drop or merge faces.
    figures.read = true;
    // Each mesh line of the info output has the form "[a / b / n | triangle]", and n is summed.
    // Two meshes with 12 and 8 give 20. Meshes of any other primitive kind do not match and are
    // not counted.
    const QRegularExpression mesh(R"(\[\d+ / \d+ / (\d+) \| triangle\])");
    for (auto it = mesh.globalMatch(info.out); it.hasNext();)
        figures.triangles += it.next().captured(1).toInt();
    figures.minimum = parsePoint(info.out, "Minimum point");
    figures.maximum = parsePoint(info.out, "Maximum point");

    // The dump goes into a temporary folder that is removed when dumpDir leaves scope at return.
    QTemporaryDir dumpDir;
    const QString dump = dumpDir.path() + "/dump.assxml";
    // A failed dump leaves textures empty while read stays true.
    if (runTool("assimp", {"dump", objPath, dump}).exitCode == 0) {
        // Captures the quoted value that follows the opening of an element whose key is
        // "$tex.file".
        const QRegularExpression texture(R"re(key="\$tex\.file"[^>]*>\s*"([^"]*)")re");
        for (auto it = texture.globalMatch(readText(dump)); it.hasNext();)
            figures.textures << it.next().captured(1);
    }
    return figures;
}

// Compares axis by axis, so a failure names the axis that differs.
void expectNear(const osg::Vec3& a, const osg::Vec3& b, float tolerance)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "axis " << i;
}

} // namespace

// For n distances the project has n+1 levels. The files are numbered so that the highest number
// covers the interval starting at 0, and tree_0 runs up to the largest float, 3.40282e+38. With
// {50}, tree_1 covers 0 to 50 and tree_0 covers 50 and beyond.
TEST(ExportObj, InfoFileListsTheIntervalsInChildOrder)
{
    struct Case {
        std::vector<float> distances;
        QString info;
    };
    const std::vector<Case> cases = {
        {{50}, "0 - 50     /tree_1.obj\n50 - 3.40282e+38     /tree_0.obj\n"},
        {{12.5f, 2e6f},
         "0 - 12.5     /tree_2.obj\n12.5 - 2e+06     /tree_1.obj\n2e+06 - 3.40282e+38     /tree_0.obj\n"},
        // Out of order: the intervals still ascend, the numbers follow the level order.
        {{80, 30}, "0 - 30     /tree_2.obj\n30 - 80     /tree_1.obj\n80 - 3.40282e+38     /tree_0.obj\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info.toStdString());
        // The project is rebuilt for each case, so each case starts from its own levels.
        makeBoxProject(c.distances);
        QTemporaryDir dir;
        // An older, longer info file is replaced, not overwritten from its start.
        QFile old(dir.path() + "/tree_info.txt");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(500, 'x'));
        old.close();

        ASSERT_TRUE(LodProject::instance().exportObj(dir.path() + "/tree.obj"));
        EXPECT_EQ(readText(dir.path() + "/tree_info.txt"), c.info);
        // Uses <= because there is one file per level, which is one more than the number of
        // distances.
        for (std::size_t k = 0; k <= c.distances.size(); ++k)
            EXPECT_TRUE(QFileInfo(dir.path() + "/tree_" + QString::number(k) + ".obj").isFile()) << k;
        // Only the numbered files are written, never the chosen name itself.
        EXPECT_FALSE(QFileInfo::exists(dir.path() + "/tree.obj"));
        // The texture is copied into an images folder named after the export. The names of the
        // project's own images stay unchanged.
        EXPECT_TRUE(QFileInfo(dir.path() + "/tree_images/8_4_wood.png").isFile());
        for (const std::string& name : projectImageNames())
            EXPECT_EQ(name, "wood.png");
        // No staging folder is left behind.
        EXPECT_TRUE(QDir(dir.path()).entryList({".tree*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
    }
}

// The spider model gets a looser tolerance than the small textured box.
TEST(ExportObj, OtherReadersFindTheGeometryTexturesAndOrientation)
{
    struct Case {
        const char* model;
        float tolerance;
    };
    for (const Case& c : {Case{"textured_box", 1e-5f}, Case{"spider", 1e-3f}}) {
        SCOPED_TRACE(c.model);
        const std::string source = std::string(c.model) == "spider"
            ? testmodels::assimpModel("OBJ/spider.obj")
            : testmodels::fixture("textured_box.obj");
        LodProject& project = LodProject::instance();
        ASSERT_TRUE(project.loadModel(QString::fromStdString(source)));
        // The level's manipulator distance is set to 40 before the export.
        project.level(0)->manipulator->setDistance(40);
        const osg::BoundingSphere sourceBound = project.sourceModel()->getBound();
        const int sourceTriangles = project.triangleCount();
        ASSERT_GT(sourceTriangles, 0);

        QTemporaryDir dir;
        ASSERT_TRUE(project.exportObj(dir.path() + "/model.obj"));
        // The source file is read by assimp too, so both sides are measured by the same reader.
        const AssimpFigures original = readWithAssimp(QString::fromStdString(source));
        ASSERT_TRUE(original.read);
        for (int k : {0, 1}) {
            SCOPED_TRACE(k);
            const QString obj = dir.path() + "/model_" + QString::number(k) + ".obj";
            const AssimpFigures exported = readWithAssimp(obj);
            ASSERT_TRUE(exported.read);
            // With one level, model_1 holds the full source triangles and model_0 holds level 0 as
            // it is displayed.
            EXPECT_EQ(exported.triangles, k == 1 ? sourceTriangles : project.level(0)->displayTriangleCount());
            // Stands as the source OBJ stood, for the other reader...
            expectNear(exported.minimum, original.minimum, c.tolerance);
            expectNear(exported.maximum, original.maximum, c.tolerance);
            // ...and its textures are found beside it.
            ASSERT_FALSE(exported.textures.isEmpty());
            for (const QString& texture : exported.textures)
                EXPECT_TRUE(QFileInfo(dir.path() + "/" + texture).isFile()) << texture.toStdString();
        }

        // Read back by our own reader it has the source model's place and size.
        ASSERT_TRUE(project.loadModel(dir.path() + "/model_1.obj"));
        const osg::BoundingSphere backBound = project.sourceModel()->getBound();
        expectNear(backBound.center(), sourceBound.center(), c.tolerance);
        EXPECT_NEAR(backBound.radius(), sourceBound.radius(), c.tolerance);
        EXPECT_FALSE(project.sourceTextures().empty());
    }
}

// Distances {30, 80} give three levels, tree_0 to tree_2. tree.obj and tree_0.obj already exist
// with known content before the export runs.
TEST(ExportObj, AFailedWriteLeavesNoFileOfTheExportAndKeepsOlderFiles)
{
    makeBoxProject({30, 80});
    QTemporaryDir dir;
    // The QFile closes when the lambda returns, so the content is on disk before the export runs.
    const auto writeFile = [](const QString& path, const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    writeFile(dir.path() + "/tree.obj", "chosen");
    writeFile(dir.path() + "/tree_0.obj", "older");
    // A folder where the export wants tree_1.obj: that file cannot be written.
    ASSERT_TRUE(QDir(dir.path()).mkdir("tree_1.obj"));

    // The export reports failure. After it, the earlier files keep their text, the blocking folder
    // stays, and no tree_2.obj, .mtl file or hidden ".tree" staging entry remains.
    EXPECT_FALSE(LodProject::instance().exportObj(dir.path() + "/tree.obj"));
    EXPECT_EQ(readText(dir.path() + "/tree.obj"), "chosen");
    EXPECT_EQ(readText(dir.path() + "/tree_0.obj"), "older");
    EXPECT_TRUE(QFileInfo(dir.path() + "/tree_1.obj").isDir());
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/tree_2.obj"));
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.mtl"}).isEmpty());
    // The test expects tree_info.txt to be present after the failed export.
    EXPECT_TRUE(QFileInfo(dir.path() + "/tree_info.txt").isFile());
    EXPECT_TRUE(QDir(dir.path()).entryList({".tree*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
    for (const std::string& name : projectImageNames())
        EXPECT_EQ(name, "wood.png");

    // Into a folder that does not exist nothing can be written.
    EXPECT_FALSE(LodProject::instance().exportObj(dir.path() + "/missing/tree.obj"));
}
