/*
 * Builds small indexed test meshes in memory and reads their triangles back out of a geometry.
 * geometry puts vertex and index lists into one DrawElementsUInt set, and icosphere and grid both
 * end by calling it. triangles turns any geometry's primitive sets into index triples for checks.
 * filled and geode supply a constant per-vertex array and a one-drawable wrapper.
 */
#pragma once
// Small meshes built in code for the simplifier tests.

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/TriangleIndexFunctor>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace testmesh {

using Tri = std::array<unsigned, 3>;

// The mode applies to the whole index list, so strips or fans can be built as well as plain
// triangles.
inline osg::ref_ptr<osg::Geometry> geometry(const std::vector<osg::Vec3f>& vertices, const std::vector<unsigned>& indices,
    GLenum mode = GL_TRIANGLES)
{
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    g->setVertexArray(new osg::Vec3Array(vertices.begin(), vertices.end()));
    auto* elements = new osg::DrawElementsUInt(mode);
    for (unsigned i : indices)
        elements->push_back(i);
    g->addPrimitiveSet(elements);
    return g;
}

// Callback for osg::TriangleIndexFunctor; out must point at a live vector before the functor
// visits anything, because it is dereferenced without a check.
struct TriangleCollector {
    std::vector<Tri>* out = nullptr;
    void operator()(unsigned a, unsigned b, unsigned c) { out->push_back({a, b, c}); }
};

inline std::vector<Tri> triangles(osg::Geometry& g)
{
    std::vector<Tri> result;
    // The functor splits strips, fans and quads into separate triangles, so the result holds one
    // triple per triangle whatever the primitive modes are.
    osg::TriangleIndexFunctor<TriangleCollector> f;
    f.out = &result;
    g.accept(f);
    return result;
}

// Closed sphere of 20 * 4^levels triangles over shared vertices, radius 1.
inline osg::ref_ptr<osg::Geometry> icosphere(int levels)
{
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<osg::Vec3f> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t}, {0, -1, -t},
        {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    // Normalizing puts the twelve golden-ratio corners on the unit sphere.
    for (auto& p : v)
        p.normalize();
    std::vector<Tri> f = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8}, {3, 8, 9}, {4, 9, 5},
        {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
    for (int l = 0; l < levels; ++l) {
        // Midpoints are cached per undirected edge, so the two faces that share an edge reuse one
        // new vertex and the sphere stays closed; level 1 adds 30 edge vertices, for 42 in all and
        // 80 triangles.
        std::map<std::pair<unsigned, unsigned>, unsigned> mid;
        auto middle = [&](unsigned a, unsigned b) {
            auto key = std::make_pair(std::min(a, b), std::max(a, b));
            auto it = mid.find(key);
            if (it != mid.end())
                return it->second;
            osg::Vec3f m = (v[a] + v[b]) * 0.5f;
            m.normalize();
            v.push_back(m);
            return mid[key] = unsigned(v.size() - 1);
        };
        std::vector<Tri> next;
        for (const Tri& tri : f) {
            unsigned a = middle(tri[0], tri[1]), b = middle(tri[1], tri[2]), c = middle(tri[2], tri[0]);
            // Each face becomes three corner triangles and a middle one, all keeping the parent's
            // winding.
            next.push_back({tri[0], a, c});
            next.push_back({tri[1], b, a});
            next.push_back({tri[2], c, b});
            next.push_back({a, b, c});
        }
        f.swap(next);
    }
    std::vector<unsigned> indices;
    for (const Tri& tri : f)
        indices.insert(indices.end(), tri.begin(), tri.end());
    return geometry(v, indices);
}

// Flat n x n grid of quads in z = 0 (2 n^2 triangles), shared vertices, with texture coordinates.
inline osg::ref_ptr<osg::Geometry> grid(int n, float size = 1.0f)
{
    std::vector<osg::Vec3f> v;
    auto* tex = new osg::Vec2Array;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x) {
            v.emplace_back(size * x / n, size * y / n, 0.0f);
            tex->push_back(osg::Vec2f(float(x) / n, float(y) / n));
        }
    std::vector<unsigned> indices;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Rows are n + 1 vertices apart: for n = 2 the quad at x = 1, y = 0 has a = 1, b = 2,
            // c = 4, d = 5 and yields triangles 1 2 5 and 1 5 4.
            unsigned a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            indices.insert(indices.end(), {a, b, d, a, d, c});
        }
    auto g = geometry(v, indices);
    g->setTexCoordArray(0, tex, osg::Array::BIND_PER_VERTEX);
    return g;
}

inline osg::Vec3Array* filled(unsigned n, const osg::Vec3f& value)
{
    auto* a = new osg::Vec3Array(n);
    std::fill(a->begin(), a->end(), value);
    return a;
}

inline osg::ref_ptr<osg::Geode> geode(osg::Geometry* g)
{
    osg::ref_ptr<osg::Geode> result = new osg::Geode;
    result->addDrawable(g);
    return result;
}

} // namespace testmesh
