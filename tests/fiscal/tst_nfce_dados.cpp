// The NFC-e in the database, against the real server: the fiscal settings and their refusals, the
// number taken inside the sale's closing transaction (two tills at once never share one), a failed
// issue left to be voided, a written document that never changes, and the data a document is
// written from.
#include "DbFixture.h"
#include "UDataHora.h"
#include "UPedidoVendaController.h"
#include "U_ConfiguracaoFiscalModel.h"
#include "U_NfceModel.h"

#include <QSet>
#include <QTest>
#include <atomic>
#include <thread>

using namespace DbFixture;

namespace {
template <class M> M Carimbado(TDM *dm = DM) {
    M m;
    m.Dm = dm;
    m.CodEmpresa = Empresa1;
    m.CodCnpj = QString::fromLatin1(Cnpj1);
    return m;
}

// Settings that may be turned on.
TConfiguracaoFiscalModel Validas() {
    auto c = Carimbado<TConfiguracaoFiscalModel>();
    c.Ativo = true;
    c.Ie = QStringLiteral("244.003.550.117");
    c.Crt = 1;
    c.CodigoMunicipio = QStringLiteral("3509502");
    c.Serie = 1;
    c.Proximo = 1;
    c.Ambiente = 2;
    c.IdCsc = QStringLiteral("000001");
    c.UrlConsulta = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode");
    c.UrlChave = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
    return c;
}
} // namespace

class TstNfceDados : public QObject {
    Q_OBJECT
    const QString Banco = QStringLiteral("vareko_t_nfce_dados");
    std::unique_ptr<TDmTeste> Dm;
    TConexao Adm;
    int Caixa = 0;

    QVariant Sql(const QString &sql) { return Escalar(Adm, sql); }
    int Contar(const QString &where) {
        return Sql(QStringLiteral("SELECT COUNT(*) FROM Nfce WHERE ") + where).toInt();
    }

    int Iniciar() {
        TPedidoVendaController c;
        c.PedidoVendaModel()->Vendedor = 1;
        c.PedidoVendaModel()->Caixa = Caixa;
        c.PedidoVendaModel()->Data = 1;
        return c.IniciarVenda();
    }

    // One line as the till rings it up: `pacotes` x `preco`, `desconto` percent off the line.
    bool Item(int venda, const QString &produtoBarras, const QString &lido, int pacotes, TMoeda preco,
              double desconto = 0) {
        TPedidoVendaController c;
        TPedidoVendaModel &m = *c.PedidoVendaModel();
        m.CodPedido = venda;
        m.Produto =
            Sql(QStringLiteral("SELECT Codigo FROM Produto WHERE CodigoBarras = '%1'").arg(produtoBarras))
                .toInt();
        m.CodBarras = lido;
        m.QuantTela = pacotes;
        m.Quantidade = pacotes;
        m.ValorUnitario = preco;
        m.Desconto = TMoeda::FromDouble(desconto);
        m.Total = (preco * pacotes)
                      .Percentual(TMoeda::FromDouble(100 - desconto), TMoeda::TArredondamento::Centavo);
        return c.InserirItem();
    }

    // A sale of one item at 4,29 paid in cash, closed by the till's model on `dm`.
    bool Fechar(int venda, TDM *dm = DM, const QString &documento = {}) {
        TPedidoVendaModel m;
        m.Dm = dm;
        m.CodEmpresa = Empresa1;
        m.CodCnpj = QString::fromLatin1(Cnpj1);
        m.CodPedido = venda;
        m.Vendedor = 1;
        m.TotalPedido = 4.29;
        m.Dinheiro = TMoeda::FromDouble(4.29);
        m.DocumentoConsumidor = documento;
        return m.Alterar();
    }

    int VendaPronta() {
        const int venda = Iniciar();
        if (venda <= 0 || !Item(venda, QStringLiteral("7891000100066"), QStringLiteral("7891000100066"), 1,
                                TMoeda::FromCentavos(429)))
            return 0;
        return venda;
    }

    int Numero(int venda) {
        return Sql(QStringLiteral("SELECT Numero FROM Nfce WHERE CodPedido = %1").arg(venda)).toInt();
    }

