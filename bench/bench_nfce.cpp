// What the NFC-e adds to F7: sales of 50 items (50 different products) rung up at the till, then
// closed as F7 closes them, interleaved: with the company's fiscal settings off (the sale closed,
// the stock written off, the note found off) and on (the same, the number taken in the closing
// transaction, then the document read, written, signed, completed with its QR code and stored).
// Goal: under 30 ms added (median).
// Then with the state's service (a stand-in in this process, answering at once): F7 to the DANFE
// printed, authorised, under 100 ms (median); and with the service silent, the contingency path adds
// no more than the configured wait.
#include "DbFixture.h"
#include "ServicoSefazTeste.h"
#include "TesteCaixaFiscal.h"
#include "TesteSessao.h"
#include "UPedido.h"
#include "UPedidoVendaController.h"
#include "U_PedidoVendaModel.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

using Relogio = std::chrono::steady_clock;

namespace {

constexpr int Itens = 50;
constexpr int Aquecimento = 3; // sales of each kind, not timed
constexpr int Rodadas = 40;    // timed sales of each kind
constexpr double MetaMs = 30;
constexpr double MetaAutorizadaMs = 100;
constexpr int RodadasContingencia = 5;
const QString KSenha = QStringLiteral("senha do A1");

double Ms(Relogio::time_point a, Relogio::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}
// The value below which `p` of the samples fall (nearest rank).
double Percentil(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const auto i = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

[[noreturn]] void Falhar(const QString &m) {
    std::fprintf(stderr, "%s\n", m.toLocal8Bit().constData());
    std::exit(1);
}

// A GTIN-13 of the Brazilian prefix: 789, `n` in nine digits, the check digit.
QString Gtin(int n) {
    const QString base = QStringLiteral("789%1").arg(n, 9, 10, QLatin1Char('0'));
    int soma = 0;
    for (int i = 0; i < base.size(); ++i)
        soma += (base[i].unicode() - u'0') * (i % 2 ? 3 : 1);
    return base + QString::number((10 - soma % 10) % 10);
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString banco = QStringLiteral("vareko_b_nfce");
    TSessaoTeste sessao(banco);
    if (!sessao.Erro.isEmpty()) Falhar(sessao.Erro);
    TConexao adm;
    adm.Configurar(DbFixture::Admin(banco));
    adm.Conectar();

    // 50 products of a grocery, each with its fiscal fields and a GTIN
    for (int i = 1; i <= Itens; ++i) {
        const QString gtin = Gtin(500000000 + i);
        DbFixture::Executar(adm,
                            QStringLiteral("INSERT INTO Produto (CodEmpresa, Descricao, CodigoBarras, "
                                           "unidade, Situacao, Quantidade, Custo, Margem, Maximo, Minimo, "
                                           "Categoria, DataCadastro, DataAtualizacao, ncm, csosn, cfop, CST) "
                                           "VALUES (1, 'PRODUTO DE MERCEARIA %1', '%2', 'UN', 'A', 100000, "
                                           "%3, 30, 1000, 10, 'MERCEARIA', CURDATE(), NOW(), '19059090', "
                                           "'102', 5102, '00')")
                                .arg(i)
                                .arg(gtin)
                                .arg(1 + i * 0.37, 0, 'f', 2));
        DbFixture::Executar(adm,
                            QStringLiteral("INSERT INTO ProdutoEmbalagem (CodEmpresa, Produto, Embalagem, "
                                           "Fator, CodigoBarras, Desconto) SELECT 1, Codigo, 'UN', 1, "
                                           "CodigoBarras, 0 FROM Produto WHERE CodigoBarras = '%1'")
                                .arg(gtin));
    }
    Gateway::Executar(
        DM->Conn, QStringLiteral("Call SP_AbrirCaixa(:Codigo,:CodFunc,:ValorInicial,:CodEmpresa,:CodCnpj) "),
        [](TQuery &q) {
            q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(1);
            q.ParamByName(QStringLiteral("CodFunc")).SetAsInteger(0);
            q.ParamByName(QStringLiteral("ValorInicial")).SetAsFloat(100);
            q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(DbFixture::Empresa1);
            q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(QString::fromLatin1(DbFixture::Cnpj1));
        });

    // the company's fiscal settings, as the manager saves them; this till's certificate and secrets
    QString erro;
    if (!TesteCaixaFiscal::Ligar(DbFixture::Empresa1, QString::fromLatin1(DbFixture::Cnpj1), erro))
        Falhar(erro);
    QTemporaryDir pasta;
    const TesteFiscal::TCertificado certificado =
        TesteCaixaFiscal::PrepararCaixa(DM->Configuracao, pasta.path(), KSenha);
    if (!certificado.Erro.isEmpty()) Falhar(certificado.Erro);

    TFrmPedido till;
    QLineEdit *barras = till.findChild<QLineEdit *>(QStringLiteral("EdtCodBarras"));
    // A new sale of the 50 products, one of each, rung up at the till (not timed).
    auto registrar = [&] {
        till.NovaVenda();
        if (till.CodPedido <= 0) Falhar(QStringLiteral("a venda não começou"));
        for (int i = 1; i <= Itens; ++i) {
            barras->setText(Gtin(500000000 + i));
            till.InserirItem();
        }
        if (DM->CdsItemPedido.RecordCount() != Itens) Falhar(QStringLiteral("a venda não tem 50 itens"));
    };
    // Closes the sale as F7 does, paid in cash, after the payment screen; its milliseconds.
    auto fechar = [&](bool ativo, bool imprimir = false) {
        TPedidoVendaController c;
        TPedidoVendaModel &m = *c.PedidoVendaModel();
        m.CodPedido = till.CodPedido;
        m.Data = till.DataPedido;
        m.Cliente = till.CodCliente;
        m.Vendedor = till.CodVendedor;
        m.Dinheiro = till.TotalPedido;
        m.TotalDesconto = till.TotalDesconto;
        m.TotalPedido = till.TotalPedido.ToDouble();
        const auto a = Relogio::now();
        if (!c.Alterar()) Falhar(QStringLiteral("a venda não fechou: ") + m.MensagemErro);
        if (!c.BaixaEstoque()) Falhar(QStringLiteral("a baixa do estoque falhou"));
        try {
            const std::optional<TDanfeNfce> danfe = TPedidoVendaController::EmitirNfce(till.CodPedido);
            if (danfe.has_value() != ativo)
                Falhar(ativo ? QStringLiteral("a NFC-e não foi emitida")
                             : QStringLiteral("NFC-e emitida com as configurações desligadas"));
            if (imprimir) TPedidoVendaController::ImprimirDanfe(*danfe);
        } catch (const std::exception &e) {
            Falhar(QStringLiteral("a NFC-e não foi emitida: ") + QString::fromUtf8(e.what()));
        }
        const auto b = Relogio::now();
        c.LimparItens();
        return Ms(a, b);
    };
    auto fiscal = [&](bool ativo) {
        DbFixture::Executar(adm,
                            QStringLiteral("UPDATE ConfiguracaoFiscal SET Ativo = %1 WHERE CodEmpresa = %2")
                                .arg(ativo ? 1 : 0)
                                .arg(DbFixture::Empresa1));
    };

    std::vector<double> tSem, tCom;
    std::vector<int> vendasSem, vendasCom;
    for (int i = 0; i < Aquecimento + Rodadas; ++i) {
        for (const bool ativo : {i % 2 == 0, i % 2 != 0}) { // which kind goes first alternates
            fiscal(ativo);
            registrar();
            const double ms = fechar(ativo);
            if (i < Aquecimento) continue;
            (ativo ? tCom : tSem).push_back(ms);
            (ativo ? vendasCom : vendasSem).push_back(till.CodPedido);
        }
    }

    // every sale with the settings on has its signed 50-item document; none of the others has one
    const QString vendas = QStringLiteral("CodPedido BETWEEN %1 AND %2")
                               .arg(std::min(vendasSem.front(), vendasCom.front()))
                               .arg(std::max(vendasSem.back(), vendasCom.back()));
    const qlonglong notas =
        DbFixture::Escalar(adm, QStringLiteral("SELECT COUNT(*) FROM Nfce WHERE ") + vendas).toLongLong();
    const qlonglong emitidas =
        DbFixture::Escalar(adm, QStringLiteral("SELECT COUNT(*) FROM Nfce WHERE Estatus = 'EMITIDA' AND ") +
                                    vendas)
            .toLongLong();
    if (notas != Rodadas || emitidas != Rodadas)
        Falhar(QStringLiteral("%1 NFC-e (%2 emitidas) para %3 vendas com as configurações ativas")
                   .arg(notas)
                   .arg(emitidas)
                   .arg(Rodadas));
    const QString xml =
        DbFixture::Escalar(adm,
                           QStringLiteral("SELECT Xml FROM Nfce WHERE CodPedido = %1").arg(vendasCom.back()))
            .toString();
    const qsizetype dets = xml.count(QStringLiteral("<det nItem="));
    if (dets != Itens || !xml.contains(QStringLiteral("<Signature")))
        Falhar(QStringLiteral("a NFC-e tem %1 itens ou não está assinada").arg(dets));

    const double ms = Percentil(tSem, 0.5), mc = Percentil(tCom, 0.5);
    std::printf("F7 de uma venda de %d itens (%d produtos), %d vendas de cada tipo intercaladas\n", Itens,
                Itens, Rodadas);
    std::printf("  sem NFC-e (fecha, baixa o estoque):                  mediana %7.2f ms  p90 %7.2f ms\n", ms,
                Percentil(tSem, 0.9));
    std::printf("  com NFC-e (e monta, assina, grava o documento):      mediana %7.2f ms  p90 %7.2f ms\n", mc,
                Percentil(tCom, 0.9));
    std::printf("  acréscimo da NFC-e (diferença das medianas): %.2f ms  [meta < %.0f ms] %s\n", mc - ms,
                MetaMs, mc - ms < MetaMs ? "OK" : "ACIMA DA META");

    // The state's service: a stand-in of the test's own on 127.0.0.1, this till's A1 from its authority.
    const TesteFiscal::TPki pki =
        TesteFiscal::CriarPki(pasta.path(), KSenha, QStringLiteral("11222333000181"));
    if (!pki.Erro.isEmpty()) Falhar(pki.Erro);
    TesteFiscal::TServicoSefazTeste sefaz(pki);
    using TResposta = TesteFiscal::TServicoSefazTeste::TResposta;
    using TModo = TesteFiscal::TServicoSefazTeste::TModo;
    sefaz.Respostas[QStringLiteral("NFeAutorizacao4")] = TResposta{
        TModo::Responder,
        TesteFiscal::TServicoSefazTeste::RetEnviNFe(100, QStringLiteral("Autorizado o uso da NF-e"))};
    DM->Configuracao.Certificado = pki.Pfx;
    DM->Configuracao.CaServico = pki.Ca;
    DM->Configuracao.DispositivoImpressora = pasta.filePath(QStringLiteral("impressora.bin"));
    fiscal(true);
    DbFixture::Executar(
        adm, QStringLiteral("UPDATE ConfiguracaoFiscal SET UrlAutorizacao = '%1', TempoAutorizacao = 1")
                 .arg(sefaz.Url(QStringLiteral("NFeAutorizacao4"))));
    std::vector<double> tAut, tCont;
    int primeiraAut = 0;
    for (int i = 0; i < Aquecimento + Rodadas; ++i) {
        registrar();
        const double t = fechar(true, true);
        if (i == Aquecimento) primeiraAut = till.CodPedido;
        if (i >= Aquecimento) tAut.push_back(t);
    }
    sefaz.Respostas[QStringLiteral("NFeAutorizacao4")] = TResposta{TModo::Lento, {}};
    int primeiraCont = 0;
    for (int i = 0; i < RodadasContingencia; ++i) {
        registrar();
        tCont.push_back(fechar(true, true));
        if (i == 0) primeiraCont = till.CodPedido;
    }
    const auto contar = [&](int de, const char *estatus) {
        return DbFixture::Escalar(adm, QStringLiteral("SELECT COUNT(*) FROM Nfce WHERE CodPedido >= %1 AND "
                                                      "CodPedido <= %2 AND Estatus = '%3'")
                                           .arg(de)
                                           .arg(till.CodPedido)
                                           .arg(QLatin1String(estatus)))
            .toInt();
    };
    if (contar(primeiraAut, "AUTORIZADA") != Rodadas ||
        contar(primeiraCont, "CONTINGENCIA") != RodadasContingencia)
        Falhar(QStringLiteral("notas autorizadas ou em contingência em número errado"));
    const double ma = Percentil(tAut, 0.5), mcont = Percentil(tCont, 0.5);
    std::printf("com a SEFAZ de teste respondendo na hora, %d vendas:\n", Rodadas);
    std::printf("  F7 até o DANFE impresso, autorizada:                 mediana %7.2f ms  p90 %7.2f ms  "
                "[meta < %.0f ms] %s\n",
                ma, Percentil(tAut, 0.9), MetaAutorizadaMs, ma < MetaAutorizadaMs ? "OK" : "ACIMA DA META");
    std::printf("com a SEFAZ calada (espera configurada de 1 s), %d vendas:\n", RodadasContingencia);
    std::printf("  F7 até o DANFE em contingência impresso:             mediana %7.2f ms; acréscimo %.0f ms "
                "[meta <= 1000 ms + a assinatura] %s\n",
                mcont, mcont - ma, mcont - ma <= 1000 + (mc - ms) ? "OK" : "ACIMA DA META");
    return 0;
}
