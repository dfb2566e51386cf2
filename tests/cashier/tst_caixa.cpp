// Registers: the register procedures through the controller, on the real server.
#include "DbFixture.h"
#include "TesteMensagens.h"
#include "UCaixaController.h"

#include <QTest>

using namespace DbFixture;

namespace {
const QString Banco = QStringLiteral("vareko_t_caixa");
// TMoeda keeps four decimals: 12.3456 is the raw value 123456. Amounts are compared as TMoeda and
// not as double, which makes the comparisons exact.
TMoeda R(double v) {
    return TMoeda::FromDouble(v);
}
} // namespace

// The slots form one story and depend on their order. Register 1 is opened and later closed by
// SQL; register 2 is opened with 50, gets a withdrawal and is closed; CAIXA 10 is created, changed
// and then deleted. Calls go through the controller and DM->Conn, while Admin prepares rows and
// checks what was stored.
class TstCaixa : public QObject {
    Q_OBJECT
    std::unique_ptr<TDmTeste> Dm;
    // A connection of its own, which Desligar does not touch.
    TConexao Admin;

    // The amount is copied out even when the call fails, so callers must look at the result before
    // they use valor.
    static bool ValorInicial(int caixa, TMoeda &valor) {
        TCaixaController c;
        c.CaixaModel->CaixaId = caixa;
        const bool ok = c.ConsultaValorInicial();
        valor = c.CaixaModel->ValorInicial;
        return ok;
    }
    static bool AbrirCaixa(int caixa, TMoeda valor) {
        TCaixaController c;
        c.CaixaModel->CaixaId = caixa;
        c.CaixaModel->CodFunc = 1;
        c.CaixaModel->ValorInicial = valor;
        return c.AbrirCaixa();
    }
    // Points DM at a socket that does not exist, so the next controller call fails. Each use is
    // followed by Religar, because the later slots work on the same DM.
    void Desligar() {
        TParametrosConexao p = Lumetra(Banco);
        p.Socket = QStringLiteral("/nonexistent/mysqld.sock");
        DM->Conn.Configurar(p);
    }
    void Religar() { DM->Conn.Configurar(Lumetra(Banco)); }

private slots:
    void initTestCase() {
        TConexao programa;
        // Abrir fills two connections, but only Admin outlives this method. The controllers use
        // the one inside the DM created below.
        const QString erro = DbFixture::Abrir(Banco, programa, Admin);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        Dm = CriarDM(Banco);
    }

    void openingAmountDecidesWhetherTheRegisterIsOpen() {
        // 99 is neither 0 nor an amount used here, so a 0 read afterwards was written by the call
        // and is not a leftover.
        TMoeda v = R(99);
        // A closed register and an unknown one both read 0 (closed) and succeed.
        QVERIFY(ValorInicial(1, v));
        QCOMPARE(v, TMoeda());
        v = R(99);
        QVERIFY(ValorInicial(999, v));
        QCOMPARE(v, TMoeda());

        QVERIFY(AbrirCaixa(1, R(150.55)));
        QVERIFY(ValorInicial(1, v));
        QCOMPARE(v, R(150.55));
        // Register 1 holds 150.55 and may not be opened over. The next slot shows that an opening
        // with 0 does not block in this way.
        QVERIFY(!AbrirCaixa(1, R(10))); // already open: refused

        // A failed call leaves the amount as it was.
        Desligar();
        TCaixaController c;
        c.CaixaModel->CaixaId = 1;
        c.CaixaModel->ValorInicial = R(7);
        QVERIFY(!c.ConsultaValorInicial());
        // 7 differs from the stored 150.55 and from 0, so neither a late read nor a reset could
        // pass for "unchanged".
        QCOMPARE(c.CaixaModel->ValorInicial, R(7));
        Religar();
    }

