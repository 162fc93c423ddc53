#pragma once

#include "export/MyTextureStore.h"
#include "project/LodLevel.h"

#include <osg/LOD>
#include <osg/Node>
#include <osg/ref_ptr>

#include <QString>

#include <memory>
#include <vector>

// The process-wide project: the source model and the ordered list of levels made
// from it (level 0 is the nearest), with the current selection.
class LodProject {
public:
    static LodProject& instance();

    bool projectOpen() const { return _projectOpen; }
    bool sourceLoaded() const { return _sourceLoaded; }
    bool sourceSelected() const { return _sourceSelected; }
    int triangleCount() const { return _triangleCount; }
    osg::Node* sourceModel() const { return _sourceModel.get(); }
    MyTextureStore& sourceTextures() { return _sourceTextures; }

    int levelCount() const { return static_cast<int>(_levels.size()); }
    bool hasSeveralLevels() const { return levelCount() > 1; }
    LodLevel* level(int i) const;
    int currentIndex() const { return _currentIndex; }
    LodLevel* currentLevel() const { return level(_currentIndex); }
    bool isLevelSelected() const;

    void selectLevel(int i);
    void selectSource();
    // baseIndex -1 copies the source model to the front; otherwise the level at
    // baseIndex is copied to the slot behind it and becomes current.
    void addLevel(int baseIndex);
    void removeCurrentLevel();
    void clearLevels();

    // Reads a model file and makes it the source with one level. On a failed read
    // the project is left exactly as it was.
    bool loadModel(const QString& path);
    // The part of loadModel after the read: conditions the model and starts the levels.
    void adoptModel(osg::ref_ptr<osg::Node> model);

    // Replaces all levels by three levels simplified from the source model, at
    // distances derived from its size and the simplifier's mean error.
    void autoConvert();

    // The project as a level-of-detail node: child 0 the source model, child k the
    // display node of level k - 1 (the project's own nodes, not copies), ranges from
    // the sorted level distances (mode 0) or pixel sizes (mode 1). Null without a
    // source model.
    osg::ref_ptr<osg::LOD> buildLodNode(int mode);

    // Project file: a text scene of the distance-mode LOD under the chosen name, with
    // an "images" folder beside it. A failed load leaves the project as it was.
    bool saveProject(const QString& path);
    bool loadProject(const QString& path);

    // Exports; each returns true only when every file it promises was written.
    // Image names are bare again afterwards, whatever the result.
    bool exportLod(const QString& path, int mode);
    bool exportPagedLod(const QString& path, int mode);
    bool exportObj(const QString& path);
    bool exportImpostor(const QString& path);

    // Image output over all export stores: the source store, then every level's
    // active store.
    void writeAllImages(const QString& dir, bool sizeFolder, bool sizePrefix);
    void setImageFolder(const QString& folder);
    void applyImageNames(bool sizeFolder, bool sizePrefix);
    void restoreImageNames();
    // The stores whose images an export writes, in that order.
    std::vector<MyTextureStore*> exportStores();

private:
    LodProject() = default;

    bool _projectOpen = false;
    bool _sourceLoaded = false;
    bool _sourceSelected = false;
    int _triangleCount = -1;
    std::vector<std::unique_ptr<LodLevel>> _levels;
    int _currentIndex = -1;
    osg::ref_ptr<osg::Node> _sourceModel;
    MyTextureStore _sourceTextures;
};
