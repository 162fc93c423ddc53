/*
 * Supports export tests by setting up the project from LodProject::instance() with a textured box
 * and levels, collecting image names from its texture stores, and running outside programs with
 * extra environment and a timeout. projectImageNames reads whatever state the project holds when
 * it is called, so it reflects a box only after makeBoxProject has run.
 */
#include "ExportTestSupport.h"

#include "TestModels.h"
#include "project/LodProject.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace exporttest {

void makeBoxProject(const std::vector<float>& distances, int imageWidth, int imageHeight)
{
    osg::ref_ptr<osg::Geode> box = testmodels::makeBox(2.0f);
    box->getOrCreateStateSet()->setTextureAttributeAndModes(
        0, testmodels::makeTexture("wood.png", imageWidth, imageHeight).get());
    LodProject& project = LodProject::instance();
    project.adoptModel(box);
    // For {10, 50, 200} the loop selects and adds at index 0, then at 1, running distances.size()
    // - 1 times; distances are set only after every addition is done.
    for (std::size_t i = 1; i < distances.size(); ++i) {
        project.selectLevel(static_cast<int>(i) - 1);
        project.addLevel(static_cast<int>(i) - 1);
    }
    for (std::size_t i = 0; i < distances.size(); ++i)
        project.level(static_cast<int>(i))->manipulator->setDistance(distances[i]);
    if (distances.empty())
        project.clearLevels();
}

std::vector<std::string> projectImageNames()
{
    LodProject& project = LodProject::instance();
    // The source store comes first, then each level's own store and billboard store; every entry
    // is pushed, so duplicate names are kept.
    std::vector<MyTextureStore*> stores{&project.sourceTextures()};
    for (int i = 0; i < project.levelCount(); ++i) {
        stores.push_back(&project.level(i)->textures);
        stores.push_back(&project.level(i)->billboardTextures);
    }
    std::vector<std::string> names;
    for (MyTextureStore* store : stores)
        for (const auto& [key, list] : store->entries())
            for (const TextureEntry& entry : list)
                names.push_back(entry.image()->getFileName());
    return names;
}

ToolResult runTool(const QString& program, const QStringList& args, int timeoutMs,
                   const QStringList& extraEnvironment)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Each entry is NAME=value split at the first '=', so "A=b=c" sets A to b=c.
    for (const QString& assignment : extraEnvironment)
        environment.insert(assignment.section('=', 0, 0), assignment.section('=', 1));
    process.setProcessEnvironment(environment);
    process.start(program, args);
    ToolResult result;
    if (!process.waitForStarted(10000))
        return result;
    // A timed-out process is killed and keeps exit code -1; a crash also keeps -1, because only a
    // normal exit copies the code. Output produced so far is still returned.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
    } else if (process.exitStatus() == QProcess::NormalExit) {
        result.exitCode = process.exitCode();
    }
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool haveDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

} // namespace exporttest
