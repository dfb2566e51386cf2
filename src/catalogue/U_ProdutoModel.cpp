/*
 * Runs the product, packaging, stock count and report operations as stored procedure calls whose
 * parameters are filled from the model's fields. Writes return only success or failure, while most
 * reads load memory tables of the data module. The product list and the packaging look-up are read
 * in pages: the first page is loaded together with a TPaginas object, which later fetches the
 * other pages through the same page methods. Every call sends CodEmpresa and CodCnpj, so both must
 * be set beforehand.
 */
#include "U_ProdutoModel.h"

#include "U_Dm.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace {
// The arguments of a Call are matched by position, so their order here must be the procedure's;
// the names serve only the binding. Each name needs its value in ParametrosProduto, which fills
// all 52 of them.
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
// The order differs from the insert's: Quantidade is third here and sixth there. Codigo, between
// DataAtualizacao and Frete, is the one name the insert does not have.
const QString TxtAlterar = QStringLiteral(
    "Call SP_AlterarProduto "
    "(:Descricao,:CodigoBarras,:Quantidade,:DataUltCompra,:unidade,:ValorCusto,:Margem,"
    ":CodFornec,:Prateleira,:Maximo,:Minimo,:ipi, "
    ":icm,:ncm,:peso,:csosn,:cfop,:ICMSCST,:ICMSPICMS,:ICMSVICMS,"
    ":IPICST,:IPIVBC,:IPIVIPI,:PISCST,:PISVBC,:PISPPIS,:PISVPIS,:COFINSCST, :COFINSVBC,:COFINSPCOFINS,"
    ":COFINSVCOFINS,:CEST,:Situacao,:caminhoImagem,:DataCadastro,:Categoria,:CST,:AliquotaIcms,:AliquotaIPI,"
    ":AliquotaPIS,:AliquotaCOFINS, :DataAtualizacao,:Codigo,:Frete,:Seguro,:OutraDesp,:RedBcIcms,:BcIcms,"
    ":ImpFederal,:DespExtra,:CustoFinal,:CodEmpresa,:CnpjEmp) ");
const QString TxtKardex = QStringLiteral(
    "Call Sp_MovimentoKardex (:CodPro,:Quantidade,:NF,:Tipo,:Motivo,:Usuario,:CodEmpresa,:CodCnpj,:Emb)");
const QString TxtCurvaABC = QStringLiteral("Call Sp_RelCurvaABC (:CodEmpresa,:CodCnpj,:Dtaini,:Dtafim)");
const QString TxtEstoqueAtual = QStringLiteral("Call SP_EstoqueAtual (:CodEmpresa,:CodCnpj)");
const QString TxtContagem =
    QStringLiteral("Call SP_InserirContagem (:Contagem,:Diferenca,:CodBarras,:CodEmpresa,:CodCnpj,:CodEmb)");
// This call and the update below use the same seven names, which lets ParametrosEmbalagem fill
// either one.
const QString TxtInserirEmbalagem =
    QStringLiteral("Call SP_InserirProdutoEmbalagem "
                   "(:Codigo,:Embalagem,:Fator,:CodigoBarras,:CodEmpresa,:CnpjEmp,:Desconto) ");
const QString TxtAlterarEmbalagem =
    QStringLiteral("Call SP_AlterarProdutoEmbalagem "
                   "(:Codigo,:Embalagem,:Fator,:CodigoBarras,:CodEmpresa,:CnpjEmp,:Desconto) ");
const QString TxtDeletarEmbalagem =
    QStringLiteral("Call SP_DeletarProdutoEmbalagem (:Codigo,:CodEmpresa,:CnpjEmp) ");
const QString TxtConsultarEmbalagem =
    QStringLiteral("Call SP_ConsultarProdutoEmbalagem (:Codigo,:CodEmpresa,:CodCnpj)");
const QString TxtPesquisaContagem =
    QStringLiteral("Call SP_PesquisaProdutoContagem (:CodBarras,:CodEmpresa,:CodCnpj)");
