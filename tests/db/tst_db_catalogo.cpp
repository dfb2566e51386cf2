// Catalogue and stock procedures against the real server: barcode prices, inactive products,
// the sale write-off, stock movements, the stock count, the ABC curve and text parameters.
#include "DbFixture.h"
#include "UDataHora.h"

#include <QTest>
#include <initializer_list>
#include <memory>
#include <utility>

using namespace DbFixture;

namespace {
// CALL passes arguments by position, so the order of the markers must match the procedure's
// parameter list, while InserirProduto binds by name and may do it in any order. A marker added
// here needs a value there, either through one of the name lists below or on its own.
const QString TxtInserirProduto = QStringLiteral(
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
// The same fields as the insert but in another order, plus :Codigo, which tells which product to
// change. The two texts can't be swapped or merged, since the server sees positions and not names.
const QString TxtAlterarProduto = QStringLiteral(
    "Call SP_AlterarProduto "
    "(:Descricao,:CodigoBarras,:Quantidade,:DataUltCompra,:unidade,:ValorCusto,:Margem,"
    ":CodFornec,:Prateleira,:Maximo,:Minimo,:ipi, "
    ":icm,:ncm,:peso,:csosn,:cfop,:ICMSCST,:ICMSPICMS,:ICMSVICMS,"
    ":IPICST,:IPIVBC,:IPIVIPI,:PISCST,:PISVBC,:PISPPIS,:PISVPIS,:COFINSCST, :COFINSVBC,:COFINSPCOFINS,"
    ":COFINSVCOFINS,:CEST,:Situacao,:caminhoImagem,:DataCadastro,:Categoria,:CST,:AliquotaIcms,:AliquotaIPI,"
    ":AliquotaPIS,:AliquotaCOFINS, :DataAtualizacao,:Codigo,:Frete,:Seguro,:OutraDesp,:RedBcIcms,:BcIcms,"
    ":ImpFederal,:DespExtra,:CustoFinal,:CodEmpresa,:CnpjEmp) ");
// :Fator is the number of units in one packaging and :Desconto a percentage off the product's unit
// price, as the barcode price test shows: factor 12 and discount 10.
const QString TxtInserirEmbalagem =
    QStringLiteral("Call SP_InserirProdutoEmbalagem "
                   "(:Codigo,:Embalagem,:Fator,:CodigoBarras,:CodEmpresa,:CnpjEmp,:Desconto) ");
// The marker is spelled Codbarras here and CodBarras in the stock count calls. Code that binds it
// has to use the spelling of its own text.
const QString TxtConsultaProdutoVenda =
    QStringLiteral("Call SP_ConsultaProdutoVenda (:Codbarras, :CodEmpresa,:CodCnpj)");
const QString TxtBaixaEstoque = QStringLiteral("Call sp_BaixaEstoque (:Codigo,:CodEmpresa,:CodCnpj)");
// In these tests :CodPro carries the barcode that was read and :Emb the product's code, the
// reverse of what the names suggest. See Kardex, which fills them.
const QString TxtKardex = QStringLiteral(
    "Call Sp_MovimentoKardex (:CodPro,:Quantidade,:NF,:Tipo,:Motivo,:Usuario,:CodEmpresa,:CodCnpj,:Emb)");
const QString TxtEstoqueAtual = QStringLiteral("Call SP_EstoqueAtual (:CodEmpresa,:CodCnpj)");
// :CodEmb receives the product's code in these tests, and :Contagem a number of units, already
// multiplied by the packaging's factor.
const QString TxtInserirContagem =
    QStringLiteral("Call SP_InserirContagem (:Contagem,:Diferenca,:CodBarras,:CodEmpresa,:CodCnpj,:CodEmb)");
const QString TxtPesquisaContagem =
    QStringLiteral("Call SP_PesquisaProdutoContagem (:CodBarras,:CodEmpresa,:CodCnpj)");
const QString TxtLimparContagem = QStringLiteral("Call Sp_LimparContagem (:CodEmpresa,:CodCnpj)");
const QString TxtEmbPdv = QStringLiteral("Call SP_ConsultarEmbPdv (:CodEmpresa,:CodCnpj)");
const QString TxtCurvaABC = QStringLiteral("Call Sp_RelCurvaABC (:CodEmpresa,:CodCnpj,:Dtaini,:Dtafim)");
// The last marker is split over two literals. The compiler joins them back to ":CodEmpresa", so
// the search for that name in Empresa still finds it.
const QString TxtInserirFornecedor =
    QStringLiteral("Call SP_InserirFornecedor "
                   "(:Razao,:Cnpj,:InscricaoEstadual,:Telefone,:Email,:Endereco,:Numero,:Complemento,"
                   ":Bairro,:Cidade,:Estado,:Cep,:Pais,:RegimeTributario,:DataCadastro,:NomeFantazia,:"
                   "CodEmpresa,:CodCnpj) ");
const QString TxtConsultaFornecedores = QStringLiteral("Call SP_ConsultaFornecedores (:CodEmpresa,:CodCnpj)");
const QString TxtConsultarProduto = QStringLiteral("Call SP_ConsultarProduto (:CodEmpresa,:CodCnpj)");
// The product list is paged from a product code, with :Texto for the search by prefix. The tests
// use :Modo 3 for that search, 4 for the last page and 5 for the page before a row.
const QString TxtProdutoPagina =
    QStringLiteral("Call SP_ConsultarProdutoPagina (:CodEmpresa,:CodCnpj,:Modo,:Codigo,:Texto,:Limite)");
// The till's list can hold several rows of one product, so its position is given by description,
// factor and barcode together, the same three columns the list is sorted by.
const QString TxtEmbPdvPagina = QStringLiteral(
    "Call SP_ConsultarEmbPdvPagina (:CodEmpresa,:CodCnpj,:Modo,:Descricao,:Fator,:CodigoBarras,:Limite)");

// These name lists group the product parameters by the type they are bound with. Insert and update
// both send the texts empty, so a new text parameter added to both calls needs just an entry here.
const QStringList TextosProduto = {QStringLiteral("caminhoImagem"),
                                   QStringLiteral("unidade"),
                                   QStringLiteral("ncm"),
                                   QStringLiteral("csosn"),
                                   QStringLiteral("CEST"),
                                   QStringLiteral("Categoria"),
                                   QStringLiteral("CST")};
// Sent as 0 by both calls. Quantidade is in the list too, and InserirProduto overwrites it
// afterwards with the opening stock, while AlterarProduto leaves the 0 in place.
const QStringList InteirosProduto = {QStringLiteral("Quantidade"), QStringLiteral("Prateleira"),
                                     QStringLiteral("Maximo"), QStringLiteral("Minimo"),
                                     QStringLiteral("cfop")};
// Currency in the insert, float in the update.
const QStringList ValoresFiscais = {
    QStringLiteral("ipi"),           QStringLiteral("icm"),           QStringLiteral("peso"),
    QStringLiteral("ICMSCST"),       QStringLiteral("ICMSPICMS"),     QStringLiteral("ICMSVICMS"),
    QStringLiteral("IPICST"),        QStringLiteral("IPIVBC"),        QStringLiteral("IPIVIPI"),
    QStringLiteral("PISCST"),        QStringLiteral("PISVBC"),        QStringLiteral("PISPPIS"),
    QStringLiteral("PISVPIS"),       QStringLiteral("COFINSCST"),     QStringLiteral("COFINSVBC"),
    QStringLiteral("COFINSPCOFINS"), QStringLiteral("COFINSVCOFINS"), QStringLiteral("AliquotaIcms"),
    QStringLiteral("AliquotaIPI"),   QStringLiteral("AliquotaPIS"),   QStringLiteral("AliquotaCOFINS")};
// Unlike the tax values above, these are bound as currency in the insert and in the update alike,
// which is why they have a list of their own.
const QStringList CustosMoeda = {QStringLiteral("Frete"),     QStringLiteral("Seguro"),
                                 QStringLiteral("OutraDesp"), QStringLiteral("RedBcIcms"),
                                 QStringLiteral("BcIcms"),    QStringLiteral("ImpFederal"),
                                 QStringLiteral("DespExtra"), QStringLiteral("CustoFinal")};

// The company stamp, under whichever names the call text uses.
void Empresa(TQuery &q) {
    // The marker is looked for before it is bound, so a text without it can go through the same
    // helper.
    if (q.SQL().contains(QStringLiteral(":CodEmpresa")))
        q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(Empresa1);
    // The product and packaging inserts and the product update say CnpjEmp, the other calls above
    // say CodCnpj. The colon is part of the search so that a marker is matched and not some other
    // text containing the name.
    for (const QString &n : {QStringLiteral("CodCnpj"), QStringLiteral("CnpjEmp")})
        if (q.SQL().contains(QLatin1Char(':') + n)) q.ParamByName(n).SetAsString(QString::fromLatin1(Cnpj1));
}

// The row whose integer column equals `valor` exactly, -1 when none.
int LinhaDe(const TMemTable &t, const QString &coluna, qint64 valor) {
    // A plain scan that stops at the first match. Callers must test for -1 before they use the
    // result as a row index, and inactiveProductIsNotResolved relies on -1 to show that a product
    // is not listed.
    for (int i = 0; i < t.RecordCount(); ++i)
        if (t.Campo(i, coluna).AsInteger() == valor) return i;
    return -1;
}

// A product as the product screen sends it: every value zero or empty but these.
struct TProdutoTeste {
    // Tests fill this struct with brace lists in declaration order: description, barcode, cost,
    // margin, stock, situation. Swapping two fields of the same type, such as Custo and Margem,
    // would still compile and quietly change the test data.
    QString Descricao;
    QString CodigoBarras;
    double Custo = 0;
    double Margem = 0;
    int Estoque = 0;
    QString Situacao = QStringLiteral("A");
};
} // namespace

// Qt Test runs the private slots in the order they are declared, and all of them work on one
// database. Rows made by one test stay for the next: stockMovementRefusals needs the packaging
// that stockMovementSigns registers, so moving or removing a test can break another. A slot named
// with _data supplies the rows for the test of the same name.
class TstDbCatalogo : public QObject {
    Q_OBJECT
    const QString Banco = QStringLiteral("vareko_t_catalogo");
    // Conn runs the calls under test as the program does. Adm is the administrator's connection,
    // used to prepare rows and to read tables directly, so that a check does not depend on the
    // procedure it is checking.
    std::unique_ptr<TConexao> Conn, Adm;

