/*
 * Draws the ribbon's icons in code with QPainter, each on a 32-unit grid. drawers() pairs every
 * name with a drawing function. render() fills a transparent square pixmap, scales the painter by
 * size/32 and runs the function. ribbonIcon() looks a name up and adds five rendered sizes to one
 * QIcon. Shared helpers for a page, drum, spark, pencil, wrench and person are reused by several
 * pictures.
 */
#include "keyword_db/RibbonIcons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <utility>

namespace keyword_db {

namespace {

// Every picture is drawn on a 32 x 32 grid and scaled to the size asked for.
using Drawer = std::function<void(QPainter&)>;

const QColor kOutline(0x3c, 0x44, 0x50);
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kBlue(0x1e, 0x6f, 0xd9);
const QColor kLightBlue(0xbf, 0xdc, 0xfa);
const QColor kGreen(0x2e, 0x9e, 0x48);
const QColor kOrange(0xf0, 0x8c, 0x1e);
const QColor kYellow(0xf7, 0xc8, 0x3c);
const QColor kPurple(0x8a, 0x4f, 0xd8);
const QColor kRed(0xd9, 0x36, 0x2b);
const QColor kTeal(0x15, 0x8f, 0x9e);
const QColor kGrey(0x6b, 0x76, 0x84);

// Widths are in grid units, so the default 1.5 becomes 0.75 px at 16 and 3 px at 64; round caps
// and joins keep line ends soft at every size.
QPen outlinePen(qreal width = 1.5) {
    return QPen(kOutline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet of paper with a folded top-right corner.
void drawPage(QPainter& p, const QRectF& r) {
    // The fold is 32% of the width; the 19-wide page of drawCreate cuts 6.08 units.
    const qreal fold = r.width() * 0.32;
    QPainterPath sheet;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    p.setPen(outlinePen());
    p.setBrush(kPaper);
    p.drawPath(sheet);
    // drawPath fills this open triangle as if closed, laying the turned-down corner over the cut
    // edge.
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    p.setBrush(QColor(0xdd, 0xe3, 0xea));
    p.drawPath(corner);
}

// A database drum: a cylinder with bands.
void drawCylinder(QPainter& p, const QRectF& r, const QColor& colour) {
    // cap is the height of the ellipse forming the top and bottom, 22% of the height; a 26-high
    // drum gets 5.72.
    const qreal cap = r.height() * 0.22;
    QPainterPath body;
    body.moveTo(r.left(), r.top() + cap / 2);
    body.lineTo(r.left(), r.bottom() - cap / 2);
    // Sweeping 180 degrees from 180 traces the lower half of the bottom ellipse, so the body runs
    // down the left side, round the bottom, up the right side and closes straight across the top.
    body.arcTo(QRectF(r.left(), r.bottom() - cap, r.width(), cap), 180, 180);
    body.lineTo(r.right(), r.top() + cap / 2);
    body.closeSubpath();
    QLinearGradient shade(r.topLeft(), r.topRight());
    shade.setColorAt(0, colour.lighter(125));
    shade.setColorAt(1, colour.darker(115));
    p.setPen(outlinePen());
    p.setBrush(shade);
    p.drawPath(body);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour.lighter(170), 1.2));
    for (int band = 1; band <= 2; ++band) {
        // Bands sit at one and two thirds of the straight part: for top 3, height 26 and cap 5.72,
        // the first is at 3 + 2.86 + 6.76 = 12.62.
        const qreal y = r.top() + cap / 2 + band * (r.height() - cap) / 3.0;
        // drawArc takes sixteenths of a degree; the 0.8 inset keeps each band inside the outline.
        p.drawArc(QRectF(r.left() + 0.8, y - cap / 2, r.width() - 1.6, cap), 180 * 16, 180 * 16);
    }
    p.setPen(outlinePen());
    p.setBrush(colour.lighter(150));
    // The top ellipse goes on last so it covers the body's straight top edge.
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), cap));
}

// A four-pointed spark: the mark of the AI commands.
void drawSpark(QPainter& p, const QPointF& c, qreal radius) {
    // Control points at 28% of the radius pull each side toward the centre, giving thin points.
    const qreal waist = radius * 0.28;
    QPainterPath star;
    star.moveTo(c.x(), c.y() - radius);
    star.quadTo(c.x() + waist, c.y() - waist, c.x() + radius, c.y());
    star.quadTo(c.x() + waist, c.y() + waist, c.x(), c.y() + radius);
    star.quadTo(c.x() - waist, c.y() + waist, c.x() - radius, c.y());
    star.quadTo(c.x() - waist, c.y() - waist, c.x(), c.y() - radius);
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(kPurple);
    p.drawPath(star);
}

