/*
 * Sets up the program-wide look: Fusion wrapped in ProgramStyle, one font, and a palette built
 * from the kPalettes table. initLookAndFeel installs the style and font and then applies the named
 * palette through setSkinPalette, which also records the name read back by skinPaletteName.
 * ProgramStyle drops icons from dialog button boxes, widens push buttons to fit their caption plus
 * padding, and paints scroll bars from the palette's Base and Window colours, so switching the
 * palette recolours them too. setRowSelectionColor overrides one grid's selection colours on top
 * of the application palette.
 */
#include "platform/widgets/LookAndFeel.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {
// Name of the palette last applied; empty until a setSkinPalette call succeeds.
QString& currentName() {
    static QString name;
    return name;
}

struct PaletteColors {
    const char* name;
    QColor window, base, alternateBase, text, button, highlight, highlightedText;
};

// Table order is the order skinPaletteNames returns the names in.
const PaletteColors kPalettes[] = {
    {"Calmness", QColor(232, 238, 235), QColor(255, 255, 255), QColor(242, 246, 244),
     QColor(32, 40, 36), QColor(222, 231, 226), QColor(96, 140, 120), QColor(255, 255, 255)},
    {"Clearness", QColor(240, 243, 248), QColor(255, 255, 255), QColor(245, 247, 251),
     QColor(30, 34, 44), QColor(228, 233, 242), QColor(70, 120, 200), QColor(255, 255, 255)},
    {"Office Colorful", QColor(226, 233, 245), QColor(255, 255, 255), QColor(239, 243, 250),
     QColor(20, 30, 50), QColor(210, 222, 242), QColor(43, 87, 154), QColor(255, 255, 255)},
    {"Office White", QColor(250, 250, 250), QColor(255, 255, 255), QColor(246, 246, 246),
     QColor(38, 38, 38), QColor(240, 240, 240), QColor(0, 114, 198), QColor(255, 255, 255)},
};

// Exact, case-sensitive match of the whole name; null when none matches.
const PaletteColors* find(const QString& name) {
    for (const PaletteColors& p : kPalettes)
        if (name == QLatin1String(p.name))
            return &p;
    return nullptr;
}