const QString TxtLimparContagem = QStringLiteral("Call Sp_LimparContagem (:CodEmpresa,:CodCnpj)");
// One statement serves every kind of page: Modo selects which, Codigo or Texto gives the starting
// point and Limite the page size.
const QString TxtProdutoPagina =
    QStringLiteral("Call SP_ConsultarProdutoPagina (:CodEmpresa,:CodCnpj,:Modo,:Codigo,:Texto,:Limite)");
const QString TxtEmbPdvPagina = QStringLiteral(
    "Call SP_ConsultarEmbPdvPagina (:CodEmpresa,:CodCnpj,:Modo,:Descricao,:Fator,:CodigoBarras,:Limite)");

TParametro &P(TQuery &q, const char *nome) {
    return q.ParamByName(QString::fromLatin1(nome));
}

// A date parameter: no date (0) goes as NULL.
void DataOuNula(TParametro &p, double dias) {
    if (dias == 0)
        p.Clear();
    else
        p.SetAsDateTime(dias);
}

// The name passed as cnpj must be the one written in the statement: CnpjEmp in the product and
// packaging writes, CodCnpj in the others. The value is m.CodCnpj in both cases.
void Empresa(const TProdutoModel &m, TQuery &q, const char *cnpj = "CodCnpj") {
    P(q, "CodEmpresa").SetAsInteger(m.CodEmpresa);
    P(q, cnpj).SetAsString(m.CodCnpj);
}

// The parameters shared by the product insert and update. The insert sends the cost, the margin and
// the fiscal amounts as money, the update as floating point.
void ParametrosProduto(const TProdutoModel &m, TQuery &q, bool comoMoeda) {
    // The table holds pointers to the model's texts, so no string is copied; they stay valid
    // because m outlives the loop.
    const std::pair<const char *, const QString *> textos[] = {{"Descricao", &m.Descricao},
                                                               {"Situacao", &m.Situacao},
                                                               {"caminhoImagem", &m.caminhoImagem},
                                                               {"CodigoBarras", &m.CodigoBarras},
                                                               {"unidade", &m.unidade},
                                                               {"ncm", &m.ncm},
                                                               {"csosn", &m.csosn},
                                                               {"CEST", &m.CEST},
                                                               {"Categoria", &m.Categoria},
                                                               {"CST", &m.CST}};
    for (const auto &[nome, valor] : textos)
        P(q, nome).SetAsString(*valor);

    const std::pair<const char *, int> inteiros[] = {{"Quantidade", m.Quantidade}, {"CodFornec", m.CodFornec},
                                                     {"Prateleira", m.Prateleira}, {"Maximo", m.Maximo},
                                                     {"Minimo", m.Minimo},         {"cfop", m.cfop}};
    for (const auto &[nome, valor] : inteiros)
        P(q, nome).SetAsInteger(valor);

    if (comoMoeda) {
        // ValorCusto takes the plain cost. The final cost travels separately as CustoFinal, in the
        // last table below.
        P(q, "ValorCusto").SetAsCurrency(m.Custo);
        P(q, "Margem").SetAsCurrency(m.Margem);
    } else {
        P(q, "ValorCusto").SetAsFloat(m.Custo);
        P(q, "Margem").SetAsFloat(m.Margem);
    }

    // Everything in this table, the weight included, changes type with comoMoeda. Moving an entry
    // to the table of costs further down would change what the update sends for it.
    const std::pair<const char *, TMoeda> fiscais[] = {{"ipi", m.ipi},
                                                       {"icm", m.icm},
                                                       {"peso", m.peso},
                                                       {"ICMSCST", m.ICMSCST},
                                                       {"ICMSPICMS", m.ICMSPICMS},
                                                       {"ICMSVICMS", m.ICMSVICMS},
                                                       {"IPICST", m.IPICST},
                                                       {"IPIVBC", m.IPIVBC},
                                                       {"IPIVIPI", m.IPIVIPI},
                                                       {"PISCST", m.PISCST},
                                                       {"PISVBC", m.PISVBC},
                                                       {"PISPPIS", m.PISPPIS},
                                                       {"PISVPIS", m.PISVPIS},
                                                       {"COFINSCST", m.COFINSCST},
                                                       {"COFINSVBC", m.COFINSVBC},
                                                       {"COFINSPCOFINS", m.COFINSPCOFINS},
                                                       {"COFINSVCOFINS", m.COFINSVCOFINS},
                                                       {"AliquotaIcms", m.AliquotaIcms},
                                                       {"AliquotaIPI", m.AliquotaIPI},
                                                       {"AliquotaPIS", m.AliquotaPIS},
                                                       {"AliquotaCOFINS", m.AliquotaCOFINS}};
    for (const auto &[nome, valor] : fiscais) {
        if (comoMoeda)
            P(q, nome).SetAsMoeda(valor);
        else
            P(q, nome).SetAsFloat(valor.ToDouble());
    }

    // These go as TMoeda in both the insert and the update, without passing through a double.
    const std::pair<const char *, TMoeda> custos[] = {
        {"Frete", m.Frete},         {"Seguro", m.Seguro},        {"OutraDesp", m.OutraDesp},
        {"RedBcIcms", m.RedBcIcms}, {"BcIcms", m.BcIcms},        {"ImpFederal", m.ImpFederal},
        {"DespExtra", m.DespExtra}, {"CustoFinal", m.CustoFinal}};
    for (const auto &[nome, valor] : custos)
        P(q, nome).SetAsMoeda(valor);

    DataOuNula(P(q, "DataUltCompra"), m.DataUltCompra);
    DataOuNula(P(q, "DataCadastro"), m.DataCadastro);
    // Unlike the two dates above, this one is not turned into NULL when it is 0, so the caller has
    // to set it before saving.
    P(q, "DataAtualizacao").SetAsDateTime(m.DataAtualizacao);
    Empresa(m, q, "CnpjEmp");
}

