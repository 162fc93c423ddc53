// Every method on a real model read the way "New project" reads it, and the
// command-line front end on the same file.
#include "TestMeshes.h"

#include "project/LodProject.h"
#include "project/MyVertCount.h"
#include "simplifier/Simplifier.h"

#include <osgDB/ReadFile>

#include <QProcess>

#include <gtest/gtest.h>

#include <set>

namespace {

const char* spider = "/usr/share/assimp/models/OBJ/spider.obj";

class Geometries : public osg::NodeVisitor {
public:
    Geometries() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    void apply(osg::Geode& geode) override
    {
        for (unsigned i = 0; i < geode.getNumDrawables(); ++i)
            if (osg::Geometry* g = geode.getDrawable(i)->asGeometry())
                found.insert(g);
        traverse(geode);
    }
    std::set<osg::Geometry*> found;
};

// Every index in range, no triangle over a repeated vertex; returns the triangle count.
unsigned checkIndexedMesh(osg::Node& node)
{
    Geometries geometries;
    node.accept(geometries);
    unsigned total = 0;
    for (osg::Geometry* g : geometries.found) {
        const unsigned vertices = g->getVertexArray()->getNumElements();
        for (const testmesh::Tri& t : testmesh::triangles(*g)) {
            EXPECT_TRUE(t[0] < vertices && t[1] < vertices && t[2] < vertices);
            EXPECT_TRUE(t[0] != t[1] && t[1] != t[2] && t[0] != t[2]);
            ++total;
        }
    }
    return total;
}

class RealModel : public testing::TestWithParam<int> {};

} // namespace

TEST_P(RealModel, SimplifiesToAValidIndexedMesh)
{
    LodProject& project = LodProject::instance();
    ASSERT_TRUE(project.loadModel(spider));
    LodLevel& level = *project.level(0);
    const int before = level.triangleCount;
    ASSERT_GT(before, 1000);

    // Without protection nothing is barred: the count ends at or below the target.
    // Index 4 runs to 0.0001 of the start, bounded by the pixel size given as error.
    const float maxError = GetParam() == 4 ? 5.0f : FLT_MAX;
    const float mean = level.simplify(GetParam(), 0.5f, maxError, false);
    EXPECT_TRUE(std::isfinite(mean));
    EXPECT_EQ(checkIndexedMesh(*level.workingNode), unsigned(level.triangleCount));
    if (GetParam() != 4) {
        EXPECT_LE(level.triangleCount, before / 2);
    }
    EXPECT_GT(level.triangleCount, 0);

    // With protection the borders of the model's open pieces stay, so the run may end above the target.
    level.undo();
    EXPECT_EQ(level.triangleCount, before);
    level.simplify(GetParam(), 0.5f, maxError, true);
    EXPECT_EQ(checkIndexedMesh(*level.workingNode), unsigned(level.triangleCount));
    EXPECT_LT(level.triangleCount, before);
}

INSTANTIATE_TEST_SUITE_P(Methods, RealModel, testing::Range(0, 6), [](const testing::TestParamInfo<int>& p) {
    return QString(simplifierMethodNames().at(p.param)).replace(' ', '_').toStdString();
});

TEST(SimplifyCommand, WritesTheSimplifiedLevelAndReportsIt)
{
    const QString out = QString::fromStdString(testing::TempDir()) + "/spider_simplified.osgt";
    QProcess cli;
    cli.start(LODPREP_CLI, {"simplify", spider, out, "--method", "QUADRIC_ERROR_METRIC", "--ratio", "0.5"});
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const QStringList lines = QString(cli.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "triangles before: 1368");
    EXPECT_TRUE(lines[1].startsWith("triangles after: "));
    EXPECT_TRUE(lines[2].startsWith("mean error: "));
    EXPECT_TRUE(lines[3].startsWith("milliseconds: "));

    osg::ref_ptr<osg::Node> written = osgDB::readNodeFile(out.toStdString());
    ASSERT_TRUE(written);
    MyVertCount count;
    written->accept(count);
    EXPECT_EQ(QString("triangles after: %1").arg(count.getTotal()), lines[1]);
    EXPECT_LE(count.getTotal(), 1368 / 2);

    for (const QStringList& bad : {QStringList{"simplify", spider, out, "--method", "NOPE", "--ratio", "0.5"},
             QStringList{"simplify", spider, out, "--method", "1", "--ratio", "1.5"},
             QStringList{"simplify", spider, out, "--method", "1"},
             QStringList{"simplify", "/no/such/file.obj", out, "--method", "1", "--ratio", "0.5"}}) {
        QProcess failing;
        failing.start(LODPREP_CLI, bad);
        ASSERT_TRUE(failing.waitForFinished(60000));
        EXPECT_NE(failing.exitCode(), 0);
        EXPECT_EQ(QString(failing.readAllStandardError()).count('\n'), 1) << bad.join(' ').toStdString();
    }
}
