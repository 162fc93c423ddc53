// Draws the button icons of the main window into resources/icons. Run once when an
// icon changes; the PNG files are committed.
//   g++ -std=c++17 -fPIC make_icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o make_icons
//   ./make_icons ../icons
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <functional>

namespace {

// All coordinates below are pixels in this 32 by 32 square.
const int size = 32;
const QColor ink(40, 70, 120);
const QColor accent(220, 120, 30);

void save(const QString& dir, const QString& name, const std::function<void(QPainter&)>& draw)
{
    // The image is filled with transparent pixels first, so anything not drawn stays transparent
    // in the PNG.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // The painter is ended before the save, so the image holds every stroke when it is written to
    // dir/name.png.
    painter.end();
    image.save(dir + "/" + name + ".png");
}

// The three faces share the corners (6, 12), (20, 12) and (20, 26). The top and the side are the
// 14-pixel front square pushed 6 right and 6 up, which draws a slanted cube. Solid, Wire and
// Points all reuse these faces.
QPolygonF cubeFront() { return QPolygonF({ { 6, 12 }, { 20, 12 }, { 20, 26 }, { 6, 26 } }); }
QPolygonF cubeTop() { return QPolygonF({ { 6, 12 }, { 12, 6 }, { 26, 6 }, { 20, 12 } }); }
QPolygonF cubeSide() { return QPolygonF({ { 20, 12 }, { 26, 6 }, { 26, 20 }, { 20, 26 } }); }

// The backward arrow mirrors the forward one about x = 16, since each x becomes 32 - x: (8, 24)
// becomes (24, 24) and the head point (27, 6) becomes (5, 6).
void arrow(QPainter& p, bool forward)
{
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    if (forward) {
        path.moveTo(8, 24);
        path.cubicTo(6, 10, 18, 8, 24, 14);
    } else {
        path.moveTo(24, 24);
        path.cubicTo(26, 10, 14, 8, 8, 14);
    }
    p.drawPath(path);
    // The head is filled with the pen turned off, so it gets no outline over the round-capped
    // curve.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    if (forward)
        p.drawPolygon(QPolygonF({ { 27, 6 }, { 28, 18 }, { 17, 15 } }));
    else
        p.drawPolygon(QPolygonF({ { 5, 6 }, { 4, 18 }, { 15, 15 } }));
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is set before QGuiApplication is built, because that is where the
    // platform plugin is loaded. The tool can then run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // With no argument the icons go to the current directory.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    save(dir, "addButton", [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 140, 60));
        // The two 6-pixel bars cross at the centre (13 to 19 on both axes) to form a plus sign.
        p.drawRoundedRect(13, 4, 6, 24, 2, 2);
        p.drawRoundedRect(4, 13, 24, 6, 2, 2);
    });
    save(dir, "removeButton", [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(190, 50, 40));
        p.drawRoundedRect(4, 13, 24, 6, 2, 2);
    });
    save(dir, "Simplify", [](QPainter& p) {
        // A dense triangle fan turning into a single triangle.
        p.setPen(QPen(ink, 1.5));
        p.setBrush(QColor(180, 200, 230));
        p.drawPolygon(QPolygonF({ { 3, 28 }, { 15, 28 }, { 9, 16 } }));
        // The two lines split the left triangle into smaller ones, so it reads as dense next to
        // the single triangle on the right.
        p.drawLine(QPointF(6, 22), QPointF(12, 22));
        p.drawLine(QPointF(9, 28), QPointF(9, 16));
        p.setBrush(accent);
        p.drawPolygon(QPolygonF({ { 17, 20 }, { 29, 20 }, { 23, 4 } }));
    });
    save(dir, "Undo", [](QPainter& p) { arrow(p, false); });
    save(dir, "Redo", [](QPainter& p) { arrow(p, true); });
    save(dir, "CompareI", [](QPainter& p) {
        p.setPen(QPen(ink, 1.5));
        p.setBrush(QColor(180, 200, 230));
        p.drawRect(3, 6, 14, 14);
        p.setBrush(accent);
        p.drawRect(14, 13, 14, 14);
    });
    save(dir, "CompareE", [](QPainter& p) {
        p.setPen(QPen(ink, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(3, 6, 14, 14);
        p.setPen(QPen(accent, 2));
        p.drawRect(14, 13, 14, 14);
    });
    save(dir, "CompareC", [](QPainter& p) {
        // A cylinder: an enclosed volume.
        p.setPen(QPen(ink, 1.5));
        p.setBrush(QColor(180, 200, 230));
        // The body rectangle and the lower ellipse come first. The pen-less rectangle, set in from
        // the sides, then covers the upper arc of that ellipse and the rectangle's top edge,
        // leaving only the two side lines and the lower curve. The filled top ellipse is drawn
        // last.
        p.drawRect(QRectF(7, 9, 18, 16));
        p.drawEllipse(QRectF(7, 20, 18, 8));
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(7.8, 9, 16.4, 15));
        p.setPen(QPen(ink, 1.5));
        p.setBrush(accent);
        p.drawEllipse(QRectF(7, 5, 18, 8));
    });
    save(dir, "Solid", [](QPainter& p) {
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(120, 150, 200));
        p.drawPolygon(cubeFront());
        p.setBrush(QColor(170, 195, 230));
        p.drawPolygon(cubeTop());
        p.setBrush(QColor(80, 110, 160));
        p.drawPolygon(cubeSide());
    });
    save(dir, "Wire", [](QPainter& p) {
        p.setPen(QPen(ink, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(cubeFront());
        p.drawPolygon(cubeTop());
        p.drawPolygon(cubeSide());
    });
    save(dir, "Points", [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // Corners that the faces share are drawn more than once, on the same spot.
        for (const QPolygonF& face : { cubeFront(), cubeTop(), cubeSide() })
            for (const QPointF& corner : face)
                p.drawEllipse(corner, 2.2, 2.2);
    });
    // No event loop is started, because every icon is already written.
    return 0;
}
