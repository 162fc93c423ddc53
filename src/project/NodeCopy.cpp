/*
 * Clones nodes through clone() with a CopyOp mask: levels get a full deep copy, snapshots get the
 * SNAPSHOT_COPY mask.
 */
#include "project/NodeCopy.h"

namespace {

osg::ref_ptr<osg::Node> cloneNode(const osg::Node& node, unsigned int flags)
{
    return dynamic_cast<osg::Node*>(node.clone(osg::CopyOp(flags)));
}

} // namespace

osg::ref_ptr<osg::Node> levelCopy(const osg::Node& node)
{
    return cloneNode(node, osg::CopyOp::DEEP_COPY_ALL);
}

osg::ref_ptr<osg::Node> snapshotCopy(const osg::Node& node)
{
    return cloneNode(node, SNAPSHOT_COPY);
}