// The packaging's values, for the insert and the update (Codigo is the product or the packaging).
void ParametrosEmbalagem(const TProdutoModel &m, TQuery &q) {
    // Codigo is filled from CodEmbalagem in both calls, never from the model's own Codigo. The
    // caller must therefore load CodEmbalagem with the code that the chosen call expects.
    P(q, "Codigo").SetAsInteger(m.CodEmbalagem);
    P(q, "Embalagem").SetAsString(m.Embalagem);
    P(q, "Fator").SetAsInteger(m.Fator);
    P(q, "CodigoBarras").SetAsString(m.CodigoBarras);
    P(q, "Desconto").SetAsMoeda(m.Desconto);
    Empresa(m, q, "CnpjEmp");
}
} // namespace

// The insert sends no product code and reads none back: after a success, Codigo still holds
// whatever it held before.
bool TProdutoModel::Inserir() {
    return Gateway::TentarExecutar(Dm->Conn, TxtInserir,
                                   [this](TQuery &q) { ParametrosProduto(*this, q, true); });
}

bool TProdutoModel::Alterar() {
    return Gateway::TentarExecutar(Dm->Conn, TxtAlterar, [this](TQuery &q) {
        ParametrosProduto(*this, q, false);
        // Bound here and not in ParametrosProduto, because the insert statement has no such
        // parameter. It decides which product is changed.
        P(q, "Codigo").SetAsInteger(Codigo);
    });
}

namespace {
// The rest of a list read in pages, for a memory table that holds part of it. Each page is asked
// with a fresh model stamped with the company of the first page.
class TPaginas : public TFonteLinhas {
public:
    // Copies what later pages need and keeps no reference to origem, since the table may ask for a
    // page after that model has been changed or destroyed. The page size is the Limite in force at
    // the first read.
    TPaginas(const TProdutoModel &origem, bool embPdv)
        : FDm(origem.Dm), FEmpresa(origem.CodEmpresa), FCnpj(origem.CodCnpj), FEmbPdv(embPdv),
          FTamanho(origem.Limite) {}
    int TamanhoPagina() const override { return FTamanho; }

