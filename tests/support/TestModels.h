#pragma once

// Small models built in memory for tests.
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Image>
#include <osg/Texture2D>

#include <string>
#include <vector>

namespace testmodels {

// An image of the given size carrying a file name, as a reader would leave it.
osg::ref_ptr<osg::Image> makeImage(const std::string& fileName, int width, int height);
osg::ref_ptr<osg::Texture2D> makeTexture(const std::string& fileName, int width = 4, int height = 4);

// A geometry over the given vertices with one primitive set of the given mode.
osg::ref_ptr<osg::Geometry> makeGeometry(const std::vector<osg::Vec3>& vertices, GLenum mode,
                                         const std::vector<unsigned int>& indices);
// A geode holding a closed box of 12 triangles on 8 shared corners.
osg::ref_ptr<osg::Geode> makeBox(float size = 1.0f);

std::string fixture(const std::string& name);
std::string assimpModel(const std::string& relativePath);

} // namespace testmodels
