// The product model and controller against the real server: the kinds in which the product is sent
// (money on insert, floating point on change, no date as NULL), the product list, packagings with
// their errors, stock movements, the stock count and the till's packaging list.
#include "Captura.h"
#include "DbFixture.h"
#include "TesteMensagens.h"
#include "UDataHora.h"
#include "UProdutoController.h"

#include <QTest>

using namespace DbFixture;

namespace {
// Drives TProdutoController against a test database and checks the outcome from two sides: the
// datasets that the controller's queries fill in DM, and direct SQL through the Admin connection.
// A test fills a controller's ProdutoModel, calls one operation, then inspects the boolean result,
// the stored rows and the messages caught by TGravadorMensagens. Qt Test runs the slots in
// declaration order and the database is kept between them, so order matters: packagings works on
// the product that insertThenListKeepsTexts created, and parameterKinds must stay last. The two
// call texts here serve only parameterKinds, which installs recorders for them.
const QString TxtInserir = QStringLiteral(
    "Call SP_InserirProduto (:Descricao,:ValorCusto,:Margem,:Situacao, "
    ":caminhoImagem,:Quantidade,:CodigoBarras, "
    ":DataUltCompra,:unidade,:CodFornec, :Prateleira,:Maximo,:Minimo,:ipi, "
    ":icm,:ncm,:peso,:csosn,:cfop,:ICMSCST,"
    ":ICMSPICMS, :ICMSVICMS,:IPICST,:IPIVBC,:IPIVIPI,:PISCST,:PISVBC, :PISPPIS,:PISVPIS,:COFINSCST, "
    ":COFINSVBC,"
    ":COFINSPCOFINS,:COFINSVCOFINS,:CEST,:DataCadastro, "
    ":Categoria,:CST,:AliquotaIcms,:AliquotaIPI,:AliquotaPIS, "
    ":AliquotaCOFINS, :DataAtualizacao,:Frete,:Seguro,:OutraDesp,:RedBcIcms,:BcIcms,:ImpFederal,:DespExtra,"
    ":CustoFinal,:CodEmpresa,:CnpjEmp) ");
// Not the insert list plus a key: the order differs too, with CodigoBarras and Quantidade right
// after Descricao, where the insert has ValorCusto and Margem. Only this text carries :Codigo,
// which the last check of parameterKinds relies on.
const QString TxtAlterar = QStringLiteral(
    "Call SP_AlterarProduto "
    "(:Descricao,:CodigoBarras,:Quantidade,:DataUltCompra,:unidade,:ValorCusto,:Margem,"
    ":CodFornec,:Prateleira,:Maximo,:Minimo,:ipi, "
    ":icm,:ncm,:peso,:csosn,:cfop,:ICMSCST,:ICMSPICMS,:ICMSVICMS,"
    ":IPICST,:IPIVBC,:IPIVIPI,:PISCST,:PISVBC,:PISPPIS,:PISVPIS,:COFINSCST, :COFINSVBC,:COFINSPCOFINS,"
    ":COFINSVCOFINS,:CEST,:Situacao,:caminhoImagem,:DataCadastro,:Categoria,:CST,:AliquotaIcms,:AliquotaIPI,"
    ":AliquotaPIS,:AliquotaCOFINS, :DataAtualizacao,:Codigo,:Frete,:Seguro,:OutraDesp,:RedBcIcms,:BcIcms,"
    ":ImpFederal,:DespExtra,:CustoFinal,:CodEmpresa,:CnpjEmp) ");

// A product as the product screen fills it.
void Preencher(TProdutoModel &m, const QString &descricao) {
    m.Descricao = descricao;
    m.Situacao = QStringLiteral("A");
    // Five decimals on purpose: a value sent as money is rounded to 12.3457, while one sent as
    // floating point keeps 12.34567, so the two kinds can be told apart.
    m.Custo = 12.34567;
    m.Margem = 30;
    m.CodFornec = 1;
    // Money with fewer than four decimals shows its kind by the trailing zeros: "1.5000" as money,
    // "1.5" as floating point.
    m.ipi = TMoeda::FromDouble(1.5);
    m.Frete = TMoeda::FromDouble(2.25);
    m.CustoFinal = TMoeda::FromDouble(16.0957);
    // DataUltCompra is left unset beside these dates; the tests depend on that to see NULL stored
    // and sent.
    m.DataCadastro = DataHora::Encode(2026, 12, 1);
    m.DataAtualizacao = DataHora::Encode(2026, 12, 15);
}

// QVariant::toInt turns NULL into 0, so a MAX over no rows reads as 0 and not as an error.
int Escalari(TConexao &c, const QString &sql) {
    return Escalar(c, sql).toInt();
}
} // namespace

