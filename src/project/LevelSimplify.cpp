// LodLevel::simplify: one simplification step of a level, recorded in its history.
#include "project/LodLevel.h"

#include "simplifier/Simplifier.h"

#include <sstream>

float LodLevel::simplify(int method, float ratio, float maxError, bool protectProblemEdges)
{
    const int code = simplifierMetricCode(method);
    if (code < 0 || !workingNode)
        return 0.0f;

    Simplifier simplifier(ratio, maxError, 0.0, 0);
    simplifier.setProtectProblemEdges(protectProblemEdges);
    simplifier.setMetricMode(code);
    if (method == 4)
        simplifier.setSampleRatio(0.0001f); // collapse until the pixel-size error bound stops it
    workingNode->accept(simplifier);

    std::ostringstream text;
    text << "Apply " << simplifierMethodNames().at(method).toStdString() << " with ratio " << ratio
         << " and MaxError " << maxError;
    history.push(text.str(), *workingNode);
    recountTriangles();
    return simplifier.meanError();
}
