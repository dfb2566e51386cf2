#pragma once
// A till that issues notes, for the till's fiscal test and the benchmark: the company's settings
// turned on (homologação, São Paulo's addresses) and this till's A1 certificate with its password
// and CSC enciphered under an installation key of the test's own.
#include "TesteFiscal.h"
#include "UConfiguracao.h"
#include "U_ConfiguracaoFiscalModel.h"

#include <QFile>
#include <QRandomGenerator>

namespace TesteCaixaFiscal {

inline const QString UrlQr = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode");
inline const QString Csc = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

// The settings a manager saves to turn notes on; false with the database's refusal in `erro`.
inline bool Ligar(int empresa, const QString &cnpj, QString &erro) {
    TConfiguracaoFiscalModel c;
    c.CodEmpresa = empresa;
    c.CodCnpj = cnpj;
    c.Ativo = true;
    c.Ie = QStringLiteral("244003550117");
    c.Crt = 1;
    c.CodigoMunicipio = QStringLiteral("3509502");
    c.Serie = 1;
    c.Proximo = 1;
    c.Ambiente = 2;
    c.IdCsc = QStringLiteral("000001");
    c.UrlConsulta = UrlQr;
    c.UrlChave = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
    const bool ok = c.Gravar();
    erro = c.MensagemErro;
    return ok;
}

// Makes the certificate in `pasta` (returned, with Erro set on failure) and puts it, with its
// password and the CSC enciphered, in this till's settings `conf`.
inline TesteFiscal::TCertificado PrepararCaixa(TConfiguracao &conf, const QString &pasta,
                                               const QString &senha) {
    TesteFiscal::TCertificado certificado =
        TesteFiscal::CriarCertificado(pasta, senha, QStringLiteral("11222333000181"));
    if (!certificado.Erro.isEmpty()) return certificado;
    QByteArray chave(32, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(chave.data()), 8);
    QFile arquivoChave(QDir(pasta).filePath(QStringLiteral("vareko.chave")));
    if (!arquivoChave.open(QIODevice::WriteOnly) || arquivoChave.write(chave) != chave.size()) {
        certificado.Erro = QStringLiteral("a chave da instalação não foi gravada");
        return certificado;
    }
    arquivoChave.close();
    conf.Certificado = certificado.Pfx;
    conf.ArquivoDaChaveFiscal = arquivoChave.fileName();
    conf.SenhaCertificadoCifrada = TConfiguracao::Cifrar(chave, senha);
    conf.CscCifrado = TConfiguracao::Cifrar(chave, Csc);
    return certificado;
}

} // namespace TesteCaixaFiscal
