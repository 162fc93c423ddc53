#pragma once

#include <osg/Node>
#include <osg/ref_ptr>
#include <osgDB/Options>

#include <QString>

// Scene file reading and writing shared by the exports and the project file.

// The registry's options plus the ones our scene files need for a file of the given
// extension: images are referred to by file name and never embedded (the text and
// binary scene writers would otherwise put the pixel data inline), and text scenes
// keep every float exactly.
osg::ref_ptr<osgDB::Options> sceneWriteOptions(const QString& extension);

// Writes a scene through the writer that the path's extension selects.
bool writeSceneFile(const osg::Node& node, const QString& path);

// Writes a scene in the text scene format under any name. The file is written beside
// the target and moved over it only once complete, so a failed write leaves an
// existing file as it was and no other file is touched.
bool writeTextScene(const osg::Node& node, const QString& path);

// Reads a scene in the text (or binary) scene format under any name. Every file the
// scene refers to (images, external nodes) is looked up inside the file's own folder
// only; names starting with "/" are taken relative to that folder.
osg::ref_ptr<osg::Node> readSceneConfined(const QString& path);
