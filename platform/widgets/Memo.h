#pragma once

#include <QPlainTextEdit>

namespace platform {

// A multi-line plain-text box. Its length counts each line break as two characters
// (carriage return and line feed), the way the stored texts carry them, and an optional
// cap refuses typed or pasted input beyond it; text set by the program is not capped.
class Memo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit Memo(QWidget* parent = nullptr);

    // 0 means no cap.
    void setMaxLength(int maxLength) { m_maxLength = maxLength; }
    int maxLength() const { return m_maxLength; }

    QString Text() const;   // line breaks as "\r\n"
    int textLength() const; // length of Text()

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // How many characters of new input fit, counting the selection that input replaces.
    int room() const;
    void insertCapped(QString text);

    int m_maxLength = 0;
};

} // namespace platform
