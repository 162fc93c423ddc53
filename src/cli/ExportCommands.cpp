// lodprep-cli auto and export-project: automatic conversion and the exports.
#include "cli/ExportCommands.h"

#include "project/LodProject.h"

#include <osg/CullingSet>
#include <osg/Viewport>
#include <osgDB/Registry>

#include <QDir>
#include <QFileInfo>

#include <ostream>

namespace {

// Exit status for argument mistakes.
constexpr int USAGE_ERROR = 2;
// Exit status for a failed output check, load or write.
constexpr int FAILURE = 1;

// Without options the export is an osg::LOD in distance mode.
struct ExportRequest {
    QString input;
    QString output;
    QString format = "lod";
    bool pixelSize = false;
};

// Parses "IN OUT [--format F] [--pixel-size]"; on a mistake says why in error.
bool parseRequest(const QStringList& args, ExportRequest& request, QString& error)
{
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == "--pixel-size") {
            request.pixelSize = true;
        } else if (arg == "--format" || arg.startsWith("--format=")) {
            // "--format" as the last argument has no value to take.
            if (arg == "--format" && i + 1 >= args.size()) {
                error = "--format needs a value";
                return false;
            }
            // The "--format=" form skips its 9 characters, since sizeof counts the terminating
            // null; "--format=obj" gives "obj". A later --format overrides an earlier one.
            request.format = arg == "--format" ? args[++i] : arg.mid(int(sizeof("--format=")) - 1);
        } else if (arg.startsWith("--")) {
            error = "unknown option " + arg;
            return false;
        } else {
            positional << arg;
        }
    }
    if (positional.size() != 2) {
        error = "expected an input and an output path";
        return false;
    }
    request.input = positional[0];
    request.output = positional[1];
    // The format is checked only after all arguments are read, so only the last value given has to
    // be valid.
    if (!QStringList{"lod", "pagedlod", "obj", "impostor"}.contains(request.format)) {
        error = "unknown format " + request.format + " (lod, pagedlod, obj or impostor)";
        return false;
    }
    // The obj and impostor exports take no range mode, so pixel sizes would have no effect there.
    if (request.pixelSize && (request.format == "obj" || request.format == "impostor")) {
        error = "--pixel-size applies to the lod and pagedlod formats only";
        return false;
    }
    return true;
}

// Checks what can be checked before any work: the output folder exists and, for the
// scene formats, a writer handles the output's extension.
bool checkOutput(const ExportRequest& request, QString& error)
{
    const QFileInfo out(request.output);
    // absoluteDir resolves a relative output against the current directory; the folder itself is
    // not created.
    if (!out.absoluteDir().exists()) {
        error = "no such folder: " + out.absolutePath();
        return false;
    }
    // The extension is lowered before lookup, so "out.OSGT" asks for an "osgt" writer; obj is
    // skipped, as its export does not go through a scene writer.
    if (request.format != "obj"
        && !osgDB::Registry::instance()->getReaderWriterForExtension(out.suffix().toLower().toStdString())) {
        error = "no scene writer for the extension of " + request.output;
        return false;
    }
    return true;
}

// The pixel size the distance view would measure for a level at its distance: the
// quantity an osg::LOD compares in pixel-size mode, for a 1280 x 1024 view with the
// viewer's default 30 degree perspective, looking at the level's centre. Levels
// exported without a window have never been measured.
float estimatedPixelSize(const LodLevel& lodLevel)
{
    const osg::BoundingSphere bound = lodLevel.displayNode()->getBound();
    const double distance = lodLevel.distance();
    osg::ref_ptr<osg::Viewport> viewport = new osg::Viewport(0, 0, 1280, 1024);
    const osg::Matrix projection = osg::Matrix::perspective(30.0, 1280.0 / 1024.0, 1.0, 10000.0);
    const osg::Vec3d centre(bound.center());
    // The eye stands distance units along -y from the centre, looking at it with z up.
    const osg::Matrix view = osg::Matrix::lookAt(centre - osg::Vec3d(0, distance, 0), centre, osg::Vec3d(0, 0, 1));
    const osg::Vec4 pixelSizeVector = osg::CullingSet::computePixelSizeVector(*viewport, projection, view);
    // The dot product gives the world size of one pixel at the centre; for example a radius of 5
    // with 0.01 units per pixel gives 500 pixels. A non-positive value gives 0.
    const float perPixel = osg::Vec4(bound.center(), 1.0f) * pixelSizeVector;
    return perPixel > 0.0f ? bound.radius() / perPixel : 0.0f;
}

