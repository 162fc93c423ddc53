/*
 * Runs the command-line tool as a child process and checks its exit code, its standard output and
 * error, and the files it writes. For OSG scene outputs it also reads back the LOD node. "auto"
 * converts one model into three levels in every output format; "export-project" writes out a saved
 * project. Malformed commands must fail with a prefixed message on standard error and must leave
 * no files behind.
 */
#include "ExportTestSupport.h"
#include "TestModels.h"
#include "project/LodProject.h"

#include <gtest/gtest.h>

#include <osg/LOD>
#include <osg/PagedLOD>
#include <osgDB/ReadFile>
#include <osgSim/Impostor>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace exporttest;

namespace {

ToolResult runCli(const QStringList& args)
{
    // Runs the executable named by LODPREP_CLI with args and captures its exit code and both
    // output streams.
    return runTool(LODPREP_CLI, args);
}

// The spider OBJ from the assimp test models is the input for the auto runs.
const QString spider = QString::fromStdString(testmodels::assimpModel("OBJ/spider.obj"));

// The printed level lines: triangles and distance of each level.
std::vector<std::pair<int, double>> levelLines(const QString& out)
{
    // Matches "level N: triangles T, distance D" at the start of any line and keeps T and D. For
    // example, "level 1: triangles 1200, distance 35.4" gives (1200, 35.4). N is a single digit.
    std::vector<std::pair<int, double>> levels;
    const QRegularExpression line(R"(^level (\d): triangles (\d+), distance ([\d.e+]+))",
                                  QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        levels.emplace_back(m.captured(2).toInt(), m.captured(3).toDouble());
    }
    return levels;
}

} // namespace

