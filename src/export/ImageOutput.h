#pragma once

#include <QString>

#include <string>
#include <vector>

class LodProject;
class MyTextureStore;

// Output names on the project's images for the length of one export or project save.
// The constructor writes the images into dir, sets the entries' folder to folderName
// and puts the output names on the images; the destructor gives every image its bare
// name and every entry its previous folder back, so a write that fails half way leaves
// the project in memory as it was.
class ImageOutputScope {
public:
    ImageOutputScope(LodProject& project, const QString& dir, const QString& folderName,
                     bool sizeFolder, bool sizePrefix);
    ~ImageOutputScope();
    ImageOutputScope(const ImageOutputScope&) = delete;
    ImageOutputScope& operator=(const ImageOutputScope&) = delete;

private:
    LodProject& _project;
    std::vector<MyTextureStore*> _stores;
    std::vector<std::string> _folders; // every entry's folder, in store and map order
};
