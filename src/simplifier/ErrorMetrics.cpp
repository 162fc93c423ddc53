// The error metrics of EdgeCollapse: per-record metric data, the cost and the
// collapse point of an edge, and the barring of problem edges.
#include "simplifier/EdgeCollapse.h"

#include <osg/Matrixd>
#include <osg/Notify>
#include <osg/Vec4f>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

inline namespace lodprep_simplifier {

namespace {

using Quadric = std::array<double, 10>; // upper triangle: q00 q01 q02 q03 q11 q12 q13 q22 q23 q33

// The plane quadric of a triangle: products of the float plane coefficients.
void addPlaneQuadric(const EdgeCollapse::SupportPlane& plane, Quadric& q)
{
    const float a = static_cast<float>(plane[0]);
    const float b = static_cast<float>(plane[1]);
    const float c = static_cast<float>(plane[2]);
    const float d = static_cast<float>(plane[3]);
    q[0] += double(a * a);
    q[1] += double(a * b);
    q[2] += double(a * c);
    q[3] += double(a * d);
    q[4] += double(b * b);
    q[5] += double(b * c);
    q[6] += double(b * d);
    q[7] += double(c * c);
    q[8] += double(c * d);
    q[9] += double(d * d);
}

// The full 4 x 4 inverse of osg::Matrixd::invert (Gauss-Jordan with full pivoting),
// step for step so that every result is bit-identical, but inline and without the
// matrix copies: the quadric point of every re-measured edge needs one.
bool invertGaussJordan(double (&m)[4][4])
{
    int indxc[4], indxr[4], ipiv[4] = {0, 0, 0, 0};
    int irow = 0, icol = 0;
    for (int i = 0; i < 4; ++i) {
        // A column taken twice fails the step wherever the scan would meet it, and
        // without it "not 1" means 0. The pivot is the last greatest magnitude in
        // scan order; a branch-free choice, as the comparisons do not predict well
        // (fabs compares like "a >= 0 ? a : -a", zeros and NaN included).
        if (ipiv[0] > 1 || ipiv[1] > 1 || ipiv[2] > 1 || ipiv[3] > 1)
            return false;
        double big = 0.0;
        for (int j = 0; j < 4; ++j) {
            if (ipiv[j] != 0)
                continue;
            for (int k = 0; k < 4; ++k) {
                if (ipiv[k] != 0)
                    continue;
                const double a = std::fabs(m[j][k]);
                const bool take = a >= big;
                big = take ? a : big;
                irow = take ? j : irow;
                icol = take ? k : icol;
            }
        }
        ++ipiv[icol];
        if (irow != icol)
            for (int l = 0; l < 4; ++l)
                std::swap(m[irow][l], m[icol][l]);
        indxr[i] = irow;
        indxc[i] = icol;
        if (m[icol][icol] == 0.0)
            return false;
        const double pivinv = 1.0 / m[icol][icol];
        m[icol][icol] = 1.0;
        for (int l = 0; l < 4; ++l)
            m[icol][l] *= pivinv;
        for (int ll = 0; ll < 4; ++ll)
            if (ll != icol) {
                const double dum = m[ll][icol];
                m[ll][icol] = 0.0;
                for (int l = 0; l < 4; ++l)
                    m[ll][l] -= m[icol][l] * dum;
            }
    }
    for (int lx = 4; lx > 0; --lx)
        if (indxr[lx - 1] != indxc[lx - 1])
            for (int k = 0; k < 4; ++k)
                std::swap(m[k][indxr[lx - 1]], m[k][indxc[lx - 1]]);
    return true;
}

osg::Vec3f planeNormal(const EdgeCollapse::SupportPlane& plane)
{
    return osg::Vec3f(static_cast<float>(plane[0]), static_cast<float>(plane[1]), static_cast<float>(plane[2]));
}

} // namespace

float EdgeCollapse::edgeLength(Id e) const
{
    const Edge& edge = _edges[e];
    return (_points[edge._p1]._position - _points[edge._p2]._position).length();
}

void EdgeCollapse::accumulatePointQuadric(Id p)
{
    if (_pointQuadrics.size() < _points.size())
        _pointQuadrics.resize(_points.size());
    Quadric& q = _pointQuadrics[p];
    q.fill(0.0);
    for (Id t : _points[p]._triangles)
        addPlaneQuadric(_triangles[t]._supportPlane, q);
}

void EdgeCollapse::accumulatePointNormal(Id p)
{
    osg::Vec3f sum;
    for (Id t : _points[p]._triangles)
        sum += planeNormal(_triangles[t]._supportPlane);
    sum.normalize();
    _points[p]._normal = sum;
}

// A triangle's quadric and normal follow from its plane, fixed at insertion since
// its corners never change; a point's sums only change with its set of triangles.
void EdgeCollapse::refreshPointMetricData(Id p)
{
    Point& point = _points[p];
    if (!point._metricStale)
        return;
    point._metricStale = false;
    if (_metricMode == 1)
        accumulatePointQuadric(p);
    else if (_metricMode == 3)
        accumulatePointNormal(p);
    else if (_metricMode == 4)
        collectDistinctNormals(p);
}

// The curvature term of code 4 takes a maximum over a point's triangles, which
// only depends on their distinct normals. Where a flat region gathers hundreds of
// triangles around one point, each of its edges would walk all of them; the
// distinct normals, collected once per change of the point's triangles, are few.
void EdgeCollapse::collectDistinctNormals(Id p)
{
    constexpr std::uint32_t worthwhileFrom = 16;
    Point& point = _points[p];
    const bool wasCached = point._distinctNormalsCached;
    point._distinctNormalsCached = false;
    if (point._triangles.size() < worthwhileFrom) {
        if (wasCached)
            _distinctNormals.erase(p);
        return;
    }
    std::vector<osg::Vec3f>& normals = _distinctNormals[p];
    normals.clear();
    const std::size_t enough = point._triangles.size() / 4;
    for (Id t : point._triangles) {
        const osg::Vec3f n = planeNormal(_triangles[t]._supportPlane);
        const auto same = [&n](const osg::Vec3f& m) { return std::memcmp(n.ptr(), m.ptr(), sizeof(float) * 3) == 0; };
        if (std::find_if(normals.begin(), normals.end(), same) != normals.end())
            continue;
        if (normals.size() == enough) {
            _distinctNormals.erase(p); // a curved fan: no gain
            return;
        }
        normals.push_back(n);
    }
    point._distinctNormalsCached = true;
}

bool EdgeCollapse::isOnBoundary(Id p)
{
    // A live edge with one triangle is a side of that triangle, which is one of the
    // point's: the count answers what a walk over the point's triangles would.
    const Point& point = _points[p];
    return point._pinned || point._openEdges > 0;
}

bool EdgeCollapse::touchesBoundary(Id e)
{
    return isOpenEdge(e) || isOnBoundary(_edges[e]._p1) || isOnBoundary(_edges[e]._p2);
}

EdgeCollapse::Id EdgeCollapse::computeInterpolatedPoint(Id e, float r)
{
    const Id a = _edges[e]._p1;
    const Id b = _edges[e]._p2;
    if (a == NONE || b == NONE) {
        OSG_NOTICE << "Error computeInterpolatedPoint(" << static_cast<const void*>(&_edges[e])
                   << ",r) p1 and/or p2==0" << std::endl;
        return NONE;
    }
    const Id p = allocatePoint();
    _points[p]._position = _points[a]._position * (1.0f - r) + _points[b]._position * r;
    const float* va = attributeValues(a);
    const float* vb = attributeValues(b);
    float* values = _attributes.data() + std::size_t(p) * _attributeCount;
    for (unsigned i = 0; i < _attributeCount; ++i)
        values[i] = vb[i] * r + va[i] * (1.0f - r);
    return p;
}

bool EdgeCollapse::computeQuadricPoint(const Edge& edge, osg::Vec3f& position) const
{
    const Quadric& q1 = _pointQuadrics[edge._p1];
    const Quadric& q2 = _pointQuadrics[edge._p2];
    Quadric q;
    for (int i = 0; i < 10; ++i)
        q[i] = q1[i] + q2[i];
    double m[4][4] = {{q[0], q[1], q[2], q[3]}, {q[1], q[4], q[5], q[6]}, {q[2], q[5], q[7], q[8]}, {0.0, 0.0, 0.0, 1.0}};
    if (q[3] == 0.0 && q[6] == 0.0 && q[8] == 0.0) {
        // osg::Matrixd::invert takes its affine path for this matrix.
        osg::Matrixd inverse;
        if (!inverse.invert(osg::Matrixd(&m[0][0])))
            return false;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                m[r][c] = inverse(r, c);
    } else if (!invertGaussJordan(m)) {
        return false;
    }
    // As osg::Matrixd times osg::Vec4f(0, 0, 0, 1): whole rows, so NaN and infinity carry over.
    const osg::Vec4f w(0.0f, 0.0f, 0.0f, 1.0f);
    const osg::Vec4f v(static_cast<float>(m[0][0] * w.x() + m[0][1] * w.y() + m[0][2] * w.z() + m[0][3] * w.w()),
        static_cast<float>(m[1][0] * w.x() + m[1][1] * w.y() + m[1][2] * w.z() + m[1][3] * w.w()),
        static_cast<float>(m[2][0] * w.x() + m[2][1] * w.y() + m[2][2] * w.z() + m[2][3] * w.w()), 1.0f);
    // osg::Matrixd reports success on some singular matrices (those whose last
    // column is 0,0,0,1) and hands back NaNs; such a solve has failed as well.
    if (!std::isfinite(v.x()) || !std::isfinite(v.y()) || !std::isfinite(v.z()))
        return false;
    position.set(v.x(), v.y(), v.z());
    return true;
}

osg::Vec3f EdgeCollapse::collapsePosition(const Edge& edge) const
{
    switch (edge._collapseKind) {
    case CollapseKind::QuadricPoint:
        return edge._collapsePosition;
    case CollapseKind::CopyOfP2:
        return _points[edge._p2]._position;
    case CollapseKind::CopyOfP1:
    case CollapseKind::P1Itself:
        return _points[edge._p1]._position;
    case CollapseKind::Midpoint:
    default:
        return _points[edge._p1]._position * 0.5f + _points[edge._p2]._position * 0.5f;
    }
}

EdgeCollapse::Id EdgeCollapse::makeCollapsePoint(Id e)
{
    const Edge edge = _edges[e];
    switch (edge._collapseKind) {
    case CollapseKind::P1Itself:
        return edge._p1;
    case CollapseKind::CopyOfP1:
    case CollapseKind::CopyOfP2: {
        // An exact copy, attribute values included.
        const Id source = edge._collapseKind == CollapseKind::CopyOfP1 ? edge._p1 : edge._p2;
        const Id p = allocatePoint();
        _points[p]._position = _points[source]._position;
        std::copy(attributeValues(source), attributeValues(source) + _attributeCount,
            _attributes.begin() + std::ptrdiff_t(p) * _attributeCount);
        return p;
    }
    case CollapseKind::QuadricPoint: {
        const Id p = computeInterpolatedPoint(e, 0.5f);
        _points[p]._position = edge._collapsePosition;
        return p;
    }
    case CollapseKind::Midpoint:
    default:
        return computeInterpolatedPoint(e, 0.5f);
    }
}

float EdgeCollapse::computeMelaxCost(Id e, Id u) const
{
    const Edge& edge = _edges[e];
    float curvature = 0.0f;
    // Neither term can be NaN or -0 (m starts at 1 and skips NaN; 1 - d is never
    // -0), so the maximum is the same whatever the order and however often a
    // normal repeats.
    const auto consider = [&](const osg::Vec3f& n) {
        float m = 1.0f;
        for (Id s : edge._triangles) {
            const float f = (1.0f - n * planeNormal(_triangles[s]._supportPlane)) * 0.5f;
            if (f <= m)
                m = f;
        }
        if (m >= curvature)
            curvature = m;
    };
    const Point& point = _points[u];
    if (point._distinctNormalsCached && !point._metricStale) {
        for (const osg::Vec3f& n : _distinctNormals.at(u))
            consider(n);
    } else {
        for (Id t : point._triangles)
            consider(planeNormal(_triangles[t]._supportPlane));
    }
    return (_points[edge._p1]._position - _points[edge._p2]._position).length() * curvature;
}

float EdgeCollapse::evaluateErrorMetric(Id e, const osg::Vec3f& position)
{
    Edge& edge = _edges[e];
    if (_errorIsLength)
        return edgeLength(e);
    switch (_metricMode) {
    case 1: {
        const Quadric& q1 = _pointQuadrics[edge._p1];
        const Quadric& q2 = _pointQuadrics[edge._p2];
        Quadric q;
        for (int i = 0; i < 10; ++i)
            q[i] = q1[i] + q2[i];
        const osg::Vec4f v(position.x(), position.y(), position.z(), 1.0f);
        // Rows in double, narrowed to float, as a double matrix times a float vector gives.
        const float r0 = static_cast<float>(q[0] * v.x() + q[1] * v.y() + q[2] * v.z() + q[3] * v.w());
        const float r1 = static_cast<float>(q[1] * v.x() + q[4] * v.y() + q[5] * v.z() + q[6] * v.w());
        const float r2 = static_cast<float>(q[2] * v.x() + q[5] * v.y() + q[7] * v.z() + q[8] * v.w());
        const float r3 = static_cast<float>(q[3] * v.x() + q[6] * v.y() + q[8] * v.z() + q[9] * v.w());
        return v.x() * r0 + v.y() * r1 + v.z() * r2 + r3;
    }
    case 2:
        return edgeLength(e);
    case 3: {
        const float dot = _points[edge._p1]._normal * _points[edge._p2]._normal;
        return edgeLength(e) * static_cast<float>(std::fabs(1.0 - double(dot)));
    }
    case 4: {
        const float c1 = computeMelaxCost(e, edge._p1);
        const float c2 = computeMelaxCost(e, edge._p2);
        if (c1 < c2) {
            edge._collapseKind = CollapseKind::CopyOfP2;
            return c1;
        }
        edge._collapseKind = CollapseKind::CopyOfP1;
        return c2;
    }
    default: {
        // Mean distance of the collapse point from the planes of the triangles
        // around both ends; the union is walked in identity order.
        const SmallIdSet<7>& t1 = _points[edge._p1]._triangles;
        const SmallIdSet<7>& t2 = _points[edge._p2]._triangles;
        float sum = 0.0f;
        unsigned count = 0;
        auto add = [&](Id t) {
            const SupportPlane& plane = _triangles[t]._supportPlane;
            const float a = static_cast<float>(plane[0]), b = static_cast<float>(plane[1]);
            const float c = static_cast<float>(plane[2]), d = static_cast<float>(plane[3]);
            sum += std::fabs(a * position.x() + b * position.y() + c * position.z() + d);
            ++count;
        };
        const Id* i = t1.begin();
        const Id* j = t2.begin();
        while (i != t1.end() || j != t2.end()) {
            if (j == t2.end() || (i != t1.end() && *i < *j))
                add(*i++);
            else if (i == t1.end() || *j < *i)
                add(*j++);
            else {
                add(*i++);
                ++j;
            }
        }
        return count == 0 ? 0.0f : sum / static_cast<float>(count);
    }
    }
}

float EdgeCollapse::normalDeviationAfterCollapse(Id t, Id e, const osg::Vec3f& position) const
{
    const Triangle& tri = _triangles[t];
    const Edge& edge = _edges[e];
    auto corner = [&](Id p) { return (p == edge._p1 || p == edge._p2) ? position : _points[p]._position; };
    const osg::Vec3f c1 = corner(tri._p1), c2 = corner(tri._p2), c3 = corner(tri._p3);
    osg::Vec3f n = (c2 - c1) ^ (c3 - c2);
    n.normalize();
    return static_cast<float>(1.0 - tri._supportPlane.dotProductNormal(n));
}

// The worst turn of a surviving triangle around the edge if it collapsed to the
// position; the edge's own triangles go with the collapse and are skipped. The
// deviation only decides whether the edge is barred (above 1): the first triangle
// that turns by more than 90 degrees settles that, and its deviation is kept. On a
// flat region, where a point gathers hundreds of triangles and most of its edges
// would fold, this spares a walk over all of them for every barred edge.
void EdgeCollapse::updateMaxNormalDeviation(Id e, const osg::Vec3f& position)
{
    Edge& edge = _edges[e];
    float worst = 0.0f;
    for (Id end : {edge._p1, edge._p2})
        for (Id t : _points[end]._triangles)
            if (!edge._triangles.contains(t)) {
                const float deviation = normalDeviationAfterCollapse(t, e, position);
                if (deviation > worst) {
                    worst = deviation;
                    if (worst > 1.0f) {
                        edge._maxNormalDeviation = worst;
                        return;
                    }
                }
            }
    edge._maxNormalDeviation = worst;
}

void EdgeCollapse::evaluateEdge(Id e)
{
    Edge& edge = _edges[e];
    if (edge._barCheckPending) {
        edge._barCheckPending = false;
        --_pendingBarChecks;
    }
    refreshPointMetricData(edge._p1);
    refreshPointMetricData(edge._p2);

    // A barred edge never collapses, so its collapse point is not worked out.
    if (!_errorIsLength && _protectProblemEdges && touchesBoundary(e)) {
        edge._collapseKind = _metricMode == 4 ? CollapseKind::P1Itself : CollapseKind::Midpoint;
        edge._errorMetric = FLT_MAX;
        return;
    }
    if (_metricMode == 1 && computeQuadricPoint(edge, edge._collapsePosition))
        edge._collapseKind = CollapseKind::QuadricPoint;
    else if (_metricMode == 4)
        edge._collapseKind = CollapseKind::P1Itself; // the stay-point is chosen with the cost
    else
        edge._collapseKind = CollapseKind::Midpoint;

    float error;
    bool foldTest = false;
    if (_errorIsLength) {
        error = edgeLength(e);
    } else if (_protectProblemEdges && touchesBoundary(e)) {
        error = FLT_MAX;
    } else {
        error = evaluateErrorMetric(e, collapsePosition(edge));
        foldTest = _protectProblemEdges;
    }
    // Hostile coordinates can make a cost NaN or infinite: such an edge is barred.
    if (!std::isfinite(error)) {
        error = FLT_MAX;
        foldTest = false;
    }
    edge._errorMetric = error;
    // The fold test only decides whether the edge is barred. Its inputs (the
    // triangles around both ends) stay as they are until the edge is measured
    // again, so it can wait until the edge reaches the front of the edge set or
    // is inspected; it is then made on the same data and gives the same answer.
    if (foldTest && _deferFoldTests) {
        edge._barCheckPending = true;
        ++_pendingBarChecks;
    } else if (foldTest) {
        updateMaxNormalDeviation(e, _metricMode == 4 ? _points[edge._p1]._position : collapsePosition(edge));
        if (edge._maxNormalDeviation > 1.0f) {
            edge._errorMetric = FLT_MAX;
            if (_metricMode == 4)
                edge._collapseKind = CollapseKind::P1Itself;
        }
    }
}

bool EdgeCollapse::runBarCheck(Id e)
{
    Edge& edge = _edges[e];
    edge._barCheckPending = false;
    --_pendingBarChecks;
    // Under code 4 the fold test is made with _p1 as the collapse position.
    const osg::Vec3f position = _metricMode == 4 ? _points[edge._p1]._position : collapsePosition(edge);
    updateMaxNormalDeviation(e, position);
    if (edge._maxNormalDeviation <= 1.0f)
        return false;
    edge._errorMetric = FLT_MAX;
    if (_metricMode == 4)
        edge._collapseKind = CollapseKind::P1Itself;
    return true;
}

void EdgeCollapse::resolveBarCheck(Id e)
{
    if (_edges[e]._barCheckPending && runBarCheck(e) && _edges[e]._live)
        heapFix(e);
}

void EdgeCollapse::resolveAllBarChecks()
{
    if (_pendingBarChecks == 0)
        return;
    bool changed = false;
    // Each test reads the mesh and writes only its own edge, so the order is free:
    // identity order keeps neighbouring records together, heap order scatters them.
    for (Id e = 0; e < _edges.size() && _pendingBarChecks > 0; ++e) {
        const Edge& edge = _edges[e];
        if (!edge._barCheckPending || _heapPos[e] == NONE)
            continue;
        if (runBarCheck(e))
            changed = true;
    }
    if (changed)
        rebuildHeap();
}

void EdgeCollapse::resolveBarChecksAround(Id p)
{
    if (_pendingBarChecks == 0)
        return;
    for (Id t : _points[p]._triangles) {
        const Triangle& tri = _triangles[t];
        for (Id side : {tri._e1, tri._e2, tri._e3})
            if (side != NONE && (_edges[side]._p1 == p || _edges[side]._p2 == p))
                resolveBarCheck(side);
    }
}

void EdgeCollapse::updateErrorMetricForEdge(Id e)
{
    if (_edges[e]._p1 == NONE || _edges[e]._p2 == NONE) {
        OSG_NOTICE << "Error updateErrorMetricForEdge(" << static_cast<const void*>(&_edges[e])
                   << ") p1 and/or p2==0" << std::endl;
        return;
    }
    evaluateEdge(e);
    if (_edges[e]._live)
        heapFix(e);
}

void EdgeCollapse::updateAllErrorMetrics()
{
    for (const HeapEntry& entry : _heap)
        evaluateEdge(entry.edge);
    rebuildHeap();
}

} // namespace lodprep_simplifier
