// lodprep-cli: the project's operations without a window.
#include "cli/CliCommands.h"
#include "cli/ExportCommands.h"

#include <QCoreApplication>
#include <QStringList>

#include <osg/Notify>

#include <functional>
#include <iostream>
#include <map>

namespace {

void printUsage(std::ostream& out)
{
    out << "usage: lodprep-cli COMMAND [ARGS]\n"
           "commands:\n"
           "  info MODEL   triangles, geometries, textures and bounds of a model\n"
           "  simplify IN OUT --method NAME|INDEX --ratio R [--max-error E] [--keep-problem-edges] [--verbose]\n"
           "               level 0 of IN simplified and written to OUT; --keep-problem-edges bars\n"
           "               border and folding edges, --verbose shows the simplifier's log\n"
           "  auto IN OUT [--format lod|pagedlod|obj|impostor] [--pixel-size]\n"
           "               three levels made automatically from a model, exported to OUT\n"
           "  export-project PROJECT OUT [--format lod|pagedlod|obj|impostor] [--pixel-size]\n"
           "               a saved project exported to OUT\n";
}

} // namespace

int main(int argc, char** argv)
{
    // Gives the Qt services the commands use and the argument list, with no window.
    QCoreApplication app(argc, argv);
    // Reader plugins chat on the notify stream; a failed command prints its own one-line error.
    osg::setNotifyLevel(osg::FATAL);

    // Looked up by exact command name; std::function holds the plain functions.
    const std::map<QString, std::function<int(const QStringList&, CliStreams)>> commands = {
        {"info", runInfo},
        {"simplify", runSimplify},
        {"auto", runAuto},
        {"export-project", runExportProject},
    };
    // Drops the program name.
    QStringList args = app.arguments().mid(1);
    // Only the first argument is checked, so "info --help" goes to info. No arguments prints usage
    // on stderr with status 2; --help or -h prints it on stdout with status 0.
    if (args.isEmpty() || args.first() == "--help" || args.first() == "-h") {
        printUsage(args.isEmpty() ? std::cerr : std::cout);
        return args.isEmpty() ? 2 : 0;
    }
    // takeFirst removes the command name, so each subcommand sees only its own arguments.
    const auto command = commands.find(args.takeFirst());
    if (command == commands.end()) {
        std::cerr << "lodprep-cli: unknown command" << std::endl;
        printUsage(std::cerr);
        return 2;
    }
    return command->second(args, CliStreams{std::cout, std::cerr});
}