    // The company values are bound first and the caller's after them, so a caller could still
    // replace the company for one call.
    void Exec(const QString &texto, const Gateway::TParametrizar &parametros) {
        Gateway::Executar(*Conn, texto, [&](TQuery &q) {
            Empresa(q);
            // The callback may be null, as it is when the stock count is cleared, because that
            // call has no parameters beyond the company's.
            if (parametros) parametros(q);
        });
    }
    // Turns a database error into false, so that a test can assert that the server refuses a call.
    // Other kinds of exception pass through and fail the test, which keeps a mistake in the test
    // from looking like a refusal.
    bool TentarExec(const QString &texto, const Gateway::TParametrizar &parametros) {
        try {
            Exec(texto, parametros);
            return true;
        } catch (const EBancoDados &) {
            return false;
        }
    }
    // Returns the result as an in-memory table owned by the caller. In calls such as
    // LinhaDe(*Abrir(...)) the temporary table lives until the end of the full expression, so it
    // may be read there but no reference to it may be kept.
    std::unique_ptr<TMemTable> Abrir(const QString &texto,
                                     const Gateway::TParametrizar &parametros = nullptr) {
        auto t = std::make_unique<TMemTable>();
        Gateway::AbrirEm(*Conn, *t, texto, [&](TQuery &q) {
            Empresa(q);
            if (parametros) parametros(q);
        });
        return t;
    }
    // Gives the single value of a query run on the administrator's connection. The caller converts
    // it, and several queries cast to DOUBLE or SIGNED first to get a plain number.
    QVariant Admin(const QString &sql) { return Escalar(*Adm, sql); }
    // Reads the book stock from the product's own row and not from the ledger, which lets
    // stockMovementSigns compare the two.
    int Estoque(int produto) {
        return Admin(QStringLiteral("SELECT Quantidade FROM Produto WHERE Codigo = %1").arg(produto)).toInt();
    }