    void Ligar(bool ativo) {
        auto c = Validas();
        QVERIFY(c.Carregar());
        const auto lida = c;
        c = Validas();
        c.Proximo = lida.Proximo;
        c.Ativo = ativo;
        QVERIFY2(c.Gravar(), qPrintable(c.MensagemErro));
    }

private slots:
    void initTestCase() {
        QVERIFY2(Ambiente().isEmpty(), qPrintable(Ambiente()));
        QString erro;
        QVERIFY2(CriarBanco(Banco, &erro), qPrintable(erro));
        Dm = CriarDM(Banco);
        Adm.Configurar(Admin(Banco));
        Adm.Conectar();
        Caixa = 1;
        Gateway::Executar(
            DM->Conn,
            QStringLiteral("Call SP_AbrirCaixa(:Codigo,:CodFunc,:ValorInicial,:CodEmpresa,:CodCnpj) "),
            [this](TQuery &q) {
                q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(Caixa);
                q.ParamByName(QStringLiteral("CodFunc")).SetAsInteger(0);
                q.ParamByName(QStringLiteral("ValorInicial")).SetAsFloat(100);
                q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(Empresa1);
                q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(QString::fromLatin1(Cnpj1));
            });
    }

    // Nothing saved: off, and a sale closes without a number, exactly as before.
    void offByDefaultTakesNoNumber() {
        auto c = Carimbado<TConfiguracaoFiscalModel>();
        c.Ativo = true;
        QVERIFY(c.Carregar());
        QVERIFY(!c.Ativo);
        QCOMPARE(c.Ambiente, 2);
        QCOMPARE(c.Proximo, 1);
        QVERIFY(!Carimbado<TNfceModel>().Ativa());
        const int venda = VendaPronta();
        QVERIFY(venda > 0);
        QVERIFY(Fechar(venda));
        QCOMPARE(
            Sql(QStringLiteral("SELECT Estatus FROM PedidoVenda WHERE Codigo = %1").arg(venda)).toString(),
            QStringLiteral("FECHADO"));
        QCOMPARE(Contar(QStringLiteral("1")), 0);
    }

    void settingsRoundTrip() {
        auto c = Validas();
        c.Crt = 3;
        c.Ambiente = 1;
        c.Serie = 7;
        c.Proximo = 120;
        QVERIFY2(c.Gravar(), qPrintable(c.MensagemErro));
        auto l = Carimbado<TConfiguracaoFiscalModel>();
        QVERIFY(l.Carregar());
        QVERIFY(l.Ativo);
        QCOMPARE(l.Ie, QStringLiteral("244003550117")); // kept without its punctuation
        QCOMPARE(l.Crt, 3);
        QCOMPARE(l.CodigoMunicipio, QStringLiteral("3509502"));
        QCOMPARE(l.Serie, 7);
        QCOMPARE(l.Proximo, 120);
        QCOMPARE(l.Ambiente, 1);
        QCOMPARE(l.IdCsc, QStringLiteral("000001"));
        QCOMPARE(l.UrlConsulta, c.UrlConsulta);
        QCOMPARE(l.UrlChave, c.UrlChave);
        QCOMPARE(l.Uf, QStringLiteral("SP"));
        QVERIFY(Carimbado<TNfceModel>().Ativa());
        // back to series 1, off, for the tests that follow
        c = Validas();
        c.Ativo = false;
        c.Ie = QStringLiteral("ISENTO");
        QVERIFY2(c.Gravar(), qPrintable(c.MensagemErro));
        QVERIFY(l.Carregar());
        QCOMPARE(l.Ie, QStringLiteral("ISENTO"));
        QCOMPARE(l.Serie, 1);
    }

