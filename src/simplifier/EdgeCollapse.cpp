/*
 * Simplifies a triangle mesh held as pools of point, edge and triangle records addressed by Id,
 * with NONE marking a missing link. Erased records are recycled only after each operation.
 * setGeometry copies an osg::Geometry's positions and carried attributes into points, merges equal
 * points through an open-addressing table keyed by point data, and builds triangles with unique
 * edges. A 4-ary heap of edges gives collapseMinimumErrorEdge the least edge and divideLongestEdge
 * the greatest. Each operation erases the triangles around the edge, rebuilds them on the new
 * point and measures every touched edge again. writeBackToGeometry writes the points out in data
 * order with one triangle list.
 */
#include "simplifier/EdgeCollapse.h"

#include "simplifier/ArrayVisitors.h"

#include <osg/Notify>
#include <osg/TriangleIndexFunctor>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

inline namespace lodprep_simplifier {

namespace {

// Float less-than, except that NaN sorts after every number, so that the point
// order stays a strict weak order on hostile attribute values.
inline int compareFloat(float a, float b)
{
    if (a < b)
        return -1;
    if (b < a)
        return 1;
    const bool nanA = std::isnan(a);
    const bool nanB = std::isnan(b);
    // Values that are neither less nor greater are equal unless exactly one is NaN:
    // compareFloat(-0, +0) is 0, compareFloat(NaN, NaN) is 0, and compareFloat(5, NaN) is -1.
    if (nanA == nanB)
        return 0;
    return nanA ? 1 : -1;
}

// Bits of a float such that values equal under compareFloat hash alike (+0/-0, NaNs).
inline std::uint32_t canonicalBits(float f)
{
    if (f == 0.0f)
        return 0;
    // Every NaN maps to one fixed bit pattern, whatever its payload or sign.
    if (std::isnan(f))
        return 0x7fc00000u;
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

inline bool finite(const osg::Vec3f& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

template <class T>
const void* address(const CacheLineVector<T>& pool, EdgeCollapse::Id id)
{
    // NONE prints as a null address in the diagnostics below.
    return id == EdgeCollapse::NONE ? nullptr : static_cast<const void*>(&pool[id]);
}

} // namespace

EdgeCollapse::EdgeCollapse() = default;
EdgeCollapse::~EdgeCollapse() = default;

void EdgeCollapse::setMetricMode(int code)
{
    // Each point's cached metric is flagged stale so that it is measured again under the new mode.
    _metricMode = code;
    for (Point& p : _points)
        p._metricStale = true;
}

void EdgeCollapse::setErrorIsLength(bool on)
{
    _errorIsLength = on;
    // The heap is a max-heap exactly when errors are lengths, so the longest edge sits at its
    // front. Switching direction after the heap is built reorders it at once; before setGeometry's
    // rebuildHeap, nothing needs reordering.
    if (_heapMax != on) {
        _heapMax = on;
        if (_heapActive)
            rebuildHeap();
    }
}

// ---------------------------------------------------------------- point order and lookup

int EdgeCollapse::comparePoints(Id a, Id b) const
{
    // Gives a total order on point data. The same id is equal, NONE comes before every point, then
    // position x, y and z decide, then each attribute value in turn. Two records with identical
    // data compare 0, which is how equal vertices merge.
    if (a == b)
        return 0;
    if (a == NONE)
        return -1;
    if (b == NONE)
        return 1;
    const Point& pa = _points[a];
    const Point& pb = _points[b];
    for (unsigned c = 0; c < 3; ++c)
        if (const int r = compareFloat(pa._position[c], pb._position[c]))
            return r;
    const float* va = attributeValues(a);
    const float* vb = attributeValues(b);
    for (unsigned i = 0; i < _attributeCount; ++i)
        if (const int r = compareFloat(va[i], vb[i]))
            return r;
    return 0;
}

bool EdgeCollapse::pointsEqual(Id a, Id b) const
{
    return comparePoints(a, b) == 0;
}

std::uint64_t EdgeCollapse::hashPoint(Id p) const
{
    std::uint64_t h = 0x243F6A8885A308D3ull;
    // Each float's canonical bits are xored in, multiplied and folded, position first and then
    // attributes, so points equal under comparePoints hash alike.
    auto mix = [&h](float f) {
        h = (h ^ canonicalBits(f)) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    };
    const osg::Vec3f& pos = _points[p]._position;
    mix(pos.x());
    mix(pos.y());
    mix(pos.z());
    const float* values = attributeValues(p);
    for (unsigned i = 0; i < _attributeCount; ++i)
        mix(values[i]);
    // The high half is folded into the low half, because callers keep only 32 bits.
    return h ^ (h >> 32);
}


EdgeCollapse::Id EdgeCollapse::findEqualPoint(Id p) const
{
    // Nothing can be found before setGeometry has sized the table.
    if (_pointTable.empty())
        return NONE;
    // Table sizes are always 64 × 2^k, so masking replaces a modulo.
    const std::size_t mask = _pointTable.size() - 1;
    const std::uint32_t hash = static_cast<std::uint32_t>(hashPoint(p));
    // Probes linearly from the home slot up to the first empty one. The stored 32-bit hash is
    // compared first, so most non-matching points are rejected without a full comparison. The
    // table is never more than half full, so an empty slot always ends the probe.
    for (std::size_t i = hash & mask; _pointTable[i] != NONE; i = (i + 1) & mask)
        if (_points[_pointTable[i]]._hash == hash && pointsEqual(_pointTable[i], p))
            return _pointTable[i];
    return NONE;
}

void EdgeCollapse::growPointTable()
{
    std::vector<Id> old;
    old.swap(_pointTable);
    // Doubles the size, with a minimum of 64, and reinserts every entry by its stored hash: 64
    // slots become 128.
    _pointTable.assign(std::max<std::size_t>(64, old.size() * 2), NONE);
    const std::size_t mask = _pointTable.size() - 1;
    for (Id p : old) {
        if (p == NONE)
            continue;
        std::size_t i = _points[p]._hash & mask;
        while (_pointTable[i] != NONE)
            i = (i + 1) & mask;
        _pointTable[i] = p;
    }
}

void EdgeCollapse::addPointToTable(Id p)
{
    // Keeps the table at most half full. 64 slots take 32 points, and the 33rd insertion, with (32
    // + 1) × 2 = 66 > 64, grows the table first.
    if ((_pointTableUsed + 1) * 2 > _pointTable.size())
        growPointTable();
    const std::size_t mask = _pointTable.size() - 1;
    // The hash is stored with the point, and probes, growth and removal all read this stored
    // value.
    _points[p]._hash = static_cast<std::uint32_t>(hashPoint(p));
    std::size_t i = _points[p]._hash & mask;
    while (_pointTable[i] != NONE)
        i = (i + 1) & mask;
    _pointTable[i] = p;
    ++_pointTableUsed;
}

void EdgeCollapse::removePointFromTable(Id p)
{
    if (_pointTable.empty())
        return;
    const std::size_t mask = _pointTable.size() - 1;
    std::size_t i = _points[p]._hash & mask;
    // A point that is not in the table leaves the table unchanged.
    while (_pointTable[i] != p) {
        if (_pointTable[i] == NONE)
            return;
        i = (i + 1) & mask;
    }
    // Backward-shift deletion keeps every probe sequence unbroken.
    std::size_t j = i;
    for (;;) {
        j = (j + 1) & mask;
        if (_pointTable[j] == NONE)
            break;
        const std::size_t home = _points[_pointTable[j]]._hash & mask;
        // An entry at j may move back to the hole at i only if its home slot does not lie
        // cyclically in (i, j]. With mask 7, i = 6 and j = 1, an entry whose home is 7 stays, and
        // one whose home is 5 moves to 6.
        const bool stays = (i <= j) ? (i < home && home <= j) : (i < home || home <= j);
        if (stays)
            continue;
        _pointTable[i] = _pointTable[j];
        i = j;
    }
    _pointTable[i] = NONE;
    --_pointTableUsed;
}

// ---------------------------------------------------------------- record pools

EdgeCollapse::Id EdgeCollapse::allocatePoint()
{
    // A recycled point is reset. A new one also grows the attribute buffer by one point's values,
    // keeping the buffer indexed by id × attributeCount.
    Id id;
    if (!_freePoints.empty()) {
        id = _freePoints.back();
        _freePoints.pop_back();
        _points[id] = Point();
    } else {
        id = static_cast<Id>(_points.size());
        _points.emplace_back();
        _attributes.resize(_attributes.size() + _attributeCount);
    }
    return id;
}

namespace {

// A fresh record from a pool: a freed slot when there is one, else a new one at the end.
template <class Record>
EdgeCollapse::Id allocateFrom(CacheLineVector<Record>& pool, std::vector<EdgeCollapse::Id>& freed)
{
    // A freed slot is reset to a default record before reuse.
    if (freed.empty()) {
        pool.emplace_back();
        return static_cast<EdgeCollapse::Id>(pool.size() - 1);
    }
    const EdgeCollapse::Id id = freed.back();
    freed.pop_back();
    pool[id] = Record();
    return id;
}

} // namespace

EdgeCollapse::Id EdgeCollapse::allocateEdge()
{
    const Id id = allocateFrom(_edges, _freeEdges);
    // _heapPos is indexed by edge id and grows to the pool's capacity, covering every slot the
    // pool can hold before it reallocates again.
    if (_heapPos.size() < _edges.size())
        _heapPos.resize(_edges.capacity(), NONE);
    // A new or recycled edge starts outside the heap.
    _heapPos[id] = NONE;
    return id;
}

EdgeCollapse::Id EdgeCollapse::allocateTriangle()
{
    return allocateFrom(_triangles, _freeTriangles);
}

// Records erased during an operation join the free lists only here, after the operation has
// finished. Until then an erased record can still be read and its id is not handed out again.
// Records that came back to life in the meantime are skipped.
void EdgeCollapse::releasePending()
{
    // Points below _firstReusablePoint stay tied to source vertex indices through _indexedPoints
    // and are never recycled.
    for (Id p : _pendingPoints)
        if (p >= _firstReusablePoint && !_points[p]._live)
            _freePoints.push_back(p);
    for (Id e : _pendingEdges)
        if (!_edges[e]._live) {
            // A recycled edge starts with an empty triangle set.
            _edges[e]._triangles.clear();
            _freeEdges.push_back(e);
        }
    for (Id t : _pendingTriangles)
        if (!_triangles[t]._live)
            _freeTriangles.push_back(t);
    _pendingPoints.clear();
    _pendingEdges.clear();
    _pendingTriangles.clear();
}

// ---------------------------------------------------------------- the edge set

bool EdgeCollapse::edgeLess(Id a, Id b) const
{
    // Edges order by error, then lesser end point, then greater end point, then id, so no two
    // distinct edges tie.
    const Edge& ea = _edges[a];
    const Edge& eb = _edges[b];
    if (ea._errorMetric < eb._errorMetric)
        return true;
    if (eb._errorMetric < ea._errorMetric)
        return false;
    if (const int r = comparePoints(ea._p1, eb._p1))
        return r < 0;
    if (const int r = comparePoints(ea._p2, eb._p2))
        return r < 0;
    return a < b;
}

bool EdgeCollapse::entryBefore(const HeapEntry& a, const HeapEntry& b) const
{
    // Heap order follows edgeLess but first reads only the cached error and the first end point's
    // x before falling back to edgeLess. A max-heap reverses each step: with errors 0.2 and 0.5,
    // the min-heap puts 0.2 first and the max-heap puts 0.5 first.
    if (a.error != b.error)
        return _heapMax ? b.error < a.error : a.error < b.error;
    // Entries hold their edges' errors whenever entries are compared, so the edge
    // order would go on to the lesser end points, whose x comes first.
    if (const int r = compareFloat(a.x1, b.x1))
        return _heapMax ? r > 0 : r < 0;
    return _heapMax ? edgeLess(b.edge, a.edge) : edgeLess(a.edge, b.edge);
}

void EdgeCollapse::siftUp(std::uint32_t pos)
{
    const HeapEntry entry = _heap[pos];
    while (pos > 0) {
        // This is a 4-ary heap: the parent of place p is (p - 1) / 4 and its children are 4p + 1
        // to 4p + 4, so place 9 has parent 2.
        const std::uint32_t parent = (pos - 1) / 4;
        if (!entryBefore(entry, _heap[parent]))
            break;
        _heap[pos] = _heap[parent];
        // Every move updates _heapPos, so heapFix and heapRemove can find any edge's place
        // directly.
        _heapPos[_heap[pos].edge] = pos;
        pos = parent;
    }
    _heap[pos] = entry;
    _heapPos[entry.edge] = pos;
}

void EdgeCollapse::siftDown(std::uint32_t pos)
{
    const HeapEntry entry = _heap[pos];
    const std::uint32_t size = static_cast<std::uint32_t>(_heap.size());
    for (;;) {
        const std::uint32_t first = 4 * pos + 1;
        if (first >= size)
            break;
        std::uint32_t child = first;
        // A place has up to four children, fewer at the end of the heap.
        const std::uint32_t last = std::min(first + 4, size);
        for (std::uint32_t c = first + 1; c < last; ++c)
            if (entryBefore(_heap[c], _heap[child]))
                child = c;
        if (!entryBefore(_heap[child], entry))
            break;
        _heap[pos] = _heap[child];
        _heapPos[_heap[pos].edge] = pos;
        pos = child;
    }
    _heap[pos] = entry;
    _heapPos[entry.edge] = pos;
}

void EdgeCollapse::heapPush(Id edge)
{
    // During a collapse or division, a place left by a dead edge goes to the new edge instead of a
    // removal plus a push. The dead edge kept its end points until now because the place was
    // ordered by them.
    if (_reuseHeapPlaces && !_vacantEdges.empty()) {
        const Id dead = _vacantEdges.back();
        _vacantEdges.pop_back();
        const std::uint32_t pos = _heapPos[dead];
        _heapPos[dead] = NONE;
        _edges[dead]._p1 = NONE;
        _edges[dead]._p2 = NONE;
        _heap[pos] = {_edges[edge]._errorMetric, _points[_edges[edge]._p1]._position.x(), edge};
        _heapPos[edge] = pos;
        // The new entry may belong above or below the place it took, so it is sifted both ways.
        siftUp(pos);
        siftDown(_heapPos[edge]);
        return;
    }
    // While the heap is inactive, entries are only appended, and rebuildHeap orders them all at
    // once.
    _heapPos[edge] = static_cast<std::uint32_t>(_heap.size());
    _heap.push_back({_edges[edge]._errorMetric, _points[_edges[edge]._p1]._position.x(), edge});
    if (_heapActive)
        siftUp(_heapPos[edge]);
}

void EdgeCollapse::heapRemove(Id edge)
{
    const std::uint32_t pos = _heapPos[edge];
    if (pos == NONE)
        return;
    _heapPos[edge] = NONE;
    const HeapEntry last = _heap.back();
    _heap.pop_back();
    // Removing the last place needs no reordering.
    if (pos == _heap.size())
        return;
    // The last entry fills the hole and may need to move either way.
    _heap[pos] = last;
    _heapPos[last.edge] = pos;
    if (_heapActive) {
        siftUp(pos);
        siftDown(_heapPos[last.edge]);
    }
}

void EdgeCollapse::heapFix(Id edge)
{
    const std::uint32_t pos = _heapPos[edge];
    // An edge whose insertion was deferred enters the heap here.
    if (pos == NONE) {
        heapPush(edge);
        return;
    }
    const float before = _heap[pos].error;
    const float now = _edges[edge]._errorMetric;
    if (before == now)
        return; // same key: the end points of an edge never change
    _heap[pos].error = now;
    if (!_heapActive)
        return;
    // Only the error changed, so the entry can only move one way: towards the top
    // when it now comes earlier, towards the leaves otherwise. (Errors in the heap
    // are never NaN: such costs are barred.)
    if (_heapMax ? before < now : now < before)
        siftUp(pos);
    else
        siftDown(pos);
}

void EdgeCollapse::releaseVacantHeapPlaces()
{
    // Reuse ends with the operation: dead edges whose places were not taken leave the heap now and
    // drop their end points.
    _reuseHeapPlaces = false;
    for (Id dead : _vacantEdges) {
        heapRemove(dead);
        _edges[dead]._p1 = NONE;
        _edges[dead]._p2 = NONE;
    }
    _vacantEdges.clear();
}

void EdgeCollapse::rebuildHeap()
{
    // Cached errors and places are refreshed first, so each entry's key matches its edge before
    // ordering.
    for (HeapEntry& entry : _heap)
        entry.error = _edges[entry.edge]._errorMetric;
    for (std::uint32_t i = 0; i < _heap.size(); ++i)
        _heapPos[_heap[i].edge] = i;
    _heapActive = true;
    // Builds the heap bottom-up. Starting at size / 4 + 1 reaches the last parent: size 10 starts
    // at 3, while the last parent is (10 - 2) / 4 = 2. For an empty heap the loop still visits 0,
    // which the guard skips.
    for (std::uint32_t i = static_cast<std::uint32_t>(_heap.size() / 4 + 1); i-- > 0;)
        if (i < _heap.size())
            siftDown(i);
}

EdgeCollapse::Id EdgeCollapse::firstEdge()
{
    if (_heap.empty())
        return NONE;
    if (!_heapMax) {
        // In a min-heap the front is the least edge, but only once any pending fold test on it has
        // been made. The front is read again after each resolveBarCheck.
        while (_edges[_heap.front().edge]._barCheckPending)
            resolveBarCheck(_heap.front().edge);
        return _heap.front().edge;
    }
    // A max-heap keeps the greatest edge at the front, so the least is found by scanning every
    // entry with edgeLess.
    Id best = _heap.front().edge;
    for (const HeapEntry& entry : _heap)
        if (edgeLess(entry.edge, best))
            best = entry.edge;
    return best;
}

EdgeCollapse::Id EdgeCollapse::lastEdge()
{
    if (_heap.empty())
        return NONE;
    // All pending fold tests are made first, because the choice reads every edge's error.
    resolveAllBarChecks();
    if (_heapMax)
        return _heap.front().edge;
    Id best = _heap.front().edge;
    for (const HeapEntry& entry : _heap)
        if (edgeLess(best, entry.edge))
            best = entry.edge;
    return best;
}

std::vector<EdgeCollapse::Id> EdgeCollapse::edgesInOrder()
{
    resolveAllBarChecks();
    std::vector<Id> edges;
    edges.reserve(_heap.size());
    for (const HeapEntry& entry : _heap)
        edges.push_back(entry.edge);
    std::sort(edges.begin(), edges.end(), [this](Id a, Id b) { return edgeLess(a, b); });
    return edges;
}

std::vector<EdgeCollapse::Id> EdgeCollapse::trianglesInOrder() const
{
    std::vector<Id> triangles;
    triangles.reserve(_liveTriangles);
    for (Id t = 0; t < _triangles.size(); ++t)
        if (_triangles[t]._live)
            triangles.push_back(t);
    return triangles;
}

std::vector<EdgeCollapse::Id> EdgeCollapse::pointsInOrder() const
{
    std::vector<Id> points;
    points.reserve(_livePoints);
    for (Id p = 0; p < _points.size(); ++p)
        if (_points[p]._live)
            points.push_back(p);
    // Points are sorted by their data, so the written vertex order does not depend on which ids
    // the points hold.
    std::sort(points.begin(), points.end(), [this](Id a, Id b) { return comparePoints(a, b) < 0; });
    return points;
}

float EdgeCollapse::meanError()
{
    if (_heap.empty())
        return 0.0f;
    // Summed in edge order, as the result depends on the order of the additions.
    // Edge order is by error first and edges of equal error add the same value,
    // so sorting the errors alone gives the same sum without the point compares.
    resolveAllBarChecks();
    std::vector<float> errors;
    errors.reserve(_heap.size());
    bool nan = false;
    for (const HeapEntry& entry : _heap) {
        const float error = _edges[entry.edge]._errorMetric;
        nan = nan || std::isnan(error);
        // Edges at FLT_MAX add nothing but still count in the divisor: errors 1, 3 and FLT_MAX
        // give (1 + 3) / 3 ≈ 1.33.
        if (error != FLT_MAX)
            errors.push_back(error);
    }
    double sum = 0.0;
    // A NaN would break std::sort's order on plain floats, so in that case the sum follows
    // edgesInOrder instead.
    if (nan) {
        for (Id e : edgesInOrder())
            if (_edges[e]._errorMetric != FLT_MAX)
                sum += _edges[e]._errorMetric;
    } else {
        std::sort(errors.begin(), errors.end());
        for (float error : errors)
            sum += error;
    }
    return static_cast<float>(sum / double(_heap.size()));
}

// ---------------------------------------------------------------- building

void EdgeCollapse::collectAttributeArrays(osg::Geometry& geometry, unsigned vertexCount)
{
    _attributeArrays.clear();
    _attributeCount = 0;
    // An array is carried in the point values only when its type has a component count and it has
    // one element per vertex. Arrays that are not carried are still listed, so write-back can
    // resize them. Vec2 texture coordinates, a Vec3 normal and Vec4ub colours carried together
    // give _attributeCount 2 + 3 + 4 = 9.
    auto add = [&](osg::Array* array, bool perVertex) {
        if (!array)
            return;
        const unsigned components = CopyArrayToPointsVisitor::componentsOf(*array);
        const bool carried = components > 0 && array->getNumElements() == vertexCount;
        if (carried)
            _attributeCount += components;
        _attributeArrays.push_back({array, carried, perVertex});
    };
    auto perVertex = [](const osg::Array* array) {
        return array && array->getBinding() == osg::Array::BIND_PER_VERTEX;
    };
    // Arrays are listed in a fixed order that both copy-in and write-back walk: texture units,
    // normal, colour, secondary colour, fog, vertex attributes. Texture coordinates count as per
    // vertex whatever their binding.
    for (unsigned unit = 0; unit < geometry.getNumTexCoordArrays(); ++unit)
        add(geometry.getTexCoordArray(unit), true);
    if (perVertex(geometry.getNormalArray()))
        add(geometry.getNormalArray(), true);
    if (perVertex(geometry.getColorArray()))
        add(geometry.getColorArray(), true);
    // Secondary colour and fog arrays are always listed, with perVertex taken from their binding.
    // Normal, colour and vertex attribute arrays are listed only when bound per vertex.
    add(geometry.getSecondaryColorArray(), perVertex(geometry.getSecondaryColorArray()));
    add(geometry.getFogCoordArray(), perVertex(geometry.getFogCoordArray()));
    for (unsigned index = 0; index < geometry.getNumVertexAttribArrays(); ++index)
        if (perVertex(geometry.getVertexAttribArray(index)))
            add(geometry.getVertexAttribArray(index), true);
}

bool EdgeCollapse::setGeometry(osg::Geometry* geometry, const IndexList& pinnedPoints)
{
    _targetGeometry = geometry;
    // The target is recorded even when setup fails, and writeBackToGeometry tests it for a vertex
    // array again.
    if (!geometry || !geometry->getVertexArray())
        return false;
    switch (geometry->getVertexArray()->getType()) {
    case osg::Array::Vec2ArrayType:
    case osg::Array::Vec3ArrayType:
    case osg::Array::Vec4ArrayType:
        break;
    default:
        return false; // positions we cannot read: the geometry stays as it is
    }
    if (geometry->getVertexArray()->getNumElements() == 0)
        return false;

    // Shared arrays are duplicated first, because write-back resizes and overwrites this
    // geometry's arrays.
    if (geometry->containsSharedArrays()) {
        OSG_INFO << "EdgeCollapse::setGeometry(..): Duplicate shared arrays" << std::endl;
        geometry->duplicateSharedArrays();
    }

    const unsigned vertexCount = geometry->getVertexArray()->getNumElements();
    collectAttributeArrays(*geometry, vertexCount);
    _points.clear();
    _points.reserve(std::size_t(vertexCount) + 64);
    // There is one point per source vertex, with ids equal to vertex indices, and _indexedPoints
    // starts as the identity map from index to point.
    _points.resize(vertexCount);
    _attributes.assign(std::size_t(vertexCount) * _attributeCount, 0.0f);
    _indexedPoints.resize(vertexCount);
    std::iota(_indexedPoints.begin(), _indexedPoints.end(), Id(0));
    // Ids from vertexCount on belong to points made later, and only those are ever recycled.
    _firstReusablePoint = vertexCount;
    // Sized for every source vertex up front: no rehashing while the mesh is built.
    std::size_t tableSize = 64;
    // For example, 100 vertices need at least 202 slots: 64 → 128 → 256.
    while (tableSize < 2 * (std::size_t(vertexCount) + 1))
        tableSize *= 2;
    _pointTable.assign(tableSize, NONE);
    _pointTableUsed = 0;

    // Positions come first, then carried attributes in _attributeArrays order, each taking the
    // next columns of the point values.
    CopyVertexArrayToPointsVisitor copyPositions(PointStore{_points, _attributes, _attributeCount}, _indexedPoints);
    geometry->getVertexArray()->accept(copyPositions);
    CopyArrayToPointsVisitor copyAttributes(PointStore{_points, _attributes, _attributeCount}, _indexedPoints);
    for (const AttributeArray& entry : _attributeArrays)
        if (entry.carried)
            entry.array->accept(copyAttributes);

    // Pinned indices past the vertex count are ignored.
    for (std::uint32_t index : pinnedPoints)
        if (index < vertexCount)
            _points[index]._pinned = true;

    // Rough sizes for a closed surface: about two triangles and three edges per vertex.
    _triangles.reserve(std::size_t(vertexCount) * 2 + 64);
    _edges.reserve(std::size_t(vertexCount) * 3 + 64);
    _heap.reserve(std::size_t(vertexCount) * 3 + 64);
    // With the heap inactive, edges are appended unordered while triangles are collected, and
    // rebuildHeap orders them once.
    _heapActive = false;
    // TriangleIndexFunctor breaks every primitive set into triangles and hands the operator each
    // triangle's three vertex indices.
    osg::TriangleIndexFunctor<CollectTriangleOperator> collect;
    collect.setEdgeCollapse(this);
    geometry->accept(collect);
    rebuildHeap();

    if (_skippedTriangles > 0)
        OSG_NOTICE << "EdgeCollapse::setGeometry(..): " << _skippedTriangles
                   << " triangles with a corner out of range or not finite were left out" << std::endl;
    // Setup succeeds only if at least one triangle survived.
    return _liveTriangles > 0;
}

// ---------------------------------------------------------------- insert and erase

EdgeCollapse::Id EdgeCollapse::insertTriangle(std::uint32_t i1, std::uint32_t i2, std::uint32_t i3)
{
    // A triangle that repeats an index is dropped without counting as skipped.
    if (i1 == i2 || i2 == i3 || i1 == i3)
        return NONE;
    const std::size_t count = _indexedPoints.size();
    if (i1 >= count || i2 >= count || i3 >= count) {
        ++_skippedTriangles;
        return NONE;
    }
    const Id a = _indexedPoints[i1], b = _indexedPoints[i2], c = _indexedPoints[i3];
    if (a == NONE || b == NONE || c == NONE || !finite(_points[a]._position) || !finite(_points[b]._position)
        || !finite(_points[c]._position)) {
        ++_skippedTriangles;
        return NONE;
    }

    const Id t = allocateTriangle();
    const Id corners[3] = {insertPoint(t, a), insertPoint(t, b), insertPoint(t, c)};
    // The corners are rotated so the least point comes first, which keeps their cyclic order and
    // so the winding: corners (c, a, b) with a least become (a, b, c).
    int least = 0;
    if (comparePoints(corners[1], corners[least]) < 0)
        least = 1;
    if (comparePoints(corners[2], corners[least]) < 0)
        least = 2;
    Triangle& tri = _triangles[t];
    tri._p1 = corners[least];
    tri._p2 = corners[(least + 1) % 3];
    tri._p3 = corners[(least + 2) % 3];
    const Id p1 = tri._p1, p2 = tri._p2, p3 = tri._p3;
    // Sides follow the corners: _e1 joins _p1 and _p2, _e2 joins _p2 and _p3, and _e3 joins _p3
    // and _p1. insertEdge and the collapse code rely on this.
    _triangles[t]._e1 = insertEdge(t, p1, p2);
    _triangles[t]._e2 = insertEdge(t, p2, p3);
    _triangles[t]._e3 = insertEdge(t, p3, p1);
    Triangle& done = _triangles[t];
    done._supportPlane.set(osg::Vec3d(_points[p1]._position), osg::Vec3d(_points[p2]._position),
        osg::Vec3d(_points[p3]._position));
    done._live = true;
    ++_liveTriangles;
    return t;
}

EdgeCollapse::Id EdgeCollapse::insertTriangleOfPoints(Id p1, Id p2, Id p3)
{
    // Takes point ids rather than vertex indices. A repeated or NONE corner gives no triangle,
    // which is how a triangle shrunk to a line by a collapse disappears.
    if (p1 == NONE || p2 == NONE || p3 == NONE || p1 == p2 || p2 == p3 || p1 == p3)
        return NONE;
    const Id t = allocateTriangle();
    const Id corners[3] = {insertPoint(t, p1), insertPoint(t, p2), insertPoint(t, p3)};
    int least = 0;
    if (comparePoints(corners[1], corners[least]) < 0)
        least = 1;
    if (comparePoints(corners[2], corners[least]) < 0)
        least = 2;
    const Id a = corners[least], b = corners[(least + 1) % 3], c = corners[(least + 2) % 3];
    Triangle& tri = _triangles[t];
    tri._p1 = a;
    tri._p2 = b;
    tri._p3 = c;
    _triangles[t]._e1 = insertEdge(t, a, b);
    _triangles[t]._e2 = insertEdge(t, b, c);
    _triangles[t]._e3 = insertEdge(t, c, a);
    Triangle& done = _triangles[t];
    done._supportPlane.set(
        osg::Vec3d(_points[a]._position), osg::Vec3d(_points[b]._position), osg::Vec3d(_points[c]._position));
    done._live = true;
    ++_liveTriangles;
    return t;
}

EdgeCollapse::Id EdgeCollapse::insertPoint(Id triangle, Id point)
{
    Id used = point;
    // Only a point that is not yet live is looked up. An equal live point takes its place, so
    // source vertices with identical position and attributes become one point.
    if (!_points[point]._live) {
        const Id equal = findEqualPoint(point);
        if (equal != NONE) {
            used = equal;
        } else {
            addPointToTable(point);
            _points[point]._live = true;
            ++_livePoints;
        }
    }
    Point& p = _points[used];
    // The stale flag is set only when the triangle was not already in the set.
    if (p._triangles.insert(triangle)) {
        p._metricStale = true;
    }
    return used;
}

EdgeCollapse::Id EdgeCollapse::insertEdge(Id triangle, Id a, Id b)
{
    // End points are ordered, so (a, b) and (b, a) give one edge whose _p1 is the lesser.
    const Id p1 = comparePoints(a, b) < 0 ? a : b;
    const Id p2 = p1 == a ? b : a;

    // Edges are unique by their end points: any live edge (p1, p2) is a side of
    // one of p1's triangles, so the smaller of the two triangle sets finds it.
    const SmallIdSet<7>& t1 = _points[p1]._triangles;
    const SmallIdSet<7>& t2 = _points[p2]._triangles;
    const SmallIdSet<7>& around = t1.size() <= t2.size() ? t1 : t2;
    // The side is read off the triangle's corners (_e1 joins _p1 and _p2, _e2 _p2
    // and _p3, _e3 _p3 and _p1), without loading any edge that does not match.
    auto joins = [p1, p2](Id x, Id y) { return (x == p1 && y == p2) || (x == p2 && y == p1); };
    Id found = NONE;
    for (Id t : around) {
        const Triangle& tri = _triangles[t];
        // A side that is still NONE is skipped.
        if (tri._e1 != NONE && joins(tri._p1, tri._p2))
            found = tri._e1;
        else if (tri._e2 != NONE && joins(tri._p2, tri._p3))
            found = tri._e2;
        else if (tri._e3 != NONE && joins(tri._p3, tri._p1))
            found = tri._e3;
        if (found != NONE)
            break;
    }
    if (found == NONE) {
        found = allocateEdge();
        Edge& edge = _edges[found];
        edge._p1 = p1;
        edge._p2 = p2;
        edge._live = true;
        // A new edge starts with its length in length mode, and otherwise with 0 until it is
        // measured.
        edge._errorMetric = _errorIsLength ? edgeLength(found) : 0.0f;
        // During a collapse or division, heap insertion waits until the edge has been measured.
        if (!_deferHeapInsert)
            heapPush(found);
    }
    Edge& edge = _edges[found];
    if (edge._triangles.insert(triangle))
        countOpenEdge(edge, true);
    return found;
}

void EdgeCollapse::eraseTriangle(Id triangle)
{
    if (!_triangles[triangle]._live)
        return;
    const Triangle tri = _triangles[triangle];
    for (Id p : {tri._p1, tri._p2, tri._p3})
        if (p != NONE)
            erasePoint(triangle, p);
    for (Id e : {tri._e1, tri._e2, tri._e3})
        if (e != NONE)
            eraseEdge(triangle, e);
    // The record keeps its corners and sides after erasure, and collapseEdgeTo reads them
    // afterwards to rebuild the triangle on the new point.
    _triangles[triangle]._live = false;
    --_liveTriangles;
    _pendingTriangles.push_back(triangle);
}

void EdgeCollapse::erasePoint(Id triangle, Id point)
{
    Point& p = _points[point];
    if (!p._live)
        return;
    if (p._triangles.erase(triangle)) {
        p._metricStale = true;
    }
    // A point left with no triangles leaves the table, so a later equal point cannot merge into
    // it.
    if (p._triangles.empty()) {
        removePointFromTable(point);
        p._live = false;
        --_livePoints;
        _pendingPoints.push_back(point);
    }
}

// After an edge gained or lost a triangle: it is open with one, and closes on
// gaining a second or on losing its last.
void EdgeCollapse::countOpenEdge(const Edge& edge, bool gained)
{
    // An edge gaining its first triangle, or losing one of two, opens and adds 1 at both ends.
    // Gaining a second triangle or losing the last closes it and subtracts 1. Going from 2 to 3 or
    // from 3 to 2 changes nothing.
    const std::uint32_t now = edge._triangles.size();
    if (now == 1) {
        ++_points[edge._p1]._openEdges;
        ++_points[edge._p2]._openEdges;
    } else if (now == (gained ? 2u : 0u)) {
        --_points[edge._p1]._openEdges;
        --_points[edge._p2]._openEdges;
    }
}

void EdgeCollapse::eraseEdge(Id triangle, Id edgeId)
{
    Edge& edge = _edges[edgeId];
    if (!edge._live)
        return;
    if (edge._triangles.erase(triangle))
        countOpenEdge(edge, false);
    if (edge._triangles.empty()) {
        if (edge._barCheckPending) {
            edge._barCheckPending = false;
            --_pendingBarChecks;
        }
        edge._live = false;
        // In reuse mode a dead edge keeps its heap place for heapPush to hand to a new edge.
        if (_reuseHeapPlaces && _heapPos[edgeId] != NONE) {
            _vacantEdges.push_back(edgeId); // keeps _p1 and _p2, its key, for now
        } else {
            heapRemove(edgeId);
            edge._p1 = NONE;
            edge._p2 = NONE;
        }
        _pendingEdges.push_back(edgeId);
    }
}

// ---------------------------------------------------------------- write-back

void EdgeCollapse::writeBackToGeometry()
{
    releasePending();
    if (!_targetGeometry || !_targetGeometry->getVertexArray())
        return;
    osg::Geometry& geometry = *_targetGeometry;

    // Points are written in data order. CopyPointsToVertexArrayVisitor also sets each point's
    // _arrayIndex, which the triangle indices below use.
    _indexedPoints = pointsInOrder();
    const unsigned count = static_cast<unsigned>(_indexedPoints.size());
    CopyPointsToVertexArrayVisitor copyPositions(PointStore{_points, _attributes, _attributeCount}, _indexedPoints);
    geometry.getVertexArray()->accept(copyPositions);

    CopyPointsToArrayVisitor copyAttributes(PointStore{_points, _attributes, _attributeCount}, _indexedPoints);
    for (const AttributeArray& entry : _attributeArrays) {
        if (entry.carried) {
            entry.array->accept(copyAttributes);
            // Normals written back from point values are rescaled to unit length.
            if (entry.array == geometry.getNormalArray()) {
                NormalizeArrayVisitor normalize;
                entry.array->accept(normalize);
            }
        } else if (entry.perVertex) {
            // Values that never reached the points cannot follow them; the array
            // keeps a valid size and holds zeros instead of misplaced values.
            entry.array->resizeArray(count);
            if (entry.array->getTotalDataSize() > 0)
                std::memset(const_cast<GLvoid*>(entry.array->getDataPointer()), 0, entry.array->getTotalDataSize());
            entry.array->dirty();
        }
    }

    // Triangles in triangle order; two over the same three points collapse into
    // the one that comes first in identity order.
    struct Key {
        std::uint32_t a, b, c;
        Id triangle;
    };
    std::vector<Key> keys;
    keys.reserve(_liveTriangles);
    for (Id t = 0; t < _triangles.size(); ++t) {
        const Triangle& tri = _triangles[t];
        if (!tri._live)
            continue;
        const std::uint32_t i2 = _points[tri._p2]._arrayIndex, i3 = _points[tri._p3]._arrayIndex;
        // The key is the first corner's index plus the other two indices sorted, so both windings
        // of one set of points match: (0, 3, 5) and (0, 5, 3) both give (0, 3, 5). The first
        // corner holds the least index, because points were written in comparePoints order and _p1
        // is the least point.
        keys.push_back({_points[tri._p1]._arrayIndex, std::min(i2, i3), std::max(i2, i3), t});
    }
    auto less = [](const Key& x, const Key& y) {
        if (x.a != y.a)
            return x.a < y.a;
        if (x.b != y.b)
            return x.b < y.b;
        return x.c < y.c;
    };
    std::stable_sort(keys.begin(), keys.end(), less);
    osg::ref_ptr<osg::DrawElementsUInt> elements = new osg::DrawElementsUInt(GL_TRIANGLES);
    elements->reserve(keys.size() * 3);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0 && !less(keys[i - 1], keys[i]))
            continue;
        const Triangle& tri = _triangles[keys[i].triangle];
        elements->push_back(_points[tri._p1]._arrayIndex);
        elements->push_back(_points[tri._p2]._arrayIndex);
        elements->push_back(_points[tri._p3]._arrayIndex);
    }
    // Every previous primitive set is replaced by this one GL_TRIANGLES list.
    geometry.removePrimitiveSet(0, geometry.getNumPrimitiveSets());
    geometry.addPrimitiveSet(elements.get());
    geometry.dirtyBound();
    geometry.dirtyGLObjects();
}

// ---------------------------------------------------------------- collapse and divide

bool EdgeCollapse::collapseMinimumErrorEdge()
{
    if (_heap.empty()) {
        OSG_INFO << "collapseMinimumErrorEdge() return false due to _edgeSet.empty()" << std::endl;
        return false;
    }
    const Id e = firstEdge();
    // The front edge has the least error. At FLT_MAX no edge has a lower error, so the call stops
    // without collapsing.
    if (_edges[e]._errorMetric == FLT_MAX) {
        OSG_INFO << "collapseMinimumErrorEdge() return false due to edge->getErrorMetric()==FLT_MAX" << std::endl;
        return false;
    }
    const Id p = makeCollapsePoint(e);
    return collapseEdgeTo(e, p);
}

bool EdgeCollapse::divideLongestEdge()
{
    if (_heap.empty()) {
        OSG_INFO << "divideLongestEdge() return false due to _edgeSet.empty()" << std::endl;
        return false;
    }
    const Id e = lastEdge();
    if (_edges[e]._errorMetric == FLT_MAX) {
        OSG_INFO << "divideLongestEdge() return false due to edge->getErrorMetric()==FLT_MAX" << std::endl;
        return false;
    }
    // A division always splits at the midpoint: the point an edge would collapse
    // to may be an end point (or near one), and splitting there adds nothing.
    const unsigned before = _liveTriangles;
    const Id p = computeInterpolatedPoint(e, 0.5f);
    if (!divideEdge(e, p))
        return false;
    if (_liveTriangles <= before) {
        OSG_INFO << "divideLongestEdge() return false as the division did not add triangles" << std::endl;
        return false;
    }
    return true;
}

// The edges to measure again are known before the first is measured: asking for
// their end points' data and heap places up front overlaps the cache misses that
// would otherwise come one edge at a time.
void EdgeCollapse::prefetchForUpdate(const std::vector<Id>& edges) const
{
    for (Id e : edges) {
        const Edge& edge = _edges[e];
        for (Id p : {edge._p1, edge._p2}) {
            // __builtin_prefetch is only a cache hint and does not change any result.
            __builtin_prefetch(&_points[p]);
            if (_metricMode == 1 && p < _pointQuadrics.size())
                __builtin_prefetch(&_pointQuadrics[p]);
        }
        if (_heapPos[e] != NONE)
            __builtin_prefetch(&_heap[_heapPos[e]]);
    }
}

void EdgeCollapse::markForUpdate(Id edge, std::vector<Id>& list)
{
    // _stamp is raised once per operation, so an edge enters a list at most once per collapse or
    // division.
    if (edge == NONE || _edges[edge]._stamp == _stamp)
        return;
    _edges[edge]._stamp = _stamp;
    list.push_back(edge);
}

bool EdgeCollapse::collapseEdgeTo(Id edgeId, Id point)
{
    const Id a = _edges[edgeId]._p1;
    const Id b = _edges[edgeId]._p2;
    // The set is copied because erasing the edge's triangles empties the edge's own set.
    const SmallIdSet<2> edgeTriangles = _edges[edgeId]._triangles;

    std::vector<Id>& l1 = _scratchL1;
    std::vector<Id>& l2 = _scratchL2;
    std::vector<Id>& oldEdges = _scratchOld;
    l1.clear();
    l2.clear();
    oldEdges.clear();
    // When the collapse point is a itself, a's other triangles already use it and are not rebuilt;
    // the same holds for b.
    if (a != point)
        for (Id t : _points[a]._triangles)
            if (!edgeTriangles.contains(t))
                l1.push_back(t);
    // A degenerate edge (both ends one point) must not rebuild the same triangles twice.
    if (b != point && b != a)
        for (Id t : _points[b]._triangles)
            if (!edgeTriangles.contains(t))
                l2.push_back(t);
    // Sides of the triangles to rebuild are collected before erasure.
    for (const std::vector<Id>* list : {&l1, &l2})
        for (Id t : *list) {
            const Triangle& tri = _triangles[t];
            oldEdges.push_back(tri._e1);
            oldEdges.push_back(tri._e2);
            oldEdges.push_back(tri._e3);
        }

    if (_pendingBarChecks > 0) {
        // Points whose triangles this collapse changes but whose edges it will not
        // measure again keep their old values, so a deferred fold test on one of
        // their edges must be made now, on the data it was measured with. In the
        // usual case every corner of a rebuilt triangle is measured again; only
        // the far corners of the edge's own triangles may not be.
        const Id merged = findEqualPoint(point);
        // The case is usual when the point merges into nothing, or into a, b or itself.
        const bool usual = merged == NONE || merged == a || merged == b || merged == point;
        std::vector<Id>& rebuilt = _scratchNew;
        rebuilt.clear();
        for (const std::vector<Id>* list : {&l1, &l2})
            for (Id t : *list) {
                const Triangle& tri = _triangles[t];
                auto replace = [&](Id p) { return (p == a || p == b) ? point : p; };
                const Id c1 = replace(tri._p1), c2 = replace(tri._p2), c3 = replace(tri._p3);
                const bool distinct = c1 != c2 && c2 != c3 && c1 != c3;
                for (Id c : {tri._p1, tri._p2, tri._p3})
                    if (c != a && c != b) {
                        if (usual && distinct)
                            rebuilt.push_back(c);
                        else
                            resolveBarChecksAround(c);
                    }
            }
        for (Id t : edgeTriangles) {
            const Triangle& tri = _triangles[t];
            for (Id c : {tri._p1, tri._p2, tri._p3})
                if (c != a && c != b && std::find(rebuilt.begin(), rebuilt.end(), c) == rebuilt.end())
                    resolveBarChecksAround(c);
        }
        if (!usual)
            resolveBarChecksAround(merged);
        if (point == a || point == b)
            resolveBarChecksAround(point);
    }

    // Heap places are reused only when the heap is active.
    _reuseHeapPlaces = _heapActive;
    for (Id t : l1)
        eraseTriangle(t);
    for (Id t : l2)
        eraseTriangle(t);
    for (Id t : edgeTriangles)
        eraseTriangle(t);

    ++_stamp;
    std::vector<Id>& newEdges = _scratchNew;
    newEdges.clear();
    _deferHeapInsert = true;
    for (const std::vector<Id>* list : {&l1, &l2})
        for (Id t : *list) {
            const Triangle& tri = _triangles[t];
            auto replace = [&](Id p) { return (p == a || p == b) ? point : p; };
            // Each erased triangle is rebuilt from its old record with a and b replaced by the new
            // point. A triangle that would repeat a corner is not made.
            const Id created = insertTriangleOfPoints(replace(tri._p1), replace(tri._p2), replace(tri._p3));
            if (created != NONE) {
                markForUpdate(_triangles[created]._e1, newEdges);
                markForUpdate(_triangles[created]._e2, newEdges);
                markForUpdate(_triangles[created]._e3, newEdges);
            }
        }

    // Every edge that ends at the new point or at one of the points around it.
    std::vector<Id>& toUpdate = _scratchUpdate;
    toUpdate.assign(newEdges.begin(), newEdges.end());
    for (Id e : newEdges) {
        // q is the new edge's end other than the new point; for a side away from the new point, q
        // is its lesser end.
        const Id q = _edges[e]._p1 == point ? _edges[e]._p2 : _edges[e]._p1;
        for (Id t : _points[q]._triangles) {
            // _e1 joins _p1 and _p2, _e2 _p2 and _p3, _e3 _p3 and _p1.
            const Triangle& tri = _triangles[t];
            if (tri._p1 == q || tri._p2 == q)
                markForUpdate(tri._e1, toUpdate);
            if (tri._p2 == q || tri._p3 == q)
                markForUpdate(tri._e2, toUpdate);
            if (tri._p3 == q || tri._p1 == q)
                markForUpdate(tri._e3, toUpdate);
        }
    }
    // Sides of the removed triangles that live on without a rebuilt triangle
    // (only around degenerate triangles) are measured again as well.
    for (Id e : oldEdges)
        if (_edges[e]._live)
            markForUpdate(e, toUpdate);

    // Insertion stayed deferred until here, so each new edge enters the heap once, after it has
    // been measured.
    _deferHeapInsert = false;
    prefetchForUpdate(toUpdate);
    for (Id e : toUpdate)
        updateErrorMetricForEdge(e);
    for (Id e : newEdges)
        if (_edges[e]._live && _heapPos[e] == NONE)
            heapPush(e);
    // Places of dead edges are released only after the new edges have had the chance to take them.
    releaseVacantHeapPlaces();

    // A collapse point left without triangles is queued, and releasePending recycles it only if
    // its id is at or past _firstReusablePoint.
    if (!_points[point]._live && point != a && point != b)
        _pendingPoints.push_back(point);
    releasePending();
    return true;
}

bool EdgeCollapse::divideEdge(Id edgeId, Id point)
{
    // All pending fold tests are made before any triangle changes.
    resolveAllBarChecks();
    const Id e1 = _edges[edgeId]._p1;
    const Id e2 = _edges[edgeId]._p2;
    const SmallIdSet<2> around = _edges[edgeId]._triangles;
    ++_stamp;
    std::vector<Id>& toUpdate = _scratchUpdate;
    toUpdate.clear();
    bool ok = true;
    _deferHeapInsert = true;
    for (Id t : around) {
        const Triangle tri = _triangles[t];
        int side = 0;
        // side names which side of the triangle the edge is: 1 for _p1-_p2, 2 for _p2-_p3, 3 for
        // _p3-_p1. 0 means the triangle does not hold the edge.
        if (e1 == tri._p1)
            side = e2 == tri._p2 ? 1 : e2 == tri._p3 ? 3 : 0;
        else if (e1 == tri._p2)
            side = e2 == tri._p3 ? 2 : e2 == tri._p1 ? 1 : 0;
        else if (e1 == tri._p3)
            side = e2 == tri._p1 ? 3 : e2 == tri._p2 ? 2 : 0;
        if (side == 0) {
            OSG_NOTICE << "Error EdgeCollapse::divideEdge(Edge*,Point*) passed invalid edge." << std::endl;
            ok = false;
            break;
        }
        Id first, second;
        if (side == 1) {
            // Each split keeps the corner order: on side 1, (p1, p2, p3) becomes (p1, point, p3)
            // and (point, p2, p3).
            first = insertTriangleOfPoints(tri._p1, point, tri._p3);
            second = insertTriangleOfPoints(point, tri._p2, tri._p3);
        } else if (side == 2) {
            first = insertTriangleOfPoints(tri._p1, tri._p2, point);
            second = insertTriangleOfPoints(tri._p1, point, tri._p3);
        } else {
            first = insertTriangleOfPoints(tri._p1, tri._p2, point);
            second = insertTriangleOfPoints(point, tri._p2, tri._p3);
        }
        for (Id created : {first, second})
            if (created != NONE) {
                markForUpdate(_triangles[created]._e1, toUpdate);
                markForUpdate(_triangles[created]._e2, toUpdate);
                markForUpdate(_triangles[created]._e3, toUpdate);
            }
    }
    _deferHeapInsert = false;
    _reuseHeapPlaces = _heapActive;
    // The new triangles are inserted before the old ones are erased. That way the edge's end
    // points and far corners never drop to zero triangles and leave the point table.
    if (ok) {
        for (Id t : around)
            eraseTriangle(t);
        for (Id e : toUpdate)
            if (_edges[e]._live)
                updateErrorMetricForEdge(e);
    }
    // Edges of new triangles that are still outside the heap enter it now.
    for (Id e : toUpdate)
        if (_edges[e]._live && _heapPos[e] == NONE)
            heapPush(e);
    releaseVacantHeapPlaces();
    if (!_points[point]._live)
        _pendingPoints.push_back(point);
    releasePending();
    return ok;
}

// ---------------------------------------------------------------- consistency tests

unsigned EdgeCollapse::testTriangle(Id t) const
{
    // Each test counts the inconsistencies it finds in the links and logs each one; 0 means the
    // record is consistent.
    unsigned result = 0;
    const Triangle& tri = _triangles[t];
    const void* self = address(_triangles, t);
    const char* pointNames[3] = {"_p1", "_p2", "_p3"};
    const Id corners[3] = {tri._p1, tri._p2, tri._p3};
    for (int i = 0; i < 3; ++i) {
        if (corners[i] == NONE) {
            OSG_NOTICE << "testTriangle(" << self << ") " << pointNames[i] << "==NULL" << std::endl;
            ++result;
        } else if (!_points[corners[i]]._triangles.contains(t)) {
            OSG_NOTICE << "testTriangle(" << self << ") " << pointNames[i]
                       << "->_triangles does not contain triangle" << std::endl;
            ++result;
        }
    }
    const Id sides[3] = {tri._e1, tri._e2, tri._e3};
    for (int i = 0; i < 3; ++i)
        if (sides[i] == NONE || testEdge(sides[i]) > 0) {
            ++result;
            OSG_NOTICE << "testTriangle(" << self << ") _e" << (i + 1) << " test failed" << std::endl;
        }
    return result;
}

unsigned EdgeCollapse::testEdge(Id e) const
{
    unsigned result = 0;
    const Edge& edge = _edges[e];
    const void* self = address(_edges, e);
    for (Id t : edge._triangles) {
        const Triangle& tri = _triangles[t];
        // Each triangle of an edge must name that edge among its sides.
        if (tri._e1 != e && tri._e2 != e && tri._e3 != e) {
            OSG_NOTICE << "testEdge(" << self << "). triangle != point back to this edge" << std::endl;
            OSG_NOTICE << "                     triangle->_e1==" << address(_edges, tri._e1) << std::endl;
            OSG_NOTICE << "                     triangle->_e2==" << address(_edges, tri._e2) << std::endl;
            OSG_NOTICE << "                     triangle->_e3==" << address(_edges, tri._e3) << std::endl;
            ++result;
        }
    }
    if (edge._triangles.empty()) {
        OSG_NOTICE << "testEdge(" << self << ")._triangles is empty" << std::endl;
        ++result;
    }
    return result;
}

unsigned EdgeCollapse::testPoint(Id p) const
{
    unsigned result = 0;
    const void* self = address(_points, p);
    for (Id t : _points[p]._triangles) {
        const Triangle& tri = _triangles[t];
        // Each triangle in the point's set must have the point as a corner.
        if (tri._p1 != p && tri._p2 != p && tri._p3 != p) {
            OSG_NOTICE << "testPoint(" << self << ") error, triangle " << address(_triangles, t)
                       << " does not point back to this point" << std::endl;
            OSG_NOTICE << "             triangle->_p1 " << address(_points, tri._p1) << std::endl;
            OSG_NOTICE << "             triangle->_p2 " << address(_points, tri._p2) << std::endl;
            OSG_NOTICE << "             triangle->_p3 " << address(_points, tri._p3) << std::endl;
            ++result;
        }
    }
    return result;
}

} // namespace lodprep_simplifier