class TstProdutoDados : public QObject {
    Q_OBJECT
    const QString Banco = QStringLiteral("vareko_t_produto");
    // Opened in initTestCase and kept for the whole run; the helpers below query through it, so
    // expected values do not come from the controller under test.
    TConexao Admin;
    std::unique_ptr<TDmTeste> Dm;

    // Takes the highest code of company 1 as the newest product, which holds while codes grow with
    // each insert.
    int UltimoProduto() {
        return Escalari(Admin, QStringLiteral("SELECT MAX(Codigo) FROM Produto WHERE CodEmpresa = 1"));
    }
    // Looks in ProdutoEmbalagem, not Produto, so the barcode of a box also leads to its product.
    int ProdutoDoCodBarras(const QString &barras) {
        return Escalari(
            Admin, QStringLiteral(
                       "SELECT Produto FROM ProdutoEmbalagem WHERE CodEmpresa = 1 AND CodigoBarras = '%1'")
                       .arg(barras));
    }
    // Reads the stored quantity afresh on each call, so calling it before and after a movement
    // gives the change.
    int Estoque(int produto) {
        return Escalari(Admin,
                        QStringLiteral("SELECT Quantidade FROM Produto WHERE Codigo = %1").arg(produto));
    }

private slots:
    // Ambiente and Abrir return an error text, empty on success. Qt Test skips the test functions
    // if a check fails here. The data module is created last because it needs the database that
    // Abrir prepares.
    void initTestCase() {
        QVERIFY2(Ambiente().isEmpty(), qPrintable(Ambiente()));
        TConexao programa;
        const QString erro = Abrir(Banco, programa, Admin);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        Dm = CriarDM(Banco);
    }

    // The list comes whole, the product this connection registered last first; texts arrive unchanged.
    void insertThenListKeepsTexts() {
        TGravadorMensagens g;
        // 27 characters of accents, an apostrophe and double quotes, then 80 X's: 107 in all.
        // Wrong quoting, a wrong character set or a cut at 100 would each break the comparison
        // below.
        const QString descricao =
            QStringLiteral("CAFÉ D'OURO \"ESPECIAL\" ÇÃO ") + QString(80, QLatin1Char('X'));
        TProdutoController c;
        Preencher(c.ProdutoModel(), descricao);
        QVERIFY(c.Inserir());
        // A fresh controller does the listing, so nothing left in the inserting model can reach
        // the result.
        TProdutoController lista;
        QVERIFY(lista.Consulta());
        // RecNo counts from zero: the cursor is on the first row, and the field reads below refer
        // to that row.
        QCOMPARE(DM->CdsProduto.RecNo(), 0);
        QCOMPARE(DM->CdsProduto.FieldByName(QStringLiteral("Descricao")).AsString(), descricao);
        QCOMPARE(DM->CdsProduto.FieldByName(QStringLiteral("Codigo")).AsInteger(), UltimoProduto());
        // 12.34567 went in; the insert sends money with four decimals, so 12.3457 comes back.
        QCOMPARE(DM->CdsProduto.FieldByName(QStringLiteral("Custo")).AsCurrency(),
                 TMoeda::FromDouble(12.3457));
        QVERIFY(DM->CdsProduto.FieldByName(QStringLiteral("DataUltCompra")).IsNull());
        for (const char *coluna :
             {"PrecoVenda", "CustoFinal", "Frete", "caminhoImagem", "RedBcIcms", "ImpFederal"})
            QVERIFY2(DM->CdsProduto.TemCampo(QString::fromLatin1(coluna)), coluna);
        QVERIFY(g->Vistas.isEmpty());
    }