    void refusals_data() {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("mensagem");
        const QString ie = QStringLiteral("Inscrição estadual inválida: informe só os números ou ISENTO.");
        QTest::newRow("IE letters") << "Ie"
                                    << "12A345" << ie;
        QTest::newRow("IE one digit") << "Ie"
                                      << "1" << ie;
        QTest::newRow("IE 15 digits") << "Ie"
                                      << "123456789012345" << ie;
        QTest::newRow("CRT 0") << "Crt"
                               << "0"
                               << "Regime tributário (CRT) inválido: 1, 2 ou 3.";
        QTest::newRow("CRT 4") << "Crt"
                               << "4"
                               << "Regime tributário (CRT) inválido: 1, 2 ou 3.";
        QTest::newRow("municipality 6 digits") << "CodigoMunicipio"
                                               << "350950"
                                               << "Código do município inválido: são 7 dígitos (IBGE).";
        QTest::newRow("municipality letters") << "CodigoMunicipio"
                                              << "35095O2"
                                              << "Código do município inválido: são 7 dígitos (IBGE).";
        QTest::newRow("series -1") << "Serie"
                                   << "-1"
                                   << "Série inválida: de 0 a 999.";
        QTest::newRow("series 1000") << "Serie"
                                     << "1000"
                                     << "Série inválida: de 0 a 999.";
        QTest::newRow("environment 3") << "Ambiente"
                                       << "3"
                                       << "Ambiente inválido: 1 (produção) ou 2 (homologação).";
        QTest::newRow("next 0") << "Proximo"
                                << "0"
                                << "Próximo número inválido: de 1 a 999999999.";
        QTest::newRow("next 10 digits") << "Proximo"
                                        << "1000000000"
                                        << "Próximo número inválido: de 1 a 999999999.";
        QTest::newRow("CSC id letters") << "IdCsc"
                                        << "A1"
                                        << "Identificador do CSC inválido: até 6 dígitos.";
        const QString faltam = QStringLiteral(
            "Para ativar a emissão informe a inscrição estadual, o município, o CSC e o endereço "
            "de consulta.");
        QTest::newRow("on without IE") << "Ie"
                                       << "" << faltam;
        QTest::newRow("on without municipality") << "CodigoMunicipio"
                                                 << "" << faltam;
        QTest::newRow("on without CSC") << "IdCsc"
                                        << "" << faltam;
        QTest::newRow("on without URL") << "UrlConsulta"
                                        << " " << faltam;
    }
    void refusals() {
        QFETCH(QString, campo);
        QFETCH(QString, valor);
        QFETCH(QString, mensagem);
        const QVariant antes =
            Sql(QStringLiteral("SELECT CONCAT_WS('|', Ativo, Ie, Crt, CodigoMunicipio, Serie, "
                               "Ambiente, IdCsc, UrlConsulta) FROM ConfiguracaoFiscal"));
        auto c = Validas();
        if (campo == u"Ie") c.Ie = valor;
        if (campo == u"Crt") c.Crt = valor.toInt();
        if (campo == u"CodigoMunicipio") c.CodigoMunicipio = valor;
        if (campo == u"Serie") c.Serie = valor.toInt();
        if (campo == u"Ambiente") c.Ambiente = valor.toInt();
        if (campo == u"Proximo") c.Proximo = valor.toInt();
        if (campo == u"IdCsc") c.IdCsc = valor;
        if (campo == u"UrlConsulta") c.UrlConsulta = valor;
        QVERIFY(!c.Gravar());
        QCOMPARE(c.MensagemErro, mensagem);
        QCOMPARE(Sql(QStringLiteral("SELECT CONCAT_WS('|', Ativo, Ie, Crt, CodigoMunicipio, Serie, Ambiente, "
                                    "IdCsc, UrlConsulta) FROM ConfiguracaoFiscal")),
                 antes);
    }

    // On: the closing takes the next number; the consumer's document goes with it; a number already
    // used cannot be set as the next; a bad consumer document leaves the sale open.
    void closingTakesTheNextNumber() {
        Ligar(true);
        const int a = VendaPronta(), b = VendaPronta(), ruim = VendaPronta();
        QVERIFY(Fechar(a, DM, QStringLiteral("123.456.789-09")));
        QVERIFY(Fechar(b));
        QCOMPARE(Numero(a), 1);
        QCOMPARE(Numero(b), 2);
        QCOMPARE(
            Sql(QStringLiteral("SELECT CONCAT(Estatus, '/', Serie, '/', TpAmb, '/', DocumentoConsumidor) "
                               "FROM Nfce WHERE CodPedido = %1")
                    .arg(a))
                .toString(),
            QStringLiteral("RESERVADA/1/2/12345678909"));

        TPedidoVendaModel m;
        m.CodEmpresa = Empresa1;
        m.CodCnpj = QString::fromLatin1(Cnpj1);
        m.CodPedido = ruim;
        m.TotalPedido = 4.29;
        m.Dinheiro = TMoeda::FromDouble(4.29);
        m.DocumentoConsumidor = QStringLiteral("12345");
        QVERIFY(!m.Alterar());
        QCOMPARE(m.MensagemErro, QStringLiteral("CPF ou CNPJ do consumidor inválido."));
        QCOMPARE(
            Sql(QStringLiteral("SELECT Estatus FROM PedidoVenda WHERE Codigo = %1").arg(ruim)).toString(),
            QStringLiteral("ABERTO"));
        QCOMPARE(Contar(QStringLiteral("CodPedido = %1").arg(ruim)), 0);

        // a number the series already used is refused as the next one
        auto c = Validas();
        c.Proximo = 2;
        QVERIFY(!c.Gravar());
        QCOMPARE(c.MensagemErro, QStringLiteral("Próximo número inválido: a série já usou esse número."));
        // the same sale never gets a second number
        auto n = Carimbado<TNfceModel>();
        QVERIFY_THROWS_EXCEPTION(EBancoDados, n.Reservar(a, {}));
        QCOMPARE(Contar(QStringLiteral("CodPedido = %1").arg(a)), 1);
        // nor does an open sale
        QVERIFY_THROWS_EXCEPTION(EBancoDados, n.Reservar(ruim, {}));
    }

