// Cancelling an authorised NFC-e and voiding numbers, driven through their screens as a manager does,
// against the test database and the stand-in of the state's services: the sale is cancelled and its
// stock returned only when the service registers the event, once; refusals change nothing; a range is
// voided only when none of its numbers has a note in use.
#include "DbFixture.h"
#include "ServicoSefazTeste.h"
#include "TesteCaixa.h"
#include "TesteCaixaFiscal.h"
#include "TesteFotos.h"
#include "TesteMensagens.h"
#include "TesteModal.h"
#include "TesteSessao.h"
#include "UCancelamentoNfce.h"
#include "UConfiguracao.h"
#include "UInutilizacaoNfce.h"
#include "UPedidoVendaController.h"
#include "UTelasVendas.h"
#include "U_EventoNfceModel.h"
#include "U_Gateway.h"

#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace DbFixture;
using namespace TesteCaixa;
using namespace TesteFiscal;
using TModo = TServicoSefazTeste::TModo;

namespace {
// Used twice in initTestCase and must match: it locks the PFX that CriarPki writes, and it is the
// text enciphered into the till's settings.
const QString KSenha = QStringLiteral("senha do A1");
// The single product sold here. Estoque and Venda look it up by this code, so the test database
// must already hold it.
const QString KBarras = QStringLiteral("7891000100066");
// 35 characters with single spaces, inside the 15 to 255 that the screen accepts.
// cancelaDentroDoPrazo types it with extra spaces and expects this exact text both stored and
// sent.
const QString KJustificativa = QStringLiteral("Cliente desistiu da compra no caixa");
// Service names serve as keys: Sefaz->Url turns them into the configured addresses and
// Sefaz->Respostas holds the scripted answer under the same name.
const QString KEvento = QStringLiteral("NFeRecepcaoEvento4");
const QString KInut = QStringLiteral("NFeInutilizacao4");
} // namespace

// One database and one test service live through the whole run, and sales made by a test stay
// there. Stock and totals are therefore compared with values read earlier in the same test, never
// with fixed amounts. Slots run in declaration order, and this matters: inutilizaFaixa ends by
// expecting an empty grid, while inutilizacaoRecusada leaves a voidable number behind and so has
// to come after it.
class TstNfceEventos : public QObject {
    Q_OBJECT
    std::unique_ptr<TSessaoTeste> Sessao;
    // A connection apart from DM->Conn, so the checks read what the application's own connection
    // has really written. Members are destroyed in reverse order, so this one goes before Sessao.
    TConexao Adm;
    // Holds the certificates, the key file and the XML handed to the command-line tools. Declared
    // before Sefaz, so the directory is removed only after the service that uses those
    // certificates is gone.
    QTemporaryDir Pasta;
    TPki Pki;
    std::unique_ptr<TServicoSefazTeste> Sefaz;
    // Directory of the XSD files. Empty when they could not be obtained, in which case the two
    // tests that validate a layout skip that last step.
    QString Esquemas;

    QVariant Sql(const QString &s) { return Escalar(Adm, s); }
    QString Linha(const QString &s) { return Sql(s).toString(); }
    int Estoque() {
        return Sql(QStringLiteral("SELECT Quantidade FROM Produto WHERE CodigoBarras = '%1'").arg(KBarras))
            .toInt();
    }

