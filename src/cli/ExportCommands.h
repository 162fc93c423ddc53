#pragma once

#include "cli/CliCommands.h"

// lodprep-cli auto IN OUT [--format lod|pagedlod|obj|impostor] [--pixel-size]
int runAuto(const QStringList& args, CliStreams io);
// lodprep-cli export-project PROJECT OUT [--format lod|pagedlod|obj|impostor] [--pixel-size]
int runExportProject(const QStringList& args, CliStreams io);
