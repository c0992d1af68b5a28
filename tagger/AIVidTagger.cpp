/*
 * Builds the video tagger on the shared tagger layout: a creativity spin box, range 0.7 to 0.85 in
 * steps of 0.01 and starting at 0.75, is placed by placeChooser, and the exit button closes the
 * window. Its Page Up and Page Down move by 0.5, which from any value in range reaches an end at
 * once, because QDoubleSpinBox::setValue keeps the value within its range.
 */
#include "tagger/AIVidTagger.h"

#include "platform/core/HandlerGuard.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TfrmAIVidTagger* frmAIVidTagger = nullptr;

namespace {
// Page Up and Page Down move by a large step of their own.
class CreativitySpin : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
            setValue(value() + (event->key() == Qt::Key_PageUp ? kLargeStep : -kLargeStep));
            event->accept();
            return;
        }
        QDoubleSpinBox::keyPressEvent(event);
    }

private:
    static constexpr double kLargeStep = 0.5;
};
} // namespace

TfrmAIVidTagger::TfrmAIVidTagger(QWidget* owner)
    : TTaggerLayout(owner, QStringLiteral("frmAIVidTagger"), QStringLiteral("AI Video Tagger"),
                    150) {
    cxLabel18->setText(QStringLiteral("Creativity"));
    Temperature = new CreativitySpin(cxGroupBox2);
    Temperature->setObjectName(QStringLiteral("Temperature"));
    Temperature->setDecimals(2);
    Temperature->setRange(0.7, 0.85);
    Temperature->setSingleStep(0.01);
    Temperature->setValue(0.75);
    placeChooser(Temperature);
    platform::connectHandler(ExitBtn, &QPushButton::clicked, this, &TfrmAIVidTagger::ExitBtnClick);
}

void TfrmAIVidTagger::ExitBtnClick() {
    close();
}