// The painter is moved to the tip and turned, and the pencil is drawn along +x: a cone over the
// first 22%, the body to 84% and the eraser to the end. For length 21, half is 3 and the parts end
// at 4.62, 17.64 and 21. save/restore keeps the transform from leaking.
void drawPencil(QPainter& p, const QPointF& tip, qreal angle, qreal length) {
    p.save();
    p.translate(tip);
    p.rotate(angle);
    const qreal half = length / 7.0;
    p.setPen(outlinePen(1.2));
    p.setBrush(QColor(0xf3, 0xd9, 0xa8));
    p.drawPolygon(QPolygonF({{0, 0}, {length * 0.22, -half}, {length * 0.22, half}}));
    p.setBrush(kOrange);
    p.drawRect(QRectF(length * 0.22, -half, length * 0.62, 2 * half));
    p.setBrush(QColor(0xf2, 0x8f, 0xa8));
    p.drawRect(QRectF(length * 0.84, -half, length * 0.16, 2 * half));
    p.setPen(Qt::NoPen);
    p.setBrush(kOutline);
    p.drawPolygon(QPolygonF({{0, 0}, {length * 0.08, -half * 0.36}, {length * 0.08, half * 0.36}}));
    p.restore();
}

void drawCreate(QPainter& p) {
    drawPage(p, QRectF(4, 2.5, 19, 26));
    p.setPen(QPen(kLightBlue.darker(120), 1.6, Qt::SolidLine, Qt::RoundCap));
    // Lines at 11, 15, 19 and 23; only the first (below 14) stops short at 16.
    for (qreal y = 11; y <= 23; y += 4)
        p.drawLine(QPointF(7.5, y), QPointF(y < 14 ? 16 : 19, y));
    drawPencil(p, QPointF(13, 27), -50, 21);
}

void drawSearch(QPainter& p) {
    // The handle is drawn first, so the lens covers its inner end.
    p.setPen(QPen(kOutline, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19.5, 19.5), QPointF(28, 28));
    p.setPen(QPen(kBlue, 3.5));
    QColor glass = kLightBlue;
    glass.setAlpha(170);
    p.setBrush(glass);
    p.drawEllipse(QPointF(13, 13), 9, 9);
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(8, 8, 10, 10), 100 * 16, 70 * 16);
}

void drawAiImage(QPainter& p) {
    // The frame is outlined twice, the second time without a brush, so the sun and hills never
    // cover the border.
    const QRectF frame(2.5, 7, 24, 20);
    p.setPen(outlinePen());
    p.setBrush(QColor(0xd6, 0xec, 0xff));
    p.drawRoundedRect(frame, 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(kYellow);
    p.drawEllipse(QPointF(9, 13), 2.6, 2.6);
    p.setBrush(kGreen);
    p.drawPolygon(QPolygonF({{3.5, 26}, {11, 17}, {15.5, 22}, {19, 18.5}, {25.5, 26}}));
    p.setPen(outlinePen());
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, 2, 2);
    drawSpark(p, QPointF(25, 7.5), 6.5);
}

void drawAiVideo(QPainter& p) {
    const QRectF strip(2.5, 8, 23, 19);
    p.setPen(outlinePen());
    p.setBrush(QColor(0x3a, 0x3f, 0x4a));
    p.drawRoundedRect(strip, 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // x runs 4.5, 8.5, 12.5, 16.5 and 20.5, giving five holes in each edge.
    for (qreal x = 4.5; x < 24; x += 4) {
        p.drawRect(QRectF(x, 9.5, 2, 2));
        p.drawRect(QRectF(x, 23.5, 2, 2));
    }
    p.setBrush(kOrange);
    p.drawPolygon(QPolygonF({{11, 13.5}, {11, 21.5}, {18, 17.5}}));
    drawSpark(p, QPointF(25, 7.5), 6.5);
}

void drawDatabase(QPainter& p) {
    drawCylinder(p, QRectF(6, 3, 20, 26), kTeal);
}

void drawNew(QPainter& p) {
    drawPage(p, QRectF(5, 2.5, 19, 26));
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(kGreen);
    // A green badge with a white plus overlaps the page's lower right.
    p.drawEllipse(QPointF(23, 23), 7, 7);
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(23, 19.5), QPointF(23, 26.5));
    p.drawLine(QPointF(19.5, 23), QPointF(26.5, 23));
}

