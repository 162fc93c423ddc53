/*
 * Builds a level from its own copy of a node, collects that copy's textures and records it as the
 * first history entry. Undo and redo then swap in copies from the history and recount triangles.
 */
#include "project/LodLevel.h"

#include "project/MyVertCount.h"
#include "project/NodeCopy.h"

LodLevel::LodLevel(const osg::Node* node)
    : manipulator(new osgGA::TrackballManipulator)
{
    if (!node)
        return;
    workingNode = levelCopy(*node);
    workingNode->accept(textures);
    history.push("Original Mesh", *workingNode);
    recountTriangles();
}

LodLevel::~LodLevel()
{
    workingNode = nullptr;
    history.releaseSnapshots();
    billboardGroup = nullptr;
    manipulator = nullptr;
}

osg::Node* LodLevel::displayNode() const
{
    return showBillboard ? static_cast<osg::Node*>(billboardGroup.get()) : workingNode.get();
}

void LodLevel::recountTriangles()
{
    MyVertCount counter;
    if (workingNode)
        workingNode->accept(counter);
    triangleCount = counter.getTotal();
}

void LodLevel::undo()
{
    if (canUndo())
        replaceWorkingNode(history.undo());
}

void LodLevel::redo()
{
    if (canRedo())
        replaceWorkingNode(history.redo());
}

void LodLevel::replaceWorkingNode(osg::ref_ptr<osg::Node> node)
{
    // A null node from the history leaves the current working node and its triangle count as they
    // were.
    if (!node)
        return;
    workingNode = node;
    recountTriangles();
}
