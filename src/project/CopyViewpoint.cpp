/*
 * Camera handover between two orbit manipulators, used when a level is copied from another.
 */
#include "project/CopyViewpoint.h"

void copyViewpoint(osgGA::OrbitManipulator& target, const osgGA::OrbitManipulator& source)
{
    target.setByMatrix(source.getMatrix());
    target.setCenter(source.getCenter());
    target.setDistance(source.getDistance());
}
