#pragma once

#include <QByteArray>
#include <QFrame>
#include <QImage>
#include <QString>

class QMenu;

namespace platform {

// A picture box. It holds a picture in the form it was given (the encoded bytes and their
// format), shows it scaled down to fit and centred, and writes those same bytes back to a
// file. Its own context menu copies, pastes and clears the picture.
class ImageBox : public QFrame {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent = nullptr);

    bool isEmpty() const { return m_image.isNull(); }
    // The shown picture.
    QImage image() const { return m_image; }
    // The picture's bytes and their format ("jpg", "png", ...); empty when there is none.
    QByteArray data() const { return m_data; }
    QByteArray format() const { return m_format; }

    // Removes the picture.
    void clear();
    // Loads encoded picture bytes. False, leaving the box as it was, when they do not decode.
    bool loadFromData(const QByteArray& data);
    // The picture loadFromData takes from encoded bytes (null when they do not decode), and
    // their format. Touches no widget, so a large picture can be decoded on another thread
    // and handed to loadDecoded.
    struct Decoded {
        QImage image;
        QByteArray format;
    };
    static Decoded decode(const QByteArray& data);
    // loadFromData with the bytes already decoded by decode().
    bool loadDecoded(const QByteArray& data, const Decoded& decoded);
    // Takes a picture that has no encoded form (a pasted one); it is kept as PNG.
    void setImage(const QImage& image);
    // Writes the picture's bytes, replacing the file. An empty box writes nothing. Raises
    // platform::Error with the system's reason when the file cannot be written.
    void saveToFile(const QString& path) const;

signals:
    // After every change of the picture, clearing included.
    void pictureAssigned(const QImage& picture);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void assign(const QImage& image, const QByteArray& data, const QByteArray& format);

    QImage m_image;
    QByteArray m_data;
    QByteArray m_format;
};

} // namespace platform
