#pragma once
// The start of the product screens' tests: database `banco` made, the program's data module on it,
// the administrator's connection, the catalogue's and suppliers' screens registered, and the
// placeholder picture in the working folder (`pasta`).
#include "DbFixture.h"
#include "UTelasCatalogo.h"
#include "UTelasFornecedores.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

namespace TelaTeste {

// Empty on success, else what went wrong (use with QVERIFY2).
inline QString PrepararCatalogo(const QString &banco, TConexao &admin,
                                std::unique_ptr<DbFixture::TDmTeste> &dm, const QTemporaryDir &pasta) {
    if (const QString ambiente = DbFixture::Ambiente(); !ambiente.isEmpty()) return ambiente;
    TConexao programa;
    if (const QString erro = DbFixture::Abrir(banco, programa, admin); !erro.isEmpty()) return erro;
    dm = DbFixture::CriarDM(banco);
    RegistrarTelasCatalogo();
    RegistrarTelasFornecedores();
    QImage semImagem(40, 30, QImage::Format_RGB32);
    semImagem.fill(Qt::lightGray);
    if (!semImagem.save(pasta.filePath(QStringLiteral("SemImg.jpg")))) return QStringLiteral("SemImg.jpg");
    QDir::setCurrent(pasta.path());
    return {};
}

} // namespace TelaTeste
