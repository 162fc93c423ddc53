#pragma once

#include "simplifier/CacheLineAllocator.h"
#include "simplifier/SmallIdSet.h"

#include <osg/Geometry>
#include <osg/Plane>
#include <osg/Vec3f>

#include <array>
#include <cfloat>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Engine symbols live in an inline namespace: the names stay plain, while the
// linker keeps them apart from same-named internals of osgUtil's own simplifier.
inline namespace lodprep_simplifier {

// The working mesh of one simplification of one geometry: points merged by
// position and attribute values, triangles, unique edges ordered by collapse
// cost, the collapse and divide steps, and the write-back into the geometry.
//
// Records live in pools and refer to each other by index. A record's index is
// its identity: every "set ordered by identity" is a set of indices kept in
// ascending order. Freed records are reused, much as an allocator reuses
// addresses, but never inside the operation that freed them.
class EdgeCollapse {
public:
    using Id = std::uint32_t;
    using IndexList = std::vector<std::uint32_t>;
    static constexpr Id NONE = 0xFFFFFFFFu;

    // Which point an edge's collapse would produce.
    enum class CollapseKind : std::uint8_t {
        Midpoint,     // halfway in position and attribute values
        QuadricPoint, // _collapsePosition, attribute values halfway
        CopyOfP1,     // an exact copy of _p1
        CopyOfP2,     // an exact copy of _p2
        P1Itself      // the point _p1 (not a copy)
    };

    // Fields ordered for size (80 bytes) with the hot ones first.
    struct Point {
        osg::Vec3f _position;
        std::uint32_t _arrayIndex = 0;
        SmallIdSet<7> _triangles;
        osg::Vec3f _normal; // accumulated unit normal (metric code 3)
        std::uint32_t _hash = 0; // of the position and attribute values, set on entering the point set
        bool _pinned = false;
        bool _live = false; // member of the point set
        // Cached data that depend only on _triangles, recomputed when the set has changed.
        bool _metricStale = true;
        // Code 4 on a point of many triangles: its distinct triangle normals are in
        // _distinctNormals (recomputed with the other cached data).
        bool _distinctNormalsCached = false;
        // Live edges at this point with exactly one triangle, kept as edges gain and lose
        // triangles: the point is on the border when there is one.
        std::uint32_t _openEdges = 0;
    };

    struct Edge {
        Id _p1 = NONE;
        Id _p2 = NONE;
        SmallIdSet<2> _triangles;
        float _errorMetric = 0.0f;
        float _maxNormalDeviation = 1.0f; // set by the fold test of a protected edge
        CollapseKind _collapseKind = CollapseKind::Midpoint;
        osg::Vec3f _collapsePosition;
        bool _live = false; // member of the edge set
        // The fold test of a protected edge is made when the edge could be chosen
        // (or is inspected), not at every re-measure; see resolveBarCheck.
        bool _barCheckPending = false;
        std::uint32_t _stamp = 0;
        float getErrorMetric() const { return _errorMetric; }
    };

    // The plane osg::Plane computes through three points, without the bounding-box
    // corner indices that osg::Plane also keeps: a triangle fits in 64 bytes.
    struct SupportPlane {
        double _fv[4] = {0.0, 0.0, 0.0, 0.0};
        void set(const osg::Vec3d& v1, const osg::Vec3d& v2, const osg::Vec3d& v3)
        {
            const osg::Plane plane(v1, v2, v3);
            for (int i = 0; i < 4; ++i)
                _fv[i] = plane[i];
        }
        double operator[](int i) const { return _fv[i]; }
        // As osg::Plane::dotProductNormal(const osg::Vec3f&): double sum, float result.
        float dotProductNormal(const osg::Vec3f& v) const { return static_cast<float>(_fv[0] * v.x() + _fv[1] * v.y() + _fv[2] * v.z()); }
    };

    struct Triangle {
        SupportPlane _supportPlane;
        Id _p1 = NONE, _p2 = NONE, _p3 = NONE;
        Id _e1 = NONE, _e2 = NONE, _e3 = NONE;
        bool _live = false;
    };

    EdgeCollapse();
    ~EdgeCollapse();
    EdgeCollapse(const EdgeCollapse&) = delete;
    EdgeCollapse& operator=(const EdgeCollapse&) = delete;

    void setMetricMode(int code);
    int metricMode() const { return _metricMode; }
    void setProtectProblemEdges(bool on) { _protectProblemEdges = on; }
    // On (the default), the fold test of a protected edge waits until the edge could
    // be chosen; off, it is made at every re-measure. Both give the same collapses.
    void setDeferFoldTests(bool on) { _deferFoldTests = on; }
    // Refinement runs weigh every edge by its length and divide the longest first.
    void setErrorIsLength(bool on);
    bool errorIsLength() const { return _errorIsLength; }

    // Builds the mesh. False, with the geometry unchanged, when there is nothing to
    // simplify: no vertex array of a supported type, or no triangle.
    bool setGeometry(osg::Geometry* geometry, const IndexList& pinnedPoints);
    // Triangles left out of the build because a corner was out of range or not finite.
    unsigned skippedTriangles() const { return _skippedTriangles; }

    Id insertTriangle(std::uint32_t i1, std::uint32_t i2, std::uint32_t i3);
    Id insertTriangleOfPoints(Id p1, Id p2, Id p3);
    Id insertPoint(Id triangle, Id point);
    Id insertEdge(Id triangle, Id a, Id b);
    void eraseTriangle(Id triangle);
    void erasePoint(Id triangle, Id point);
    void eraseEdge(Id triangle, Id edge);
    void writeBackToGeometry();

    // Error metrics.
    void updateErrorMetricForEdge(Id edge);
    void updateAllErrorMetrics();
    Id computeInterpolatedPoint(Id edge, float r);
    float computeMelaxCost(Id edge, Id endPoint) const;
    float normalDeviationAfterCollapse(Id triangle, Id edge, const osg::Vec3f& collapsePosition) const;
    float edgeLength(Id edge) const;

    // Collapse loop.
    bool collapseMinimumErrorEdge();
    bool divideLongestEdge();
    bool collapseEdgeTo(Id edge, Id point);
    bool divideEdge(Id edge, Id point);
    unsigned testTriangle(Id triangle) const;
    unsigned testEdge(Id edge) const;
    unsigned testPoint(Id point) const;

    // Record predicates.
    bool isOnBoundary(Id point);
    bool isOpenEdge(Id edge) const { return _edges[edge]._triangles.size() < 2; }
    bool touchesBoundary(Id edge);

    // Inspection.
    unsigned triangleCount() const { return _liveTriangles; }
    unsigned pointCount() const { return _livePoints; }
    unsigned edgeCount() const { return static_cast<unsigned>(_heap.size()); }
    bool edgeSetEmpty() const { return _heap.empty(); }
    Id firstEdge(); // cheapest, NONE when there is no edge
    Id lastEdge();  // most expensive
    std::vector<Id> edgesInOrder();
    std::vector<Id> trianglesInOrder() const; // live triangles, identity order
    std::vector<Id> pointsInOrder() const;    // live points, point order
    const Point& point(Id id) const { return _points[id]; }
    const Edge& edge(Id id) const { return _edges[id]; }
    const Triangle& triangle(Id id) const { return _triangles[id]; }
    const float* attributeValues(Id point) const { return _attributes.data() + std::size_t(point) * _attributeCount; }
    unsigned attributeCount() const { return _attributeCount; }
    const std::vector<Id>& indexedPoints() const { return _indexedPoints; }
    // Sum of the finite edge errors over the number of all edges; 0 without edges.
    float meanError();
    bool pointLess(Id a, Id b) const { return comparePoints(a, b) < 0; }
    bool edgeLess(Id a, Id b) const;

    // The point storage that the array visitors read and write.
    struct PointStore {
        CacheLineVector<Point>& points;
        std::vector<float>& attributes;
        unsigned& attributeCount;
    };

private:
    // The key's first parts ride along: the error, and the x of the lesser end point,
    // which decides most ties without loading the edges and points.
    struct HeapEntry {
        float error;
        float x1;
        Id edge;
    };
    struct AttributeArray {
        osg::Array* array;
        bool carried;      // read into the points; written back at its offset
        bool perVertex;    // must match the vertex count after write-back
    };

    int comparePoints(Id a, Id b) const;
    bool pointsEqual(Id a, Id b) const;
    std::uint64_t hashPoint(Id p) const;
    Id findEqualPoint(Id p) const;
    void addPointToTable(Id p);
    void removePointFromTable(Id p);
    void growPointTable();

    Id allocatePoint();
    Id allocateEdge();
    Id allocateTriangle();
    void releasePending();

    bool entryBefore(const HeapEntry& a, const HeapEntry& b) const;
    void siftUp(std::uint32_t pos);
    void siftDown(std::uint32_t pos);
    void heapPush(Id edge);
    void heapRemove(Id edge);
    void heapFix(Id edge);
    void rebuildHeap();
    void releaseVacantHeapPlaces();

    void collectAttributeArrays(osg::Geometry& geometry, unsigned vertexCount);
    void refreshPointMetricData(Id point);
    void accumulatePointQuadric(Id point);
    void accumulatePointNormal(Id point);
    void collectDistinctNormals(Id point);
    void evaluateEdge(Id edge);
    void resolveBarCheck(Id edge);
    // Makes an edge's pending fold test; true when the test bars the edge.
    bool runBarCheck(Id edge);
    void resolveAllBarChecks();
    void resolveBarChecksAround(Id point);
    bool computeQuadricPoint(const Edge& edge, osg::Vec3f& position) const;
    float evaluateErrorMetric(Id edge, const osg::Vec3f& position);
    void updateMaxNormalDeviation(Id edge, const osg::Vec3f& position);
    osg::Vec3f collapsePosition(const Edge& edge) const;
    Id makeCollapsePoint(Id edge);
    void markForUpdate(Id edge, std::vector<Id>& list);
    void prefetchForUpdate(const std::vector<Id>& edges) const;
    void countOpenEdge(const Edge& edge, bool gained);

    osg::Geometry* _targetGeometry = nullptr;
    bool _errorIsLength = false;
    int _metricMode = 0;
    bool _protectProblemEdges = true;
    bool _deferFoldTests = true;

    CacheLineVector<Point> _points;
    CacheLineVector<Edge> _edges;
    CacheLineVector<Triangle> _triangles;
    std::vector<float> _attributes; // _attributeCount values per point record
    unsigned _attributeCount = 0;
    CacheLineVector<std::array<double, 10>> _pointQuadrics; // code 1, upper triangle per point record
    std::unordered_map<Id, std::vector<osg::Vec3f>> _distinctNormals; // code 4, points of many triangles
    std::vector<Id> _indexedPoints;
    std::vector<AttributeArray> _attributeArrays;

    std::vector<Id> _pointTable; // open addressing, points by value
    std::size_t _pointTableUsed = 0;
    CacheLineVector<HeapEntry> _heap; // the edge set: min-heap, or max-heap in refinement runs
    // Each edge's place in the heap, apart from the edge records: the sifts write
    // one entry per step, and these stay in cache where the records would not.
    std::vector<std::uint32_t> _heapPos;
    bool _heapMax = false;
    bool _heapActive = false;
    // Inside a collapse or division new edges join the heap when first measured,
    // not with the placeholder error 0 that would carry them to the top and back.
    bool _deferHeapInsert = false;
    // Inside a collapse or division an edge that dies keeps its place (and its key)
    // in the heap until a new edge takes the place over, which saves a removal and
    // an insertion; places left over are removed at the end.
    bool _reuseHeapPlaces = false;
    std::vector<Id> _vacantEdges;

    std::vector<Id> _freePoints, _freeEdges, _freeTriangles;
    std::vector<Id> _pendingPoints, _pendingEdges, _pendingTriangles;
    Id _firstReusablePoint = 0; // points of the source vertices stay, as _indexedPoints refers to them
    unsigned _liveTriangles = 0;
    unsigned _livePoints = 0;
    unsigned _skippedTriangles = 0;
    unsigned _pendingBarChecks = 0;
    std::uint32_t _stamp = 0;
    std::vector<Id> _scratchL1, _scratchL2, _scratchOld, _scratchNew, _scratchUpdate;
};

// Reports every triangle of a primitive index functor to an EdgeCollapse.
class CollectTriangleOperator {
public:
    void setEdgeCollapse(EdgeCollapse* ec) { _ec = ec; }
    void operator()(unsigned int i1, unsigned int i2, unsigned int i3)
    {
        if (_ec)
            _ec->insertTriangle(i1, i2, i3);
    }

private:
    EdgeCollapse* _ec = nullptr;
};

} // namespace lodprep_simplifier