    void statusTrueOnlyWithAnOpenRegister() {
        // Closes what the earlier slot left open. Register 1 with its 150.55 would otherwise make
        // the status true from the start.
        Executar(Admin, QStringLiteral(
                            "UPDATE MovimentoCaixa SET DataFechamento = NOW() WHERE DataFechamento IS NULL"));
        QVERIFY(!TCaixaController().EstatusCaixa());
        // An active data set shows that the query ran, so the false above means "no rows" and not
        // a database error.
        QVERIFY(DM->CdsEstatusCaixa.Active());
        QVERIFY(AbrirCaixa(2, R(0))); // opened with 0: counts as closed
        QVERIFY(!TCaixaController().EstatusCaixa());
        QVERIFY(AbrirCaixa(2, R(50))); // opened again in place with an amount
        QVERIFY(TCaixaController().EstatusCaixa());
        QCOMPARE(DM->CdsEstatusCaixa.RecordCount(), 1);
        // A failed call reads as "no register open", although the table still holds the last rows.
        Desligar();
        QVERIFY(!TCaixaController().EstatusCaixa());
        // The old row is still there after the failure. Callers must go by the result of
        // EstatusCaixa and not by the record count.
        QCOMPARE(DM->CdsEstatusCaixa.RecordCount(), 1);
        Religar();
    }

    void summaryOfTheOpenShift() {
        TCaixaController c;
        c.CaixaModel->CaixaId = 2;
        // The two 1s are stale values that the summary has to overwrite. Register 2 has no sales
        // yet, so cash must read 0.
        c.CaixaModel->Dinheiro = R(1);
        c.CaixaModel->Sangria = R(1);
        QVERIFY(c.ResumoFinanceiro());
        QCOMPARE(c.CaixaModel->Dinheiro, TMoeda());
        // The row takes the MovimentoID of the open shift, which is what ties a withdrawal to this
        // summary and not to an earlier shift.
        Executar(Admin, QStringLiteral(
                            "INSERT INTO Sangria (CodEmpresa, CaixaID, MovimentoID, DataHora, Valor, Motivo, "
                            "Operador) SELECT 1, 2, MovimentoID, NOW(), 12.3456, 'teste', 1 "
                            "FROM MovimentoCaixa WHERE CaixaID = 2 AND Aberto = 1"));
        QVERIFY(c.ResumoFinanceiro());
        // 12.3456 times 10000 is 123456: the total keeps its four decimals and is not rounded to
        // cents.
        QCOMPARE(c.CaixaModel->Sangria, TMoeda::FromRaw(123456));

        // No row (a register of no one): every total reads 0, and the call succeeds.
        TCaixaController vazio;
        vazio.CaixaModel->CaixaId = 999;
        // All seven totals start at 5, so one that the call forgot to reset would show up in the
        // loop.
        vazio.CaixaModel->Debito = vazio.CaixaModel->Credito = vazio.CaixaModel->Pix = R(5);
        vazio.CaixaModel->Outros = vazio.CaixaModel->Troco = vazio.CaixaModel->Sangria = R(5);
        vazio.CaixaModel->Dinheiro = R(5);
        QVERIFY(vazio.ResumoFinanceiro());
        for (TMoeda m : {vazio.CaixaModel->Debito, vazio.CaixaModel->Credito, vazio.CaixaModel->Dinheiro,
                         vazio.CaixaModel->Pix, vazio.CaixaModel->Outros, vazio.CaixaModel->Troco,
                         vazio.CaixaModel->Sangria})
            QCOMPARE(m, TMoeda());
    }