    // A closed sale of `pacotes` packs, its number taken; with `autorizadaHa` >= 0 its note was
    // issued and authorised that many minutes ago (as the till's authorisation stores it).
    int Venda(int pacotes, int autorizadaHa = -1) {
        // Three controllers follow the till's steps: this one opens the sale, the second inserts
        // the item, the third closes it with its payment. A failed step returns 0, which is why
        // callers check venda > 0 before going on.
        TPedidoVendaController c;
        c.PedidoVendaModel()->Vendedor = DM->Sessao.Codigo();
        c.PedidoVendaModel()->Caixa = 1;
        const int venda = c.IniciarVenda();
        if (venda <= 0) return 0;
        TPedidoVendaController i;
        TPedidoVendaModel &m = *i.PedidoVendaModel();
        m.CodPedido = venda;
        m.Produto =
            Sql(QStringLiteral("SELECT Codigo FROM Produto WHERE CodigoBarras = '%1'").arg(KBarras)).toInt();
        m.CodBarras = KBarras;
        m.QuantTela = m.Quantidade = pacotes;
        // Prices are in centavos: 3 packs give 429 * 3 = 1287, the amount cancelaDentroDoPrazo
        // later expects to leave the register.
        m.ValorUnitario = TMoeda::FromCentavos(429);
        m.Total = TMoeda::FromCentavos(429 * pacotes);
        if (!i.InserirItem()) return 0;
        TPedidoVendaController f;
        TPedidoVendaModel &p = *f.PedidoVendaModel();
        p.CodPedido = venda;
        p.TotalPedido = 4.29 * pacotes;
        p.Dinheiro = TMoeda::FromCentavos(429 * pacotes);
        if (!f.Alterar()) return 0;
        // With the default of -1 the note keeps its number but is never issued, which is the state
        // the voiding tests start from.
        if (autorizadaHa >= 0) Autorizar(venda, autorizadaHa);
        return venda;
    }
    // Closing the sale is what creates the Nfce row and takes the number, so this is meaningful
    // only after Venda has succeeded.
    int Numero(int venda) {
        return Sql(QStringLiteral("SELECT Numero FROM Nfce WHERE CodPedido = %1").arg(venda)).toInt();
    }
    // Writes straight into the row that the sale already has, without calling the service. The
    // protocol and authorisation columns are filled whatever the status, so a test that passes
    // another `estatus` differs by that column, by CStat for a rejection and by the key's last
    // digit.
    void Autorizar(int venda, int haMinutos, const QString &estatus = QStringLiteral("AUTORIZADA")) {
        // The access key has 44 digits: a 25-digit prefix, the number padded to 9, the 9 digits
        // "100000001" and one last digit. Number 7 gives "000000007" in the middle. The digits
        // after the number agree with TpEmis = 1 and CodigoNumerico = 1 set below.
        const QString chave = QStringLiteral("3526121122233300018165001") +
                              QStringLiteral("%1").arg(Numero(venda), 9, 10, QLatin1Char('0')) +
                              QStringLiteral("100000001") + (estatus == u"AUTORIZADA" ? u'0' : u'1');
        // The authorisation time is reckoned from the database's clock, so the age of the note is
        // exact at the moment of the update and grows while the test runs. The two-argument arg
        // fills %1 and %2 wherever they occur, then %3 and %4 follow.
        Executar(Adm,
                 QStringLiteral(
                     "UPDATE Nfce SET Chave = '%1', CodigoNumerico = 1, TpEmis = 1, DataEmissao = NOW(), "
                     "Xml = '<NFe/>', Estatus = '%2', Protocolo = '135260000000001', ChaveAutorizada = "
                     "'%1', DataAutorizacao = NOW() - INTERVAL %3 MINUTE, CStat = IF('%2' = 'REJEITADA', "
                     "225, 100) WHERE CodPedido = %4")
                     .arg(chave, estatus)
                     .arg(haMinutos)
                     .arg(venda));
    }
    // Sale status, note status and cancellation protocol in one string, so a single comparison
    // shows that none of them moved. CONCAT_WS skips NULLs, hence the COALESCE: an authorised sale
    // reads "FECHADO/AUTORIZADA/-" and not a string with a part lost.
    QString Situacao(int venda) {
        return Linha(
            QStringLiteral(
                "SELECT CONCAT_WS('/', p.Estatus, n.Estatus, COALESCE(n.ProtocoloCancelamento, '-')) "
                "FROM PedidoVenda p JOIN Nfce n ON n.CodPedido = p.Codigo WHERE p.Codigo = %1")
                .arg(venda));
    }
    // Packs returned according to the stock ledger. It complements Estoque: the balance could look
    // right while the ledger held a missing or doubled return. COALESCE gives 0 for a sale without
    // returns.
    int Devolucoes(int venda) {
        return Sql(QStringLiteral(
                       "SELECT COALESCE(SUM(Quantidade), 0) FROM Kardex WHERE Tipo = 'DV' AND Pedido = %1")
                       .arg(venda))
            .toInt();
    }
    // Exit code 0 means the document fits the schema. The same file is overwritten at each call,
    // and callers must first make sure that Esquemas is not empty.
    TSaida Validar(const QByteArray &xml, const QString &esquema) {
        const QString arquivo = Pasta.filePath(QStringLiteral("validar.xml"));
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        f.write(xml);
        f.close();
        return Rodar(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                                 Esquemas + QLatin1Char('/') + esquema, arquivo});
    }

    // The cancellation screen with sale `venda` looked up (by its code, or by its note's number) and
    // `justificativa` typed.
    std::unique_ptr<TFrmCancelamentoNfce> TelaCancelamento(int venda, const QString &justificativa,
                                                           bool porNumero = false) {
        // The caller owns the screen and must keep it alive through Confirmar. The search is
        // pressed before the justification is filled in, so on return the status field and the
        // cancel button already reflect the sale found.
        auto t = std::make_unique<TFrmCancelamentoNfce>();
        t->resize(1024, 768);
        t->show();
        if (porNumero)
            QTest::keyClicks(Edit(t.get(), "EdtNumero"), QString::number(Numero(venda)));
        else
            QTest::keyClicks(Edit(t.get(), "EdtPedido"), QString::number(venda));
        Filho<QPushButton>(t.get(), "BtnPesquisar")->click();
        // setText places the text as given, surrounding and repeated spaces included, which leaves
        // the tidying to the code being tested.
        Edit(t.get(), "EdtJustificativa")->setText(justificativa);
        return t;
    }
    // "Cancelar NFC-e" pressed and the manager's consent given in the dialog that opens.
    void Confirmar(TFrmCancelamentoNfce *t) {
        // The handler is registered before the click because the click opens a modal dialog and
        // does not return until that dialog closes; registered afterwards, it would never get to
        // run.
        QuandoModal(
            [](QDialog &d) {
                QTest::keyClicks(Edit(&d, "EdtUsuario"), QStringLiteral("gerente"));
                // The same person as the logged-in user: cancelaDentroDoPrazo finds the session's
                // code recorded as the consenting manager.
                QTest::keyClicks(Edit(&d, "EdtSenha"), TSessaoTeste::SenhaDemo(QStringLiteral("gerente")));
                Filho<QPushButton>(&d, "BtnAcesso")->click();
            },
            t);
        Filho<QPushButton>(t, "BtnCancelarNfce")->click();
    }

