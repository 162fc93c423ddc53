// Simplifier throughput on generated meshes, with two peers run on the same input:
// osgUtil::Simplifier (100k triangles only: it needs tens of seconds beyond) and
// meshopt_simplify (target error 1). Every figure is the CPU time of the calling
// thread for the simplification alone, so that other load on the machine does not
// count; copying the input for each iteration is not timed.
#include "simplifier/Simplifier.h"

#include <benchmark/benchmark.h>

#include <osg/CopyOp>
#include <osg/Geode>
#include <osg/Geometry>
#include <osgUtil/Simplifier>

#ifdef LODPREP_HAVE_MESHOPTIMIZER
#include <meshoptimizer.h>
#endif

#include <sys/resource.h>

#include <ctime>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// Each size gives a torus and a grid of nearly the same triangle count: 100k is 2*250*200 =
// 100,000 against 2*224^2 = 100,352, 250k is 250,000 against 250,632, and 1M is 1,000,000 against
// 2*707^2 = 999,698.
struct MeshSize {
    const char* label;
    int torusMajor, torusMinor; // 2 * major * minor triangles
    int gridSide;               // 2 * side^2 triangles
};
const MeshSize sizes[] = {
    {"100k", 250, 200, 224},
    {"250k", 500, 250, 354},
    {"1M", 1000, 500, 707},
};

// Closed torus with smooth per-vertex normals.
osg::ref_ptr<osg::Geometry> torus(int major, int minor)
{
    // The torus gets one vertex per (i, j) and no seam copies, so there are major*minor vertices.
    // Each vertex is the ring centre at radius R, moved by r along its normal.
    auto* vertices = new osg::Vec3Array;
    auto* normals = new osg::Vec3Array;
    const float R = 1.0f, r = 0.35f;
    for (int i = 0; i < major; ++i) {
        const float u = 2.0f * float(M_PI) * float(i) / float(major);
        for (int j = 0; j < minor; ++j) {
            const float v = 2.0f * float(M_PI) * float(j) / float(minor);
            const osg::Vec3f n(std::cos(u) * std::cos(v), std::sin(u) * std::cos(v), std::sin(v));
            vertices->push_back(osg::Vec3f(std::cos(u) * R, std::sin(u) * R, 0.0f) + n * r);
            normals->push_back(n);
        }
    }
    auto* elements = new osg::DrawElementsUInt(GL_TRIANGLES);
    for (int i = 0; i < major; ++i)
        for (int j = 0; j < minor; ++j) {
            // The modulo sends the last ring and the last column back to index 0. This closes the
            // torus, so it has no border edges. Each quad a-b-d-c is split into the triangles (a,
            // b, d) and (a, d, c).
            const unsigned a = i * minor + j, b = ((i + 1) % major) * minor + j;
            const unsigned c = i * minor + (j + 1) % minor, d = ((i + 1) % major) * minor + (j + 1) % minor;
            for (unsigned k : {a, b, d, a, d, c})
                elements->push_back(k);
        }
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    g->setVertexArray(vertices);
    g->setNormalArray(normals, osg::Array::BIND_PER_VERTEX);
    g->addPrimitiveSet(elements);
    return g;
}

// Gently rolling textured grid: open border, texture coordinates and normals.
osg::ref_ptr<osg::Geometry> texturedGrid(int side)
{
    // The grid has (side + 1)^2 vertices, so side 224 gives 50,625. Texture coordinates equal the
    // x, y position, and every normal is +z whatever the height.
    auto* vertices = new osg::Vec3Array;
    auto* normals = new osg::Vec3Array;
    auto* tex = new osg::Vec2Array;
    for (int y = 0; y <= side; ++y)
        for (int x = 0; x <= side; ++x) {
            const float fx = float(x) / side, fy = float(y) / side;
            const float z = 0.05f * std::sin(fx * 12.0f) * std::cos(fy * 9.0f);
            vertices->push_back(osg::Vec3f(fx, fy, z));
            normals->push_back(osg::Vec3f(0, 0, 1));
            tex->push_back(osg::Vec2f(fx, fy));
        }
    auto* elements = new osg::DrawElementsUInt(GL_TRIANGLES);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Rows are side + 1 vertices apart. b is the right neighbour, c the vertex one row up
            // and d the diagonal one. Nothing wraps, so the outer edges stay open.
            const unsigned a = y * (side + 1) + x, b = a + 1, c = a + side + 1, d = c + 1;
            for (unsigned k : {a, b, d, a, d, c})
                elements->push_back(k);
        }
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    g->setVertexArray(vertices);
    g->setNormalArray(normals, osg::Array::BIND_PER_VERTEX);
    g->setTexCoordArray(0, tex, osg::Array::BIND_PER_VERTEX);
    g->addPrimitiveSet(elements);
    return g;
}

// Each mesh is built on first use only, keyed by kind and label, for example "torus100k". Any kind
// other than "torus" builds the grid. The static map keeps the geometry alive until exit, so the
// returned reference stays valid across benchmarks.
const osg::Geometry& input(const std::string& kind, const MeshSize& size)
{
    static std::map<std::string, osg::ref_ptr<osg::Geometry>> cache;
    const std::string key = kind + size.label;
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, kind == "torus" ? torus(size.torusMajor, size.torusMinor) : texturedGrid(size.gridSide))
                 .first;
    return *it->second;
}