    // Registers the product through the procedure and returns its code. Parameters are blanked in
    // groups first and the ones that matter are set afterwards, and that order has to stay.
    int InserirProduto(const TProdutoTeste &p) {
        Exec(TxtInserirProduto, [&](TQuery &q) {
            for (const QString &n : TextosProduto)
                q.ParamByName(n).SetAsString(QString());
            for (const QString &n : InteirosProduto)
                q.ParamByName(n).SetAsInteger(0);
            for (const QString &n : ValoresFiscais)
                q.ParamByName(n).SetAsCurrency(0);
            for (const QString &n : CustosMoeda)
                q.ParamByName(n).SetAsCurrency(0);
            q.ParamByName(QStringLiteral("Descricao")).SetAsString(p.Descricao);
            q.ParamByName(QStringLiteral("CodigoBarras")).SetAsString(p.CodigoBarras);
            q.ParamByName(QStringLiteral("ValorCusto")).SetAsCurrency(p.Custo);
            q.ParamByName(QStringLiteral("Margem")).SetAsCurrency(p.Margem);
            q.ParamByName(QStringLiteral("Situacao")).SetAsString(p.Situacao);
            // Replaces the 0 given to Quantidade by the loop over InteirosProduto. If it came
            // before that loop, each product would start without stock.
            q.ParamByName(QStringLiteral("Quantidade")).SetAsInteger(p.Estoque);
            q.ParamByName(QStringLiteral("CodFornec")).SetAsInteger(0);
            // Both dates are cleared instead of being given a made-up value. DataAtualizacao is
            // the one date that is sent.
            q.ParamByName(QStringLiteral("DataUltCompra")).Clear();
            q.ParamByName(QStringLiteral("DataCadastro")).Clear();
            q.ParamByName(QStringLiteral("DataAtualizacao")).SetAsDateTime(DataHora::Agora());
        });
        // The code is taken as the highest one of company 1, read right after the insert. This
        // holds as long as no other connection adds a product in between, which the tests ensure
        // by running one step at a time.
        return Admin(QStringLiteral("SELECT MAX(Codigo) FROM Produto WHERE CodEmpresa = 1")).toInt();
    }
    // Sends the update as the product screen does. Tax values, cost and margin go as float here,
    // where the insert sends currency, so both ways of binding are exercised.
    void AlterarProduto(int codigo, const TProdutoTeste &p) {
        Exec(TxtAlterarProduto, [&](TQuery &q) {
            for (const QString &n : TextosProduto)
                q.ParamByName(n).SetAsString(QString());
            for (const QString &n : InteirosProduto)
                q.ParamByName(n).SetAsInteger(0);
            for (const QString &n : ValoresFiscais)
                q.ParamByName(n).SetAsFloat(0);
            for (const QString &n : CustosMoeda)
                q.ParamByName(n).SetAsCurrency(0);
            q.ParamByName(QStringLiteral("Descricao")).SetAsString(p.Descricao);
            // The barcode goes empty whatever p.CodigoBarras holds, and p.Estoque is not sent
            // either, since Quantidade stays at the 0 of the loop above. A test that needs to
            // change those two has to do it another way.
            q.ParamByName(QStringLiteral("CodigoBarras")).SetAsString(QString());
            q.ParamByName(QStringLiteral("ValorCusto")).SetAsFloat(p.Custo);
            q.ParamByName(QStringLiteral("Margem")).SetAsFloat(p.Margem);
            q.ParamByName(QStringLiteral("Situacao")).SetAsString(p.Situacao);
            q.ParamByName(QStringLiteral("CodFornec")).SetAsInteger(0);
            q.ParamByName(QStringLiteral("DataUltCompra")).Clear();
            q.ParamByName(QStringLiteral("DataCadastro")).Clear();
            q.ParamByName(QStringLiteral("DataAtualizacao")).SetAsDateTime(DataHora::Agora());
            q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(codigo);
        });
    }
    // Gives a product a barcode for a packaging of `fator` units. With unit price 15.00, factor 12
    // and discount 10, the packaging sells at 13.50 a unit.
    void InserirEmbalagem(int produto, const QString &unidade, int fator, const QString &barras,
                          double desconto) {
        Exec(TxtInserirEmbalagem, [&](TQuery &q) {
            q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(produto);
            q.ParamByName(QStringLiteral("Embalagem")).SetAsString(unidade);
            q.ParamByName(QStringLiteral("Fator")).SetAsInteger(fator);
            q.ParamByName(QStringLiteral("CodigoBarras")).SetAsString(barras);
            q.ParamByName(QStringLiteral("Desconto")).SetAsCurrency(desconto);
        });
    }
    std::unique_ptr<TMemTable> ConsultaProdutoVenda(const QString &barras) {
        return Abrir(TxtConsultaProdutoVenda,
                     [&](TQuery &q) { q.ParamByName(QStringLiteral("Codbarras")).SetAsString(barras); });
    }
    // Moves stock by barcode and returns false when the server refuses. `quantidade` is in units
    // and is not multiplied by the packaging's factor: 48 on the barcode of a box of 24 moves 48
    // units, which is two boxes.
    bool Kardex(const QString &barras, int quantidade, const QString &tipo, int emb) {
        return TentarExec(TxtKardex, [&](TQuery &q) {
            q.ParamByName(QStringLiteral("CodPro")).SetAsString(barras);
            q.ParamByName(QStringLiteral("Quantidade")).SetAsInteger(quantidade);
            q.ParamByName(QStringLiteral("NF")).SetAsInteger(4711);
            q.ParamByName(QStringLiteral("Tipo")).SetAsString(tipo);
            q.ParamByName(QStringLiteral("Motivo")).SetAsString(QStringLiteral("teste"));
            q.ParamByName(QStringLiteral("Usuario")).SetAsString(QStringLiteral("gerente"));
            q.ParamByName(QStringLiteral("Emb")).SetAsInteger(emb);
        });
    }
    // A closed sale paid at `fechamento` (a register shift is made for it), with (product, units) items.
    int VendaFechada(const QString &fechamento, std::initializer_list<std::pair<int, int>> itens) {
        // Written straight into the tables because these tests need sales at chosen past times.
        // The single arg() fills both '%1' markers, so the shift opens and closes at the same
        // moment as the sale.
        Executar(*Adm, QStringLiteral(
                           "INSERT INTO MovimentoCaixa (CodEmpresa, CaixaID, CodFunc, DataHoraMovimento, "
                           "DataFechamento) VALUES (1, 1, 0, '%1', '%1')")
                           .arg(fechamento));
        // LAST_INSERT_ID() belongs to the connection and changes with the next insert, so it is
        // read on Adm, the connection that made the insert, and before the sale is added.
        const int movimento = Admin(QStringLiteral("SELECT LAST_INSERT_ID()")).toInt();
        Executar(*Adm,
                 QStringLiteral(
                     "INSERT INTO PedidoVenda (CodEmpresa, Data, Vendedor, CaixaID, MovimentoID, Estatus, "
                     "DataFechamento) VALUES (1, '%1', 1, 1, %2, 'FECHADO', '%1')")
                     .arg(fechamento)
                     .arg(movimento));
        // Read before the items are inserted, for the same reason as the shift's number. No stock
        // moves here: the sale is stored as closed and its write-off is left to the caller.
        const int venda = Admin(QStringLiteral("SELECT LAST_INSERT_ID()")).toInt();
        int item = 0;
        // Items are numbered from 1 in the order given, and a product may appear more than once.
        // The units go into both Quantidade and QuantTela, because %4 is used twice.
        for (const auto &[produto, unidades] : itens)
            Executar(*Adm,
                     QStringLiteral(
                         "INSERT INTO ItemPedidoVenda (CodEmpresa, CodPedido, CodItem, Produto, Quantidade, "
                         "QuantTela) VALUES (1, %1, %2, %3, %4, %4)")
                         .arg(venda)
                         .arg(++item)
                         .arg(produto)
                         .arg(unidades));
        return venda;
    }
    // The product lookup's list as text, one line a row: as the program gets it, or as it is defined
    // (every packaging of an active product, and every active product's own barcode that no
    // packaging carries, by description).
    static QStringList Linhas(const TMemTable &t) {
        // Columns are picked by name, so the procedure and the defining query may return them in
        // different orders and still give equal lines.
        QStringList linhas;
        for (int i = 0; i < t.RecordCount(); ++i) {
            QStringList c;
            for (const char *n : {"Codigo", "CodigoBarras", "Descricao", "Embalagem", "Fator"})
                c << t.Campo(i, QString::fromLatin1(n)).AsString();
            // Price and discount are written with four decimals, so that 3 and 3.0000 give the
            // same text whatever numeric type the two sources use.
            for (const char *n : {"Valor", "Desconto"})
                c << QString::number(t.Campo(i, QString::fromLatin1(n)).AsFloat(), 'f', 4);
            linhas << c.join(u'|');
        }
        return linhas;
    }
    // The list as the till receives it, read through the program's own connection.
    QStringList ListaPdv() { return Linhas(*Abrir(TxtEmbPdv)); }
    // The expected list, worked out afresh from the product and packaging tables. It has to state
    // the same rule as the server's list, so a change in what the lookup shows must be made here
    // too.
    QStringList ListaPdvDefinida() {
        TMemTable t;
        // The first half prices a packaging from the product's unit price: 15.00 with 10 % off
        // gives 13.5000. The second half adds own barcodes with factor 1 and no discount. Its NOT
        // EXISTS does not look at the product's situation, so a packaging of an inactive product
        // also hides an equal own barcode. The sort order matters, since the lists are compared
        // line by line.
        Gateway::AbrirEm(
            *Adm, t,
            QStringLiteral(
                "SELECT * FROM (SELECT p.Codigo, e.CodigoBarras, p.Descricao, e.Embalagem, "
                "ROUND(p.PrecoVenda * (100 - e.Desconto) / 100, 4) AS Valor, e.Fator, e.Desconto "
                "FROM ProdutoEmbalagem e JOIN Produto p ON p.CodEmpresa = e.CodEmpresa AND p.Codigo = "
                "e.Produto "
                "WHERE e.CodEmpresa = 1 AND p.Situacao = 'A' "
                "UNION ALL SELECT p.Codigo, p.CodigoBarras, p.Descricao, p.unidade, p.PrecoVenda, 1, 0 FROM "
                "Produto p "
                "WHERE p.CodEmpresa = 1 AND p.Situacao = 'A' AND p.CodigoBarras IS NOT NULL AND NOT EXISTS "
                "(SELECT 1 FROM ProdutoEmbalagem e WHERE e.CodEmpresa = 1 AND e.CodigoBarras = "
                "p.CodigoBarras)) x "
                "ORDER BY Descricao, Fator, CodigoBarras"),
            nullptr);
        return Linhas(t);
    }
    // Counts the rows instead of stopping at the first, so a barcode listed twice, once as a
    // packaging and once as the product's own, would be noticed.
    int EmbPdvRows(const QString &barras) {
        auto t = Abrir(TxtEmbPdv);
        int n = 0;
        for (int i = 0; i < t->RecordCount(); ++i)
            if (t->Campo(i, QStringLiteral("CodigoBarras")).AsString() == barras) ++n;
        return n;
    }

private slots:
    // Qt Test calls this before the other tests and runs none of them if it fails, so the rest may
    // take both connections as open.
    void initTestCase() {
        Conn = std::make_unique<TConexao>();
        Adm = std::make_unique<TConexao>();
        // The namespace has to be written out, because inside the class the name Abrir finds the
        // member function that opens a result table.
        const QString erro = DbFixture::Abrir(Banco, *Conn, *Adm);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
    }

