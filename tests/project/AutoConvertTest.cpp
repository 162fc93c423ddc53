/*
 * Checks that autoConvert turns the source model into three levels whose distances come from the
 * bounding radius and the error each level's simplification reports, and that buildLodNode exports
 * matching ranges. Every test uses the one LodProject instance and first adopts a model into it,
 * replacing what an earlier test left. makeSphere and wrap build the geometry in memory through
 * testmodels::makeGeometry, so these tests read no files.
 */
#include "TestModels.h"
#include "project/LodProject.h"

#include <gtest/gtest.h>

#include <osg/Geode>

#include <cfloat>
#include <cmath>

namespace {

// A closed latitude-longitude sphere: enough triangles for every ratio to bite.
osg::ref_ptr<osg::Geode> makeSphere(float radius, int rings, int segments)
{
    // Vertex 0 is the north pole, then rings - 1 rings of segments vertices each, then the south
    // pole; for 16 rings and 32 segments that is 1 + 15 x 32 + 1 = 482 vertices.
    std::vector<osg::Vec3> vertices{{0, 0, radius}};
    for (int r = 1; r < rings; ++r) {
        const double theta = osg::PI * r / rings;
        for (int s = 0; s < segments; ++s) {
            const double phi = 2 * osg::PI * s / segments;
            vertices.emplace_back(radius * std::sin(theta) * std::cos(phi),
                                  radius * std::sin(theta) * std::sin(phi), radius * std::cos(theta));
        }
    }
    vertices.emplace_back(0, 0, -radius);
    const unsigned int south = static_cast<unsigned int>(vertices.size() - 1);
    // Ring r, segment s maps to 1 + (r - 1) x segments + s, and s wraps, so segment 32 of ring 1
    // is vertex 1 again and the last quad closes the seam.
    const auto at = [segments](int ring, int s) { return 1u + unsigned((ring - 1) * segments + (s % segments)); };
    std::vector<unsigned int> triangles;
    // Each segment yields one triangle at each pole and two per band between rings, 2 x (rings -
    // 1) in all: 30 per segment and 960 for 32 segments.
    for (int s = 0; s < segments; ++s) {
        triangles.insert(triangles.end(), {0u, at(1, s), at(1, s + 1)});
        for (int r = 1; r < rings - 1; ++r)
            triangles.insert(triangles.end(), {at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s), at(r + 1, s + 1),
                                               at(r, s + 1)});
        triangles.insert(triangles.end(), {at(rings - 1, s), south, at(rings - 1, s + 1)});
    }
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(testmodels::makeGeometry(vertices, GL_TRIANGLES, triangles));
    return geode;
}

osg::ref_ptr<osg::Geode> wrap(osg::ref_ptr<osg::Geometry> geometry)
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geometry);
    return geode;
}

} // namespace

TEST(AutoConvert, DistancesFollowTheRadiusWhenNothingCanBeSimplified)
{
    // A segment 20 long has a bounding sphere of radius 10 and no triangles, so the
    // simplifier reports no error: the distances are 2.5^j x base with base = 15 x sqrt(2).
    LodProject& project = LodProject::instance();
    project.adoptModel(wrap(testmodels::makeGeometry({{-10, 0, 0}, {10, 0, 0}}, GL_LINES, {0, 1})));
    ASSERT_FLOAT_EQ(project.sourceModel()->getBound().radius(), 10.0f);

    project.autoConvert();
    ASSERT_EQ(project.levelCount(), 3);
    // 15 x sqrt(2) = 21.2132, rounded; the 1e-3 tolerance absorbs the rounding even at 15.625 x
    // base.
    const double base = 21.2132;
    const double expected[] = {2.5 * base, 6.25 * base, 15.625 * base}; // 53.033, 132.583, 331.456
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(project.level(i)->distance(), expected[i], 1e-3) << i;
        // Each level still gets two history entries though the simplifier removes nothing.
        EXPECT_EQ(project.level(i)->history.size(), 2) << i;
        EXPECT_EQ(project.level(i)->triangleCount, 0) << i;
    }
    // The exported ranges follow: the source up to the first distance, and so on.
    const osg::ref_ptr<osg::LOD> lod = project.buildLodNode(0);
    ASSERT_EQ(lod->getNumRanges(), 4u);
    EXPECT_EQ(lod->getMinRange(0), 0.0f);
    for (unsigned int k = 1; k < 4; ++k) {
        EXPECT_NEAR(lod->getMinRange(k), expected[k - 1], 1e-3) << k;
        EXPECT_EQ(lod->getMaxRange(k - 1), lod->getMinRange(k)) << k;
    }
    EXPECT_EQ(lod->getMaxRange(3), FLT_MAX);
}