TEST(CliAuto, ConvertsAndExportsInEveryFormat)
{
    struct Case {
        QStringList options;
        QString output;
        QStringList expectedFiles;
    };
    // Each case gives the options, the output name and the files it expects. Paged LOD adds
    // spider_1 to spider_3 beside the main scene; OBJ writes spider_0 to spider_3 plus
    // spider_info.txt.
    const std::vector<Case> cases = {
        {{}, "spider.osgt", {"spider.osgt", "spider_images"}},
        {{"--format", "pagedlod"}, "spider.osgt",
         {"spider.osgt", "spider_1.osgt", "spider_2.osgt", "spider_3.osgt", "spider_images"}},
        {{"--format=obj"}, "spider.obj",
         {"spider_0.obj", "spider_1.obj", "spider_2.obj", "spider_3.obj", "spider_info.txt", "spider_images"}},
        {{"--format", "impostor"}, "spider.osgt", {"spider.osgt", "spider_images"}},
        {{"--pixel-size"}, "spider.osgt", {"spider.osgt", "spider_images"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        QTemporaryDir dir;
        // The arguments run subcommand, input, output, then the case's options.
        const ToolResult r = runCli(QStringList{"auto", spider, dir.path() + "/" + c.output} + c.options);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const auto levels = levelLines(r.out);
        // auto always prints three levels for this model.
        ASSERT_EQ(levels.size(), 3u) << r.out.toStdString();
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_GT(levels[i].first, 0);
            EXPECT_GT(levels[i].second, 0.0);
            if (i > 0) {
                // Triangle counts never rise from one level to the next, and each distance is
                // strictly larger than the one before.
                EXPECT_LE(levels[i].first, levels[i - 1].first);
                EXPECT_GT(levels[i].second, levels[i - 1].second);
            }
        }
        for (const QString& file : c.expectedFiles)
            EXPECT_TRUE(QFileInfo::exists(dir.path() + "/" + file)) << file.toStdString();
        EXPECT_FALSE(QDir(dir.path() + "/spider_images").isEmpty());

        // Only OSG text scenes are read back; the OBJ case is checked by its files alone.
        if (c.output.endsWith(".osgt")) {
            const osg::ref_ptr<osg::Node> back = osgDB::readNodeFile((dir.path() + "/" + c.output).toStdString());
            auto* lod = dynamic_cast<osg::LOD*>(back.get());
            ASSERT_TRUE(lod);
            // Four ranges: the source model plus the three levels.
            ASSERT_EQ(lod->getNumRanges(), 4u);
            // Distances are printed with six significant digits, so the comparisons below allow a
            // relative error of 1e-5.
            const double nearest = levels[0].second; // printed with six digits
            if (c.options.contains("--pixel-size")) {
                // Measured as a view would: the nearer the level, the larger on screen.
                EXPECT_EQ(lod->getRangeMode(), osg::LOD::PIXEL_SIZE_ON_SCREEN);
                // In pixel-size mode the nearer level needs the larger screen size, so the range
                // values fall from child 1 to child 3, and all stay positive.
                EXPECT_GT(lod->getMaxRange(1), lod->getMaxRange(2));
                EXPECT_GT(lod->getMaxRange(2), lod->getMaxRange(3));
                EXPECT_GT(lod->getMaxRange(3), 0.0f);
            } else if (dynamic_cast<osg::PagedLOD*>(lod)) {
                // In a paged LOD, child 3 is the source model's file, shown from 0 up to the first
                // level's distance.
                EXPECT_EQ(lod->getMinRange(3), 0.0f); // the source model's file
                EXPECT_NEAR(lod->getMaxRange(3), nearest, nearest * 1e-5);
            } else {
                // In a plain LOD, child 0 is the source, and child 1, the first level, starts at
                // the nearest distance.
                EXPECT_NEAR(lod->getMinRange(1), nearest, nearest * 1e-5);
            }
        }
    }
}

TEST(CliExportProject, ExportsASavedProject)
{
    // A box project with two levels, at distances 30 and 70.
    makeBoxProject({30, 70});
    QTemporaryDir dir;
    const QString project = dir.path() + "/box.lodproj";
    ASSERT_TRUE(LodProject::instance().saveProject(project));

    const ToolResult r = runCli({"export-project", project, dir.path() + "/box.obj", "--format", "obj"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const auto levels = levelLines(r.out);
    ASSERT_EQ(levels.size(), 2u);
    // Exact equality holds here because 30 and 70 print exactly.
    EXPECT_EQ(levels[0].second, 30.0);
    EXPECT_EQ(levels[1].second, 70.0);
    // Each info line gives a range and its file. The nearest range goes to the highest-numbered
    // file, and the last one ends at FLT_MAX, printed with six digits.
    EXPECT_EQ(readText(dir.path() + "/box_info.txt"),
              "0 - 30     /box_2.obj\n30 - 70     /box_1.obj\n70 - 3.40282e+38     /box_0.obj\n");
    // Images are written to <base>_images as width_height_name: an 8 x 4 wood.png becomes
    // 8_4_wood.png.
    EXPECT_TRUE(QFileInfo(dir.path() + "/box_images/8_4_wood.png").isFile());
}

TEST(CliAuto, BadInputGivesAClearErrorAndNonZeroStatus)
{
    QTemporaryDir dir;
    const QString out = dir.path() + "/out.osgt";
    const QString fixtures = QString::fromStdString(testmodels::fixture(""));
    // Covers missing arguments, an unknown format, an option without its value, an unknown option,
    // and pixel size with OBJ output. It also covers a missing input, an input that is not a
    // model, a missing output folder, an unknown extension, and export-project run on files that
    // are not projects.
    const std::vector<QStringList> cases = {
        {"auto"},
        {"auto", spider},
        {"auto", spider, out, "--format", "fbx"},
        {"auto", spider, out, "--format"},
        {"auto", spider, out, "--frobnicate"},
        {"auto", spider, dir.path() + "/out.obj", "--format", "obj", "--pixel-size"},
        {"auto", fixtures + "missing.obj", out},
        {"auto", fixtures + "not_a_model.obj", out},
        {"auto", spider, dir.path() + "/no/such/folder/out.osgt"},
        {"auto", spider, dir.path() + "/out.no-such-format"},
        {"export-project", fixtures + "textured_box.obj", out},
        {"export-project", fixtures + "broken.osgt", out},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolResult r = runCli(args);
        // A refused run must exit with a positive code, print nothing to standard output, and
        // start its error with the tool's name.
        EXPECT_GT(r.exitCode, 0);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_TRUE(r.err.startsWith("lodprep-cli: ")) << r.err.toStdString();
    }
    // Nothing was left behind by the refused runs.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}
