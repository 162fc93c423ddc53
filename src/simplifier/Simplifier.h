#pragma once

#include <osg/Geometry>
#include <osg/NodeVisitor>

#include <QStringList>

#include <cstdint>
#include <set>
#include <vector>

inline namespace lodprep_simplifier {

// The six simplification methods in the order of the method list; the index is
// the method index everywhere.
QStringList simplifierMethodNames();
// Metric code of a method index (0 to 5), -1 for any other index.
int simplifierMetricCode(int method);

// Simplifies every geometry of every geode it visits with an EdgeCollapse mesh.
class Simplifier : public osg::NodeVisitor {
public:
    using IndexList = std::vector<std::uint32_t>;

    Simplifier(double sampleRatio, double maximumError, double maximumLength, int metricMode);

    const char* libraryName() const override { return "osgUtil"; }
    const char* className() const override { return "Simplifier"; }

    void apply(osg::Geode& geode) override;

    // The stop rule: whether to take the next collapse (or division) with the given
    // error, from nOriginalPrimitives triangles with nRemainingPrimitives left.
    virtual bool continueSimplification(
        float nextError, unsigned int nOriginalPrimitives, unsigned int nRemainingPrimitives) const;

    void simplifyGeometry(osg::Geometry& geometry, const IndexList& pinnedPoints);

    void setSampleRatio(double ratio) { _ratio = ratio; }
    double getSampleRatio() const { return _ratio; }
    void setMaximumError(double error) { _maxError = error; }
    double getMaximumError() const { return _maxError; }
    void setMaximumLength(double length) { _maxLength = length; }
    void setDoTriStrip(bool on) { _stripify = on; }
    void setSmoothing(bool on) { _smooth = on; }
    void setMetricMode(int code) { _metricMode = code; }
    int getMetricMode() const { return _metricMode; }
    void setProtectProblemEdges(bool on) { _protectProblemEdges = on; }
    bool getProtectProblemEdges() const { return _protectProblemEdges; }

    // Mean of the per-geometry mean errors; 0 when no geometry had edges left.
    float meanError() const { return _errorCount != 0 ? _errorSum / static_cast<float>(_errorCount) : 0.0f; }
    float errorSum() const { return _errorSum; }
    int errorCount() const { return _errorCount; }

private:
    double _ratio;
    double _maxError;
    double _maxLength;
    bool _stripify = true;
    bool _smooth = true;
    int _metricMode;
    float _errorSum = 0.0f;
    int _errorCount = 0;
    bool _protectProblemEdges = true;
    // A geometry reached twice (shared by two geodes) is simplified once.
    std::set<const osg::Geometry*> _done;
};

} // namespace lodprep_simplifier
