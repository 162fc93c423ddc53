// LodProject: the project as an osg::LOD, and its LOD and PagedLOD exports.
#include "export/ImageOutput.h"
#include "export/SceneFiles.h"
#include "project/LodProject.h"

#include <osg/PagedLOD>

#include <QFileInfo>

#include <algorithm>
#include <cfloat>
#include <utility>

namespace {

// The mode value that selects pixel-size ranges; any other value means distance.
constexpr int PIXEL_SIZE_MODE = 1;

// Interval k of n + 1 children, taken from the sorted level values: 0 and FLT_MAX close
// the list, so interval 0 is the one next to the viewer in either mode.
std::vector<std::pair<float, float>> lodIntervals(const LodProject& project, int mode)
{
    // In distance mode, levels at 50 and 200 give bounds 0, 50, 200, FLT_MAX and intervals (0,50),
    // (50,200), (200,FLT_MAX). Ranges go to children by position, so after sorting level i gets
    // interval i + 1 whatever its own value.
    std::vector<float> bounds{0.0f};
    for (int i = 0; i < project.levelCount(); ++i) {
        const LodLevel* lodLevel = project.level(i);
        bounds.push_back(mode == PIXEL_SIZE_MODE ? lodLevel->pixelSize() : lodLevel->distance());
    }
    bounds.push_back(FLT_MAX);
    std::sort(bounds.begin(), bounds.end());
    // In pixel mode, sizes 400 and 100 give bounds FLT_MAX, 400, 100, 0 and intervals
    // (400,FLT_MAX), (100,400), (0,100): the source shows above 400 pixels.
    if (mode == PIXEL_SIZE_MODE)
        std::reverse(bounds.begin(), bounds.end());

    std::vector<std::pair<float, float>> intervals;
    // n levels give n + 2 bounds and n + 1 intervals, one per child: the source, then each level.
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k)
        intervals.push_back(mode == PIXEL_SIZE_MODE ? std::make_pair(bounds[k + 1], bounds[k])
                                                    : std::make_pair(bounds[k], bounds[k + 1]));
    return intervals;
}

osg::LOD::RangeMode rangeModeOf(int mode)
{
    return mode == PIXEL_SIZE_MODE ? osg::LOD::PIXEL_SIZE_ON_SCREEN : osg::LOD::DISTANCE_FROM_EYE_POINT;
}

struct ExportNames {
    // For "/out/tree.osgt": folder "/out", base "tree", imagesName "tree_images", imagesDir
    // "/out/tree_images". baseName stops at the first dot, so "tree.v2.osgt" also gives "tree".
    explicit ExportNames(const QString& path)
        : folder(QFileInfo(path).path()), base(QFileInfo(path).baseName()),
          imagesName(base + "_images"), imagesDir(folder + "/" + imagesName)
    {
    }
    QString numbered(int k, const QString& extension) const
    {
        // numbered(2, ".osgt") on the names above gives "/out/tree_2.osgt".
        return folder + "/" + base + "_" + QString::number(k) + extension;
    }

    QString folder;
    QString base;
    QString imagesName;
    QString imagesDir;
};

} // namespace

osg::ref_ptr<osg::LOD> LodProject::buildLodNode(int mode)
{
    if (!_sourceModel)
        return nullptr;
    osg::ref_ptr<osg::LOD> lod = new osg::LOD;
    lod->setRangeMode(rangeModeOf(mode));
    // Children go in with empty ranges so the range list has one entry per child; setRange below
    // fills in the real values.
    lod->addChild(_sourceModel.get(), 0.0f, 0.0f);
    for (const auto& lodLevel : _levels)
        lod->addChild(lodLevel->displayNode(), 0.0f, 0.0f);
    const auto intervals = lodIntervals(*this, mode);
    for (std::size_t k = 0; k < intervals.size(); ++k)
        lod->setRange(static_cast<unsigned int>(k), intervals[k].first, intervals[k].second);
    return lod;
}

bool LodProject::exportLod(const QString& path, int mode)
{
    if (!_sourceModel)
        return false;
    const ExportNames names(path);
    // The scope stays alive until after the file is written, so the file records the size-prefixed
    // image names, such as "512_256_bark.png"; they are taken off again when the function returns.
    const ImageOutputScope images(*this, names.imagesDir, names.imagesName, false, true);
    const osg::ref_ptr<osg::LOD> lod = buildLodNode(mode);
    return writeSceneFile(*lod, path);
}

bool LodProject::exportPagedLod(const QString& path, int mode)
{
    // Child 0 of the paged node is the coarsest level, kept inline: without levels
    // there is nothing to put there, and a paged node of the source alone would only
    // be a slower copy of it.
    const int n = levelCount();
    if (!_sourceModel || n == 0)
        return false;
    const ExportNames names(path);
    const ImageOutputScope images(*this, names.imagesDir, names.imagesName, false, true);

    // With n = 3, the source goes to base_3, level 0 to base_2 and level 1 to base_1, while level
    // 2 stays inline as child 0; child k is the file numbered k.
    const QString sourceFile = names.numbered(n, ".osgt");
    if (!writeSceneFile(*_sourceModel, sourceFile))
        return false;
    // A failed level write does not stop the loop; the paged file is still written and the result
    // is false.
    bool allWritten = true;
    QStringList childFiles{QFileInfo(sourceFile).fileName()};
    // The loop stops at n - 2 because the last level is the inline child.
    for (int i = 0; i <= n - 2; ++i) {
        const QString levelFile = names.numbered(n - 1 - i, ".osgt");
        allWritten = writeSceneFile(*level(i)->displayNode(), levelFile) && allWritten;
        childFiles.append(QFileInfo(levelFile).fileName());
    }

    osg::ref_ptr<osg::PagedLOD> paged = new osg::PagedLOD;
    paged->setRangeMode(rangeModeOf(mode));
    // Only child 0 is a node; the others are given as file names for the pager to load.
    paged->addChild(level(n - 1)->displayNode());
    for (int k = 1; k <= n; ++k)
        paged->setFileName(static_cast<unsigned int>(k), childFiles[n - k].toStdString());
    const auto intervals = lodIntervals(*this, mode);
    for (int i = 0; i <= n; ++i)
        paged->setRange(static_cast<unsigned int>(n - i), intervals[i].first, intervals[i].second);

    // The paged file is written first, so it exists even when a level file failed.
    return writeSceneFile(*paged, path) && allWritten;
}
