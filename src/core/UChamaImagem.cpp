#include "UChamaImagem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

// The built-in copy lives in this static library: it must be registered explicitly.
static void RegistrarRecursos() {
    Q_INIT_RESOURCE(imagens);
}

namespace {
const QString NomeSemImagem = QStringLiteral("SemImg.jpg");

// The last picture shown, so that ringing the same product up again does not decode it again.
struct TUltima {
    QString Caminho;
    QDateTime Alterado;
    QSize Tamanho;
    QPixmap Imagem;
};
TUltima &Ultima() {
    static TUltima u;
    return u;
}
} // namespace

QString TImagemChamada::SemImagem() {
    static const bool registrados = (RegistrarRecursos(), true);
    (void)registrados;
    for (const QString &pasta : {QDir::currentPath(), QCoreApplication::applicationDirPath()}) {
        const QString caminho = QDir(pasta).filePath(NomeSemImagem);
        if (QFileInfo(caminho).isFile()) return caminho;
    }
    return QStringLiteral(":/vareko/SemImg.jpg");
}

void TImagemChamada::CarregarImagem(QLabel *imagem, const QString &caminhoimagem) {
    if (!imagem) return;
    QString caminho = caminhoimagem.trimmed();
    QFileInfo info(caminho);
    if (caminho.isEmpty() || !info.isFile()) {
        caminho = SemImagem();
        info = QFileInfo(caminho);
    }
    const QSize tamanho = imagem->contentsRect().size().expandedTo(QSize(1, 1));
    TUltima &u = Ultima();
    const QDateTime alterado = info.lastModified();
    if (u.Caminho != caminho || u.Alterado != alterado || u.Tamanho != tamanho) {
        QImageReader leitor(caminho);
        leitor.setAutoTransform(true);
        QImage lida = leitor.read();
        if (lida.isNull() && caminho != SemImagem()) lida = QImageReader(SemImagem()).read();
        u.Caminho = caminho;
        u.Alterado = alterado;
        u.Tamanho = tamanho;
        u.Imagem =
            lida.isNull()
                ? QPixmap()
                : QPixmap::fromImage(lida.scaled(tamanho, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    imagem->setAlignment(Qt::AlignCenter);
    imagem->setPixmap(u.Imagem);
}