    // The position is given by the key values of the last row held, not by a row number. The row
    // at ultima must therefore exist in tabela and have its key columns filled.
    bool Seguintes(const TMemTable &tabela, int ultima, TMemTable &pagina) override {
        TProdutoModel m = Modelo();
        Chave(tabela, ultima, m);
        return Ler(m, TProdutoModel::TPagina::Seguinte, pagina);
    }
    // The mirror of Seguintes: the starting point is the key of the first row held.
    bool Anteriores(const TMemTable &tabela, int primeira, TMemTable &pagina) override {
        TProdutoModel m = Modelo();
        Chave(tabela, primeira, m);
        return Ler(m, TProdutoModel::TPagina::Anterior, pagina);
    }
    // No key is set, so the starting point fields go with the defaults of a fresh model.
    bool Inicio(TMemTable &pagina) override {
        TProdutoModel m = Modelo();
        return Ler(m, TProdutoModel::TPagina::Inicio, pagina);
    }
    bool DesdePrefixo(const QString &campo, const QString &texto, TMemTable &pagina) override {
        // A search on another column returns true and leaves pagina untouched: nothing was read,
        // yet nothing failed. Case is ignored, so "DESCRICAO" is accepted as well as "Descricao".
        if (campo.compare(QStringLiteral("Descricao"), Qt::CaseInsensitive) != 0) return true;
        TProdutoModel m = Modelo();
        m.Descricao = texto;
        return Ler(m, TProdutoModel::TPagina::DesdePrefixo, pagina);
    }
    bool DesdeValor(const QString &campo, const QVariant &valor, TMemTable &pagina) override {
        // The look-up list is not keyed by product code, so it always takes this exit, again with
        // true and an untouched page.
        if (FEmbPdv || campo.compare(QStringLiteral("Codigo"), Qt::CaseInsensitive) != 0) return true;
        TProdutoModel m = Modelo();
        // A value that cannot be converted becomes 0: the text "12" gives 12, while "abc" gives 0.
        m.Codigo = valor.toInt();
        return Ler(m, TProdutoModel::TPagina::DesdeLinha, pagina);
    }
    bool Final(TMemTable &pagina) override {
        TProdutoModel m = Modelo();
        return Ler(m, TProdutoModel::TPagina::Final, pagina);
    }

private:
    // The key of a row of the list: the product, or the look-up's (description, factor, barcode).
    void Chave(const TMemTable &tabela, int linha, TProdutoModel &m) const {
        // The fields filled here must be those the matching page method sends.
        // ConsultarEmbPdvPagina sends all three parts of the look-up's key, whereas
        // ConsultarPagina finds its place by Codigo.
        if (FEmbPdv) {
            m.Descricao = tabela.Campo(linha, QStringLiteral("Descricao")).AsString();
            m.Fator = static_cast<int>(tabela.Campo(linha, QStringLiteral("Fator")).AsInteger());
            m.CodigoBarras = tabela.Campo(linha, QStringLiteral("CodigoBarras")).AsString();
        } else {
            m.Codigo = static_cast<int>(tabela.Campo(linha, QStringLiteral("Codigo")).AsInteger());
        }
    }
    // Starting from a fresh model keeps a key or search text of one request from leaking into the
    // next; only the connection and the company are carried over.
    TProdutoModel Modelo() const {
        TProdutoModel m;
        m.Dm = FDm;
        m.CodEmpresa = FEmpresa;
        m.CodCnpj = FCnpj;
        return m;
    }
    bool Ler(TProdutoModel &m, TProdutoModel::TPagina modo, TMemTable &pagina) const {
        // Every later page gets the size of the first one, the same number that TamanhoPagina
        // reports to the table.
        m.Limite = FTamanho;
        return FEmbPdv ? m.ConsultarEmbPdvPagina(modo, pagina) : m.ConsultarPagina(modo, pagina);
    }
    // Not owned. The data module must outlive the table that holds this object, because each page
    // is read through its connection.
    TDM *FDm;
    int FEmpresa;
    QString FCnpj;
    bool FEmbPdv;
    int FTamanho;
};
} // namespace

int TProdutoModel::LinhasPorPagina = 250;

bool TProdutoModel::Consultar() {
    // The first page is read into a local table, so a failed read returns before CdsProduto is
    // touched.
    TMemTable pagina;
    if (!ConsultarPagina(TPagina::Inicio, pagina)) return false;
    // The table receives the page together with the source for the rest and takes ownership of
    // that source; false selects the product list.
    Dm->CdsProduto.CarregarParcial(pagina, std::make_unique<TPaginas>(*this, false));
    return true;
}

