#pragma once

// How a grid layer follows the model beneath it. The sorting and grouping layers work their
// mapping out anew from the source's rows, so anything that inserts, removes or moves rows or
// columns there is one reset of the layer: it begins when the source is about to change, and
// ends once the source has changed and the layer has rebuilt its mapping. A change that the
// source announces while another one is under way joins it.

#include <QList>
#include <QMetaObject>

#include <functional>

class QAbstractItemModel;
class QObject;

namespace platform {

class SourceResetRelay {
public:
    // What the layer does: its beginResetModel and endResetModel, and working out its mapping.
    struct Layer {
        std::function<void()> beginReset;
        std::function<void()> rebuild;
        std::function<void()> endReset;
    };

    SourceResetRelay() = default;
    SourceResetRelay(const SourceResetRelay&) = delete;
    SourceResetRelay& operator=(const SourceResetRelay&) = delete;
    ~SourceResetRelay() { stop(); }

    // Relays the source's changes to the layer, whose object carries the connections; what
    // was followed before is let go. A null source is followed by nothing.
    void follow(QAbstractItemModel* source, QObject* layerObject, Layer layer);
    void stop();
    // Whether the source is in the middle of a change (between its announcement and its end).
    bool resetting() const { return m_resetting; }

private:
    QList<QMetaObject::Connection> m_connections;
    bool m_resetting = false;
};

} // namespace platform