    // Alterar's failure shows "Erro." once; Inserir's failure shows nothing. Both give false.
    void failuresAndTheirMessages() {
        TGravadorMensagens g;
        TProdutoController alterar;
        Preencher(alterar.ProdutoModel(), QStringLiteral("NÃO EXISTE"));
        // A code that no product has, so the update finds nothing to change.
        alterar.ProdutoModel().Codigo = 999999;
        QVERIFY(!alterar.Alterar());
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Erro.")});
        QCOMPARE(g->Vistas[0].Titulo, QStringLiteral("Vareko"));
        QCOMPARE(g->Vistas[0].Icone, TIcone::Aviso);

        TProdutoController inserir;
        Preencher(inserir.ProdutoModel(), QString()); // no description: refused by the database
        QVERIFY(!inserir.Inserir());
        // Still the single message from Alterar above, which proves that Inserir added none.
        QCOMPARE(g->Vistas.size(), 1);
    }

    void packagings() {
        TGravadorMensagens g;
        const int produto = UltimoProduto();
        auto inserir = [&](const QString &barras, int fator, double desconto) {
            TProdutoController c;
            // CodEmbalagem holds the product's code when a packaging is inserted; for the update
            // and delete below it holds the packaging's own id_embalagem.
            c.ProdutoModel().CodEmbalagem = produto;
            c.ProdutoModel().Embalagem = QStringLiteral("CX");
            c.ProdutoModel().Fator = fator;
            c.ProdutoModel().CodigoBarras = barras;
            c.ProdutoModel().Desconto = TMoeda::FromDouble(desconto);
            return c.InserirEmbalagem();
        };
        QVERIFY(inserir(QStringLiteral("7899990000017"), 12, 5.5));
        QVERIFY(g->Vistas.isEmpty());
        // A barcode already in use: the database's message behind the model's prefix.
        QVERIFY(!inserir(QStringLiteral("7891000100011"), 1, 0));
        QCOMPARE(g->Textos(),
                 QStringList{QStringLiteral("Erro da Stored Procedure: Código de barras já cadastrado.")});
        QCOMPARE(g->Vistas[0].Icone, TIcone::Nenhum);
        QCOMPARE(g->Vistas[0].Titulo, QStringLiteral("Vareko"));

        TProdutoController consulta;
        consulta.ProdutoModel().Codigo = produto;
        QVERIFY(consulta.ConsultarEmbalagem());
        // One row only: the refused duplicate left nothing behind.
        QCOMPARE(DM->CdsEmbalagem.RecordCount(), 1);
        QCOMPARE(DM->CdsEmbalagem.FieldByName(QStringLiteral("Desconto")).AsCurrency(),
                 TMoeda::FromDouble(5.5));
        // Read while the cursor is on the new row; the update and the delete both need this key.
        const int id =
            static_cast<int>(DM->CdsEmbalagem.FieldByName(QStringLiteral("id_embalagem")).AsInteger());

        TProdutoController alterar;
        alterar.ProdutoModel().CodEmbalagem = id;
        alterar.ProdutoModel().Embalagem = QStringLiteral("PCT");
        alterar.ProdutoModel().Fator = 6;
        alterar.ProdutoModel().CodigoBarras = QStringLiteral("7899990000024");
        QVERIFY(alterar.AlterarEmbalagem());
        // The dataset still holds the earlier load, with Fator 12, until it is queried again.
        QVERIFY(consulta.ConsultarEmbalagem());
        QCOMPARE(DM->CdsEmbalagem.FieldByName(QStringLiteral("Fator")).AsInteger(), 6);

        TProdutoController deletar;
        deletar.ProdutoModel().CodEmbalagem = id;
        QVERIFY(deletar.DeletarEmbalagem());
        QVERIFY(!deletar.DeletarEmbalagem()); // already gone
        QVERIFY(consulta.ConsultarEmbalagem());
        QVERIFY(DM->CdsEmbalagem.IsEmpty());
        // An empty result must still define its columns, so code that looks fields up by name
        // keeps working.
        QVERIFY(DM->CdsEmbalagem.TemCampo(QStringLiteral("CodigoBarras")));
        // The only message is the duplicate barcode's; the second delete failed silently.
        QCOMPARE(g->Vistas.size(), 1);
    }