bool TProdutoModel::ConsultarPagina(TPagina modo, TMemTable &pagina) {
    return Gateway::TentarAbrirEm(Dm->Conn, pagina, TxtProdutoPagina, [this, modo](TQuery &q) {
        Empresa(*this, q);
        // The number of the enumerator is what the procedure receives, so reordering TPagina would
        // change the meaning of each request.
        P(q, "Modo").SetAsInteger(static_cast<int>(modo));
        P(q, "Codigo").SetAsInteger(Codigo);
        // The description doubles as the search text: DesdePrefixo puts the typed prefix in
        // Descricao and it leaves here as Texto.
        P(q, "Texto").SetAsString(Descricao);
        P(q, "Limite").SetAsInteger(Limite);
    });
}

bool TProdutoModel::Kardex() {
    return Gateway::TentarExecutar(Dm->Conn, TxtKardex, [this](TQuery &q) {
        // The product is identified by its barcode, sent as text, even though the parameter is
        // called CodPro; the model's Codigo is not used.
        P(q, "CodPro").SetAsString(CodigoBarras);
        P(q, "Quantidade").SetAsInteger(Quantidade);
        P(q, "NF").SetAsInteger(NF);
        P(q, "Tipo").SetAsString(TipoMovimento);
        P(q, "Motivo").SetAsString(Motivo);
        P(q, "Usuario").SetAsString(Usuario);
        Empresa(*this, q);
        P(q, "Emb").SetAsInteger(CodEmbalagem);
    });
}

bool TProdutoModel::RelCurvaABC() {
    // The object needs a name: it then lives until the method returns and covers the whole read.
    // An unnamed temporary would be destroyed at the end of this line, before the query runs.
    const TLeituraLonga longa(Dm->Conn, TDM::TempoLeituraRelatorio);
    return Gateway::TentarAbrirEm(Dm->Conn, Dm->CdsRelCurvaABC, TxtCurvaABC, [this](TQuery &q) {
        Empresa(*this, q);
        // Both ends of the period go as they are, with no NULL for 0, so the caller must set them.
        P(q, "Dtaini").SetAsDateTime(Dataini);
        P(q, "Dtafim").SetAsDateTime(Datafim);
    });
}

bool TProdutoModel::EstoqueAtual() {
    const TLeituraLonga longa(Dm->Conn, TDM::TempoLeituraRelatorio);
    // The stock list has no table of its own here: it is loaded into CdsContagemEstoque. The
    // company is its only filter.
    return Gateway::TentarAbrirEm(Dm->Conn, Dm->CdsContagemEstoque, TxtEstoqueAtual,
                                  [this](TQuery &q) { Empresa(*this, q); });
}

bool TProdutoModel::ContagemEstoque() {
    return Gateway::TentarExecutar(Dm->Conn, TxtContagem, [this](TQuery &q) {
        P(q, "Contagem").SetAsInteger(Contagem);
        // The difference is sent as the caller worked it out; it is not derived here from
        // Contagem.
        P(q, "Diferenca").SetAsInteger(Diferenca);
        P(q, "CodBarras").SetAsString(CodigoBarras);
        Empresa(*this, q);
        P(q, "CodEmb").SetAsInteger(CodEmbalagem);
    });
}

// Inserting or changing a packaging: the database's refusal (a barcode already in use) is kept in
// MensagemErro for the operator.
bool TProdutoModel::GravarEmbalagem(const QString &sql) {
    // Cleared first, so that a text left by an earlier failure is not shown for this call.
    MensagemErro.clear();
    try {
        // Executar is used in place of TentarExecutar because the exception carries the text
        // wanted here, which a plain true or false would lose.
        Gateway::Executar(Dm->Conn, sql, [this](TQuery &q) { ParametrosEmbalagem(*this, q); });
        return true;
    } catch (const EBancoDados &e) {
        // The prefix keeps the message from being empty even if the database gives no text, so the
        // controller, which tests for an empty text, still shows it.
        MensagemErro = QStringLiteral("Erro da Stored Procedure: ") + e.Mensagem();
    } catch (const std::exception &e) {
        MensagemErro = QStringLiteral("Erro genérico: ") + QString::fromUtf8(e.what());
    } catch (...) {
    }
    // Reached after any exception. One of an unknown kind leaves MensagemErro empty, so the caller
    // gets false with no explanation.
    return false;
}