private slots:
    // The order matters: the session comes first because Adm connects to its database by name,
    // register 1 must be open before any sale, and the certificates must exist before the service
    // that presents them.
    void initTestCase() {
        Sessao = std::make_unique<TSessaoTeste>(QStringLiteral("vareko_t_nfce_eventos"));
        QVERIFY2(Sessao->Erro.isEmpty(), qPrintable(Sessao->Erro));
        RegistrarTelasVendas();
        Adm.Configurar(Admin(QStringLiteral("vareko_t_nfce_eventos")));
        Adm.Conectar();
        AbrirCaixa(1);
        QString erro;
        // Two outcomes are told apart: a non-empty `erro` fails the whole run, while an empty path
        // without an error only makes the layout checks skip.
        Esquemas = TesteFiscal::Esquemas(erro);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        Pki = CriarPki(Pasta.path(), KSenha, QStringLiteral("11222333000181"));
        QVERIFY2(Pki.Erro.isEmpty(), qPrintable(Pki.Erro));
        Sefaz = std::make_unique<TServicoSefazTeste>(Pki);

        // the company's settings with the stand-in's addresses; this till's certificate, its password
        // enciphered, and the stand-in's authority
        QVERIFY2(TesteCaixaFiscal::Ligar(Empresa1, QString::fromLatin1(Cnpj1), erro), qPrintable(erro));
        // Loaded after Ligar has stored the company's settings and saved again with three
        // addresses changed, so the rest of what Ligar set is kept.
        TConfiguracaoFiscalModel c;
        c.CodEmpresa = Empresa1;
        c.CodCnpj = QString::fromLatin1(Cnpj1);
        QVERIFY(c.Carregar());
        c.UrlEvento = Sefaz->Url(KEvento);
        c.UrlInutilizacao = Sefaz->Url(KInut);
        c.UrlConsultaProtocolo = Sefaz->Url(QStringLiteral("NFeConsultaProtocolo4"));
        QVERIFY2(c.Gravar(), qPrintable(c.MensagemErro));
        // A new 32-byte key for this run: fillRange writes 8 values of 4 bytes. The file and
        // Cifrar receive the same bytes, since the application must read the file to recover the
        // certificate's password.
        QByteArray chave(32, '\0');
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(chave.data()), 8);
        QFile arquivoChave(Pasta.filePath(QStringLiteral("vareko.chave")));
        QVERIFY(arquivoChave.open(QIODevice::WriteOnly) && arquivoChave.write(chave) == chave.size());
        // Closing flushes the buffered bytes; without it the application could find an incomplete
        // key file.
        arquivoChave.close();
        // A reference to the live settings, so the screens see these values at once and nothing
        // has to be saved or reloaded.
        TConfiguracao &conf = DM->Configuracao;
        conf.Certificado = Pki.Pfx;
        conf.ArquivoDaChaveFiscal = arquivoChave.fileName();
        conf.SenhaCertificadoCifrada = TConfiguracao::Cifrar(chave, KSenha);
        conf.CaServico = Pki.Ca;
    }
    // Runs before each test and before each row of recusas. Without it an earlier answer could be
    // served again and the counts of requests received would include those of previous tests.
    void init() {
        Sefaz->Respostas.clear();
        Sefaz->Recebidos.clear();
    }

    // Inside the window: the event goes out signed and valid, the sale is cancelled with its stock
    // back and leaves the register's totals; a second recording returns nothing again.
    void cancelaDentroDoPrazo() {
        // Read before the sale, so the same figure checks both moves: 3 less after selling, equal
        // again after cancelling.
        const int estoque = Estoque();
        const int venda = Venda(3, 5);
        QVERIFY(venda > 0);
        QCOMPARE(Estoque(), estoque - 3);
        // Cash of closed sales in register 1's open movement, in whole centavos so the comparison
        // is exact. A cancelled sale drops out through the FECHADO filter, not because its payment
        // is erased.
        const auto totalCaixa = [this] {
            return Linha(
                QStringLiteral("SELECT CAST(COALESCE(SUM(Dinheiro), 0) * 100 AS SIGNED) FROM PedidoVenda "
                               "WHERE MovimentoID = "
                               "(SELECT MovimentoID FROM MovimentoCaixa WHERE CaixaID = 1 AND Aberto = 1) "
                               "AND Estatus = 'FECHADO'"));
        };
        // Taken after the sale, so it already includes its 1287 centavos.
        const QString antes = totalCaixa();
        Sefaz->Respostas[KEvento] = {
            TModo::Responder,
            TServicoSefazTeste::RetEnvEvento(135, QStringLiteral("Evento registrado e vinculado a NF-e"))};
        // Created before the screen so that messages are recorded from the start and can be
        // counted.
        TGravadorMensagens g;
        auto t = TelaCancelamento(venda, QStringLiteral("  Cliente desistiu   da compra no caixa "));
        QCOMPARE(Texto(t.get(), "EdtEstatus"), QStringLiteral("Autorizada"));
        QVERIFY(Filho<QPushButton>(t.get(), "BtnCancelarNfce")->isEnabled());
        Fotos::Salvar(t.get(), QStringLiteral("cancelamento_nfce"));
        Confirmar(t.get());
        QVERIFY2(g->Textos().size() == 1 &&
                     g->Textos()[0].startsWith(QStringLiteral("NFC-e cancelada (protocolo 352260000012399)")),
                 qPrintable(g->Textos().join(u'\n')));
        QCOMPARE(Texto(t.get(), "EdtEstatus"), QStringLiteral("Cancelada"));
        QCOMPARE(Situacao(venda), QStringLiteral("CANCELADO/CANCELADA/352260000012399"));
        // The markers are filled by number, not by position: venda goes to %1 at the end of the
        // query and the user to %2. MySQL yields 1 for a true comparison, hence the "/1/1"
        // expected.
        QCOMPARE(Linha(QStringLiteral("SELECT CONCAT_WS('/', MotivoCancelamento, GerenteCancelamento = %2, "
                                      "DataCancelamento IS NOT NULL) FROM PedidoVenda WHERE Codigo = %1")
                           .arg(venda)
                           .arg(DM->Sessao.Codigo())),
                 KJustificativa + QStringLiteral("/1/1"));
        // What is stored is the service's answer to the event, without the envelope that carried
        // it.
        QVERIFY(
            Linha(QStringLiteral("SELECT EventoCancelamentoXml FROM Nfce WHERE CodPedido = %1").arg(venda))
                .startsWith(QStringLiteral("<retEvento")));
        QCOMPARE(Estoque(), estoque);
        QCOMPARE(Devolucoes(venda), 3);
        QCOMPARE(totalCaixa().toInt(), antes.toInt() - 1287);
        // The sale must also show up in the cancelled sales report. The very wide date bounds keep
        // the day of the run from affecting the result.
        TMemTable cancelados;
        Gateway::AbrirEm(DM->Conn, cancelados,
                         QStringLiteral("Call SP_RelCancelados (:CodEmpresa,:CodCnpj,:Dtaini,:Dtafim)"),
                         [](TQuery &q) {
                             q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(Empresa1);
                             q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(QString::fromLatin1(Cnpj1));
                             q.ParamByName(QStringLiteral("Dtaini")).SetAsDateTime(1);
                             q.ParamByName(QStringLiteral("Dtafim")).SetAsDateTime(100000);
                         });
        QVERIFY(cancelados.Localizar(QStringLiteral("Controle"), venda));

        // what went out: one event, signed by the till's certificate, valid for the layout
        QCOMPARE(Sefaz->Recebidos.size(), 1);
        // The payload is taken out of the request's envelope first, as both the signature and the
        // schema apply to that inner document.
        const QByteArray dados = TServicoSefazTeste::DadosMsg(Sefaz->Recebidos[0].Corpo);
        QVERIFY(dados.contains("<xJust>Cliente desistiu da compra no caixa</xJust>"));
        // The protocol that Autorizar wrote: the event has to quote the authorisation it cancels.
        QVERIFY(dados.contains("<nProt>135260000000001</nProt>"));
        const QString arquivo = Pasta.filePath(QStringLiteral("evento.xml"));
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(dados);
        f.close();
        // The signature refers to infEvento by its Id. Without a DTD, xmlsec1 does not know that
        // this attribute is an identifier, so --id-attr is needed for the reference to resolve.
        const TSaida assinatura =
            Rodar(QStringLiteral("xmlsec1"),
                  {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), Pki.Ca,
                   QStringLiteral("--id-attr:Id"), QStringLiteral("infEvento"), arquivo});
        QVERIFY2(assinatura.Codigo == 0, qPrintable(assinatura.Texto));

        // recorded again (a retry after a lost answer): nothing more comes back to stock
        TEventoNfceModel m;
        // Calls the model directly, past the screen, with the protocol already recorded. It must
        // report success and yet leave the ledger at 3 packs, not 6.
        m.CodEmpresa = Empresa1;
        m.CodCnpj = QString::fromLatin1(Cnpj1);
        QVERIFY2(m.Cancelar(venda, QStringLiteral("352260000012399"), "<retEvento/>",
                            QDateTime::currentDateTime(), KJustificativa, DM->Sessao.Codigo(),
                            DM->Sessao.Codigo()),
                 qPrintable(m.MensagemErro));
        QCOMPARE(Estoque(), estoque);
        QCOMPARE(Devolucoes(venda), 3);

        // Kept to the end because QSKIP leaves the function: by now the behaviour has been
        // checked, and only the layout goes unverified.
        if (Esquemas.isEmpty()) QSKIP("Esquemas da NF-e indisponíveis: sem rede e sem cópia em cache.");
        const TSaida v = Validar(dados, QStringLiteral("envEventoCancNFe_v1.00.xsd"));
        QVERIFY2(v.Codigo == 0, qPrintable(v.Texto));
    }

    // Refused before anything is sent (outside the window, a note pending in contingency, a short
    // justification), or by the service: nothing changes.
    void recusas_data() {
        QTest::addColumn<int>("autorizadaHa");
        QTest::addColumn<QString>("estatus");
        QTest::addColumn<QString>("justificativa");
        QTest::addColumn<int>("cStat"); // the service's answer; 0: nothing may be sent
        QTest::addColumn<QString>("mensagem");
        // One minute past the 30-minute limit.
        QTest::newRow("fora do prazo")
            << 31 << "AUTORIZADA" << KJustificativa << 0
            << "O prazo para cancelar esta NFC-e terminou: 30 minutos após a autorização.";
        // Only 1 minute old, so the age cannot be the reason for the refusal; the status is.
        QTest::newRow("contingência pendente")
            << 1 << "CONTINGENCIA" << KJustificativa << 0
            << "Esta NFC-e foi emitida em contingência e ainda aguarda a autorização da SEFAZ; só pode ser "
               "cancelada depois de autorizada.";
        // 20 characters as typed, which would pass, but "desistiu agora" has 14 once the spaces
        // are tidied, one short of the minimum.
        QTest::newRow("justificativa curta")
            << 5 << "AUTORIZADA"
            << "  desistiu   agora  " << 0 << "A justificativa deve ter de 15 a 255 caracteres.";
        // Inside the local window, so the request does go out and the refusal comes from the
        // service alone.
        QTest::newRow("recusado pela SEFAZ") << 5 << "AUTORIZADA" << KJustificativa << 501
                                             << "A SEFAZ recusou o cancelamento: 501 - Rejeição: Prazo de "
                                                "cancelamento superior ao previsto na "
                                                "Legislação. A venda não foi cancelada.";
    }
    void recusas() {
        QFETCH(int, autorizadaHa);
        QFETCH(QString, estatus);
        QFETCH(QString, justificativa);
        QFETCH(int, cStat);
        QFETCH(QString, mensagem);
        // Venda can only authorise as AUTORIZADA, so for another status it is told to leave the
        // note alone and Autorizar is called separately with that status.
        const int venda = Venda(2, estatus == u"AUTORIZADA" ? autorizadaHa : -1);
        QVERIFY(venda > 0);
        if (estatus != u"AUTORIZADA") Autorizar(venda, autorizadaHa, estatus);
        // Read after the sale, unlike in cancelaDentroDoPrazo: here the packs must stay sold.
        const int estoque = Estoque();
        const QString antes = Situacao(venda);
        if (cStat)
            Sefaz->Respostas[KEvento] = {
                TModo::Responder,
                TServicoSefazTeste::RetEnvEvento(
                    cStat,
                    QStringLiteral("Rejeição: Prazo de cancelamento superior ao previsto na Legislação"))};
        TGravadorMensagens g;
        auto t = TelaCancelamento(venda, justificativa);
        // The screen's own state picks the path. A disabled button must show its reason, and
        // calling CancelarNfce directly must still refuse with the same text. An enabled one goes
        // through the manager's consent if an answer is scripted.
        const bool permitido = Filho<QPushButton>(t.get(), "BtnCancelarNfce")->isEnabled();
        if (!permitido) {
            QCOMPARE(Texto(t.get(), "LblSituacao"), mensagem);
            if (autorizadaHa > 30) Fotos::Salvar(t.get(), QStringLiteral("cancelamento_nfce_fora_do_prazo"));
            t->CancelarNfce(); // as if the button were pressed anyway
        } else if (cStat) {
            Confirmar(t.get());
        } else {
            // No handler waits for the consent dialog here, so the refusal has to come before the
            // manager is asked.
            Filho<QPushButton>(t.get(), "BtnCancelarNfce")->click();
        }
        QCOMPARE(g->Textos(), QStringList{mensagem});
        // The single request belongs to the row the service refuses; the others must stop before
        // sending.
        QCOMPARE(Sefaz->Recebidos.size(), cStat ? 1 : 0);
        QCOMPARE(Situacao(venda), antes);
        QCOMPARE(Estoque(), estoque);
        QCOMPARE(Devolucoes(venda), 0);
    }

    // Found by its note's number. The answer to an earlier sending was lost: the service says the event is a
    // duplicate, the note's protocol says it is cancelled, and the cancellation found there is recorded.
    void duplicidadeResolvidaPelaConsulta() {
        const int venda = Venda(1, 2);
        QVERIFY(venda > 0);
        // Read after the sale of 1 pack, so the recorded cancellation must bring it to estoque +
        // 1.
        const int estoque = Estoque();
        Sefaz->Respostas[KEvento] = {
            TModo::Responder,
            TServicoSefazTeste::RetEnvEvento(573, QStringLiteral("Rejeição: Duplicidade de evento"))};
        // The answer carries both the authorisation and the cancellation event. The event's
        // protocol, ending in 77777, is the one to record; it differs from the 352260000012399 of
        // the ordinary path, which proves where it was taken from.
        Sefaz->Respostas[QStringLiteral("NFeConsultaProtocolo4")] = {
            TModo::Responder,
            "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
            "<verAplic>SEFAZ-TESTE</verAplic><cStat>101</cStat><xMotivo>Cancelamento de NF-e "
            "homologado</xMotivo>"
            "<cUF>35</cUF><dhRecbto>2026-12-05T14:50:00-03:00</dhRecbto><chNFe>{chNFe}</chNFe>" +
                TServicoSefazTeste::Prot(100, QStringLiteral("Autorizado o uso da NF-e"), true) +
                "<procEventoNFe versao=\"1.00\"><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb>"
                "<verAplic>SEFAZ-TESTE</verAplic><cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento "
                "registrado"
                "</xMotivo><chNFe>{chNFe}</chNFe><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
                "<dhRegEvento>2026-12-05T14:45:00-03:00</dhRegEvento><nProt>352260000077777</nProt></"
                "infEvento>"
                "</retEvento></procEventoNFe></retConsSitNFe>"};
        TGravadorMensagens g;
        auto t = TelaCancelamento(venda, KJustificativa, true);
        // Only the note's number was typed, so the sale's code appearing here shows that the
        // search found the right sale.
        QCOMPARE(Texto(t.get(), "EdtPedido"), QString::number(venda));
        Confirmar(t.get());
        QVERIFY2(g->Textos().size() == 1 &&
                     g->Textos()[0].startsWith(QStringLiteral("NFC-e cancelada (protocolo 352260000077777)")),
                 qPrintable(g->Textos().join(u'\n')));
        // Exactly two requests, in order: the event, then the query that the duplicate answer
        // leads to.
        QCOMPARE(Sefaz->Recebidos.size(), 2);
        QCOMPARE(Sefaz->Recebidos[1].Servico, QStringLiteral("NFeConsultaProtocolo4"));
        QCOMPARE(Situacao(venda), QStringLiteral("CANCELADO/CANCELADA/352260000077777"));
        QCOMPARE(Estoque(), estoque + 1);
    }

    // Numbers taken and never authorised (a failure, a rejection, one left behind) voided as one range.
    void inutilizaFaixa() {
        // The sales are made in this order, so their numbers are consecutive, for instance 10, 11
        // and 12; the check on nc below confirms it.
        const int a = Venda(1), b = Venda(1), c = Venda(1);
        QVERIFY(a > 0 && b > 0 && c > 0);
        Executar(
            Adm,
            QStringLiteral("UPDATE Nfce SET Motivo = 'Certificado ilegível.' WHERE CodPedido = %1").arg(a));
        // Number b stands for a note the service answered and rejected, so its row has a key and a
        // CStat of 225, unlike its two neighbours.
        Autorizar(b, 0, QStringLiteral("REJEITADA"));
        // Number c has no failure reason recorded; only its age, an hour back, marks it as
        // abandoned and not as a sale still being issued.
        Executar(
            Adm,
            QStringLiteral("UPDATE Nfce SET Criado = NOW() - INTERVAL 1 HOUR WHERE CodPedido = %1").arg(c));
        const int na = Numero(a), nc = Numero(c);
        QCOMPARE(nc, na + 2);
        Sefaz->Respostas[KInut] = {
            TModo::Responder,
            TServicoSefazTeste::RetInutNFe(102, QStringLiteral("Inutilização de número homologado"))};
        TGravadorMensagens g;
        // The screen asks for confirmation before voiding. This answers yes, and the question
        // itself is recorded as the first text.
        g->Respostas = {true};
        TFrmInutilizacaoNfce t;
        t.resize(1024, 768);
        t.show();
        auto *grade = Filho<QTableView>(&t, "GridNumeros");
        // Column 1 holds the number. `linha` remembers the row of na, and the count of 3 makes
        // sure the whole range is listed before that row is selected.
        int linha = -1, listados = 0;
        for (int r = 0; r < grade->model()->rowCount(); ++r) {
            const int n = grade->model()->index(r, 1).data().toInt();
            listados += n >= na && n <= nc;
            if (n == na) linha = r;
        }
        QCOMPARE(listados, 3);
        // Selecting a row copies its number into the initial field. The final number is typed over
        // afterwards to widen the range from one number to three.
        grade->setCurrentIndex(grade->model()->index(linha, 0));
        QCOMPARE(Texto(&t, "EdtNumeroInicial"), QString::number(na));
        Edit(&t, "EdtNumeroFinal")->setText(QString::number(nc));
        Edit(&t, "EdtJustificativa")->setText(QStringLiteral("Números reservados sem emissão por falha"));
        Fotos::Salvar(&t, QStringLiteral("inutilizacao_nfce"));
        Filho<QPushButton>(&t, "BtnInutilizar")->click();
        // The question and then the result; the result is therefore at index 1.
        QCOMPARE(g->Textos().size(), 2);
        QCOMPARE(g->Textos()[1],
                 QStringLiteral("Números %1 a %2 da série 1 inutilizados (protocolo 352260000012400).")
                     .arg(na)
                     .arg(nc));
        QCOMPARE(
            Linha(
                QStringLiteral(
                    "SELECT GROUP_CONCAT(Estatus ORDER BY Numero) FROM Nfce WHERE CodPedido IN (%1, %2, %3)")
                    .arg(a)
                    .arg(b)
                    .arg(c)),
            QStringLiteral("INUTILIZADA,INUTILIZADA,INUTILIZADA"));
        // The query has no WHERE, so it relies on this being the first voiding recorded in the
        // database.
        QCOMPARE(
            Linha(QStringLiteral(
                      "SELECT CONCAT_WS('/', Serie, NumeroInicial, NumeroFinal, Protocolo, Justificativa, "
                      "RetornoXml LIKE '<retInutNFe%', Usuario = %1) FROM InutilizacaoNfce")
                      .arg(DM->Sessao.Codigo())),
            QStringLiteral("1/%1/%2/352260000012400/Números reservados sem emissão por falha/1/1")
                .arg(na)
                .arg(nc));
        // The grid is refreshed after the voiding and nothing voidable remains, which also
        // requires the earlier tests to have left no such number.
        QCOMPARE(grade->model()->rowCount(), 0);
        QCOMPARE(Sefaz->Recebidos.size(), 1);
        const QByteArray dados = TServicoSefazTeste::DadosMsg(Sefaz->Recebidos[0].Corpo);
        QVERIFY(dados.contains(
            QStringLiteral("<nNFIni>%1</nNFIni><nNFFin>%2</nNFFin>").arg(na).arg(nc).toLatin1()));
        if (Esquemas.isEmpty()) QSKIP("Esquemas da NF-e indisponíveis: sem rede e sem cópia em cache.");
        const TSaida v = Validar(dados, QStringLiteral("inutNFe_v4.00.xsd"));
        QVERIFY2(v.Codigo == 0, qPrintable(v.Texto));
    }

    // A range holding an authorised note is refused before anything is sent; a voiding the service
    // refuses changes nothing.
    void inutilizacaoRecusada() {
        // Two neighbouring numbers: a can be voided once it has a failure reason, while b was
        // authorised a minute ago and spoils any range that includes it.
        const int a = Venda(1), b = Venda(1, 1);
        QVERIFY(a > 0 && b > 0);
        Executar(
            Adm,
            QStringLiteral("UPDATE Nfce SET Motivo = 'Certificado ilegível.' WHERE CodPedido = %1").arg(a));
        const int na = Numero(a), nb = Numero(b);
        // Scripted before both attempts, though the first must never reach the service.
        Sefaz->Respostas[KInut] = {TModo::Responder,
                                   TServicoSefazTeste::RetInutNFe(
                                       241, QStringLiteral("Rejeição: Um número da faixa já foi utilizado"))};
        TGravadorMensagens g;
        g->Respostas = {true};
        TFrmInutilizacaoNfce t;
        t.show();
        // Fills in all the fields at each call, so the second attempt does not depend on what the
        // first left on the screen.
        const auto inutilizar = [&t](int inicial, int final) {
            Edit(&t, "EdtSerie")->setText(QStringLiteral("1"));
            Edit(&t, "EdtNumeroInicial")->setText(QString::number(inicial));
            Edit(&t, "EdtNumeroFinal")->setText(QString::number(final));
            Edit(&t, "EdtJustificativa")->setText(QStringLiteral("Números reservados sem emissão por falha"));
            Filho<QPushButton>(&t, "BtnInutilizar")->click();
        };
        // One text only, the refusal naming nb: the range is checked before the confirmation is
        // asked, otherwise the question would be recorded too.
        inutilizar(na, nb);
        QCOMPARE(
            g->Textos(),
            QStringList{
                QStringLiteral("O número %1 não pode ser inutilizado: sua NFC-e foi autorizada.").arg(nb)});
        QCOMPARE(Sefaz->Recebidos.size(), 0);
        // A range of a single number is valid. It adds the question and the service's refusal to
        // the earlier text, giving 3, with the refusal at index 2.
        inutilizar(na, na);
        QCOMPARE(g->Textos().size(), 3);
        QCOMPARE(g->Textos()[2], QStringLiteral("A SEFAZ recusou a inutilização: 241 - Rejeição: Um número "
                                                "da faixa já foi utilizado. Nada foi alterado."));
        QCOMPARE(Sefaz->Recebidos.size(), 1);
        QCOMPARE(
            Linha(QStringLiteral(
                      "SELECT GROUP_CONCAT(Estatus ORDER BY Numero) FROM Nfce WHERE CodPedido IN (%1, %2)")
                      .arg(a)
                      .arg(b)),
            QStringLiteral("RESERVADA,AUTORIZADA"));
        // Limited to numbers from na up because inutilizaFaixa has already recorded a voiding with
        // lower numbers in the same table.
        QCOMPARE(
            Sql(QStringLiteral("SELECT COUNT(*) FROM InutilizacaoNfce WHERE NumeroInicial >= %1").arg(na))
                .toInt(),
            0);
    }
};

// Supplies main with a QApplication, which the screens need. The .moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TstNfceEventos)
#include "tst_nfce_eventos.moc"