    void closingStoresCountedAmountsWithNoOutflow() {
        TCaixaController c;
        c.CaixaModel->CaixaId = 2;
        // 112.3456 is only cash plus Pix. It leaves out the opening 50 and the 999 in cheques, so
        // storing it unchanged would fail the check below.
        c.CaixaModel->ValorFinal = R(112.3456);
        c.CaixaModel->Dinheiro = R(100);
        c.CaixaModel->Pix = R(12.3456);
        c.CaixaModel->Cheque = R(999); // the cheques counted
        QVERIFY(c.FecharCaixa());
        QCOMPARE(Escalar(Admin, QStringLiteral(
                                    "SELECT COUNT(*) FROM MovimentoCaixa WHERE CaixaID = 2 AND Aberto = 1"))
                     .toInt(),
                 0);
        // ValorFinal is 50 + 100 + 12.3456 + 999 = 1161.3456, and subtracting the opening 50
        // leaves 1111.3456. The withdrawal booked in the previous slot is not taken off, because
        // the Sangria counted in this model is 0.
        QCOMPARE(
            Escalar(Admin,
                    QStringLiteral("SELECT CONCAT(ValorFinal - ValorInicial, '|', Dinheiro, '|', Pix, '|', "
                                   "Saida, '|', Cheque) FROM MovimentoCaixa WHERE CaixaID = 2 ORDER BY "
                                   "MovimentoID DESC LIMIT 1"))
                .toString(),
            // the closing total: opening float + 100 + 12,3456 + 999 (the ValorFinal sent is not trusted)
            QStringLiteral("1111.3456|100.0000|12.3456|0.0000|999.0000"));
        QVERIFY(!c.FecharCaixa()); // already closed

        // The closing report: the period holds the closing just made; an empty period is false.
        TCaixaController rel;
        rel.CaixaModel->Dtaini = 0;
        rel.CaixaModel->Dtafim = 2958465; // 31/12/9999
        // The report takes its register from Caixa, while opening, closing and the summary take
        // theirs from CaixaId.
        rel.CaixaModel->Caixa = 2;
        QVERIFY(rel.RelFechamento());
        // One row, although register 2 was opened twice: the second opening changed the shift in
        // place and added none.
        QCOMPARE(DM->CdsMovimentoCaixa.RecordCount(), 1);
        QCOMPARE(DM->CdsMovimentoCaixa.FieldByName(QStringLiteral("Saida")).AsCurrency(), TMoeda());
        rel.CaixaModel->Dtafim = 1; // 31/12/1899
        // False stands here for "no rows", and the empty data set on the next line is what
        // confirms it.
        QVERIFY(!rel.RelFechamento());
        QVERIFY(DM->CdsMovimentoCaixa.IsEmpty());
    }

    void recordsAndLookups() {
        TCaixaController novo;
        novo.CarregaDados(0, QStringLiteral("CAIXA 10"), QStringLiteral("DEPÓSITO"), R(0), R(0), 0, R(0),
                          R(0), R(0), R(0), R(0));
        QVERIFY(novo.Inserir());
        // The code 0 given above is not the stored one. The database assigns the number, so the
        // list is reloaded and the row is found by name.
        QVERIFY(TCaixaController().ConsultarCaixa());
        QVERIFY(DM->CdsCaixa.Locate(QStringLiteral("NomeCaixa"), QStringLiteral("CAIXA 10")));
        const int id = static_cast<int>(DM->CdsCaixa.FieldByName(QStringLiteral("CaixaID")).AsInteger());
        QCOMPARE(DM->CdsCaixa.FieldByName(QStringLiteral("Localizacao")).AsString(),
                 QStringLiteral("DEPÓSITO"));

        TCaixaController alt;
        alt.CaixaModel->Saida = R(3);
        // The amounts are all different, so an argument that landed in the wrong field would be
        // noticed: the 7 must arrive as Cheque.
        alt.CarregaDados(id, QStringLiteral("CAIXA 10"), QStringLiteral("FUNDOS"), R(1), R(2), 3, R(4), R(5),
                         R(6), R(7), R(8));
        QCOMPARE(alt.CaixaModel->Saida, TMoeda()); // a new model: what was not given is back at its start
        QCOMPARE(alt.CaixaModel->Cheque, R(7));
        QCOMPARE(alt.CaixaModel->CodEmpresa, 0); // no company stamped, nothing called
        QVERIFY(alt.Alterar());

        // A fresh model lists every register; the lookup for closing only the open ones (none now).
        TCaixaController todos;
        QVERIFY(!todos.CaixaModel->Fechamento);
        QVERIFY(todos.Consultar());
        // The registers 01 and 02 plus the CAIXA 10 added above.
        QCOMPARE(DM->CdsCaixa.RecordCount(), 3);
        QVERIFY(DM->CdsCaixa.Locate(QStringLiteral("NomeCaixa"), QStringLiteral("CAIXA 10")));
        QCOMPARE(DM->CdsCaixa.FieldByName(QStringLiteral("Localizacao")).AsString(),
                 QStringLiteral("FUNDOS"));
        TCaixaController abertos;
        abertos.CaixaModel->Fechamento = true;
        QVERIFY(abertos.Consultar());
        QVERIFY(DM->CdsCaixa.IsEmpty());
    }

