/*
 * Holds a picture both as a decoded QImage for drawing and as its encoded bytes with their format
 * for writing back. Every change goes through assign, which stores all three, repaints and emits
 * pictureAssigned; loadDecoded, setImage, clear and the context menu all end there. Bytes that
 * fail to decode never reach assign, so the box keeps its old picture.
 */
#include "platform/widgets/ImageBox.h"

#include "platform/core/Error.h"
#include "platform/files/FileWrite.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImageReader>
#include <QMenu>
#include <QPainter>

namespace platform {

ImageBox::ImageBox(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::ClickFocus);
}

void ImageBox::assign(const QImage& image, const QByteArray& data, const QByteArray& format) {
    m_image = image;
    m_data = data;
    m_format = format;
    update();
    emit pictureAssigned(m_image);
}

void ImageBox::clear() {
    assign(QImage(), QByteArray(), QByteArray());
}

ImageBox::Decoded ImageBox::decode(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    // Orientation tags are not applied, so the shown picture is the stored bytes exactly as they
    // decode.
    reader.setAutoTransform(false);
    Decoded decoded;
    decoded.format = reader.format();
    decoded.image = reader.read();
    return decoded;
}

bool ImageBox::loadDecoded(const QByteArray& data, const Decoded& decoded) {
    if (decoded.image.isNull())
        return false;
    assign(decoded.image, data, decoded.format);
    return true;
}

bool ImageBox::loadFromData(const QByteArray& data) {
    return loadDecoded(data, decode(data));
}

void ImageBox::setImage(const QImage& image) {
    if (image.isNull()) {
        clear();
        return;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Re-encoding gives saveToFile bytes to write even for a picture that came without any.
    image.save(&buffer, "PNG");
    assign(image, png, QByteArrayLiteral("png"));
}

void ImageBox::saveToFile(const QString& path) const {
    if (isEmpty())
        return;
    QString reason;
    if (!writeWholeFile(path, m_data, &reason))
        throw Error(reason);
}

void ImageBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = contentsRect();
    QSize size = m_image.size();
    // Only shrinks: an 800x600 picture in a 400x400 area becomes 400x300, while a 200x100 one
    // keeps its size.
    if (size.width() > area.width() || size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(area.center());
    painter.drawImage(target, m_image);
}

void ImageBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(tr("Copy"));
    copy->setEnabled(!isEmpty());
    QAction* paste = menu.addAction(tr("Paste"));
    // Read once before the menu opens, so Paste is enabled for and inserts the same image; pasting
    // goes through setImage and is therefore kept as PNG.
    const QImage clipboardImage = QApplication::clipboard()->image();
    paste->setEnabled(!clipboardImage.isNull());
    QAction* remove = menu.addAction(tr("Clear"));
    remove->setEnabled(!isEmpty());
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == copy)
        QApplication::clipboard()->setImage(m_image);
    else if (chosen == paste)
        setImage(clipboardImage);
    else if (chosen == remove)
        clear();
}

} // namespace platform
