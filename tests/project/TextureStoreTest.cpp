/*
 * Tests how MyTextureStore collects textures from a state set or, as a visitor, from a whole node
 * tree. Each image's file name is cut to its bare name, and that bare name keys a list of entries.
 * Each entry keeps the collected path, the folder and a size tag. The tag can be recomputed after
 * the image changes.
 */
#include "export/MyTextureStore.h"
#include "TestModels.h"

#include <gtest/gtest.h>

using testmodels::makeTexture;

namespace {

// label names the case. collected is the image file name before collection, fileName is the bare
// name the image is left with and the lookup key, and folder is the part cut off.
struct SplitCase {
    const char* label;
    std::string collected;
    std::string fileName;
    std::string folder;
};

class TextureNameSplit : public ::testing::TestWithParam<SplitCase> {};

} // namespace

TEST_P(TextureNameSplit, ImageGetsItsBareNameAndEntryKeepsTheFolder)
{
    const SplitCase& c = GetParam();
    osg::ref_ptr<osg::Texture2D> texture = makeTexture(c.collected);
    osg::ref_ptr<osg::StateSet> stateSet = new osg::StateSet;
    stateSet->setTextureAttribute(0, texture.get());

    MyTextureStore store;
    store.collectTextures(stateSet.get());

    const MyTextureStore::EntryList* entries = store.find(c.fileName);
    ASSERT_NE(entries, nullptr);
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(entries->front().collectedFileName, c.collected);
    EXPECT_EQ(entries->front().folder, c.folder);
    // Collection renames the image itself, not only the entry.
    EXPECT_EQ(texture->getImage(0)->getFileName(), c.fileName);
}

// A forward slash wins over a later backslash, so "tex/a\b.png" splits after "tex/". Backslashes
// alone split at the last one. A name with no separator gets an empty folder, and an empty name is
// stored under the empty key.
INSTANTIATE_TEST_SUITE_P(Names, TextureNameSplit,
    ::testing::Values(SplitCase{"backslashes", "C:\\tex\\wood.jpg", "wood.jpg", "C:\\tex\\"},
                      SplitCase{"slashBeforeBackslash", "tex/a\\b.png", "a\\b.png", "tex/"},
                      SplitCase{"absolute", "/models/tex/bark.png", "bark.png", "/models/tex/"},
                      SplitCase{"bare", "wood.jpg", "wood.jpg", ""},
                      SplitCase{"empty", "", "", ""}),
    [](const auto& param) { return std::string(param.param.label); });

TEST(TextureStore, CollectsEveryUnitOfNodeGeodeAndDrawableStateSetsOnce)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->getOrCreateStateSet()->setTextureAttribute(0, makeTexture("dir/b.png", 8, 4).get());
    osg::ref_ptr<osg::Geode> geode = testmodels::makeBox();
    geode->getOrCreateStateSet()->setTextureAttribute(1, makeTexture("a.png").get());
    osg::StateSet* drawableState = geode->getDrawable(0)->getOrCreateStateSet();
    drawableState->setTextureAttribute(0, makeTexture("B.png").get());
    drawableState->setTextureAttribute(2, makeTexture("a.png", 16, 16).get());
    // A unit with a texture that has no image contributes nothing.
    drawableState->setTextureAttribute(3, new osg::Texture2D);
    root->addChild(geode);

    MyTextureStore store;
    root->accept(store);

    // Names come back sorted by byte value, so "B.png" precedes the lower-case names. "dir/b.png"
    // is listed as "b.png", and the imageless texture on unit 3 adds no name.
    EXPECT_EQ(store.textureNames(), (std::vector<std::string>{"B.png", "a.png", "b.png"}));
    ASSERT_EQ(store.find("a.png")->size(), 2u);
    // Both "a.png" textures share one key, with the geode's unit 1 listed before the drawable's
    // unit 2. The tag is the width and the height, each followed by an underscore, and the helper
    // texture made without a size is expected to be 4 by 4.
    EXPECT_EQ(store.find("a.png")->at(0).sizeTag, "4_4_");
    EXPECT_EQ(store.find("a.png")->at(1).sizeTag, "16_16_");
    EXPECT_EQ(store.find("b.png")->at(0).sizeTag, "8_4_");
    EXPECT_EQ(store.find("missing.png"), nullptr);

    store.clearEntries();
    EXPECT_TRUE(store.textureNames().empty());
}

TEST(TextureStore, SizeTagFollowsAResizedImage)
{
    osg::ref_ptr<osg::Texture2D> texture = makeTexture("wood.jpg", 1024, 512);
    osg::ref_ptr<osg::StateSet> stateSet = new osg::StateSet;
    stateSet->setTextureAttribute(0, texture.get());
    MyTextureStore store;
    store.collectTextures(stateSet.get());
    TextureEntry& entry = store.find("wood.jpg")->front();
    EXPECT_EQ(entry.sizeTag, "1024_512_");

    texture->getImage(0)->scaleImage(512, 256, 1);
    // The stored tag keeps the collected size until refreshSizeTag reads the image again.
    EXPECT_EQ(entry.refreshSizeTag(), "512_256_");
}