    void deletingAsksAndReports() {
        QVERIFY(TCaixaController().ConsultarCaixa());
        // Excluir is given no code. It works on the current row of CdsCaixa, so the list must be
        // loaded and the cursor placed first.
        QVERIFY(DM->CdsCaixa.Locate(QStringLiteral("NomeCaixa"), QStringLiteral("CAIXA 10")));
        const QString contar = QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE Ativo = 1");
        const int antes = Escalar(Admin, contar).toInt();
        // No answer is queued yet, and the recorder then answers the first question with No.
        TGravadorMensagens g;

        // No: false, nothing deleted.
        QVERIFY(!TCaixaController().Excluir());
        QCOMPARE(Escalar(Admin, contar).toInt(), antes);
        QCOMPARE(g->Vistas.size(), 1);
        QCOMPARE(g->Vistas[0].Tipo, TMensagemVista::Pergunta);
        QCOMPARE(g->Vistas[0].Texto, QStringLiteral("Deseja excluir o registro?"));
        QCOMPARE(g->Vistas[0].Titulo, QStringLiteral("Caixa"));
        QCOMPARE(g->Vistas[0].Icone, TIcone::Pergunta);

        // Yes: deleted, with the message.
        g->Respostas = {true};
        QVERIFY(TCaixaController().Excluir());
        QCOMPARE(Escalar(Admin, contar).toInt(), antes - 1);
        // The count runs on: the question refused, the question accepted, and the success message
        // at index 2.
        QCOMPARE(g->Vistas.size(), 3);
        QCOMPARE(g->Vistas[2].Texto, QStringLiteral("Registro apagado com sucesso."));
        QCOMPARE(g->Vistas[2].Titulo, QStringLiteral("Pedido de Venda"));
        QCOMPARE(g->Vistas[2].Icone, TIcone::Informacao);

        // Yes on an open register: refused by the database, still true (the list is reloaded), no message.
        QVERIFY(AbrirCaixa(1, R(20)));
        QVERIFY(TCaixaController().ConsultarCaixa());
        QVERIFY(DM->CdsCaixa.Locate(QStringLiteral("NomeCaixa"), QStringLiteral("CAIXA 01")));
        g->Respostas = {true};
        QVERIFY(TCaixaController().Excluir());
        QCOMPARE(Escalar(Admin, contar).toInt(), antes - 1);
        // Only the question was added to the three before it. As the result is true here too, the
        // unchanged count of active registers is what shows the refusal.
        QCOMPARE(g->Vistas.size(), 4);
    }

    void databaseErrorsReturnFalse() {
        Desligar();
        TCaixaController c;
        c.CaixaModel->CaixaId = 1;
        c.CaixaModel->NomeCaixa = QStringLiteral("X");
        QVERIFY(!c.Inserir());
        QVERIFY(!c.Alterar());
        QVERIFY(!c.Consultar());
        QVERIFY(!c.ConsultarCaixa());
        QVERIFY(!c.AbrirCaixa());
        QVERIFY(!c.FecharCaixa());
        QVERIFY(!c.RelFechamento());
        QVERIFY(!c.ResumoFinanceiro());
        // Admin was never cut off; this brings back only the connection of DM.
        Religar();
    }
};

QTEST_GUILESS_MAIN(TstCaixa)
#include "tst_caixa.moc"