    // Cost 10 + 50 % = 15.00 a unit; the box of 12 at 10 % off costs 13.50 a unit, so the till's
    // factor x quantity x Valor prices 2 boxes at 324.00. The product's own barcode is a unit.
    void barcodePricesPackaging_data() {
        // QFETCH looks columns up by name and needs the same type as declared here, so a change to
        // a column must be made in both functions.
        QTest::addColumn<QString>("barras");
        QTest::addColumn<int>("fator");
        QTest::addColumn<double>("valor");
        QTest::newRow("box of 12, 10 % off") << QStringLiteral("7894900011517") << 12 << 13.5;
        QTest::newRow("unit packaging") << QStringLiteral("7894900011500") << 1 << 15.0;
        QTest::newRow("product's own barcode") << QStringLiteral("7894900011524") << 1 << 15.0;
    }
    void barcodePricesPackaging() {
        QFETCH(QString, barras);
        QFETCH(int, fator);
        QFETCH(double, valor);
        // The test function runs once per data row. The static keeps the product's code between
        // runs, so the product and its packagings are registered the first time and not again with
        // the same barcodes.
        static int produto = 0;
        if (!produto) {
            produto = InserirProduto(
                {QStringLiteral("SUCO DE UVA INTEGRAL 1L"), QStringLiteral("7894900011524"), 10, 50});
            InserirEmbalagem(produto, QStringLiteral("UN"), 1, QStringLiteral("7894900011500"), 0);
            InserirEmbalagem(produto, QStringLiteral("CX"), 12, QStringLiteral("7894900011517"), 10);
        }
        auto r = ConsultaProdutoVenda(barras);
        QCOMPARE(r->RecordCount(), 1);
        QCOMPARE(r->FieldByName(QStringLiteral("Codigo")).AsInteger(), produto);
        QCOMPARE(r->FieldByName(QStringLiteral("fator_conversao")).AsInteger(), fator);
        // QCOMPARE on doubles allows a tiny relative difference, so the price does not need an
        // exact binary match.
        QCOMPARE(r->FieldByName(QStringLiteral("Valor")).AsFloat(), valor);
        QCOMPARE(r->FieldByName(QStringLiteral("Descricao")).AsString(),
                 QStringLiteral("SUCO DE UVA INTEGRAL 1L"));
        // Just the presence of the column is checked, as the image path was sent empty.
        QVERIFY(r->TemCampo(QStringLiteral("caminhoImagem")));
        if (fator == 12) QCOMPARE(fator * 2 * r->FieldByName(QStringLiteral("Valor")).AsFloat(), 324.0);
        // The product lookup lists the same price for that barcode, and the count adds the factor.
        QCOMPARE(EmbPdvRows(barras), 1);
        auto c = Abrir(TxtPesquisaContagem,
                       [&](TQuery &q) { q.ParamByName(QStringLiteral("CodBarras")).SetAsString(barras); });
        // The count's lookup must find the same product, and its Quantidade is the units that one
        // reading stands for: 12 for the box, 1 for the two others.
        QCOMPARE(c->FieldByName(QStringLiteral("Codigo")).AsInteger(), produto);
        QCOMPARE(c->FieldByName(QStringLiteral("Quantidade")).AsInteger(), fator);
    }

    // The product screen, after saving a new product, and the packaging screen opened right after it
    // both take the first row of the reloaded product list: that row must be the new product, or the
    // packaging typed next would be booked on another product.
    void newProductIsFirstOfTheList() {
        // This product comes first by description but was registered earlier, so a list sorted by
        // description alone would fail the test.
        InserirProduto({QStringLiteral("AAA PRIMEIRO PELA DESCRICAO"), QString(), 1, 10});
        // The code is read back before the other till's insert below. Read after it, the highest
        // code would be that of the other product.
        const int produto = InserirProduto({QStringLiteral("ZIMBRO EM GRAOS 20G"), QString(), 3, 100});
        // another till registers a product meanwhile
        Executar(*Adm, QStringLiteral(
                           "INSERT INTO Produto (CodEmpresa, Descricao) VALUES (1, 'ZZ OUTRO TERMINAL')"));
        // The other till's product now has the highest code. The first row must still be the
        // product last registered on this connection, so taking the newest product overall would
        // not be enough either.
        auto lista = Abrir(TxtConsultarProduto);
        QCOMPARE(lista->FieldByName(QStringLiteral("Codigo")).AsInteger(), produto);
        // Uses the code of the first row, as the packaging screen does, and not `produto`. The
        // barcode lookup that follows then shows where the packaging ended up: 3.00 plus 100 %
        // gives 6.00.
        InserirEmbalagem(static_cast<int>(lista->FieldByName(QStringLiteral("Codigo")).AsInteger()),
                         QStringLiteral("UN"), 1, QStringLiteral("7899000000401"), 0);
        auto r = ConsultaProdutoVenda(QStringLiteral("7899000000401"));
        QCOMPARE(r->FieldByName(QStringLiteral("Codigo")).AsInteger(), produto);
        QCOMPARE(r->FieldByName(QStringLiteral("Valor")).AsFloat(), 6.0);
    }

    void unknownBarcodeResolvesNothing() {
        // The empty barcode is tried as well because products registered earlier were sent without
        // one, and a blank reading must not pick any of them.
        for (const QString &barras : {QStringLiteral("0000000000000"), QString()})
            QVERIFY(ConsultaProdutoVenda(barras)->IsEmpty());
    }

    // An inactive product is neither sold, looked up, counted nor moved.
    void inactiveProductIsNotResolved() {
        // Cost 2.00 with a margin of 60 % gives a price of 3.20, and the stock opens at 10. Both
        // are checked again after the update.
        const TProdutoTeste p{QStringLiteral("VINAGRE DE ALCOOL 750ML"), QString(), 2, 60, 10};
        const int produto = InserirProduto(p);
        InserirEmbalagem(produto, QStringLiteral("UN"), 1, QStringLiteral("7896000000108"), 0);
        // Shows that the barcode resolves while the product is active. Without this, the empty
        // results below could come from a packaging that was not stored.
        QCOMPARE(ConsultaProdutoVenda(QStringLiteral("7896000000108"))->RecordCount(), 1);

        // A copy that differs in the situation alone, so whatever changes afterwards is due to the
        // product being inactive.
        TProdutoTeste inativo = p;
        inativo.Situacao = QStringLiteral("I");
        AlterarProduto(produto, inativo);
        QVERIFY(ConsultaProdutoVenda(QStringLiteral("7896000000108"))->IsEmpty());
        QCOMPARE(EmbPdvRows(QStringLiteral("7896000000108")), 0);
        QVERIFY(Abrir(TxtPesquisaContagem, [](TQuery &q) {
                    q.ParamByName(QStringLiteral("CodBarras")).SetAsString(QStringLiteral("7896000000108"));
                })->IsEmpty());
        // The current stock list must leave the product out altogether, although it still has 10
        // units.
        QCOMPARE(LinhaDe(*Abrir(TxtEstoqueAtual), QStringLiteral("Codigo"), produto), -1);
        // Kind, quantity, barcode and product code are all valid here, which leaves the product's
        // situation as the reason for the refusal.
        QVERIFY(!Kardex(QStringLiteral("7896000000108"), 1, QStringLiteral("E"), produto));
        // Changing the product keeps its stock (the screen sends 0) and its derived price.
        QCOMPARE(Estoque(produto), 10);
        QCOMPARE(Admin(QStringLiteral("SELECT CAST(PrecoVenda AS DOUBLE) FROM Produto WHERE Codigo = %1")
                           .arg(produto))
                     .toDouble(),
                 3.2);
    }

