#include "cli/CliCommands.h"

#include "project/LodProject.h"

#include <osg/Geode>
#include <osg/NodeVisitor>

#include <QFileInfo>

#include <ostream>

namespace {

class GeometryCounter : public osg::NodeVisitor {
public:
    GeometryCounter() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    void apply(osg::Geode& geode) override
    {
        for (unsigned int i = 0; i < geode.getNumDrawables(); ++i)
            if (geode.getDrawable(i)->asGeometry())
                ++count;
        traverse(geode);
    }
    int count = 0;
};

} // namespace

int runInfo(const QStringList& args, CliStreams io)
{
    if (args.size() != 1) {
        io.err << "usage: lodprep-cli info MODEL" << std::endl;
        return 2;
    }
    const QString path = args.first();
    LodProject& project = LodProject::instance();
    if (!QFileInfo(path).isFile() || !project.loadModel(path)) {
        io.err << "lodprep-cli: cannot read a model from " << path.toStdString() << std::endl;
        return 1;
    }

    GeometryCounter geometries;
    project.sourceModel()->accept(geometries);
    const osg::BoundingSphere bound = project.sourceModel()->getBound();

    io.out << "triangles: " << project.triangleCount() << "\n"
           << "geometries: " << geometries.count << "\n"
           << "textures: " << project.sourceTextures().entries().size() << "\n";
    for (auto& [name, list] : project.sourceTextures().entries())
        for (const TextureEntry& entry : list) {
            const osg::Image* image = entry.image();
            io.out << "  " << name << " " << image->s() << "x" << image->t() << "\n";
        }
    io.out << "bounding sphere centre: " << bound.center().x() << " " << bound.center().y() << " "
           << bound.center().z() << "\n"
           << "bounding sphere radius: " << bound.radius() << std::endl;
    return 0;
}