    // Till A holds the series' counter inside its closing transaction; till B closes at the same
    // moment and must wait, then take the following number. Then two tills close ten sales each, side
    // by side: every number is taken once, none is skipped.
    void twoTillsNeverShareANumber() {
        auto outro = std::make_unique<TDM>(Configuracao(), Lumetra(Banco));
        const int a = VendaPronta(), b = VendaPronta();
        const int proximo =
            Sql(QStringLiteral("SELECT Proximo FROM NumeracaoNfce WHERE CodEmpresa = 1 AND Serie = 1"))
                .toInt();

        DM->Conn.StartTransaction();
        Gateway::Executar(
            DM->Conn,
            QStringLiteral(
                "Call SP_AlterarPedidoVenda (:Data,:Vendedor,:Cliente,:TotalDesconto,:TotalPedido,:Debito,"
                ":Credito,:Dinheiro,:Cheque,:Outros,:Pix,:Troco,:Codigo,:CodEmpresa,:CodCnpj) "),
            [a](TQuery &q) {
                q.ParamByName(QStringLiteral("Data")).SetAsDateTime(DataHora::Agora());
                for (const char *p : {"Vendedor", "Cliente", "TotalDesconto", "Debito", "Credito", "Cheque",
                                      "Outros", "Pix", "Troco"})
                    q.ParamByName(QString::fromLatin1(p)).SetAsInteger(0);
                q.ParamByName(QStringLiteral("TotalPedido")).SetAsCurrency(4.29);
                q.ParamByName(QStringLiteral("Dinheiro")).SetAsCurrency(4.29);
                q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(a);
                q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(Empresa1);
                q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(QString::fromLatin1(Cnpj1));
            });
        Carimbado<TNfceModel>().Reservar(a, {});
        std::atomic<bool> feito{false};
        bool okB = false;
        std::thread tillB([&] {
            okB = Fechar(b, outro.get());
            feito = true;
        });
        QTest::qWait(700);
        const bool esperou = !feito;
        DM->Conn.Commit();
        tillB.join();
        QVERIFY(esperou);
        QVERIFY(okB);
        QCOMPARE(Numero(a), proximo);
        QCOMPARE(Numero(b), proximo + 1);

        constexpr int porCaixa = 10;
        std::vector<int> vendas[2];
        for (auto &v : vendas)
            for (int i = 0; i < porCaixa; ++i) {
                v.push_back(VendaPronta());
                QVERIFY(v.back() > 0);
            }
        std::atomic<int> falhas{0};
        auto fechar = [&](TDM *dm, const std::vector<int> &v) {
            for (int venda : v)
                if (!Fechar(venda, dm)) ++falhas;
        };
        std::thread t1(fechar, DM, std::cref(vendas[0]));
        std::thread t2(fechar, outro.get(), std::cref(vendas[1]));
        t1.join();
        t2.join();
        QCOMPARE(falhas.load(), 0);
        QSet<int> numeros;
        for (auto &v : vendas)
            for (int venda : v)
                numeros << Numero(venda);
        QCOMPARE(numeros.size(), 2 * porCaixa);
        for (int n = proximo + 2; n < proximo + 2 + 2 * porCaixa; ++n)
            QVERIFY2(numeros.contains(n), qPrintable(QString::number(n)));
    }