bool TProdutoModel::InserirEmbalagem() {
    return GravarEmbalagem(TxtInserirEmbalagem);
}

bool TProdutoModel::AlterarEmbalagem() {
    return GravarEmbalagem(TxtAlterarEmbalagem);
}

bool TProdutoModel::DeletarEmbalagem() {
    // This does not go through GravarEmbalagem, so MensagemErro is neither cleared nor filled;
    // after a failed delete it may still hold the text of an earlier insert or update.
    return Gateway::TentarExecutar(Dm->Conn, TxtDeletarEmbalagem, [this](TQuery &q) {
        P(q, "Codigo").SetAsInteger(CodEmbalagem);
        Empresa(*this, q, "CnpjEmp");
    });
}

bool TProdutoModel::ConsultarEmbalagem() {
    return Gateway::TentarAbrirEm(Dm->Conn, Dm->CdsEmbalagem, TxtConsultarEmbalagem, [this](TQuery &q) {
        // Here Codigo is the product whose packagings are listed, whereas the delete above fills
        // the same parameter name with CodEmbalagem.
        P(q, "Codigo").SetAsInteger(Codigo);
        Empresa(*this, q);
    });
}

bool TProdutoModel::PesquisaProdutoContagem() {
    // Only two values of one row are wanted, so the query is opened directly and no memory table
    // is loaded. The query object is local and is destroyed on every way out.
    try {
        TQuery q(Dm->Conn);
        q.SetSQL(TxtPesquisaContagem);
        P(q, "CodBarras").SetAsString(CodigoBarras);
        Empresa(*this, q);
        q.Open();
        // With no row found, RetornoContagem and QuantContagem keep their earlier values, so they
        // may be read only after a true result.
        if (q.IsEmpty()) return false;
        RetornoContagem = static_cast<int>(q.FieldByName(QStringLiteral("Codigo")).AsInteger());
        QuantContagem = static_cast<int>(q.FieldByName(QStringLiteral("Quantidade")).AsInteger());
        return true;
    } catch (...) {
        // An error gives the same false as a barcode that was not found; the caller cannot tell
        // them apart.
        return false;
    }
}

bool TProdutoModel::LimparContagem() {
    // No product or packaging is sent: the call applies to the company as a whole.
    return Gateway::TentarExecutar(Dm->Conn, TxtLimparContagem, [this](TQuery &q) { Empresa(*this, q); });
}

bool TProdutoModel::ConsultarEmbPdv() {
    TMemTable pagina;
    if (!ConsultarEmbPdvPagina(TPagina::Inicio, pagina)) return false;
    // Works as in Consultar, but true makes the source key its rows by description, factor and
    // barcode, and read them with ConsultarEmbPdvPagina.
    Dm->CdsConsultaEmbPdv.CarregarParcial(pagina, std::make_unique<TPaginas>(*this, true));
    return true;
}

bool TProdutoModel::ConsultarEmbPdvPagina(TPagina modo, TMemTable &pagina) {
    return Gateway::TentarAbrirEm(Dm->Conn, pagina, TxtEmbPdvPagina, [this, modo](TQuery &q) {
        Empresa(*this, q);
        P(q, "Modo").SetAsInteger(static_cast<int>(modo));
        // These three form the starting point and must come from the same row. The first page
        // sends them too, with whatever the model holds, and Modo tells the procedure which kind
        // of page is wanted.
        P(q, "Descricao").SetAsString(Descricao);
        P(q, "Fator").SetAsInteger(Fator);
        P(q, "CodigoBarras").SetAsString(CodigoBarras);
        P(q, "Limite").SetAsInteger(Limite);
    });
}