int exportProject(const ExportRequest& request, CliStreams io)
{
    LodProject& project = LodProject::instance();
    // 1 is the pixel-size mode and 0 the distance mode, as the LOD exports read it.
    const int mode = request.pixelSize ? 1 : 0;
    // Each level's stored pixel size is overwritten by the estimate, and that value is what the
    // report prints.
    if (request.pixelSize)
        for (int i = 0; i < project.levelCount(); ++i)
            project.level(i)->setPixelSize(estimatedPixelSize(*project.level(i)));

    bool written = false;
    // The format was validated by parseRequest, so the last branch is always impostor.
    if (request.format == "lod")
        written = project.exportLod(request.output, mode);
    else if (request.format == "pagedlod")
        written = project.exportPagedLod(request.output, mode);
    else if (request.format == "obj")
        written = project.exportObj(request.output);
    else
        written = project.exportImpostor(request.output);
    // A failed write returns 1 and prints no level report.
    if (!written) {
        io.err << "lodprep-cli: cannot write " << request.output.toStdString() << std::endl;
        return FAILURE;
    }

    // The report gives the source's triangle count, then per level its displayed triangle count
    // and distance to six significant digits.
    io.out << "source: triangles " << project.triangleCount() << "\n";
    for (int i = 0; i < project.levelCount(); ++i) {
        const LodLevel& lodLevel = *project.level(i);
        io.out << "level " << i << ": triangles " << lodLevel.displayTriangleCount() << ", distance "
               << QString::number(lodLevel.distance(), 'g', 6).toStdString();
        if (request.pixelSize)
            io.out << ", pixel size " << QString::number(lodLevel.pixelSize(), 'g', 6).toStdString();
        io.out << "\n";
    }
    io.out << std::flush;
    return 0;
}

// The order is parse, check the output, load, export: the output is checked before the model is
// loaded, so a bad output path fails before any loading or conversion.
int runWith(const QStringList& args, CliStreams io, const char* usage,
            bool (*load)(const QString&), const char* loadError)
{
    ExportRequest request;
    QString error;
    if (!parseRequest(args, request, error)) {
        io.err << "lodprep-cli: " << error.toStdString() << "\n" << usage << std::endl;
        return USAGE_ERROR;
    }
    if (!checkOutput(request, error)) {
        io.err << "lodprep-cli: " << error.toStdString() << std::endl;
        return FAILURE;
    }
    if (!QFileInfo(request.input).isFile() || !load(request.input)) {
        io.err << "lodprep-cli: " << loadError << " " << request.input.toStdString() << std::endl;
        return FAILURE;
    }
    return exportProject(request, io);
}

} // namespace

int runAuto(const QStringList& args, CliStreams io)
{
    // The lambdas capture nothing, so they convert to the plain function pointer runWith expects.
    return runWith(
        args, io, "usage: lodprep-cli auto IN OUT [--format lod|pagedlod|obj|impostor] [--pixel-size]",
        [](const QString& path) {
            LodProject& project = LodProject::instance();
            if (!project.loadModel(path))
                return false;
            // autoConvert reports nothing back, so only the model load can make this step fail.
            project.autoConvert();
            return true;
        },
        "cannot read a model from");
}

int runExportProject(const QStringList& args, CliStreams io)
{
    return runWith(
        args, io,
        "usage: lodprep-cli export-project PROJECT OUT [--format lod|pagedlod|obj|impostor] [--pixel-size]",
        [](const QString& path) { return LodProject::instance().loadProject(path); },
        "cannot load a project from");
}
