#pragma once
// What the fiscal tests share: running a tool (openssl, xmllint, xmlsec1), the test's own A1
// certificate (also one without its key), and the folder of the official layout 4.00 schemas (fetched
// once into a cache).
#include "UDadosNfce.h"

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace TesteFiscal {

struct TSaida {
    int Codigo = -1;
    QString Texto; // standard output and error together
};

inline TSaida Rodar(const QString &programa, const QStringList &args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, args);
    if (!p.waitForFinished(180000)) return {-1, QStringLiteral("não terminou: ") + programa};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

struct TCertificado {
    QString Pem; // the certificate alone, for xmlsec1 --trusted-pem
    QString Pfx; // key and certificate, PKCS#12 under the password
    QString Erro;
};

// An RSA 2048 key and a certificate whose subject carries the company's CNPJ, in `pasta`.
inline TCertificado CriarCertificado(const QString &pasta, const QString &senha, const QString &cnpj) {
    TCertificado c;
    const QString chave = QDir(pasta).filePath(QStringLiteral("chave.pem"));
    c.Pem = QDir(pasta).filePath(QStringLiteral("cert.pem"));
    c.Pfx = QDir(pasta).filePath(QStringLiteral("cert.pfx"));
    TSaida s =
        Rodar(QStringLiteral("openssl"),
              {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
               QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), chave,
               QStringLiteral("-out"), c.Pem, QStringLiteral("-days"), QStringLiteral("30"),
               QStringLiteral("-subj"), QStringLiteral("/C=BR/O=EMPRESA TESTE/CN=EMPRESA TESTE:") + cnpj});
    if (s.Codigo == 0)
        s = Rodar(QStringLiteral("openssl"),
                  {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), chave,
                   QStringLiteral("-in"), c.Pem, QStringLiteral("-out"), c.Pfx, QStringLiteral("-passout"),
                   QStringLiteral("pass:") + senha});
    if (s.Codigo != 0) c.Erro = s.Texto;
    return c;
}

// The certificate `pem` alone in a PKCS#12 under the password, without its key, at `destino`.
inline TSaida ExportarSemChave(const QString &pem, const QString &destino, const QString &senha) {
    return Rodar(QStringLiteral("openssl"),
                 {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-nokeys"),
                  QStringLiteral("-in"), pem, QStringLiteral("-out"), destino, QStringLiteral("-passout"),
                  QStringLiteral("pass:") + senha});
}

// The folder of nfe_v4.00.xsd; empty when the network is unreachable and nothing is cached (`erro`
// empty: the caller skips), or on another failure (`erro` says which).
inline QString Esquemas(QString &erro) {
    const TSaida s =
        Rodar(QStringLiteral("bash"), {QStringLiteral(VAREKO_FONTES "/tests/fiscal/esquemas-nfe.sh")});
    if (s.Codigo == 0) return s.Texto.trimmed().split(QLatin1Char('\n')).last();
    if (s.Codigo != 2) erro = QStringLiteral("esquemas-nfe.sh falhou: ") + s.Texto;
    return {};
}

// A sale of a grocery in Goiânia (GO), Simples Nacional, homologação, issued on 05/12/2026 at
// 14:30:15 -03:00: the header and the issuer; the items and the payments are the test's.
inline TDadosNfce VendaGoiania(const QString &cnpj, int numero) {
    TDadosNfce d;
    d.CUf = 52;
    d.Serie = 1;
    d.Numero = numero;
    d.CodigoNumerico = 45678912;
    d.Emissao = QDateTime(QDate(2026, 12, 5), QTime(14, 30, 15), Qt::OffsetFromUTC, -3 * 3600);
    d.TpAmb = 2;
    d.VerProc = QStringLiteral("Vareko 1.0");
    TEmitenteNfce &e = d.Emitente;
    e.Cnpj = cnpj;
    e.RazaoSocial = QStringLiteral("Mercearia Bom Preço & Filhos Ltda");
    e.Ie = QStringLiteral("101234567");
    e.Crt = 1;
    e.Logradouro = QStringLiteral("Rua 7 de Setembro");
    e.Numero = QStringLiteral("120");
    e.Bairro = QStringLiteral("Centro");
    e.CodigoMunicipio = QStringLiteral("5208707");
    e.Municipio = QStringLiteral("Goiânia");
    e.Uf = QStringLiteral("GO");
    e.Cep = QStringLiteral("74000000");
    return d;
}

} // namespace TesteFiscal