    void stockMovementSigns_data() {
        QTest::addColumn<QString>("tipo");
        // The sign the movement must have both in the stock and in the ledger. The quantity sent
        // to the procedure is positive for all three kinds.
        QTest::addColumn<int>("sinal");
        QTest::newRow("entry adds") << QStringLiteral("E") << 1;
        QTest::newRow("sale return adds") << QStringLiteral("DV") << 1;
        QTest::newRow("purchase return removes") << QStringLiteral("DC") << -1;
    }
    void stockMovementSigns() {
        QFETCH(QString, tipo);
        QFETCH(int, sinal);
        // The product is shared by the data rows, so its stock carries over: 100 at first, 148
        // after the entry, 196 after the sale return and 148 again after the purchase return.
        static int produto = 0;
        if (!produto) {
            produto = InserirProduto({QStringLiteral("ERVILHA EM CONSERVA 200G"), QString(), 2.5, 40, 100});
            InserirEmbalagem(produto, QStringLiteral("CX"), 24, QStringLiteral("7897000000205"), 0);
        }
        // Read anew on each run because the rows before it have moved the stock. The checks are on
        // the difference, so a row can also be run on its own.
        const int antes = Estoque(produto);
        QVERIFY(Kardex(QStringLiteral("7897000000205"), 48, tipo, produto));
        QCOMPARE(Estoque(produto), antes + sinal * 48);
        // The latest ledger row must hold the signed quantity, -48 for the purchase return, or the
        // sum checked next would not match the stock.
        QCOMPARE(Admin(QStringLiteral(
                           "SELECT Quantidade FROM Kardex WHERE Produto = %1 ORDER BY Codigo DESC LIMIT 1")
                           .arg(produto))
                     .toInt(),
                 sinal * 48);
        // The ledger adds up to the book stock (the opening stock is its first row).
        QCOMPARE(Admin(QStringLiteral("SELECT CAST(SUM(Quantidade) AS SIGNED) FROM Kardex WHERE Produto = %1")
                           .arg(produto))
                     .toInt(),
                 Estoque(produto));
    }

    void stockMovementRefusals_data() {
        // Each row spoils one argument and keeps the others valid, so a refusal points to that
        // argument. The valid barcode is the box registered by stockMovementSigns.
        QTest::addColumn<QString>("barras");
        QTest::addColumn<int>("quantidade");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("outroProduto");
        QTest::newRow("unknown kind") << QStringLiteral("7897000000205") << 1 << QStringLiteral("X") << false;
        QTest::newRow("empty kind") << QStringLiteral("7897000000205") << 1 << QString() << false;
        QTest::newRow("zero quantity")
            << QStringLiteral("7897000000205") << 0 << QStringLiteral("E") << false;
        QTest::newRow("unknown barcode") << QStringLiteral("123") << 1 << QStringLiteral("E") << false;
        QTest::newRow("barcode of another product")
            << QStringLiteral("7897000000205") << 1 << QStringLiteral("E") << true;
    }
    void stockMovementRefusals() {
        QFETCH(QString, barras);
        QFETCH(int, quantidade);
        QFETCH(QString, tipo);
        QFETCH(bool, outroProduto);
        // Finds the product through its packaging. If stockMovementSigns has not run there is no
        // such row, the result converts to 0 and the check below stops the test.
        const int produto =
            Admin(QStringLiteral("SELECT Produto FROM ProdutoEmbalagem WHERE CodigoBarras = '7897000000205'"))
                .toInt();
        QVERIFY(produto > 0);
        // Counts the whole ledger and not just this product's rows, so that a refused call that
        // wrote a movement for some other product would be seen as well.
        const int linhas = Admin(QStringLiteral("SELECT COUNT(*) FROM Kardex")).toInt();
        const int antes = Estoque(produto);
        // With `outroProduto` the code sent is 1 while the barcode belongs to `produto`. The
        // procedure has to notice that the two don't agree.
        QVERIFY(!Kardex(barras, quantidade, tipo, outroProduto ? 1 : produto));
        QCOMPARE(Estoque(produto), antes);
        QCOMPARE(Admin(QStringLiteral("SELECT COUNT(*) FROM Kardex")).toInt(), linhas);
    }

    void doubleWriteOffMovesStockOnce() {
        const int arroz = InserirProduto({QStringLiteral("ARROZ PARBOILIZADO 1KG"), QString(), 4, 30, 50});
        const int oleo = InserirProduto({QStringLiteral("OLEO DE MILHO 900ML"), QString(), 7, 30, 50});
        // The rice is on two separate items, 12 and 2 units. The write-off has to add up both,
        // where an update that touched each product once could lose one of them.
        const int venda =
            VendaFechada(QStringLiteral("2020-03-02 10:00:00"), {{arroz, 12}, {oleo, 1}, {arroz, 2}});
        // Returns true when the procedure ends without a database error, even if it had nothing to
        // do. The stock checks after each call tell the two cases apart.
        auto baixar = [&](int codigo) {
            return TentarExec(TxtBaixaEstoque, [&](TQuery &q) {
                q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(codigo);
            });
        };
        // The first write-off takes 12 + 2 from the rice, 50 to 36, and 1 from the oil, 50 to 49.
        QVERIFY(baixar(venda));
        QCOMPARE(Estoque(arroz), 36);
        QCOMPARE(Estoque(oleo), 49);
        // Repeating the write-off is accepted and not reported as an error, but it must leave both
        // stocks where they were.
        QVERIFY(baixar(venda));
        QCOMPARE(Estoque(arroz), 36);
        QCOMPARE(Estoque(oleo), 49);
        // One ledger row per item of the sale: 3, where one row per product would give 2 and a
        // repeated write-off 6.
        QCOMPARE(
            Admin(QStringLiteral("SELECT COUNT(*) FROM Kardex WHERE Pedido = %1 AND Tipo = 'V'").arg(venda))
                .toInt(),
            3);

        // An open sale is not written off; an unknown one is an error.
        Executar(*Adm, QStringLiteral(
                           "UPDATE PedidoVenda SET Estatus = 'ABERTO', EstoqueBaixado = 0 WHERE Codigo = %1")
                           .arg(venda));
        // EstoqueBaixado was set back to 0 together with the status. Otherwise the call could
        // succeed as a repeated write-off, like the second one above, and the open status would
        // not be tested.
        QVERIFY(!baixar(venda));
        QCOMPARE(Estoque(arroz), 36);
        QVERIFY(!baixar(999999));
    }

