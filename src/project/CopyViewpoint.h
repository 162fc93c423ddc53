#pragma once

#include <osgGA/OrbitManipulator>

// Hands the camera of one manipulator over to another: matrix, then centre, then
// distance, so that both end with the same centre and distance.
void copyViewpoint(osgGA::OrbitManipulator& target, const osgGA::OrbitManipulator& source);
