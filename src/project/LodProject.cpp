/*
 * Holds the one project instance and its level list and selection: addLevel puts a copy of the
 * source at the front or a copy of a level behind it, and removal and clearing set the current
 * index to 0.
 */
#include "project/LodProject.h"

#include "project/CopyViewpoint.h"

LodProject& LodProject::instance()
{
    static LodProject* project = new LodProject; // lives until the process ends
    return *project;
}

LodLevel* LodProject::level(int i) const
{
    return i >= 0 && i < levelCount() ? _levels[i].get() : nullptr;
}

bool LodProject::isLevelSelected() const
{
    return !_sourceSelected && _currentIndex >= 0 && _currentIndex < levelCount();
}

void LodProject::selectLevel(int i)
{
    _currentIndex = i;
    _sourceSelected = false;
}

void LodProject::selectSource()
{
    _sourceSelected = true;
    _currentIndex = -1;
}

void LodProject::addLevel(int baseIndex)
{
    if (!_projectOpen || !_sourceLoaded)
        return;
    // Any negative index means the source. A non-negative index that names no level leaves base
    // null, and the second check stops the source from being copied in its place.
    LodLevel* base = baseIndex <= -1 ? nullptr : level(baseIndex);
    const osg::Node* node = base ? base->displayNode() : _sourceModel.get();
    if (!node || (baseIndex > -1 && !base))
        return;

    auto added = std::make_unique<LodLevel>(node);
    const osg::BoundingSphere bound = added->displayNode()->getBound();
    added->manipulator->setCenter(bound.center());
    // Default framing: a model of radius 4 starts at distance 10 from its bound's centre.
    added->manipulator->setDistance(static_cast<double>(bound.radius()) * 2.5);

    if (!base) {
        _levels.insert(_levels.begin(), std::move(added));
        _currentIndex = 0;
        return;
    }
    // A copied level then takes over the base level's camera in place of these defaults.
    copyViewpoint(*added->manipulator, *base->manipulator);
    _levels.insert(_levels.begin() + baseIndex + 1, std::move(added));
    ++_currentIndex;
}

void LodProject::removeCurrentLevel()
{
    if (_currentIndex < 0 || _currentIndex >= levelCount())
        return;
    _levels.erase(_levels.begin() + _currentIndex);
    _currentIndex = 0;
}

void LodProject::clearLevels()
{
    _currentIndex = 0;
    while (!_levels.empty())
        _levels.erase(_levels.begin());
}