    // A failed issue keeps its number, listed to be voided with its reason; the document written later
    // never changes, and no document is deleted.
    void failedIssueListedAndWrittenDocumentKept() {
        const int venda = VendaPronta();
        QVERIFY(Fechar(venda));
        const int numero = Numero(venda);
        auto n = Carimbado<TNfceModel>();
        QVERIFY(n.Falhou(venda, QStringLiteral("Certificado vencido.")));
        TMemTable lista;
        QVERIFY(n.AInutilizar(lista, 60));
        bool achou = false;
        for (int i = 0; i < lista.RecordCount(); ++i)
            if (lista.Campo(i, QStringLiteral("Numero")).AsInteger() == numero) {
                achou = true;
                QCOMPARE(lista.Campo(i, QStringLiteral("Motivo")).AsString(),
                         QStringLiteral("Certificado vencido."));
                QCOMPARE(lista.Campo(i, QStringLiteral("CodPedido")).AsInteger(), venda);
            }
        QVERIFY(achou);
        // numbers taken a while ago without a document are listed too; fresh ones are not
        const int outra = VendaPronta();
        QVERIFY(Fechar(outra));
        QVERIFY(n.AInutilizar(lista, 60));
        for (int i = 0; i < lista.RecordCount(); ++i)
            QVERIFY(lista.Campo(i, QStringLiteral("CodPedido")).AsInteger() != outra);
        DbFixture::Executar(
            Adm, QStringLiteral("UPDATE Nfce SET Criado = NOW() - INTERVAL 2 HOUR WHERE CodPedido = %1")
                     .arg(outra));
        QVERIFY(n.AInutilizar(lista, 60));
        achou = false;
        for (int i = 0; i < lista.RecordCount(); ++i)
            achou = achou || lista.Campo(i, QStringLiteral("CodPedido")).AsInteger() == outra;
        QVERIFY(achou);

        // the key must carry the document's series, number and cNF
        const QString chave = QStringLiteral("35") + QDate::currentDate().toString(QStringLiteral("yyMM")) +
                              QStringLiteral("11222333000181") + QStringLiteral("65") +
                              QStringLiteral("001") +
                              QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) +
                              QStringLiteral("1") + QStringLiteral("12345678") + QStringLiteral("0");
        const QDateTime emissao = QDateTime::currentDateTime();
        QVERIFY(!n.Gravar(venda, chave, 87654321, 1, emissao, QStringLiteral("<NFe/>")));
        QCOMPARE(n.MensagemErro, QStringLiteral("A chave de acesso não corresponde ao documento."));
        QVERIFY2(n.Gravar(venda, chave, 12345678, 1, emissao, QStringLiteral("<NFe>assinada</NFe>")),
                 qPrintable(n.MensagemErro));
        QCOMPARE(n.Xml(venda), QStringLiteral("<NFe>assinada</NFe>"));
        QCOMPARE(
            Sql(QStringLiteral("SELECT CONCAT(Estatus, '/', Chave, '/', COALESCE(Motivo, '-')) FROM Nfce "
                               "WHERE CodPedido = %1")
                    .arg(venda))
                .toString(),
            QStringLiteral("EMITIDA/") + chave + QStringLiteral("/-"));
        QVERIFY(!n.Gravar(venda, chave, 12345678, 1, emissao, QStringLiteral("<NFe>outra</NFe>")));
        QCOMPARE(n.MensagemErro, QStringLiteral("O documento fiscal desta venda já foi gravado."));
        QVERIFY(!n.Falhou(venda, QStringLiteral("x")));
        // not even the administrator changes it; its status may change
        for (const char *mudanca : {"Xml = '<NFe>outra</NFe>'", "Chave = NULL", "Numero = Numero + 1000",
                                    "DataEmissao = NOW() - INTERVAL 1 DAY"}) {
            try {
                DbFixture::Executar(Adm, QStringLiteral("UPDATE Nfce SET %1 WHERE CodPedido = %2")
                                             .arg(QLatin1String(mudanca))
                                             .arg(venda));
                QFAIL(mudanca);
            } catch (const EBancoDados &e) {
                QCOMPARE(e.Mensagem(), QStringLiteral("Documento fiscal assinado não pode ser alterado."));
            }
        }
        DbFixture::Executar(
            Adm,
            QStringLiteral(
                "UPDATE Nfce SET Estatus = 'AUTORIZADA', Protocolo = '135260000000001' WHERE CodPedido = %1")
                .arg(venda));
        QCOMPARE(n.Xml(venda), QStringLiteral("<NFe>assinada</NFe>"));
        QVERIFY_THROWS_EXCEPTION(
            EBancoDados,
            DbFixture::Executar(Adm, QStringLiteral("DELETE FROM Nfce WHERE CodPedido = %1").arg(outra)));
        QCOMPARE(Contar(QStringLiteral("CodPedido = %1").arg(outra)), 1);
    }

    // A small sale: regime and issuer, a GTIN and a code that is none, a discount, payments with
    // change, the consumer's document and the approximate taxes.
    void dataOfASmallSale() {
        Ligar(true);
        DbFixture::Executar(
            Adm, QStringLiteral("UPDATE Produto SET ImpFederal = 13.45, PISCST = 1, COFINSCST = 1, "
                                "AliquotaPIS = 0.65, AliquotaCOFINS = 3, csosn = '102' "
                                "WHERE CodigoBarras = '7891000100066'"));
        DbFixture::Executar(Adm,
                            QStringLiteral("UPDATE Produto SET ImpFederal = 0, PISCST = 49, COFINSCST = 49 "
                                           "WHERE CodigoBarras = '7891000100011'"));
        const int venda = Iniciar();
        QVERIFY(Item(venda, QStringLiteral("7891000100066"), QStringLiteral("7891000100066"), 3,
                     TMoeda::FromCentavos(429), 10)); // 12,87 less 10%: 11,58
        QVERIFY(Item(venda, QStringLiteral("7891000100011"), QStringLiteral("2000123000015"), 1,
                     TMoeda::FromCentavos(2587))); // the store's own label: no GTIN
        TPedidoVendaModel m;
        m.CodEmpresa = Empresa1;
        m.CodCnpj = QString::fromLatin1(Cnpj1);
        m.CodPedido = venda;
        m.TotalPedido = 37.45;
        m.Dinheiro = TMoeda::FromCentavos(2000);
        m.Pix = TMoeda::FromCentavos(2000);
        m.Troco = TMoeda::FromCentavos(255);
        m.DocumentoConsumidor = QStringLiteral("11.222.333/0001-81");
        QVERIFY2(m.Alterar(), qPrintable(m.MensagemErro));

        auto n = Carimbado<TNfceModel>();
        const TDadosNfce d = n.Dados(venda);
        QCOMPARE(d.CUf, 35);
        QCOMPARE(d.Serie, 1);
        QCOMPARE(d.Numero, Numero(venda));
        QVERIFY(d.CodigoNumerico >= 0 && d.CodigoNumerico <= 99999999 && d.CodigoNumerico != d.Numero);
        QCOMPARE(d.TpEmis, 1);
        QCOMPARE(d.TpAmb, 2);
        // the closing time, as the server's clock gave it, with the local offset
        QCOMPARE(
            d.Emissao.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")),
            Sql(QStringLiteral("SELECT DATE_FORMAT(DataFechamento, '%Y-%m-%dT%H:%i:%s') FROM PedidoVenda "
                               "WHERE Codigo = %1")
                    .arg(venda))
                .toString());
        QVERIFY(d.Emissao.timeSpec() == Qt::OffsetFromUTC || d.Emissao.timeSpec() == Qt::UTC);
        QCOMPARE(d.Emissao.offsetFromUtc(),
                 QDateTime(d.Emissao.date(), d.Emissao.time(), Qt::LocalTime).offsetFromUtc());
        QCOMPARE(d.DocumentoConsumidor, QStringLiteral("11222333000181"));
        QCOMPARE(d.Emitente.Cnpj, QStringLiteral("11222333000181"));
        QCOMPARE(d.Emitente.Ie, QStringLiteral("244003550117"));
        QCOMPARE(d.Emitente.Crt, 1);
        QCOMPARE(d.Emitente.CodigoMunicipio, QStringLiteral("3509502"));
        QCOMPARE(d.Emitente.Municipio, QStringLiteral("Campinas"));
        QCOMPARE(d.Emitente.Uf, QStringLiteral("SP"));
        QCOMPARE(d.Emitente.Cep, QStringLiteral("13010130"));
        QCOMPARE(d.Emitente.Fone, QStringLiteral("1932324455"));

        QCOMPARE(d.Itens.size(), 2);
        const TItemNfce &leite = d.Itens[0], &arroz = d.Itens[1];
        QCOMPARE(leite.Ean, QStringLiteral("7891000100066"));
        QCOMPARE(arroz.Ean, QString());
        QCOMPARE(leite.Quantidade, 3.0);
        QCOMPARE(leite.ValorUnitario, TMoeda::FromCentavos(429));
        QCOMPARE(leite.ValorProduto, TMoeda::FromCentavos(1287));
        QCOMPARE(leite.Desconto, TMoeda::FromCentavos(129));
        QCOMPARE(leite.ValorTributos, TMoeda::FromCentavos(156)); // 11,58 x 13,45% = 1,5575
        QCOMPARE(leite.Ncm, QStringLiteral("04012010"));
        QCOMPARE(leite.Cest, QStringLiteral("1700100"));
        QCOMPARE(leite.Cfop, QStringLiteral("5102"));
        QCOMPARE(leite.Csosn, QStringLiteral("102"));
        QCOMPARE(leite.CstPis, QStringLiteral("01"));
        QCOMPARE(leite.AliquotaPis, 0.65);
        QCOMPARE(leite.CstCofins, QStringLiteral("01"));
        QCOMPARE(leite.Unidade, QStringLiteral("UN"));
        QCOMPARE(arroz.Desconto, TMoeda());
        QCOMPARE(arroz.ValorTributos, TMoeda());
        QCOMPARE(arroz.CstPis, QStringLiteral("49"));
        QCOMPARE(arroz.Cest, QString());

        QCOMPARE(d.Pagamentos.size(), 2);
        QCOMPARE(d.Pagamentos[0].Meio, QStringLiteral("01"));
        QCOMPARE(d.Pagamentos[0].Valor, TMoeda::FromCentavos(2000));
        QCOMPARE(d.Pagamentos[1].Meio, QStringLiteral("17"));
        QCOMPARE(d.Troco, TMoeda::FromCentavos(255));
        // the payments less the change are the items' totals
        TMoeda itens, pagos;
        for (const TItemNfce &i : d.Itens)
            itens = itens + i.ValorProduto - i.Desconto;
        for (const TPagamentoNfce &p : d.Pagamentos)
            pagos = pagos + p.Valor;
        QCOMPARE(pagos - d.Troco, itens);

        // the regime follows the settings; a sale without a document has no data
        auto c = Validas();
        c.Crt = 3;
        c.Proximo =
            Sql(QStringLiteral("SELECT Proximo FROM NumeracaoNfce WHERE CodEmpresa = 1 AND Serie = 1"))
                .toInt();
        QVERIFY2(c.Gravar(), qPrintable(c.MensagemErro));
        QCOMPARE(n.Dados(venda).Emitente.Crt, 3);
        QVERIFY_THROWS_EXCEPTION(EBancoDados, n.Dados(Iniciar()));
    }

    void gtin_data() {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<bool>("valido");
        QTest::newRow("GTIN-13") << "7891000100066" << true;
        QTest::newRow("GTIN-13 wrong check digit") << "7891000100067" << false;
        QTest::newRow("GTIN-8") << "96385074" << true;
        QTest::newRow("GTIN-8 restricted") << "20123451" << false;
        QTest::newRow("GTIN-12") << "036000291452" << true;
        QTest::newRow("GTIN-12 wrong") << "036000291453" << false;
        QTest::newRow("GTIN-14") << "17891000100063" << true;
        QTest::newRow("GTIN-14 wrong") << "17891000100064" << false;
        QTest::newRow("store's own 2...") << "2000123000015" << false;
        QTest::newRow("11 digits") << "78910001000" << false;
        QTest::newRow("letters") << "789100010006A" << false;
        QTest::newRow("zeros") << "0000000000000" << false;
        QTest::newRow("empty") << "" << false;
    }
    void gtin() {
        QFETCH(QString, codigo);
        QFETCH(bool, valido);
        QCOMPARE(NfceXml::GtinValido(codigo), valido);
    }
};

QTEST_GUILESS_MAIN(TstNfceDados)
#include "tst_nfce_dados.moc"
