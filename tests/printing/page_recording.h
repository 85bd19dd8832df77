#pragma once

#include "printing/page_printer.h"

#include <QFont>
#include <QLineF>
#include <QList>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QTextItem>

#include <memory>

// What one replayed page drew, in printer pixels relative to the printable area.
struct DrawnText {
    QString text;
    QPointF at;  // baseline start
    QFont font;
    double width = 0;
};

struct PageRecording {
    QList<DrawnText> texts;
    QList<QLineF> lines;
    QList<QRectF> fills;

    // The first text run that holds `part`, or nullptr.
    const DrawnText* Find(const QString& part) const
    {
        for (const DrawnText& t : texts)
            if (t.text.contains(part))
                return &t;
        return nullptr;
    }
    QStringList Texts() const
    {
        QStringList all;
        for (const DrawnText& t : texts)
            all.append(t.text);
        return all;
    }
    // Vertical lines at x (within a pixel), as (top, bottom) pairs.
    QList<QLineF> VerticalAt(double x) const
    {
        QList<QLineF> found;
        for (const QLineF& l : lines)
            if (qAbs(l.x1() - x) < 1 && qAbs(l.x2() - x) < 1 && l.y1() != l.y2())
                found.append(l);
        return found;
    }
    QList<QLineF> Horizontal() const
    {
        QList<QLineF> found;
        for (const QLineF& l : lines)
            if (qAbs(l.y1() - l.y2()) < 1 && l.x1() != l.x2())
                found.append(l);
        return found;
    }
};

// A paint device that keeps what is drawn on it instead of rasterising it.
class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(int dpi)
        : dpi(dpi)
        , engine(std::make_unique<Engine>(this))
    {
    }
    ~RecordingDevice() override = default;

    PageRecording recording;

    QPaintEngine* paintEngine() const override { return engine.get(); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 100000;
        case PdmWidthMM:
        case PdmHeightMM:
            return int(100000 * 25.4 / dpi);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return dpi;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 32;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(RecordingDevice* device)
            : QPaintEngine(AllFeatures)
            , device(device)
        {
        }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& s) override
        {
            if (s.state() & DirtyTransform)
                transform = s.transform();
            if (s.state() & DirtyFont)
                font = s.font();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF& p, const QTextItem& ti) override
        {
            DrawnText t;
            t.text = ti.text();
            t.at = transform.map(p);
            t.font = ti.font();
            t.width = transform.map(QLineF(p, p + QPointF(ti.width(), 0))).length();
            device->recording.texts.append(t);
        }
        void drawLines(const QLineF* lines, int count) override
        {
            for (int i = 0; i < count; ++i)
                device->recording.lines.append(transform.map(lines[i]));
        }
        void drawLines(const QLine* lines, int count) override
        {
            for (int i = 0; i < count; ++i)
                device->recording.lines.append(transform.map(QLineF(lines[i])));
        }
        void drawRects(const QRectF* rects, int count) override
        {
            for (int i = 0; i < count; ++i)
                device->recording.fills.append(transform.mapRect(rects[i]));
        }
        void drawRects(const QRect* rects, int count) override
        {
            for (int i = 0; i < count; ++i)
                device->recording.fills.append(transform.mapRect(QRectF(rects[i])));
        }
        void drawPath(const QPainterPath& path) override
        {
            // Wide pens reach the engine as paths; a two-point path is a line.
            const QPainterPath mapped = transform.map(path);
            if (mapped.elementCount() == 2 && mapped.elementAt(1).isLineTo())
                device->recording.lines.append(QLineF(mapped.elementAt(0), mapped.elementAt(1)));
            else
                device->recording.fills.append(mapped.boundingRect());
        }
        void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
        {
            const QPolygonF mapped =
                transform.map(QPolygonF(QList<QPointF>(points, points + count)));
            // Lines drawn with a wide pen arrive as two-point polylines.
            if (mode == PolylineMode && count == 2)
                device->recording.lines.append(QLineF(mapped[0], mapped[1]));
            else
                device->recording.fills.append(mapped.boundingRect());
        }
        Type type() const override { return User; }

    private:
        RecordingDevice* device;
        QTransform transform;
        QFont font;
    };

    int dpi;
    std::unique_ptr<Engine> engine;
};

// Replays one recorded page onto a recording device, one printer pixel to one unit.
inline PageRecording RecordPage(const PagePrinter& prn, int index)
{
    RecordingDevice device(prn.Geometry().dpiX);
    {
        QPainter painter(&device);
        prn.ReplayPage(painter, index, 1.0);
    }
    return device.recording;
}
