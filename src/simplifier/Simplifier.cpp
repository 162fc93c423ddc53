/*
 * Runs mesh simplification over a scene graph: the visitor hands each geometry of each geode to
 * simplifyGeometry. That method loads the geometry into an EdgeCollapse mesh and either collapses
 * edges (ratio below 1) or divides edges (ratio 1 or more) until continueSimplification says stop.
 * It then writes the mesh back and optionally smooths normals and builds strips. The visitor keeps
 * state across geometries: the set of geometries already done, and a running sum and count of
 * per-geometry mean errors.
 */
#include "simplifier/Simplifier.h"

#include "simplifier/EdgeCollapse.h"
#include "simplifier/ElementBufferWorkarounds.h"

#include <osg/Geode>
#include <osg/Notify>
#include <osgUtil/SmoothingVisitor>
#include <osgUtil/TriStripVisitor>

inline namespace lodprep_simplifier {

// The list position is the method index that simplifierMetricCode takes.
QStringList simplifierMethodNames()
{
    return {"OSG_ORIGINAL_SIMPLIFIER", "QUADRIC_ERROR_METRIC", "SHORTEST_EDGE", "SHORTEST_EDGE_NORMAL",
        "EDGES_SHORTER_PIXEL", "STAN MELAX"};
}

int simplifierMetricCode(int method)
{
    // Two methods can share a metric: index 2 (SHORTEST_EDGE) and index 4 (EDGES_SHORTER_PIXEL)
    // both give code 2, and index 5 gives 4.
    static const int codes[] = {0, 1, 2, 3, 2, 4};
    // A negative index, or one of 6 or more, gives -1 and never reads the table.
    return method >= 0 && method < 6 ? codes[method] : -1;
}

Simplifier::Simplifier(double sampleRatio, double maximumError, double maximumLength, int metricMode)
    : osg::NodeVisitor(osg::NodeVisitor::TRAVERSE_ALL_CHILDREN)
    , _ratio(sampleRatio)
    , _maxError(maximumError)
    , _maxLength(maximumLength)
    , _metricMode(metricMode)
{
    // The strips made below need the linear element-buffer bookkeeping.
    static_cast<void>(elementBufferWorkaroundsActive());
}

void Simplifier::apply(osg::Geode& geode)
{
    // Drawables that are not geometries are skipped, and every geometry starts with no pinned
    // points.
    for (unsigned int i = 0; i < geode.getNumDrawables(); ++i)
        if (osg::Geometry* geometry = geode.getDrawable(i)->asGeometry())
            simplifyGeometry(*geometry, IndexList());
    traverse(geode);
}

bool Simplifier::continueSimplification(
    float nextError, unsigned int nOriginalPrimitives, unsigned int nRemainingPrimitives) const
{
    // With ratio below 1 the rule is for collapsing: go on while more than original*ratio
    // triangles remain and the next error is within _maxError. For example, 1000 triangles at
    // ratio 0.9 stop at 900. With ratio 1 or more it is for dividing: go on while fewer than
    // original*ratio remain and the next error still exceeds _maxLength. For example, ratio 2
    // allows growth up to 2000.
    const float ratio = static_cast<float>(_ratio);
    const float original = static_cast<float>(nOriginalPrimitives);
    const float remaining = static_cast<float>(nRemainingPrimitives);
    if (ratio < 1.0f)
        return remaining > original * ratio && nextError <= static_cast<float>(_maxError);
    return original * ratio > remaining && nextError > static_cast<float>(_maxLength);
}

void Simplifier::simplifyGeometry(osg::Geometry& geometry, const IndexList& pinnedPoints)
{
    // Marking the geometry before the setGeometry check means a geometry that fails it is not
    // tried again by this visitor.
    if (!_done.insert(&geometry).second)
        return;
    OSG_INFO << "++++++++++++++simplifier************" << std::endl;

    EdgeCollapse ec;
    ec.setMetricMode(_metricMode);
    ec.setProtectProblemEdges(_protectProblemEdges);
    // In the dividing mode, edge errors are read as lengths so that they can be compared with
    // _maxLength.
    ec.setErrorIsLength(static_cast<float>(_ratio) >= 1.0f);
    if (!ec.setGeometry(&geometry, pinnedPoints)) {
        // No triangles, or positions of a type we do not read: nothing to simplify.
        OSG_INFO << "Simplifier: geometry without triangles left unchanged" << std::endl;
        return;
    }
    // Errors must be computed before the loops read the first or last edge's metric.
    ec.updateAllErrorMetrics();
    const unsigned int n0 = ec.triangleCount();

    if (static_cast<float>(_ratio) < 1.0f) {
        // The loop ends on an empty edge set, on the stop rule, or when a collapse reports
        // failure, so a collapse that cannot proceed cannot loop forever.
        while (!ec.edgeSetEmpty()
            && continueSimplification(ec.edge(ec.firstEdge()).getErrorMetric(), n0, ec.triangleCount())
            && ec.collapseMinimumErrorEdge()) {
        }
        OSG_INFO << "******* AFTER EDGE COLLAPSE *********" << ec.triangleCount() << std::endl;
    } else {
        // Dividing tests the last edge's error instead of the first's, and it stops the same way
        // when divideLongestEdge returns false.
        while (!ec.edgeSetEmpty()
            && continueSimplification(ec.edge(ec.lastEdge()).getErrorMetric(), n0, ec.triangleCount())
            && ec.divideLongestEdge()) {
        }
        OSG_INFO << "******* AFTER EDGE DIVIDE *********" << ec.triangleCount() << std::endl;
    }

    // A geometry left without edges has no error to report and is not averaged in.
    if (!ec.edgeSetEmpty()) {
        _errorSum += ec.meanError();
        ++_errorCount;
    }

    // These checks walk every triangle, edge and point, so they run only when INFO output is
    // enabled.
    if (osg::isNotifyEnabled(osg::INFO)) {
        unsigned triangleErrors = 0, edgeErrors = 0, pointErrors = 0, boundaryEdges = 0;
        for (EdgeCollapse::Id t : ec.trianglesInOrder())
            triangleErrors += ec.testTriangle(t);
        const std::vector<EdgeCollapse::Id> edges = ec.edgesInOrder();
        for (EdgeCollapse::Id e : edges) {
            edgeErrors += ec.testEdge(e);
            if (ec.isOpenEdge(e))
                ++boundaryEdges;
        }
        for (EdgeCollapse::Id p : ec.pointsInOrder())
            pointErrors += ec.testPoint(p);
        OSG_INFO << "Number of triangle errors after edge collapse= " << triangleErrors << std::endl;
        OSG_INFO << "Number of edge errors before edge collapse= " << edgeErrors << std::endl;
        OSG_INFO << "Number of point errors after edge collapse= " << pointErrors << std::endl;
        OSG_INFO << "Number of triangles= " << ec.triangleCount() << std::endl;
        OSG_INFO << "Number of points= " << ec.pointCount() << std::endl;
        OSG_INFO << "Number of edges= " << ec.edgeCount() << std::endl;
        OSG_INFO << "Number of boundary edges= " << boundaryEdges << std::endl;
        // The first edge's error is read only when edges remain.
        if (!edges.empty()) {
            const float firstError = ec.edge(edges.front()).getErrorMetric();
            OSG_INFO << std::endl;
            OSG_INFO << "Simplifier, in = " << n0 << "\tout = " << ec.triangleCount() << "\terror=" << firstError
                     << "\tvs " << static_cast<float>(_maxError) << std::endl
                     << std::endl;
            OSG_INFO << "        !ec._edgeSet.empty()  = " << 1 << std::endl;
            OSG_INFO << "        continueSimplification(,,)  = "
                     << continueSimplification(firstError, n0, ec.triangleCount()) << std::endl;
        }
    }

    // Write-back comes before smoothing and stripping, because both of these work on the
    // geometry's own arrays.
    ec.writeBackToGeometry();

    if (_smooth)
        osgUtil::SmoothingVisitor::smooth(geometry, osg::PI);
    if (_stripify) {
        osgUtil::TriStripVisitor stripper(nullptr);
        stripper.stripify(geometry);
    }
}

} // namespace lodprep_simplifier
