#pragma once
// Pictures of screens and report pages, for a person to look at: written as NOME.png into the folder
// VAREKO_FOTOS names, and not at all when it is unset (the suite's runs).
#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

namespace Fotos {
inline void Salvar(const QImage &imagem, const QString &nome) {
    const QString pasta = qEnvironmentVariable("VAREKO_FOTOS");
    if (pasta.isEmpty()) return;
    QDir().mkpath(pasta);
    imagem.save(QDir(pasta).filePath(nome + QStringLiteral(".png")));
}
inline void Salvar(QWidget *tela, const QString &nome) {
    if (!qEnvironmentVariableIsEmpty("VAREKO_FOTOS")) Salvar(tela->grab().toImage(), nome);
}
} // namespace Fotos
