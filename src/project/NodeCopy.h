#pragma once

#include <osg/CopyOp>
#include <osg/Node>
#include <osg/ref_ptr>

// Copy used for history snapshots: nodes, drawables, arrays and primitive sets are
// duplicated; state sets, textures and images stay shared, so a level's texture
// store remains valid across undo and redo.
constexpr unsigned int SNAPSHOT_COPY = osg::CopyOp::DEEP_COPY_NODES | osg::CopyOp::DEEP_COPY_DRAWABLES
    | osg::CopyOp::DEEP_COPY_ARRAYS | osg::CopyOp::DEEP_COPY_PRIMITIVES
    | osg::CopyOp::DEEP_COPY_SHAPES | osg::CopyOp::DEEP_COPY_CALLBACKS;
static_assert(SNAPSHOT_COPY == 0xB86, "snapshot copy flags");

// A level's own copy of a node: shares nothing with the original.
osg::ref_ptr<osg::Node> levelCopy(const osg::Node& node);
osg::ref_ptr<osg::Node> snapshotCopy(const osg::Node& node);