    // Readings add up per stock row (a box reading adds its factor) until the count is cleared;
    // items never counted read 0 counted, short of their whole stock, never null.
    void countsAccumulateAndClear() {
        // Ten units at a cost of 2.00 are the base for the figures below: the difference is what
        // was counted minus 10.
        const int produto =
            InserirProduto({QStringLiteral("MILHO VERDE EM CONSERVA 200G"), QString(), 2, 50, 10});
        InserirEmbalagem(produto, QStringLiteral("UN"), 1, QStringLiteral("7898000000304"), 0);
        InserirEmbalagem(produto, QStringLiteral("CX"), 12, QStringLiteral("7898000000311"), 0);
        // `contagem` is in units, so the caller multiplies by the factor beforehand and a box
        // reading is sent as 12.
        auto ler = [&](const QString &barras, int contagem, int codEmb) {
            return TentarExec(TxtInserirContagem, [&](TQuery &q) {
                q.ParamByName(QStringLiteral("Contagem")).SetAsInteger(contagem);
                // Sent as 0 on each reading. The differences expected below, -9 and then 3, must
                // therefore come from the server's own sums.
                q.ParamByName(QStringLiteral("Diferenca")).SetAsInteger(0);
                q.ParamByName(QStringLiteral("CodBarras")).SetAsString(barras);
                q.ParamByName(QStringLiteral("CodEmb")).SetAsInteger(codEmb);
            });
        };
        // Opens the stock list again at each call, so it sees the effect of the reading just made.
        // If the product is not listed it returns -1e9, a number no check here expects, so the
        // comparison fails instead of passing by chance.
        auto linha = [&](int codigo, const char *coluna) {
            auto t = Abrir(TxtEstoqueAtual);
            const int i = LinhaDe(*t, QStringLiteral("Codigo"), codigo);
            return i < 0 ? -1e9 : t->Campo(i, QString::fromLatin1(coluna)).AsFloat();
        };
        // Starts from a cleared count, and also covers a call with no parameters of its own. With
        // nothing counted the difference is 0 - 10 = -10.
        QVERIFY(TentarExec(TxtLimparContagem, nullptr));
        QCOMPARE(linha(produto, "Contagem"), 0.0);
        QCOMPARE(linha(produto, "Diferenca"), -10.0);

        QVERIFY(ler(QStringLiteral("7898000000304"), 1, produto));
        QCOMPARE(linha(produto, "Contagem"), 1.0);
        QCOMPARE(linha(produto, "Diferenca"), -9.0);
        // The box adds to the earlier reading instead of replacing it: 1 + 12 = 13 counted, which
        // is 3 more than the 10 in stock.
        QVERIFY(ler(QStringLiteral("7898000000311"), 12, produto));
        QCOMPARE(linha(produto, "Contagem"), 13.0);
        QCOMPARE(linha(produto, "Diferenca"), 3.0);
        // Counting does not change the book stock, which stays at 10 although 13 were counted.
        QCOMPARE(linha(produto, "EstoqueAtual"), 10.0);
        // The unit value is the cost of 2.00, not the sale price of 3.00, and the balance uses the
        // book stock: 10 x 2.00 = 20.00, where the counted 13 would give 26.00.
        QCOMPARE(linha(produto, "ValorUnit"), 2.0);
        QCOMPARE(linha(produto, "SaldoEstoque"), 20.0);
        // A reading whose barcode is not the located stock row's is refused.
        QVERIFY(!ler(QStringLiteral("7898000000304"), 1, produto + 1000));
        // The refused reading must not have been added before the error was raised.
        QCOMPARE(linha(produto, "Contagem"), 13.0);

        // Goes through the whole list, with the products of the earlier tests that have no
        // reading. The column's name is the failure message, which shows the field that came back
        // null.
        auto todos = Abrir(TxtEstoqueAtual);
        for (int i = 0; i < todos->RecordCount(); ++i)
            for (const char *c : {"EstoqueAtual", "Contagem", "Diferenca", "ValorUnit", "SaldoEstoque"})
                QVERIFY2(!todos->Campo(i, QString::fromLatin1(c)).IsNull(), c);

        // Clearing brings back the starting figures, so the count is erased without touching the
        // stock of 10.
        QVERIFY(TentarExec(TxtLimparContagem, nullptr));
        QCOMPARE(linha(produto, "Contagem"), 0.0);
        QCOMPARE(linha(produto, "Diferenca"), -10.0);
    }

    // Each period holds its own sales: units per product, most sold first.
    void abcClasses_data() {
        // The days are two apart on purpose. Each run also adds sales at midnight after its day,
        // on the 5th, 7th and 9th, and these must not fall inside another row's period.
        QTest::addColumn<QString>("dia");
        QTest::addColumn<QList<int>>("unidades");
        QTest::addColumn<QString>("classes");
        // The running share is 50, 80, 95 and 100 %. A product that ends exactly on a limit still
        // belongs to the better class, which gives A, A, B, C.
        QTest::newRow("ending exactly on 80 % and 95 %")
            << QStringLiteral("2021-01-04") << QList<int>{50, 30, 15, 5} << QStringLiteral("AABC");
        // The shares are 50, 81, 96 and 100 %. One point over each limit moves the second product
        // to B and the third to C.
        QTest::newRow("just past 80 % and 95 %")
            << QStringLiteral("2021-01-06") << QList<int>{50, 31, 15, 4} << QStringLiteral("ABCC");
        // The best seller alone makes 97 % of the units and would be C by the limits, but the
        // first product of the curve is A whatever its share.
        QTest::newRow("one product past 95 % is still A")
            << QStringLiteral("2021-01-08") << QList<int>{97, 3} << QStringLiteral("AC");
    }
    void abcClasses() {
        QFETCH(QString, dia);
        QFETCH(QList<int>, unidades);
        QFETCH(QString, classes);
        int soma = 0;
        for (int i = 0; i < unidades.size(); ++i) {
            // The day goes into the description, so the report's rows can be traced back to the
            // period they were made for.
            const int produto =
                InserirProduto({QStringLiteral("ABC %1 %2").arg(dia).arg(i), QString(), 1, 10});
            // Two sales at the period's ends count; one paid at midnight after it, or cancelled, does not.
            VendaFechada(dia + QStringLiteral(" 00:00:00"), {{produto, unidades[i] - 1}});
            // The units are split as all but one at the first second of the day and one at the
            // last, so losing either end of the period changes the total.
            VendaFechada(dia + QStringLiteral(" 23:59:59"), {{produto, 1}});
            VendaFechada(QDate::fromString(dia, Qt::ISODate).addDays(1).toString(Qt::ISODate) +
                             QStringLiteral(" 00:00:00"),
                         {{produto, 1000}});
            // Stored as closed and cancelled afterwards. The 1000 units are far above the real
            // quantities, so counting this sale or the one after midnight would upset both totals
            // and classes.
            const int cancelada = VendaFechada(dia + QStringLiteral(" 12:00:00"), {{produto, 1000}});
            Executar(*Adm, QStringLiteral("UPDATE PedidoVenda SET Estatus = 'CANCELADO' WHERE Codigo = %1")
                               .arg(cancelada));
            // Adds up just the units that should count, the total against which the percentages
            // are worked out.
            soma += unidades[i];
        }
        const QDate d = QDate::fromString(dia, Qt::ISODate);
        auto r = Abrir(TxtCurvaABC, [&](TQuery &q) {
            q.ParamByName(QStringLiteral("Dtaini"))
                .SetAsDateTime(DataHora::Encode(d.year(), d.month(), d.day()));
            // The end of the period is its last second, and the sale paid at exactly that time
            // must still be included.
            q.ParamByName(QStringLiteral("Dtafim"))
                .SetAsDateTime(DataHora::Encode(d.year(), d.month(), d.day(), 23, 59, 59));
        });
        // One row per product sold on that day. Products of the other tests or periods must not
        // appear, even with zero units.
        QCOMPARE(r->RecordCount(), unidades.size());
        // The report's barcode field holds 20 characters.
        for (const TColuna &c : r->Colunas())
            if (c.Nome == QStringLiteral("CodigoBarras")) QCOMPARE(c.Tamanho, 20);
        QString obtidas;
        double acumulado = 0;
        for (int i = 0; i < r->RecordCount(); ++i) {
            // The quantities in the data rows are in falling order, so comparing by index also
            // checks that the report lists the best seller first.
            QCOMPARE(r->Campo(i, QStringLiteral("TotalQuantidade")).AsFloat(), double(unidades[i]));
            acumulado += unidades[i];
            QCOMPARE(r->Campo(i, QStringLiteral("QuantidadeAcumulada")).AsFloat(), acumulado);
            QCOMPARE(r->Campo(i, QStringLiteral("SomaQuantidade")).AsFloat(), double(soma));
            // The share is compared unrounded: with 50, 30, 15 and 5 the second row must read 100
            // x 80 / 100 = 80.
            QCOMPARE(r->Campo(i, QStringLiteral("PercentualAcumulado")).AsFloat(), 100.0 * acumulado / soma);
            QVERIFY(
                r->Campo(i, QStringLiteral("Descricao")).AsString().startsWith(QStringLiteral("ABC ") + dia));
            obtidas += r->Campo(i, QStringLiteral("Classe")).AsString();
        }
        QCOMPARE(obtidas, classes);
    }

