/*
 * Builds in-memory images, textures, geometry and file paths for tests: makeImage feeds
 * makeTexture, makeGeometry feeds makeBox, and the two path helpers join a fixed prefix with a
 * relative name.
 */
#include "TestModels.h"

namespace testmodels {

osg::ref_ptr<osg::Image> makeImage(const std::string& fileName, int width, int height)
{
    osg::ref_ptr<osg::Image> image = new osg::Image;
    // Three unsigned bytes per pixel, filled with 128 everywhere; an 8 x 4 image is 96 bytes.
    image->allocateImage(width, height, 1, GL_RGB, GL_UNSIGNED_BYTE);
    std::fill(image->data(), image->data() + image->getTotalSizeInBytes(), 128);
    image->setFileName(fileName);
    return image;
}

osg::ref_ptr<osg::Texture2D> makeTexture(const std::string& fileName, int width, int height)
{
    return new osg::Texture2D(makeImage(fileName, width, height).get());
}

osg::ref_ptr<osg::Geometry> makeGeometry(const std::vector<osg::Vec3>& vertices, GLenum mode,
                                         const std::vector<unsigned int>& indices)
{
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setVertexArray(new osg::Vec3Array(vertices.begin(), vertices.end()));
    geometry->addPrimitiveSet(new osg::DrawElementsUInt(mode, indices.begin(), indices.end()));
    return geometry;
}

osg::ref_ptr<osg::Geode> makeBox(float size)
{
    const float s = size;
    const std::vector<osg::Vec3> corners = {{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0},
                                            {0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s}};
    // Two triangles per face over the eight shared corners: bottom, top, then the four sides.
    const std::vector<unsigned int> triangles = {0, 3, 2, 0, 2, 1, 4, 5, 6, 4, 6, 7,
                                                 0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5,
                                                 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(makeGeometry(corners, GL_TRIANGLES, triangles));
    return geode;
}

std::string fixture(const std::string& name)
{
    // LODPREP_FIXTURES is a compile-time string, so fixture("a.obj") gives that directory followed
    // by /a.obj.
    return std::string(LODPREP_FIXTURES) + "/" + name;
}

std::string assimpModel(const std::string& relativePath)
{
    return "/usr/share/assimp/models/" + relativePath;
}

} // namespace testmodels