// The folder's back with its tab is drawn first, then a sheet, then the front flap over both.
void drawOpen(QPainter& p) {
    p.setPen(outlinePen());
    p.setBrush(kYellow.darker(115));
    QPainterPath back;
    back.moveTo(3, 26);
    back.lineTo(3, 7);
    back.lineTo(11, 7);
    back.lineTo(13.5, 10);
    back.lineTo(25, 10);
    back.lineTo(25, 26);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(kPaper);
    p.drawRect(QRectF(7, 12, 15, 8));
    p.setBrush(kYellow);
    p.drawPolygon(QPolygonF({{3, 26}, {8, 15}, {30, 15}, {25, 26}}));
}

// The body's top-right corner is cut by 4 units before the shutter, slot, label and pencil are
// laid on.
void drawSaveAs(QPainter& p) {
    const QRectF disk(3, 3, 22, 22);
    p.setPen(outlinePen());
    p.setBrush(kBlue);
    QPainterPath body;
    body.moveTo(disk.topLeft());
    body.lineTo(disk.right() - 4, disk.top());
    body.lineTo(disk.right(), disk.top() + 4);
    body.lineTo(disk.bottomRight());
    body.lineTo(disk.bottomLeft());
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(QColor(0xd5, 0xdb, 0xe3));
    p.drawRect(QRectF(8, 3, 11, 7));
    p.setPen(Qt::NoPen);
    p.setBrush(kOutline);
    p.drawRect(QRectF(15, 4.5, 2.5, 4));
    p.setPen(outlinePen(1.2));
    p.setBrush(kPaper);
    p.drawRect(QRectF(7, 14, 14, 11));
    drawPencil(p, QPointF(17, 29.5), -45, 16);
}

void drawSettings(QPainter& p) {
    QPainterPath gear;
    // Eight 6x6 teeth, 45 degrees apart, reach from 14 to 8 units out and overlap the radius-10
    // disc by 2. Uniting them and cutting the radius-4 hole gives one outline traced around the
    // whole gear.
    gear.addEllipse(QPointF(16, 16), 10, 10);
    for (int tooth = 0; tooth < 8; ++tooth) {
        QTransform turn;
        turn.translate(16, 16);
        turn.rotate(tooth * 45.0);
        QPainterPath t;
        t.addRoundedRect(QRectF(-3, -14, 6, 6), 1, 1);
        gear = gear.united(turn.map(t));
    }
    QPainterPath hole;
    hole.addEllipse(QPointF(16, 16), 4, 4);
    gear = gear.subtracted(hole);
    p.setPen(outlinePen(1.2));
    QLinearGradient shade(0, 2, 0, 30);
    shade.setColorAt(0, kGrey.lighter(140));
    shade.setColorAt(1, kGrey);
    p.setBrush(shade);
    p.drawPath(gear);
}

// Built around the origin: a radius-6 head, a handle from y 2 to 19, and a jaw rectangle from y -8
// to -1 cut out of the head; it is then moved to at and turned.
void drawWrench(QPainter& p, const QPointF& at, qreal angle) {
    QPainterPath head;
    head.addEllipse(QPointF(0, 0), 6, 6);
    QPainterPath handle;
    handle.addRoundedRect(QRectF(-2.2, 2, 4.4, 17), 2, 2);
    QPainterPath jaw;
    jaw.addRect(QRectF(-2, -8, 4, 7));
    const QPainterPath wrench = head.united(handle).subtracted(jaw);
    p.save();
    p.translate(at);
    p.rotate(angle);
    p.setPen(outlinePen(1.2));
    p.setBrush(QColor(0xc3, 0xca, 0xd3));
    p.drawPath(wrench);
    p.restore();
}

void drawMaintenance(QPainter& p) {
    drawCylinder(p, QRectF(3, 3, 17, 22), kTeal);
    drawWrench(p, QPointF(23, 14), 40);
}

void drawBackup(QPainter& p) {
    // The two 150-degree arcs start at 100 and 280, leaving gaps from 250 to 280 and from 70 to
    // 100 where the heads go.
    drawCylinder(p, QRectF(10.5, 10, 11, 13), kBlue);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kGreen, 3, Qt::SolidLine, Qt::FlatCap));
    const QRectF ring(3, 3, 26, 26);
    p.drawArc(ring, 100 * 16, 150 * 16);
    p.drawArc(ring, 280 * 16, 150 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    // Heads at the ends of both arcs, turning the same way round.
    p.drawPolygon(QPolygonF({{5.5, 24}, {0.5, 20}, {8.5, 18}}));
    p.drawPolygon(QPolygonF({{26.5, 8}, {31.5, 12}, {23.5, 14}}));
}

