#pragma once

// Helpers for tests that export a project and look at the files with outside tools.
#include <osg/Node>

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace exporttest {

// Makes the project's source a textured box (image wood.png of the given size) with
// one level per distance, level i at distances[i].
void makeBoxProject(const std::vector<float>& distances, int imageWidth = 8, int imageHeight = 4);

// Every image name that the project's stores hold right now.
std::vector<std::string> projectImageNames();

struct ToolResult {
    int exitCode = -1; // -1 when the tool did not start, crashed or timed out
    QString out;
    QString err;
};
ToolResult runTool(const QString& program, const QStringList& args, int timeoutMs = 60000,
                   const QStringList& extraEnvironment = {});

QString readText(const QString& path);
bool haveDisplay();

} // namespace exporttest
