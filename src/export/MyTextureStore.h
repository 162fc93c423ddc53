#pragma once

#include <osg/NodeVisitor>
#include <osg/Texture>

#include <QString>

#include <map>
#include <string>
#include <vector>

// One texture found in a model, filed under its image's bare file name.
struct TextureEntry {
    std::string collectedFileName; // the image's name when the texture was collected
    std::string fileName;          // collectedFileName without folder; the store's key
    std::string folder;            // prefix used for output names
    std::string sizeTag;           // "<width>_<height>_", refreshed whenever it is used
    osg::Texture* texture = nullptr; // owned by the model the store was filled from

    osg::Image* image() const { return texture ? texture->getImage(0) : nullptr; }
    // Recomputes sizeTag from the image (texture tools may have resized it) and returns it.
    const std::string& refreshSizeTag();
};

// The textures of one model, grouped by bare image file name. Filling the store
// renames every image to its bare file name.
class MyTextureStore : public osg::NodeVisitor {
public:
    using EntryList = std::vector<TextureEntry>;
    using EntryMap = std::map<std::string, EntryList>;

    MyTextureStore();

    void apply(osg::Node& node) override;
    void apply(osg::Geode& geode) override;
    // Drawables are handled with their geode; visiting them again as nodes would
    // file every texture twice.
    void apply(osg::Drawable&) override {}

    void collectTextures(osg::StateSet* stateSet);
    void clearEntries() { _entries.clear(); }

    std::vector<std::string> textureNames() const;
    // All entries filed under a bare file name, or null when there is none.
    EntryList* find(const std::string& fileName);
    const EntryMap& entries() const { return _entries; }
    EntryMap& entries() { return _entries; }
    bool empty() const { return _entries.empty(); }

    // Output names (used while exports and project saves write their files).
    void setFolder(const std::string& folder);
    void applyExportNames(bool sizeFolder, bool sizePrefix);
    void restoreNames();
    void writeImages(const QString& dir, bool sizeFolder, bool sizePrefix);

    // Splits a stored image name at its last "/", or else its last backslash.
    static void splitFileName(const std::string& name, std::string& folder, std::string& fileName);
    static std::string sizeTagOf(const osg::Image& image);

private:
    EntryMap _entries;
};