    // The lookup's list is kept ready on the server; whatever changes a product or a packaging, by
    // the program or by hand, the list read next is the one its definition gives, and it is the
    // same when made again whole.
    void lookupListFollowsEveryChange() {
        // Two products whose descriptions differ in letter case alone, one with its own barcode
        // and one with a packaging barcode. They sort next to each other, so the order among equal
        // descriptions is tested too.
        const int p1 =
            InserirProduto({QStringLiteral("suco de caju 1l"), QStringLiteral("7897000000011"), 4, 25});
        const int p2 = InserirProduto({QStringLiteral("SUCO DE CAJU 1L"), QString(), 4, 25});
        const QString p1s = QString::number(p1), p2s = QString::number(p2);
        InserirEmbalagem(p2, QStringLiteral("UN"), 1, QStringLiteral("7897000000028"), 0);
        // The steps build on each other and their order matters. The first takes product 1's
        // barcode, so its own row must leave the list; the second frees the barcode, so the row
        // must come back. Product 1 is deleted last, once the packaging that had been moved to it
        // is gone.
        const QStringList passos = {
            // a packaging of another product takes product 1's own barcode, gives it up, takes it again
            QStringLiteral("INSERT INTO ProdutoEmbalagem (CodEmpresa, Produto, Embalagem, Fator, "
                           "CodigoBarras, Desconto) "
                           "VALUES (1, %2, 'CX', 6, '7897000000011', 3)"),
            QStringLiteral("UPDATE ProdutoEmbalagem SET CodigoBarras = '7897000000035' WHERE CodigoBarras = "
                           "'7897000000011'"),
            QStringLiteral("UPDATE ProdutoEmbalagem SET CodigoBarras = '7897000000011', Fator = 12 "
                           "WHERE CodigoBarras = '7897000000035'"),
            QStringLiteral("UPDATE ProdutoEmbalagem SET Produto = %1 WHERE CodigoBarras = '7897000000011'"),
            QStringLiteral("DELETE FROM ProdutoEmbalagem WHERE CodigoBarras = '7897000000011'"),
            // what the list shows of a product: letter case, price, unit, own barcode, activity
            QStringLiteral("UPDATE Produto SET Descricao = 'SUCO DE CAJU 1L' WHERE Codigo = %1"),
            QStringLiteral("UPDATE Produto SET Custo = 5.5 WHERE Codigo IN (%1, %2)"),
            QStringLiteral("UPDATE Produto SET unidade = 'GF' WHERE Codigo = %1"),
            QStringLiteral("UPDATE Produto SET Situacao = 'I' WHERE Codigo = %2"),
            QStringLiteral("UPDATE Produto SET CodigoBarras = '7897000000028' WHERE Codigo = %2"),
            QStringLiteral("UPDATE Produto SET Situacao = 'A' WHERE Codigo = %2"),
            QStringLiteral("UPDATE Produto SET CodigoBarras = NULL WHERE Codigo = %1"),
            QStringLiteral("UPDATE Produto SET CodigoBarras = '7897000000042' WHERE Codigo = %1"),
            QStringLiteral("DELETE FROM Produto WHERE Codigo = %1"),
        };
        // Checks that both lists agree before any change, so a difference found in the loop
        // belongs to the step just run.
        QCOMPARE(ListaPdv(), ListaPdvDefinida());
        const QString antes = ListaPdv().join(u'\n');
        // Taken by value because the markers are replaced in the copy, while `passos` is const.
        for (QString passo : passos) {
            // replace() is used and not arg(), because some steps hold %2 alone. arg() fills the
            // lowest marker present and would put product 1's code there.
            passo.replace(QStringLiteral("%1"), p1s).replace(QStringLiteral("%2"), p2s);
            Executar(*Adm, passo);
            const QStringList lista = ListaPdv();
            // Compared after each step and not just at the end, since a later change could hide an
            // earlier mistake. The failure message is the statement that caused it.
            QVERIFY2(lista == ListaPdvDefinida(), qPrintable(passo));
        }
        // Makes sure the steps changed the list at all. Two lists that agree because nothing
        // happened would otherwise pass.
        QVERIFY(ListaPdv().join(u'\n') != antes);
        // a sale's stock write-off leaves the list as it is
        Executar(*Adm,
                 QStringLiteral("UPDATE Produto SET Quantidade = Quantidade - 1 WHERE Codigo = %1").arg(p2));
        QCOMPARE(ListaPdv(), ListaPdvDefinida());
        // After the list is made again from nothing it must be the same, which shows that the
        // step-by-step updates and the full rebuild follow one rule.
        Executar(*Adm, QStringLiteral("CALL sp_RefazerEmbalagemPdv()"));
        QCOMPARE(ListaPdv(), ListaPdvDefinida());
        // a bulk load's switch is the administrator's: the program's own user cannot turn it on
        Executar(*Conn, QStringLiteral("SET @CargaEmLote = 1"));
        // Registered while the variable is set on the program's connection. The product's own
        // barcode and the box must still reach the list, as they would with the variable unset.
        const int p3 =
            InserirProduto({QStringLiteral("CHA MATE 25G"), QStringLiteral("7897000000059"), 2, 25});
        InserirEmbalagem(p3, QStringLiteral("CX"), 10, QStringLiteral("7897000000066"), 0);
        // The connection is shared with the tests that follow, so the variable is cleared again
        // before they run.
        Executar(*Conn, QStringLiteral("SET @CargaEmLote = NULL"));
        QCOMPARE(ListaPdv(), ListaPdvDefinida());
    }

    // A search by the beginning of a description ignores letter case but keeps accents, as the screens
    // match the rows they hold: "agu" starts the product list at "AGUA MINERAL" though the newer
    // "ÁGUA TÔNICA" comes first in it, and the till's list at "AGUA BOA" though "ÁGUA ANTIGA" sorts
    // before it.
    void prefixSearchKeepsAccents() {
        InserirProduto({QStringLiteral("AGUA MINERAL 500ML"), QStringLiteral("7897000001001"), 1, 50});
        InserirProduto({QStringLiteral("ÁGUA TÔNICA 350ML"), QStringLiteral("7897000001002"), 1, 50});
        InserirProduto({QStringLiteral("AGUA BOA 1L"), QStringLiteral("7897000001003"), 1, 50});
        InserirProduto({QStringLiteral("ÁGUA ANTIGA 1L"), QStringLiteral("7897000001004"), 1, 50});
        // These texts come from the fixture and not from the constants above. The parameter names
        // bound in the lambda have to match the markers they contain.
        const QString produtos = DbFixture::TextoChamada(QStringLiteral("SP_ConsultarProdutoPagina"));
        const QString pdv = DbFixture::TextoChamada(QStringLiteral("SP_ConsultarEmbPdvPagina"));
        // Returns the description of the first row whose beginning matches `procura`, or an empty
        // string when the page has no rows.
        const auto primeiro = [&](const QString &texto, const QString &procura) {
            auto t = Abrir(texto, [&](TQuery &q) {
                q.ParamByName(QStringLiteral("Modo")).SetAsInteger(3);
                q.ParamByName(QStringLiteral("Limite")).SetAsInteger(1);
                // The two procedures have different parameters, so the text itself decides which
                // to bind. The product list takes the search in Texto, the till's list in
                // Descricao.
                if (texto == produtos) {
                    q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(0);
                    q.ParamByName(QStringLiteral("Texto")).SetAsString(procura);
                } else {
                    q.ParamByName(QStringLiteral("Descricao")).SetAsString(procura);
                    q.ParamByName(QStringLiteral("Fator")).SetAsInteger(0);
                    q.ParamByName(QStringLiteral("CodigoBarras")).SetAsString(QString());
                }
            });
            return t->IsEmpty() ? QString() : t->Campo(0, QStringLiteral("Descricao")).AsString();
        };
        // Both unaccented descriptions start with "agu" and "AGUA BOA 1L" comes first. The product
        // registered last, "ÁGUA ANTIGA 1L", must be passed over because of its accent.
        QCOMPARE(primeiro(produtos, QStringLiteral("agu")), QStringLiteral("AGUA BOA 1L"));
        QCOMPARE(primeiro(produtos, QStringLiteral("agua m")), QStringLiteral("AGUA MINERAL 500ML"));
        // The accented search typed in small letters must find the capital "Á", so letter case is
        // ignored for accented letters too.
        QCOMPARE(primeiro(produtos, QStringLiteral("águ")), QStringLiteral("ÁGUA ANTIGA 1L"));
        QCOMPARE(primeiro(produtos, QStringLiteral("ÁGUA T")), QStringLiteral("ÁGUA TÔNICA 350ML"));
        // "ÁGUA TÔNICA 350ML" is the one water that goes on with T, and its accent keeps it from
        // matching, so nothing may be returned.
        QCOMPARE(primeiro(produtos, QStringLiteral("agua t")), QString());
        QCOMPARE(primeiro(pdv, QStringLiteral("agu")), QStringLiteral("AGUA BOA 1L"));
        QCOMPARE(primeiro(pdv, QStringLiteral("águ")), QStringLiteral("ÁGUA ANTIGA 1L"));
        QCOMPARE(primeiro(pdv, QStringLiteral("agua t")), QString());
    }

