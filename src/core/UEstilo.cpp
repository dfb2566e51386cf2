/*
 * Sets the application-wide style first and then one palette, built from a few shared colours,
 * that covers normal and disabled widgets.
 */
#include "UEstilo.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

void AplicarEstiloTabletLight(QApplication &app) {
    // The application takes ownership of the style, so nothing deletes it here; on a null result
    // the current style stays and the palette below still applies.
    if (QStyle *estilo = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(estilo);
    QPalette p;
    const QColor fundo(0xF3, 0xF4, 0xF6), base(Qt::white), texto(0x1F, 0x29, 0x37),
        destaque(0x25, 0x63, 0xEB);
    p.setColor(QPalette::Window, fundo);
    p.setColor(QPalette::WindowText, texto);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0xF9, 0xFA, 0xFB));
    p.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFB, 0xEB));
    p.setColor(QPalette::ToolTipText, texto);
    p.setColor(QPalette::PlaceholderText, QColor(0x9C, 0xA3, 0xAF));
    p.setColor(QPalette::Text, texto);
    p.setColor(QPalette::Button, QColor(0xE5, 0xE7, 0xEB));
    p.setColor(QPalette::ButtonText, texto);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Highlight, destaque);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, destaque);
    // The calls above, given no colour group, fill every group, disabled included, so these greys
    // must come after them or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x9C, 0xA3, 0xAF));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x9C, 0xA3, 0xAF));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x9C, 0xA3, 0xAF));
    app.setPalette(p);
}