// One text colour serves WindowText, Text, ButtonText and ToolTipText; tooltips take the Base
// colour as their background.
QPalette makePalette(const PaletteColors& c) {
    QPalette pal;
    pal.setColor(QPalette::Window, c.window);
    pal.setColor(QPalette::WindowText, c.text);
    pal.setColor(QPalette::Base, c.base);
    pal.setColor(QPalette::AlternateBase, c.alternateBase);
    pal.setColor(QPalette::Text, c.text);
    pal.setColor(QPalette::Button, c.button);
    pal.setColor(QPalette::ButtonText, c.text);
    pal.setColor(QPalette::Highlight, c.highlight);
    pal.setColor(QPalette::HighlightedText, c.highlightedText);
    pal.setColor(QPalette::ToolTipBase, c.base);
    pal.setColor(QPalette::ToolTipText, c.text);
    // Placeholder and disabled colours are fixed greys, the same in every palette.
    pal.setColor(QPalette::PlaceholderText, QColor(128, 128, 128));
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(140, 140, 140));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(140, 140, 140));
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(140, 140, 140));
    return pal;
}
// Fusion as the program draws it: buttons of message boxes and dialogs carry their caption
// only, as office programs show them, whatever the desktop theme would add.
class ProgramStyle : public QProxyStyle {
public:
    explicit ProgramStyle(QStyle* base) : QProxyStyle(base) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // Zero tells dialog button boxes to give their standard buttons no icons.
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    // A caption keeps some room to the button's edges, also in a font wider than the one the
    // windows were designed for.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        // Example: a caption 60 pixels wide asks for at least 84, two paddings of 12 added; a
        // button without caption keeps Fusion's size.
        if (type == CT_PushButton && button && !button->text.isEmpty()) {
            const int caption = button->fontMetrics.horizontalAdvance(button->text);
            size.setWidth(std::max(size.width(), caption + 2 * kCaptionPadding));
        }
        return size;
    }

    // Scroll bars as office programs draw them: a pale track and a clearly darker handle, so
    // that the handle, not the track, reads as the part of the text on screen.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QPalette& palette = bar->palette;
        painter->save();
        painter->fillRect(bar->rect, trackColor(palette));
        const bool enabled = bar->state & State_Enabled;
        // Arrows are drawn as plain indicators on the track, through proxy() so the installed
        // style chain draws them.
        for (const SubControl arrow : {SC_ScrollBarSubLine, SC_ScrollBarAddLine}) {
            QStyleOption indicator(*bar);
            indicator.rect = subControlRect(control, bar, arrow, widget);
            const bool horizontal = bar->orientation == Qt::Horizontal;
            const bool back = arrow == SC_ScrollBarSubLine;
            const PrimitiveElement element =
                horizontal ? (back ? PE_IndicatorArrowLeft : PE_IndicatorArrowRight)
                           : (back ? PE_IndicatorArrowUp : PE_IndicatorArrowDown);
            proxy()->drawPrimitive(element, &indicator, painter, widget);
        }
        const QRect handle = subControlRect(control, bar, SC_ScrollBarSlider, widget);
        // No handle on a disabled bar or one whose range is empty, which leaves only the track and
        // arrows.
        if (enabled && handle.isValid() && bar->maximum > bar->minimum) {
            QColor colour = handleColor(palette);
            // Pressing darkens the handle more than hovering: darker(130) against darker(115).
            if (bar->state & State_Sunken && bar->activeSubControls & SC_ScrollBarSlider)
                colour = colour.darker(130);
            else if (bar->state & State_MouseOver && bar->activeSubControls & SC_ScrollBarSlider)
                colour = colour.darker(115);
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(colour);
            // Inset by 2 pixels on every side so the track shows around the rounded handle.
            const QRectF inner = QRectF(handle).adjusted(2, 2, -2, -2);
            painter->drawRoundedRect(inner, 2, 2);
        }
        painter->restore();
    }

    static QColor trackColor(const QPalette& palette) {
        // Just a shade below the Base colour, so the track stays pale.
        return palette.color(QPalette::Base).darker(104);
    }
    static QColor handleColor(const QPalette& palette) {
        const QColor window = palette.color(QPalette::Window);
        // darker(150) divides the brightness by 1.5: a window colour with value 240 gives a handle
        // of value 160.
        return window.darker(150);
    }

private:
    static constexpr int kCaptionPadding = 12;
};
} // namespace

void initLookAndFeel(const QString& paletteName) {
    // If Fusion cannot be created, Qt's default style stays and ProgramStyle is not installed.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(new ProgramStyle(fusion));
    // The program's texts are laid out for Segoe UI 9 pt; elsewhere the desktop's sans-serif
    // at the same size takes its place.
    QFont font(QStringLiteral("Segoe UI"), 9);
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
    // The result is not checked: an unknown name leaves Qt's palette and an empty skinPaletteName.
    setSkinPalette(paletteName);
}

QStringList skinPaletteNames() {
    QStringList names;
    for (const PaletteColors& p : kPalettes)
        names << QLatin1String(p.name);
    return names;
}

bool setSkinPalette(const QString& name) {
    const PaletteColors* colors = find(name);
    if (!colors)
        return false;
    // Applied before the name is stored; a failed lookup changes neither.
    QApplication::setPalette(makePalette(*colors));
    currentName() = name;
    return true;
}

QString skinPaletteName() {
    return currentName();
}

void setRowSelectionColor(QWidget* grid, const QColor& color) {
    QPalette pal = grid->palette();
    // Both the Active and Inactive groups, so the colour stays when the grid loses focus; the
    // Disabled group is left as it was.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, color);
        pal.setColor(group, QPalette::HighlightedText, pal.color(group, QPalette::Text));
    }
    grid->setPalette(pal);
}

} // namespace platform