    // A page of the product list or of the look-up's list, as the program asks it: `modo` from the
    // first row of `janela` (its key; none when it is null), three rows at most.
    std::unique_ptr<TMemTable> Pagina(bool embPdv, int modo, const TMemTable *janela) {
        // This helper sits among the private slots, but Qt Test does not run it as a test because
        // it takes arguments and returns a value.
        return Abrir(embPdv ? TxtEmbPdvPagina : TxtProdutoPagina, [&](TQuery &q) {
            q.ParamByName(QStringLiteral("Modo")).SetAsInteger(modo);
            q.ParamByName(QStringLiteral("Limite")).SetAsInteger(3);
            // An empty table with the key columns, so the reads below work the same with and
            // without a window. It is declared at this level because `t` may refer to it until the
            // binding is done.
            TMemTable nenhuma;
            nenhuma.Carregar({{QStringLiteral("Codigo"), TTipoCampo::Inteiro},
                              {QStringLiteral("Descricao")},
                              {QStringLiteral("Fator"), TTipoCampo::Inteiro},
                              {QStringLiteral("CodigoBarras")}},
                             {});
            const TMemTable &t = janela ? *janela : nenhuma;
            // The anchor is the window's first row, which is what a request for the page before it
            // needs.
            const int linha = 0;
            // The whole sort key is sent for the till's list. With the description alone, the unit
            // and the box of one product could not be told apart, and rows would be skipped or
            // repeated.
            if (embPdv) {
                q.ParamByName(QStringLiteral("Descricao"))
                    .SetAsString(t.Campo(linha, QStringLiteral("Descricao")).AsString());
                q.ParamByName(QStringLiteral("Fator"))
                    .SetAsInteger(t.Campo(linha, QStringLiteral("Fator")).AsInteger());
                q.ParamByName(QStringLiteral("CodigoBarras"))
                    .SetAsString(t.Campo(linha, QStringLiteral("CodigoBarras")).AsString());
            } else {
                q.ParamByName(QStringLiteral("Codigo"))
                    .SetAsInteger(t.Campo(linha, QStringLiteral("Codigo")).AsInteger());
                // The text belongs to the search by prefix and is sent empty when paging.
                q.ParamByName(QStringLiteral("Texto")).SetAsString(QString());
            }
        });
    }
    // Gives each row a short key for comparison. The look-up list repeats a product's code for its
    // packagings, so the barcode is added there. The product list has no Fator column and its keys
    // are the code and the bar alone.
    static QStringList Chaves(const TMemTable &t) {
        QStringList r;
        for (int i = 0; i < t.RecordCount(); ++i)
            r << t.Campo(i, QStringLiteral("Codigo")).AsString() + u'|' +
                     (t.TemCampo(QStringLiteral("Fator"))
                          ? t.Campo(i, QStringLiteral("CodigoBarras")).AsString()
                          : QString());
        return r;
    }

    // The page before a row (mode 5), asked again and again from the list's last page, gives the
    // whole list back in its order, each row once, up to a short page; the product this connection
    // registered last stays the list's first row, and nothing comes before it.
    void pagesBeforeARowWalkTheListBack_data() {
        QTest::addColumn<bool>("embPdv");
        QTest::newRow("product list") << false;
        QTest::newRow("look-up list") << true;
    }
    void pagesBeforeARowWalkTheListBack() {
        QFETCH(bool, embPdv);
        // Static, so that the product is registered once for both data rows. Its description falls
        // in the middle of the alphabet, so the first place in the product list can't come from
        // sorting.
        static const int registrado = InserirProduto(
            {QStringLiteral("MEIO DA LISTA PELA DESCRICAO"), QStringLiteral("7899000000517"), 2, 10});
        const QStringList todas = Chaves(*Abrir(embPdv ? TxtEmbPdv : TxtConsultarProduto));
        // With pages of three rows, more than six are needed for the walk to cross at least two
        // page borders.
        QVERIFY(todas.size() > 6);
        // The bar closes the code, so that product 12 is not taken for product 123.
        if (!embPdv) QVERIFY(todas.first().startsWith(QString::number(registrado) + u'|'));
        // Mode 4 with no window gives the last page, from which the walk goes back.
        std::unique_ptr<TMemTable> janela = Pagina(embPdv, 4, nullptr);
        QStringList lidas = Chaves(*janela);
        // The limit on the number of pages ends the loop even if the server kept returning the
        // same full page. The comparison at the end would then fail, where an open loop would
        // hang.
        for (int paginas = 0; paginas <= todas.size(); ++paginas) {
            auto antes = Pagina(embPdv, 5, janela.get());
            QVERIFY(antes->RecordCount() <= 3);
            // The page read lies before those already held, so it goes in front. With 8 rows the
            // pages are 6 to 8, 3 to 5 and then 1 to 2.
            lidas = Chaves(*antes) + lidas;
            // A page with fewer than three rows means the start was reached. When the total is a
            // multiple of three, the last page is empty and ends the walk as well.
            if (antes->RecordCount() < 3) break;
            // The page just read becomes the window, so its first row is the anchor of the next
            // request.
            janela = std::move(antes);
        }
        // An ordered comparison of the whole lists, which finds a row that is missing, repeated or
        // out of place at a page border.
        QCOMPARE(lidas, todas);
    }

    void textWithQuotesArrivesUnchanged() {
        // Holds the characters that mean something inside SQL text: both quotes, a statement end,
        // a comment mark, a backslash and a percent sign. Sent as a parameter, they must be stored
        // as plain data.
        const QString nome = QStringLiteral("D'ÁVILA \"DISTRIBUIDORA\"'); DROP TABLE Produto; -- \\ %");
        Exec(TxtInserirFornecedor, [&](TQuery &q) {
            for (const char *n :
                 {"InscricaoEstadual", "Telefone", "Email", "Endereco", "Complemento", "Bairro", "Cidade",
                  "Estado", "Cep", "Pais", "RegimeTributario", "NomeFantazia"})
                q.ParamByName(QString::fromLatin1(n)).SetAsString(QString());
            q.ParamByName(QStringLiteral("Razao")).SetAsString(nome);
            q.ParamByName(QStringLiteral("Cnpj")).SetAsString(QStringLiteral("12.345.678/0001-95"));
            q.ParamByName(QStringLiteral("Numero")).SetAsInteger(0);
            q.ParamByName(QStringLiteral("DataCadastro")).SetAsDateTime(DataHora::Agora());
        });
        auto f = Abrir(TxtConsultaFornecedores);
        // Locate moves the table to the row found, and FieldByName then reads from that row, so it
        // has to succeed before the next check means anything.
        QVERIFY(f->Locate(QStringLiteral("Razao"), nome));
        QCOMPARE(f->FieldByName(QStringLiteral("Razao")).AsString(), nome);

        // The same text goes through the product insert and is read back from the product list, to
        // cover a second procedure and table.
        const int produto = InserirProduto({nome, QString(), 1, 0});
        auto p = Abrir(TxtConsultarProduto);
        const int i = LinhaDe(*p, QStringLiteral("Codigo"), produto);
        // Checked first because -1 is not a valid row for the Campo call below.
        QVERIFY(i >= 0);
        QCOMPARE(p->Campo(i, QStringLiteral("Descricao")).AsString(), nome);
        // The product table must still exist and hold rows, which shows that the statement inside
        // the text was not run.
        QVERIFY(Admin(QStringLiteral("SELECT COUNT(*) FROM Produto")).toInt() > 0);
    }
};

// Makes a main() with a core application and no user interface, so the tests run without a
// display. The .moc include after it is needed because a class with Q_OBJECT is defined in this
// .cpp and not in a header.
QTEST_GUILESS_MAIN(TstDbCatalogo)
#include "tst_db_catalogo.moc"
