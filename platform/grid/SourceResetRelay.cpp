/*
 * Turns every structural change signal of a source model into a single reset of the layer: any
 * about-to signal begins the reset, and the matching done signal rebuilds and ends it. m_resetting
 * ensures that repeated about-to signals start only one reset, and it lets the layer ignore
 * dataChanged while a reset is open. follow must be given the layer's three callbacks, and stop
 * undoes it.
 */
#include "platform/grid/SourceResetRelay.h"

#include <QAbstractItemModel>

namespace platform {

void SourceResetRelay::follow(QAbstractItemModel* source, QObject* layerObject, Layer layer) {
    // Connections from an earlier source are dropped first. A null source leaves the relay idle.
    stop();
    if (!source)
        return;
    auto begin = [this, reset = layer.beginReset] {
        if (!m_resetting) {
            m_resetting = true;
            reset();
        }
    };
    auto end = [this, rebuild = layer.rebuild, reset = layer.endReset] {
        // Rebuild runs even when no begin came first, but the reset is only ended if this relay
        // began it.
        rebuild();
        if (m_resetting) {
            m_resetting = false;
            reset();
        }
    };
    using M = QAbstractItemModel;
    // The layer object is the connection context, so the connections drop when the layer is
    // destroyed.
    m_connections << QObject::connect(source, &M::modelAboutToBeReset, layerObject, begin)
                  << QObject::connect(source, &M::modelReset, layerObject, end)
                  << QObject::connect(source, &M::layoutAboutToBeChanged, layerObject, begin)
                  << QObject::connect(source, &M::layoutChanged, layerObject, end)
                  << QObject::connect(source, &M::rowsAboutToBeInserted, layerObject, begin)
                  << QObject::connect(source, &M::rowsInserted, layerObject, end)
                  << QObject::connect(source, &M::rowsAboutToBeRemoved, layerObject, begin)
                  << QObject::connect(source, &M::rowsRemoved, layerObject, end)
                  << QObject::connect(source, &M::columnsAboutToBeInserted, layerObject, begin)
                  << QObject::connect(source, &M::columnsInserted, layerObject, end)
                  << QObject::connect(source, &M::columnsAboutToBeRemoved, layerObject, begin)
                  << QObject::connect(source, &M::columnsRemoved, layerObject, end);
}

// Removes only this relay's own connections, leaving the layer's other connections to the source
// in place.
void SourceResetRelay::stop() {
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        QObject::disconnect(c);
    m_connections.clear();
}

} // namespace platform