// The shoulders are a box 1.25 sizes below the head's centre. The path rises from its left side
// over the top half of an ellipse (sweep -180, clockwise), drops down the right and closes along
// the bottom. The head circle is drawn after, with a white pen separating it.
void drawPerson(QPainter& p, const QPointF& head, qreal size, const QColor& colour) {
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(colour);
    QPainterPath body;
    const QRectF shoulders(head.x() - size * 1.7, head.y() + size * 1.25, size * 3.4, size * 3.4);
    body.moveTo(shoulders.left(), shoulders.bottom() - size * 1.4);
    body.arcTo(QRectF(shoulders.left(), shoulders.top(), shoulders.width(), size * 2.8), 180, -180);
    body.lineTo(shoulders.right(), shoulders.bottom() - size * 1.4);
    body.lineTo(shoulders.right(), shoulders.bottom());
    body.lineTo(shoulders.left(), shoulders.bottom());
    body.closeSubpath();
    p.drawPath(body);
    p.drawEllipse(head, size, size);
}

void drawGroupAdmin(QPainter& p) {
    drawPerson(p, QPointF(21.5, 8.5), 4.3, kTeal);
    // The back figure is drawn first so the larger front one overlaps it.
    drawPerson(p, QPointF(11.5, 12), 5, kBlue);
}

void drawExit(QPainter& p) {
    p.setPen(outlinePen());
    p.setBrush(QColor(0xe6, 0xe9, 0xee));
    p.drawRect(QRectF(4, 3, 15, 26));
    p.setBrush(QColor(0xa8, 0x6a, 0x3b));
    p.drawPolygon(QPolygonF({{4, 3}, {13, 6}, {13, 31}, {4, 29}}));
    p.setPen(Qt::NoPen);
    p.setBrush(kYellow);
    p.drawEllipse(QPointF(11, 17), 1.2, 1.2);
    p.setPen(QPen(kRed, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 16), QPointF(25, 16));
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawPolygon(QPolygonF({{24, 10.5}, {31, 16}, {24, 21.5}}));
}

void drawInfo(QPainter& p) {
    p.setPen(QPen(kBlue.darker(130), 1.2));
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(16, 16), 13.5, 13.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 9), 2.3, 2.3);
    p.drawRoundedRect(QRectF(14, 13.5, 4, 11.5), 1.2, 1.2);
}

void drawHelp(QPainter& p) {
    p.setPen(QPen(kPurple.darker(130), 1.2));
    p.setBrush(kPurple);
    p.drawEllipse(QPointF(16, 16), 13.5, 13.5);
    p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath mark;
    const QRectF curl(11, 7, 10, 10);
    // Starting at 160 and sweeping -250 degrees clockwise ends at 270, the bottom of the curl at
    // (16, 17), where the stem drops to 19.5.
    mark.arcMoveTo(curl, 160);
    mark.arcTo(curl, 160, -250);
    mark.lineTo(16, 19.5);
    p.drawPath(mark);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 24.5), 2, 2);
}

const QList<std::pair<QString, Drawer>>& drawers() {
    // Built once on first call; its order is the order ribbonIconNames() returns.
    static const QList<std::pair<QString, Drawer>> list = {
        {QStringLiteral("create"), drawCreate},
        {QStringLiteral("search"), drawSearch},
        {QStringLiteral("ai-image"), drawAiImage},
        {QStringLiteral("ai-video"), drawAiVideo},
        {QStringLiteral("database"), drawDatabase},
        {QStringLiteral("new"), drawNew},
        {QStringLiteral("open"), drawOpen},
        {QStringLiteral("save-as"), drawSaveAs},
        {QStringLiteral("settings"), drawSettings},
        {QStringLiteral("maintenance"), drawMaintenance},
        {QStringLiteral("backup"), drawBackup},
        {QStringLiteral("group-admin"), drawGroupAdmin},
        {QStringLiteral("exit"), drawExit},
        {QStringLiteral("info"), drawInfo},
        {QStringLiteral("help"), drawHelp},
    };
    return list;
}

// The painter scales the 32-unit grid to the pixel size, for example by 1.5 for 48.
QPixmap render(const Drawer& draw, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    draw(p);
    return pixmap;
}

} // namespace

// A linear search takes the first match; QIcon then picks the nearest of the five sizes when
// painting, and an unknown name returns a null icon.
QIcon ribbonIcon(const QString& name) {
    for (const auto& [known, draw] : drawers()) {
        if (known != name)
            continue;
        QIcon icon;
        for (int size : {16, 24, 32, 48, 64})
            icon.addPixmap(render(draw, size));
        return icon;
    }
    return QIcon();
}

QStringList ribbonIconNames() {
    QStringList names;
    // Names come out in table order.
    for (const auto& entry : drawers())
        names.append(entry.first);
    return names;
}

} // namespace keyword_db
