// LodProject::autoConvert: three levels made from the source model without any choice
// of the user.
#include "project/LodProject.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr float BASE_FACTOR = 1.5f;
constexpr double DIVISOR = 0.7071067811865476; // sqrt(2) / 2
constexpr float RATIO_BASE = 0.7f;
constexpr float DISTANCE_BASE = 2.5f;
constexpr int QUADRIC_ERROR_METRIC = 1;
constexpr float NO_ERROR_BOUND = FLT_MAX;

// Single-precision power by repeated squaring: 0.7 gives 0.49, 0.2401 and 0.117649
// for the exponents 2, 4 and 6.
float powerBySquaring(float value, int exponent)
{
    float result = 1.0f;
    while (exponent > 0) {
        if (exponent & 1)
            result *= value;
        value *= value;
        exponent >>= 1;
    }
    return result;
}

} // namespace

void LodProject::autoConvert()
{
    if (!_projectOpen || !_sourceLoaded || !_sourceModel)
        return;
    // An empty model has an invalid bound (radius -1); a single point has radius 0.
    // Neither gives a usable distance, but both still get their three levels.
    const osg::BoundingSphere bound = _sourceModel->getBound();
    const float radius = bound.valid() ? bound.radius() : 0.0f;
    const float base = static_cast<float>(static_cast<double>(radius * BASE_FACTOR) / DIVISOR);

    clearLevels();
    const struct {
        int ratioPower;
        int distancePower;
    } steps[] = {{6, 3}, {4, 2}, {2, 1}};
    for (const auto& step : steps) {
        addLevel(-1); // a fresh copy of the source in front of the levels made so far
        LodLevel* made = level(0);
        const float ratio = powerBySquaring(RATIO_BASE, step.ratioPower);
        float error = made->simplify(QUADRIC_ERROR_METRIC, ratio, NO_ERROR_BOUND, true);
        // The error scales the distance: a value that is not a finite, non-negative
        // number would make the level's range unusable, so it counts as no error.
        if (!std::isfinite(error) || error < 0.0f)
            error = 0.0f;
        const float distance = (powerBySquaring(DISTANCE_BASE, step.distancePower) * base) * (error + 1.0f);
        made->manipulator->setDistance(distance);
    }
}
