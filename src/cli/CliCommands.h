#pragma once

#include <QStringList>

#include <iosfwd>

// The subcommands of lodprep-cli. Each takes its own arguments (without the
// subcommand name) and returns the process exit status; errors go to err as one line.
struct CliStreams {
    std::ostream& out;
    std::ostream& err;
};

int runInfo(const QStringList& args, CliStreams io);
// simplify IN OUT --method NAME|INDEX --ratio R [--max-error E] [--keep-problem-edges] [--verbose]
int runSimplify(const QStringList& args, CliStreams io);