// Triangle lists count indices / 3 and strips or fans count indices - 2. Any other mode adds
// nothing.
unsigned countTriangles(const osg::Geometry& g)
{
    unsigned n = 0;
    for (unsigned i = 0; i < g.getNumPrimitiveSets(); ++i) {
        const osg::PrimitiveSet* p = g.getPrimitiveSet(i);
        if (p->getMode() == GL_TRIANGLES)
            n += p->getNumIndices() / 3;
        else if (p->getMode() == GL_TRIANGLE_STRIP || p->getMode() == GL_TRIANGLE_FAN)
            n += p->getNumIndices() - 2;
    }
    return n;
}

// This reads the CPU time of the calling thread, so time spent waiting or in other threads is not
// counted.
double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Each iteration deep-copies the source, so every run simplifies the same untouched mesh. The copy
// is put under a Geode because the lodprep and osgUtil runs apply their simplifier through
// geode.accept. Only the run itself lies between the two clock reads.
template <class Run>
void timed(benchmark::State& state, const osg::Geometry& source, Run run)
{
    unsigned out = 0;
    for (auto _ : state) {
        osg::ref_ptr<osg::Geometry> copy = new osg::Geometry(source, osg::CopyOp::DEEP_COPY_ALL);
        osg::ref_ptr<osg::Geode> geode = new osg::Geode;
        geode->addDrawable(copy.get());
        const double start = threadSeconds();
        out = run(*geode, *copy);
        state.SetIterationTime(threadSeconds() - start);
    }
    // These counters are set once, after the loop. tris_out is the result of the last iteration.
    // On Linux ru_maxrss is in kilobytes, so / 1024 gives MB. It is the peak of the whole process
    // so far, not of this benchmark alone.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["tris_in"] = countTriangles(source);
    state.counters["tris_out"] = out;
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

// For each kind, size and ratio this registers one benchmark per simplifier method, then osgUtil
// at 100k and meshopt when it is built in. The lambdas capture by value because they run after
// this function returns.
void registerAll()
{
    const QStringList methods = simplifierMethodNames();
    for (const char* kind : {"torus", "grid"})
        for (const MeshSize& size : sizes)
            for (double ratio : {0.5, 0.1}) {
                // Only 0.5 and 0.1 are used, so this choice covers both, giving names such as
                // "torus/100k/r0.1".
                const std::string suffix = std::string(kind) + "/" + size.label + "/r" + (ratio == 0.5 ? "0.5" : "0.1");
                for (int method = 0; method < methods.size(); ++method) {
                    const std::string name = "lodprep/" + suffix + "/" + methods[method].toStdString();
                    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
                        const osg::Geometry& source = input(kind, size);
                        timed(state, source, [&](osg::Geode& geode, osg::Geometry& g) {
                            // FLT_MAX leaves the error unbounded, so only the ratio limits the
                            // reduction. The method index picks the metric.
                            Simplifier simplifier(ratio, FLT_MAX, 0.0, simplifierMetricCode(method));
                            if (method == 4)
                                simplifier.setSampleRatio(ratio); // same target as the others
                            geode.accept(simplifier);
                            return countTriangles(g);
                        });
                    })->UseManualTime()->Unit(benchmark::kMillisecond);
                }
                if (std::string(size.label) == "100k") {
                    benchmark::RegisterBenchmark(("osgUtil/" + suffix).c_str(), [=](benchmark::State& state) {
                        timed(state, input(kind, size), [&](osg::Geode& geode, osg::Geometry& g) {
                            osgUtil::Simplifier simplifier(ratio, FLT_MAX);
                            geode.accept(simplifier);
                            return countTriangles(g);
                        });
                    })->UseManualTime()->Unit(benchmark::kMillisecond);
                }
#ifdef LODPREP_HAVE_MESHOPTIMIZER
                benchmark::RegisterBenchmark(("meshopt/" + suffix).c_str(), [=](benchmark::State& state) {
                    timed(state, input(kind, size), [&](osg::Geode&, osg::Geometry& g) {
                        // Both casts rely on the generated meshes, whose vertices are a Vec3Array
                        // and whose only primitive set is a DrawElementsUInt.
                        const auto* vertices = static_cast<const osg::Vec3Array*>(g.getVertexArray());
                        const auto* elements = static_cast<const osg::DrawElementsUInt*>(g.getPrimitiveSet(0));
                        std::vector<unsigned> out(elements->size());
                        // The target rounds the triangle count down, then turns it back into
                        // indices: 100,000 triangles at 0.1 give 10,000 triangles, which is 30,000
                        // indices.
                        const size_t target = size_t(double(elements->size() / 3) * ratio) * 3;
                        // The result goes into out, whose size is the input index count. The
                        // copied geometry is left unchanged, and the count reported is the index
                        // count returned, divided by 3.
                        const size_t n = meshopt_simplify(out.data(), &elements->front(), elements->size(),
                            vertices->front().ptr(), vertices->size(), sizeof(osg::Vec3f), target, 1.0f);
                        return unsigned(n / 3);
                    });
                })->UseManualTime()->Unit(benchmark::kMillisecond);
#endif
            }
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    benchmark::Initialize(&argc, argv);
    // Arguments the benchmark library does not recognise end the program with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
