// A stripped geometry holds one element set per strip, tens of thousands for a
// large model, all sharing one element buffer. OpenSceneGraph 3.6.5 keeps the
// sets of a buffer in a list that it searches on every attach and renumbers on
// every detach, so attaching the strips (when stripping and on every copy of a
// level) and dropping them (when a level or a history entry goes) is quadratic:
// for a level of 500,000 triangles, 0.75 s per copy and 3.6 s per drop.
//
// The definitions below, which the dynamic linker prefers to the library's own,
// give the same results in linear time. They are written for exactly 3.6.5 and
// follow its code; remove them when the library is fixed.
#include "simplifier/ElementBufferWorkarounds.h"

#include <osg/BufferObject>
#include <osg/Geometry>
#include <osg/Version>

#if OPENSCENEGRAPH_MAJOR_VERSION == 3 && OPENSCENEGRAPH_MINOR_VERSION == 6 && OPENSCENEGRAPH_PATCH_VERSION == 5

inline namespace lodprep_simplifier {

bool elementBufferWorkaroundsActive()
{
    return true;
}

} // namespace lodprep_simplifier

// The library collects all element sets of the geometry each time it looks for
// their shared buffer, and osgUtil::TriStripVisitor asks once per strip. Same
// answer (the buffer of the first set that has one, else a new buffer), stopping
// at the first.
osg::ElementBufferObject* osg::Geometry::getOrCreateElementBufferObject()
{
    for (const osg::ref_ptr<osg::PrimitiveSet>& primitive : _primitives) {
        osg::DrawElements* elements = primitive.valid() ? primitive->getDrawElements() : nullptr;
        if (elements && elements->getElementBufferObject())
            return elements->getElementBufferObject();
    }
    return new osg::ElementBufferObject;
}

// The library searches the whole list for the data before adding it. Data in the
// list always sits at its own index (removals renumber the rest), and data that
// attaches through setBufferObject already names this buffer but still carries the
// index of its old place: one look at that index answers. Callers that add data
// naming another buffer get the library's search.
unsigned int osg::BufferObject::addBufferData(osg::BufferData* bd)
{
    if (!bd)
        return 0;
    const unsigned int index = bd->getBufferIndex();
    if (index < _bufferDataList.size() && _bufferDataList[index] == bd)
        return index;
    if (bd->getBufferObject() != this)
        for (osg::BufferData* member : _bufferDataList)
            if (member == bd)
                return bd->getBufferIndex();
    _bufferDataList.push_back(bd);
    dirty();
    return static_cast<unsigned int>(_bufferDataList.size() - 1);
}

// Element sets that die with the geometry leave their buffer one by one, first set
// first, and each leaving renumbers all later ones. Leaving last first, each leaves
// from the end of the list. The rest is the library's destructor.
osg::Geometry::~Geometry()
{
#ifdef OSG_GL_DISPLAYLISTS_AVAILABLE
    for (unsigned int i = 0; i < _globjList.size(); ++i) {
        if (_globjList[i] != 0) {
            Drawable::deleteDisplayList(i, _globjList[i], getGLObjectSizeHint());
            _globjList[i] = 0;
        }
    }
#endif
    for (auto it = _primitives.rbegin(); it != _primitives.rend(); ++it) {
        osg::DrawElements* elements = it->valid() ? (*it)->getDrawElements() : nullptr;
        if (elements && elements->referenceCount() == 1 && elements->getElementBufferObject())
            elements->setElementBufferObject(nullptr);
    }
}

#else

inline namespace lodprep_simplifier {

bool elementBufferWorkaroundsActive()
{
    return false;
}

} // namespace lodprep_simplifier

#endif