TEST(AutoConvert, ThreeSeparateCopiesSimplifiedToFixedRatios)
{
    LodProject& project = LodProject::instance();
    project.adoptModel(makeSphere(10.0f, 16, 32));
    const int sourceTriangles = project.triangleCount();
    ASSERT_EQ(sourceTriangles, 2 * 32 * 15);
    const float radius = project.sourceModel()->getBound().radius();
    // radius x 1.5 / sqrt(1/2) is the base of the first test: radius 10 gives 21.2132.
    const float base = static_cast<float>(static_cast<double>(radius * 1.5f) / 0.7071067811865476);

    // What each level's single simplification reports, on a copy of its own.
    const float ratios[] = {0.49f, 0.2401f, 0.117649f};
    float errors[3];
    int triangles[3];
    for (int i = 0; i < 3; ++i) {
        // The reported error feeds the expected distance below, and the count must equal the
        // level's exactly.
        LodLevel copy(project.sourceModel());
        errors[i] = copy.simplify(1, ratios[i], FLT_MAX, true);
        triangles[i] = copy.triangleCount;
    }

    project.selectSource();
    // A source selection and a fourth level beforehand show that the conversion keeps the
    // selection and still ends with three levels.
    project.addLevel(-1);
    project.autoConvert(); // twice: the second run replaces the first
    project.autoConvert();
    ASSERT_EQ(project.levelCount(), 3);
    EXPECT_EQ(project.currentIndex(), 0);
    EXPECT_TRUE(project.sourceSelected()); // not changed by the conversion
    EXPECT_EQ(project.triangleCount(), sourceTriangles);
    // 2.5, 2.5 squared and 2.5 cubed; the ratios above are likewise 0.7 squared, to the fourth and
    // to the sixth.
    const float distanceFactors[] = {2.5f, 6.25f, 15.625f};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const LodLevel* made = project.level(i);
        EXPECT_EQ(made->history.size(), 2);
        EXPECT_EQ(made->history.entry(0).description, "Original Mesh");
        EXPECT_EQ(made->triangleCount, triangles[i]);
        // With 960 triangles and ratio 0.49 the cap is 470 + 2 = 472.
        EXPECT_LE(made->triangleCount, static_cast<int>(sourceTriangles * ratios[i]) + 2);
        EXPECT_TRUE(std::isfinite(errors[i]));
        // Distance = factor x base x (error + 1); with error 0 this is the first test's 2.5^j x
        // base.
        EXPECT_FLOAT_EQ(made->distance(), distanceFactors[i] * base * (errors[i] + 1.0f));
        // Each level keeps the centre its copy had before it was simplified.
        EXPECT_LT((made->manipulator->getCenter() - project.sourceModel()->getBound().center()).length(), 1e-4);
    }
    EXPECT_GT(project.level(0)->triangleCount, project.level(1)->triangleCount);
    EXPECT_GT(project.level(1)->triangleCount, project.level(2)->triangleCount);
    EXPECT_LT(project.level(0)->distance(), project.level(1)->distance());
    EXPECT_LT(project.level(1)->distance(), project.level(2)->distance());
}

TEST(AutoConvert, DegenerateModelsGetThreeUsableLevels)
{
    struct Case {
        const char* name;
        osg::ref_ptr<osg::Node> model;
    };
    const std::vector<Case> cases = {
        {"one triangle", wrap(testmodels::makeGeometry({{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}, GL_TRIANGLES, {0, 1, 2}))},
        {"flat grid",
         wrap(testmodels::makeGeometry({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                                       GL_TRIANGLES, {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4}))},
        {"lines only", wrap(testmodels::makeGeometry({{0, 0, 0}, {1, 2, 0}, {3, 1, 1}}, GL_LINE_STRIP, {0, 1, 2}))},
        {"a single point", wrap(testmodels::makeGeometry({{1, 1, 1}}, GL_POINTS, {0}))},
        {"empty", new osg::Group},
    };
    LodProject& project = LodProject::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        project.adoptModel(c.model);
        project.autoConvert();
        ASSERT_EQ(project.levelCount(), 3);
        // Starting at -1 lets the first level pass the ordering check with any non-negative
        // distance.
        float previous = -1.0f;
        for (int i = 0; i < 3; ++i) {
            const float distance = project.level(i)->distance();
            EXPECT_TRUE(std::isfinite(distance)) << i;
            EXPECT_GE(distance, 0.0f) << i;
            EXPECT_GE(distance, previous) << i;
            previous = distance;
            // Levels may not gain triangles over the source, and the bound is never below 0.
            EXPECT_LE(project.level(i)->triangleCount, std::max(project.triangleCount(), 0));
            EXPECT_EQ(project.level(i)->history.size(), 2);
        }
    }
}
