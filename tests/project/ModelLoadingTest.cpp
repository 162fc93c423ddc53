/*
 * Checks how LodProject::loadModel reads files: a textured OBJ and a 3DS model from the assimp
 * test models, a lines-only fixture, a second model over a project with extra levels, and
 * unreadable files that must leave the project untouched. After a good load the project holds the
 * source with exactly one level built from it. ImageNames walks the loaded scene and gathers the
 * file names of the textures' images so the test can check how they are stored.
 */
#include "project/LodProject.h"
#include "TestModels.h"

#include <gtest/gtest.h>

#include <osg/NodeVisitor>
#include <osg/Texture>

#include <QFile>

using testmodels::assimpModel;
using testmodels::fixture;

namespace {

// Visits every node through TRAVERSE_ALL_CHILDREN, collecting from its state set before going on
// to its children.
class ImageNames : public osg::NodeVisitor {
public:
    ImageNames() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    void apply(osg::Node& node) override
    {
        collect(node.getStateSet());
        traverse(node);
    }
    void collect(const osg::StateSet* stateSet)
    {
        if (!stateSet)
            return;
        // For each texture unit, only a texture attribute with a first image adds a name; units
        // without one are skipped.
        for (unsigned int u = 0; u < stateSet->getNumTextureAttributeLists(); ++u)
            if (auto* texture = dynamic_cast<const osg::Texture*>(
                    stateSet->getTextureAttribute(u, osg::StateAttribute::TEXTURE)))
                if (texture->getImage(0))
                    names.push_back(texture->getImage(0)->getFileName());
    }
    std::vector<std::string> names;
};

std::vector<std::string> imageNames(osg::Node& node)
{
    ImageNames visitor;
    node.accept(visitor);
    return visitor.names;
}

} // namespace

TEST(ModelLoading, TexturedObjBecomesSourceWithOneLevel)
{
    const QString path = QString::fromStdString(assimpModel("OBJ/spider.obj"));
    ASSERT_TRUE(QFile::exists(path)) << "assimp-testmodels is not installed";
    LodProject& project = LodProject::instance();
    ASSERT_TRUE(project.loadModel(path));

    EXPECT_TRUE(project.projectOpen());
    EXPECT_TRUE(project.sourceLoaded());
    EXPECT_GT(project.triangleCount(), 1300);
    EXPECT_EQ(project.sourceTextures().textureNames(),
              (std::vector<std::string>{"SpiderTex.jpg", "drkwood2.jpg", "engineflare1.jpg",
                                        "wal67ar_small.jpg"}));
    // Names must hold no slash or backslash, the file name alone without a folder.
    for (const std::string& name : imageNames(*project.sourceModel()))
        EXPECT_EQ(name.find_first_of("/\\"), std::string::npos) << name;

    ASSERT_EQ(project.levelCount(), 1);
    EXPECT_EQ(project.currentIndex(), 0);
    LodLevel* level = project.level(0);
    EXPECT_EQ(level->triangleCount, project.triangleCount());
    EXPECT_EQ(level->textures.textureNames(), project.sourceTextures().textureNames());
    const osg::BoundingSphere bound = project.sourceModel()->getBound();
    // A lone level sits at 2.5 times the bounding radius, looking at the bound's centre.
    EXPECT_FLOAT_EQ(level->distance(), 2.5f * bound.radius());
    EXPECT_EQ(osg::Vec3(level->manipulator->getCenter()), bound.center());
}

TEST(ModelLoading, ReadsThreeDsAndCountsItsTriangles)
{
    LodProject& project = LodProject::instance();
    ASSERT_TRUE(project.loadModel(QString::fromStdString(assimpModel("3DS/cube_with_diffuse_texture.3DS"))));
    EXPECT_EQ(project.triangleCount(), 12);
    EXPECT_EQ(project.sourceTextures().textureNames(), std::vector<std::string>{"test.png"});
}

TEST(ModelLoading, LinesOnlyModelLoadsWithNoTrianglesAndOneLevel)
{
    LodProject& project = LodProject::instance();
    ASSERT_TRUE(project.loadModel(QString::fromStdString(fixture("lines_only.obj"))));
    EXPECT_EQ(project.triangleCount(), 0);
    EXPECT_EQ(project.levelCount(), 1);
}

TEST(ModelLoading, SecondModelReplacesAllLevels)
{
    LodProject& project = LodProject::instance();
    ASSERT_TRUE(project.loadModel(QString::fromStdString(fixture("textured_box.obj"))));
    // Two added levels first, so the reload must drop them and leave one level with the new
    // model's textures.
    project.addLevel(0);
    project.addLevel(1);
    ASSERT_EQ(project.levelCount(), 3);

    ASSERT_TRUE(project.loadModel(QString::fromStdString(assimpModel("3DS/cube_with_diffuse_texture.3DS"))));
    ASSERT_EQ(project.levelCount(), 1);
    EXPECT_EQ(project.currentIndex(), 0);
    EXPECT_EQ(project.sourceTextures().textureNames(), std::vector<std::string>{"test.png"});
    EXPECT_EQ(project.level(0)->textures.textureNames(), std::vector<std::string>{"test.png"});
}

TEST(ModelLoading, FailedReadLeavesTheProjectAsItWas)
{
    LodProject& project = LodProject::instance();
    ASSERT_TRUE(project.loadModel(QString::fromStdString(fixture("textured_box.obj"))));
    project.addLevel(0);
    osg::Node* source = project.sourceModel();

    for (const std::string& bad : {fixture("missing.obj"), fixture("not_a_model.obj"), fixture("broken.osgt")}) {
        EXPECT_FALSE(project.loadModel(QString::fromStdString(bad))) << bad;
        // Same pointer: a failed read keeps the very source node, not an equal copy.
        EXPECT_EQ(project.sourceModel(), source);
        EXPECT_EQ(project.levelCount(), 2);
        EXPECT_EQ(project.sourceTextures().textureNames(), std::vector<std::string>{"checker.png"});
    }
    // addLevel(-1) still works after the failures, taking the count from 2 to 3.
    project.addLevel(-1);
    EXPECT_EQ(project.levelCount(), 3);
}