    // An entry of one box of 12 adds 12 units; a return to the supplier removes them.
    void stockMovements() {
        const int produto = ProdutoDoCodBarras(QStringLiteral("7891000200025"));
        const int antes = Estoque(produto);
        // Makes one movement with a new controller each time, so no model field carries over.
        // CodEmbalagem takes the product's code and must agree with the barcode, as the refused
        // call below shows.
        auto mover = [&](const QString &tipo, int quantidade, int emb) {
            TProdutoController c;
            TProdutoModel &m = c.ProdutoModel();
            m.CodigoBarras = QStringLiteral("7891000200025");
            m.Quantidade = quantidade;
            m.NF = 123;
            m.TipoMovimento = tipo;
            m.Motivo = QStringLiteral("AVARIA D'ÁGUA");
            m.Usuario = QStringLiteral("gerente");
            m.CodEmbalagem = emb;
            return c.Kardex();
        };
        QVERIFY(mover(QStringLiteral("E"), 12, produto));
        QCOMPARE(Estoque(produto), antes + 12);
        // The type decides the sign, the quantity stays positive: +12 and then -5 leaves the stock
        // 7 above the start.
        QVERIFY(mover(QStringLiteral("DC"), 5, produto));
        QCOMPARE(Estoque(produto), antes + 7);
        QCOMPARE(Escalar(Admin, QStringLiteral("SELECT Motivo FROM Kardex ORDER BY Codigo DESC LIMIT 1"))
                     .toString(),
                 QStringLiteral("AVARIA D'ÁGUA"));
        QVERIFY(!mover(QStringLiteral("E"), 1, produto + 1)); // another product's key
        QVERIFY(!mover(QStringLiteral("X"), 1, produto));
        // Neither refused movement touched the stock.
        QCOMPARE(Estoque(produto), antes + 7);
    }

    // Follows a count from start to end: resolve the barcode, store the reading, see it in the
    // list, clear it. The lookup answers through the model, with the product's code in
    // RetornoContagem and the units one scan stands for in QuantContagem.
    void stockCount() {
        TProdutoController pesquisa;
        pesquisa.ProdutoModel().CodigoBarras = QStringLiteral("NAO-EXISTE");
        QVERIFY(!pesquisa.PesquisaProdutoContagem());
        // A failed lookup leaves both results at 0, so no product and no units can be taken from
        // it.
        QCOMPARE(pesquisa.ProdutoModel().RetornoContagem, 0);
        QCOMPARE(pesquisa.ProdutoModel().QuantContagem, 0);

        TProdutoController caixa;
        caixa.ProdutoModel().CodigoBarras = QStringLiteral("7891000200032"); // a box of 12
        QVERIFY(caixa.PesquisaProdutoContagem());
        const int produto = caixa.ProdutoModel().RetornoContagem;
        QCOMPARE(produto, ProdutoDoCodBarras(QStringLiteral("7891000200032")));
        QCOMPARE(caixa.ProdutoModel().QuantContagem, 12);

        TProdutoController registrar;
        registrar.ProdutoModel().Contagem = 12;
        // The caller works out the difference as counted minus book: with 20 in stock, a count of
        // 12 gives -8.
        registrar.ProdutoModel().Diferenca = 12 - Estoque(produto);
        registrar.ProdutoModel().CodigoBarras = QStringLiteral("7891000200032");
        registrar.ProdutoModel().CodEmbalagem = produto;
        QVERIFY(registrar.ContagemEstoque());

        TProdutoController lista;
        QVERIFY(lista.EstoqueAtual());
        // Locate also moves the cursor to the row it finds, and the field checks that follow read
        // that row.
        QVERIFY(
            DM->CdsContagemEstoque.Locate(QStringLiteral("Descricao"), QStringLiteral("ACUCAR REFINADO")));
        QCOMPARE(DM->CdsContagemEstoque.FieldByName(QStringLiteral("Codigo")).AsInteger(), produto);
        QCOMPARE(DM->CdsContagemEstoque.FieldByName(QStringLiteral("Contagem")).AsInteger(), 12);
        for (const char *coluna : {"EstoqueAtual", "Diferenca", "ValorUnit", "SaldoEstoque"})
            QVERIFY2(DM->CdsContagemEstoque.TemCampo(QString::fromLatin1(coluna)), coluna);

        // Clearing removes the readings but not the product's row: after the reload it is still
        // found, with Contagem 0.
        QVERIFY(lista.LimparContagem());
        QVERIFY(lista.EstoqueAtual());
        QVERIFY(
            DM->CdsContagemEstoque.Locate(QStringLiteral("Descricao"), QStringLiteral("ACUCAR REFINADO")));
        QCOMPARE(DM->CdsContagemEstoque.FieldByName(QStringLiteral("Contagem")).AsInteger(), 0);
    }

