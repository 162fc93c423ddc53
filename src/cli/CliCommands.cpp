/*
 * Runs the info and simplify subcommands of lodprep-cli on the shared LodProject instance. Each
 * command parses its own arguments, loads the model through the project, and prints plain key and
 * value lines on the out stream. Argument mistakes return 2, an unreadable input or an unwritable
 * output returns 1, and success returns 0. info counts geometries with a local visitor, and
 * simplify times one call of level 0's simplifier and writes that level's working node.
 */
#include "cli/CliCommands.h"

#include "project/LodProject.h"
#include "simplifier/Simplifier.h"

#include <osg/Geode>
#include <osg/NodeVisitor>
#include <osg/Notify>
#include <osgDB/Registry>
#include <osgDB/WriteFile>

#include <QElapsedTimer>
#include <QFileInfo>

#include <cfloat>
#include <cmath>
#include <ostream>

namespace {

// Counts the drawables that are osg::Geometry over the whole subgraph; a geode reached through
// several parents is counted once per path.
class GeometryCounter : public osg::NodeVisitor {
public:
    GeometryCounter() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    void apply(osg::Geode& geode) override
    {
        for (unsigned int i = 0; i < geode.getNumDrawables(); ++i)
            if (geode.getDrawable(i)->asGeometry())
                ++count;
        // Keeps walking below the geode, so geodes nested under it are counted as well.
        traverse(geode);
    }
    int count = 0;
};

} // namespace

int runInfo(const QStringList& args, CliStreams io)
{
    // Exactly one argument, the model path, is accepted; anything else is a usage error.
    if (args.size() != 1) {
        io.err << "usage: lodprep-cli info MODEL" << std::endl;
        return 2;
    }
    const QString path = args.first();
    LodProject& project = LodProject::instance();
    // The isFile test turns away folders and missing paths before the loader is asked.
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
            // s and t are the image's width and height in pixels.
            io.out << "  " << name << " " << image->s() << "x" << image->t() << "\n";
        }
    io.out << "bounding sphere centre: " << bound.center().x() << " " << bound.center().y() << " "
           << bound.center().z() << "\n"
           << "bounding sphere radius: " << bound.radius() << std::endl;
    return 0;
}

int runSimplify(const QStringList& args, CliStreams io)
{
    const char* usage = "usage: lodprep-cli simplify IN OUT --method NAME|INDEX --ratio R [--max-error E] "
                        "[--keep-problem-edges] [--verbose]";
    // Prints the message with the subcommand prefix and yields 2, so every bad option ends as a
    // usage error.
    auto fail = [&](const std::string& message) {
        io.err << "lodprep-cli simplify: " << message << std::endl;
        return 2;
    };
    QStringList paths;
    // The -1 values mean the option was never given; this is checked after the loop.
    int method = -1;
    double ratio = -1.0;
    // FLT_MAX as the default puts no bound on the error.
    float maxError = FLT_MAX;
    bool protect = false;
    bool verbose = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Tells whether a following argument exists to be taken as this option's value.
        const bool hasValue = i + 1 < args.size();
        if (arg == "--method") {
            if (!hasValue)
                return fail("--method needs a name or an index");
            const QString value = args[++i];
            bool number = false;
            const int index = value.toInt(&number);
            // A number is used as the index directly, for example "--method 3" gives 3; a name
            // becomes its position in simplifierMethodNames, or -1 when it is not there.
            method = number ? index : int(simplifierMethodNames().indexOf(value, 0));
            // The method is accepted only when simplifierMetricCode gives it a code of 0 or more.
            if (simplifierMetricCode(method) < 0)
                return fail("unknown method " + value.toStdString() + " (one of "
                    + simplifierMethodNames().join(", ").toStdString() + ", or 0 to 5)");
        } else if (arg == "--ratio") {
            bool ok = false;
            // With no value ok stays false and the branch fails; the negated range test also turns
            // away NaN.
            ratio = hasValue ? args[++i].toDouble(&ok) : 0.0;
            if (!ok || !(ratio > 0.0 && ratio < 1.0))
                return fail("--ratio needs a number between 0 and 1 (exclusive)");
        } else if (arg == "--max-error") {
            bool ok = false;
            maxError = hasValue ? args[++i].toFloat(&ok) : 0.0f;
            // Zero is allowed, NaN fails the negated test and infinity is turned away explicitly.
            if (!ok || !(maxError >= 0.0f) || std::isinf(maxError))
                return fail("--max-error needs a number of 0 or more");
        } else if (arg == "--keep-problem-edges") {
            protect = true;
        } else if (arg == "--verbose") {
            verbose = true;
        } else if (arg.startsWith("--")) {
            return fail("unknown option " + arg.toStdString());
        } else {
            paths << arg;
        }
    }
    // A ratio below 0 can only be the initial value, since any given ratio has passed the range
    // check.
    if (paths.size() != 2 || method < 0 || ratio < 0.0) {
        io.err << usage << std::endl;
        return 2;
    }

    LodProject& project = LodProject::instance();
    if (!QFileInfo(paths[0]).isFile() || !project.loadModel(paths[0])) {
        io.err << "lodprep-cli simplify: cannot read a model from " << paths[0].toStdString() << std::endl;
        return 1;
    }
    LodLevel* level = project.level(0);
    // Read before simplifying, since the same field is printed afterwards as the new count.
    const int before = level->triangleCount;
    if (verbose)
        osg::setNotifyLevel(osg::INFO);
    QElapsedTimer timer;
    timer.start();
    const float meanError = level->simplify(method, float(ratio), maxError, protect);
    const qint64 elapsed = timer.elapsed();
    osg::setNotifyLevel(osg::FATAL);

    // osgDB picks the writer from OUT's extension and uses the registry's global options.
    if (!osgDB::writeNodeFile(*level->workingNode, paths[1].toStdString(), osgDB::Registry::instance()->getOptions())) {
        io.err << "lodprep-cli simplify: cannot write " << paths[1].toStdString() << std::endl;
        return 1;
    }
    io.out << "triangles before: " << before << "\n"
           << "triangles after: " << level->triangleCount << "\n"
           << "mean error: " << meanError << "\n"
           << "milliseconds: " << elapsed << std::endl;
    return 0;
}
