#pragma once
// The product model: the values of one operation on products, packagings, stock movements, the
// stock count and the ABC curve, and one stored procedure per operation. Results go to the data
// module's memory tables (CdsProduto, CdsEmbalagem, CdsConsultaEmbPdv, CdsContagemEstoque,
// CdsRelCurvaABC). Every operation gives false on an error and leaves the table as it was.
#include "UMoeda.h"

#include <QByteArray>
#include <QString>

class TDM;
class TMemTable;
extern TDM *DM;

class TProdutoModel {
public:
    // The data module the operations run on (its connection and memory tables): the program's,
    // or one a test gives.
    TDM *Dm = DM;

    int Codigo = 0;
    QString Descricao;
    double Custo = 0;
    double Margem = 0;
    QString Situacao;
    QByteArray Imagem; // no operation uses it
    int Quantidade = 0;
    QString caminhoImagem;
    QString CodigoBarras;
    int CodEmpresa = 0;
    QString CodCnpj;
    int CodFornec = 0;
    int Prateleira = 0;
    int Maximo = 0;
    int Minimo = 0;
    TMoeda ipi;
    TMoeda icm;
    QString ncm;
    TMoeda peso;
    QString csosn;
    int cfop = 0;
    TMoeda ICMSCST;
    TMoeda ICMSPICMS;
    TMoeda ICMSVICMS;
    TMoeda IPICST;
    TMoeda IPIVBC;
    TMoeda IPIVIPI;
    TMoeda PISCST;
    TMoeda PISVBC;
    TMoeda PISPPIS;
    TMoeda PISVPIS;
    TMoeda COFINSCST;
    TMoeda COFINSVBC;
    TMoeda COFINSPCOFINS;
    TMoeda COFINSVCOFINS;
    QString CEST;
    double DataCadastro = 0; // days since 30/12/1899; 0 = no date
    QString Categoria;
    QString CST;
    TMoeda AliquotaIcms;
    TMoeda AliquotaIPI;
    TMoeda AliquotaPIS;
    TMoeda AliquotaCOFINS;
    double DataAtualizacao = 0;
    double DataUltCompra = 0;
    QString unidade;
    int NF = 0;
    QString TipoMovimento; // "E", "DC" or "DV"
    QString Motivo;
    QString Usuario;
    TMoeda Desconto;
    TMoeda Frete;
    TMoeda Seguro;
    TMoeda OutraDesp;
    TMoeda RedBcIcms;
    TMoeda ImpFederal;
    TMoeda DespExtra;
    TMoeda CustoFinal;
    TMoeda BcIcms;
    int Contagem = 0;
    int Diferenca = 0;
    int Fator = 0;
    QString Embalagem;
    int CodEmbalagem = 0; // packaging key; the product code when a packaging is inserted
    int RetornoContagem = 0;
    int QuantContagem = 0;
    double Dataini = 0;
    double Datafim = 0;

    // What InserirEmbalagem or AlterarEmbalagem reports when it fails ("Erro da Stored Procedure: ..." or
    // "Erro genérico: ..."); empty otherwise. The controller shows it.
    QString MensagemErro;

    // The product list and the till's look-up list are read in pages of this many rows: the first
    // page when the screen opens, the rest as the operator scrolls or searches (tests make it small).
    static int LinhasPorPagina;
    int Limite = LinhasPorPagina; // rows of a page read by this model
    // How a page is chosen (the procedures' pModo): the list's first page, the page after a row,
    // from a row on, from the first row whose description begins with a text, the list's last page,
    // the page that ends just before a row.
    enum class TPagina {
        Inicio = 0,
        Seguinte = 1,
        DesdeLinha = 2,
        DesdePrefixo = 3,
        Final = 4,
        Anterior = 5
    };

    bool Inserir();
    bool Alterar();
    // The product list's first page into CdsProduto, which reads the rest when asked.
    bool Consultar();
    // One page of the product list into `pagina`: after, from or before product `Codigo`, or from the
    // first whose description begins with `Descricao`, as `modo` says.
    bool ConsultarPagina(TPagina modo, TMemTable &pagina);
    bool Kardex();
    bool RelCurvaABC();
    bool EstoqueAtual();
    bool ContagemEstoque();
    bool InserirEmbalagem();
    bool AlterarEmbalagem();
    bool DeletarEmbalagem();
    bool GravarEmbalagem(const QString &sql);
    bool ConsultarEmbalagem();
    // True when the barcode names a stock row: RetornoContagem and QuantContagem then hold its key
    // and the units one reading adds. False when nothing was found or on an error.
    bool PesquisaProdutoContagem();
    bool LimparContagem();
    // The till's look-up list: its first page into CdsConsultaEmbPdv, which reads the rest when asked.
    bool ConsultarEmbPdv();
    // One page of it into `pagina`: after or before the row (`Descricao`, `Fator`, `CodigoBarras`), or
    // from the first whose description begins with `Descricao`, as `modo` says.
    bool ConsultarEmbPdvPagina(TPagina modo, TMemTable &pagina);
};
