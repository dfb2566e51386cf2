// The stand-in of the state's NFC-e services as a program of its own, for the tests that run the
// real program (the whole shift on a real display): `sefaz_teste PASTA` makes the test's authority,
// the stand-in's certificate and the till's A1 (PKCS#12 under the password in VAREKO_SEFAZ_SENHA) in
// PASTA, listens on 127.0.0.1, writes its port to PASTA/porta and answers as a service in operation
// that authorises every note, until it is stopped.
#include "ServicoSefazTeste.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <cstdio>

using namespace TesteFiscal;

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: sefaz_teste PASTA\n");
        return 2;
    }
    const QString pasta = QString::fromLocal8Bit(argv[1]);
    const QString senha = qEnvironmentVariable("VAREKO_SEFAZ_SENHA", QStringLiteral("senha do A1"));
    const TPki pki = CriarPki(pasta, senha, QStringLiteral("11222333000181"));
    if (!pki.Erro.isEmpty()) {
        std::fprintf(stderr, "sefaz_teste: %s\n", qPrintable(pki.Erro));
        return 1;
    }
    TServicoSefazTeste sefaz(pki);
    using TResposta = TServicoSefazTeste::TResposta;
    sefaz.Respostas[QStringLiteral("NFeAutorizacao4")] =
        TResposta{TServicoSefazTeste::TModo::Responder,
                  TServicoSefazTeste::RetEnviNFe(100, QStringLiteral("Autorizado o uso da NF-e"))};
    sefaz.Respostas[QStringLiteral("NFeStatusServico4")] =
        TResposta{TServicoSefazTeste::TModo::Responder,
                  TServicoSefazTeste::RetConsStatServ(107, QStringLiteral("Serviço em Operação"))};
    sefaz.Respostas[QStringLiteral("NFeConsultaProtocolo4")] =
        TResposta{TServicoSefazTeste::TModo::Responder,
                  TServicoSefazTeste::RetConsSitNFe(
                      217, QStringLiteral("Rejeição: NF-e não consta na base de dados da SEFAZ"))};
    const QString url = sefaz.Url(QStringLiteral("x"));
    QSaveFile porta(pasta + QStringLiteral("/porta"));
    if (!porta.open(QIODevice::WriteOnly) ||
        porta.write(url.section(QLatin1Char(':'), 2).section(QLatin1Char('/'), 0, 0).toLatin1() + "\n") < 0 ||
        !porta.commit()) {
        std::fprintf(stderr, "sefaz_teste: a porta não foi gravada\n");
        return 1;
    }
    return app.exec();
}