    void tillListAndAbcCurve() {
        TProdutoController c;
        QVERIFY(c.ConsultarEmbPdv());
        QVERIFY(DM->CdsConsultaEmbPdv.RecordCount() > 10);
        for (const char *coluna : {"Codigo", "CodigoBarras", "Descricao", "Embalagem", "Valor"})
            QVERIFY2(DM->CdsConsultaEmbPdv.TemCampo(QString::fromLatin1(coluna)), coluna);
        // A century-wide period, so the result does not depend on the day the test runs.
        c.ProdutoModel().Dataini = DataHora::Encode(2000, 1, 1);
        c.ProdutoModel().Datafim = DataHora::Encode(2100, 1, 1);
        QVERIFY(c.RelCurvaABC());
        QVERIFY(DM->CdsRelCurvaABC.TemCampo(QStringLiteral("Classe")));
    }

    // What reaches the procedures, seen by recording procedures installed in place of the real ones.
    // (Last: the recording procedures replace the real ones in this database.)
    void parameterKinds() {
        Captura::Instalar(Admin, TxtInserir);
        Captura::Instalar(Admin, TxtAlterar);
        for (const bool inserir : {true, false}) {
            // Without this the second pass could read values recorded by the first.
            Captura::Limpar(Admin);
            TProdutoController c;
            Preencher(c.ProdutoModel(), QStringLiteral("X"));
            // Set in both passes, though only the update sends it; the last check of the loop
            // confirms that.
            c.ProdutoModel().Codigo = 7;
            QVERIFY(inserir ? c.Inserir() : c.Alterar());
            const auto v = Captura::Valores(Admin);
            QCOMPARE(v.value(QStringLiteral("ValorCusto")).toString(),
                     inserir ? QStringLiteral("12.3457") : QStringLiteral("12.34567"));
            QCOMPARE(v.value(QStringLiteral("ipi")).toString(),
                     inserir ? QStringLiteral("1.5000") : QStringLiteral("1.5"));
            // Unlike ValorCusto and ipi, Frete goes as money in both calls.
            QCOMPARE(v.value(QStringLiteral("Frete")).toString(), QStringLiteral("2.2500"));
            QVERIFY(!v.value(QStringLiteral("DataUltCompra")).isValid()); // no date: NULL
            // Only the date is compared, since the recorded text may go on with a time.
            QVERIFY(
                v.value(QStringLiteral("DataCadastro")).toString().startsWith(QStringLiteral("2026-12-01")));
            QVERIFY(v.value(QStringLiteral("DataAtualizacao"))
                        .toString()
                        .startsWith(QStringLiteral("2026-12-15")));
            // Preencher sets neither the company nor its CNPJ, so both values are added on the way
            // to the procedure.
            QCOMPARE(v.value(QStringLiteral("CodEmpresa")).toString(), QStringLiteral("1"));
            QCOMPARE(v.value(QStringLiteral("CnpjEmp")).toString(), QString::fromLatin1(Cnpj1));
            QCOMPARE(v.value(QStringLiteral("CodigoBarras")).toString(), QString());
            // An amount never filled in is sent as zero money, not as NULL like the missing date.
            QCOMPARE(v.value(QStringLiteral("BcIcms")).toString(), QStringLiteral("0.0000"));
            QCOMPARE(v.contains(QStringLiteral("Codigo")), !inserir);
        }
    }
};

QTEST_GUILESS_MAIN(TstProdutoDados)
#include "tst_produto_dados.moc"
