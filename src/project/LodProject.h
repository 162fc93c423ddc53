#pragma once

#include "export/MyTextureStore.h"
#include "project/LodLevel.h"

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
